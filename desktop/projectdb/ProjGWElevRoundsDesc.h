#pragma once
// The groundwater-elevation event list editor "Groundwater Elevation
// Monitoring Event Descriptions": the rows of RND_GWE.dbf through the
// list-editing protocol; OK makes RNG<id>.dbf for each added event and, for
// each deleted one, removes its id from the stations' StnA_RNG lists (its
// table stays on disk).

#include "ListEditorForm.h"

#include <vector>

class QLabel;
struct TDataAssocSpec;

// The event editor's configuration of the protocol.
TListEditorConfig GWElevRoundListEditorConfig();
// The groundwater-elevation events' association table (StnA_RNG).
std::vector<TDataAssocSpec> GWElevDataAssocSpecs();

class TProjGWElevRoundsDescForm : public TListEditorForm {
    Q_OBJECT
public:
    explicit TProjGWElevRoundsDescForm(QWidget* parent = nullptr);
    ~TProjGWElevRoundsDescForm() override;

    TDbfGrid* RoundDBGrid;
    QLabel* DateFormatLabel;

protected:
    void SetGridColumns() override;
};

extern TProjGWElevRoundsDescForm* ProjGWElevRoundsDescForm;
TProjGWElevRoundsDescForm* GetProjGWElevRoundsDescForm();
