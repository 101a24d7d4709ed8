#pragma once
// The regional series list editor "Regional Concentration Series
// Descriptions": the rows of GRP_REG.dbf through the list-editing protocol;
// OK makes GRR<id>.dbf for each added series and, for each deleted one,
// removes its id from the chemicals' ChmA_GRR lists and deletes its table.

#include "ListEditorForm.h"

#include <vector>

struct TDataAssocSpec;

// The series editor's configuration of the protocol.
TListEditorConfig RegionListEditorConfig();
// The regional series' association table (ChmA_GRR).
std::vector<TDataAssocSpec> RegionDataAssocSpecs();

class TProjRegionsDescForm : public TListEditorForm {
    Q_OBJECT
public:
    explicit TProjRegionsDescForm(QWidget* parent = nullptr);
    ~TProjRegionsDescForm() override;

    TDbfGrid* RoundDBGrid;

protected:
    void SetGridColumns() override;
};

extern TProjRegionsDescForm* ProjRegionsDescForm;
TProjRegionsDescForm* GetProjRegionsDescForm();
