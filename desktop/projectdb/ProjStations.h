#pragma once
// The station list editor "Project Stations List": the rows of STATIONS.dbf
// through the list-editing protocol; OK keeps the station association tables,
// the coordinate rows and the per-id tables in step.

#include "ListEditorForm.h"

class QGroupBox;
class QPushButton;

// The station editor's configuration of the protocol.
TListEditorConfig StationListEditorConfig();
// The highest station id of STATIONS.dbf (also numbers the import's stations).
int GetMaxStnIDValue();

class TProjStationsForm : public TListEditorForm {
    Q_OBJECT
public:
    explicit TProjStationsForm(QWidget* parent = nullptr);
    ~TProjStationsForm() override;

    TDbfGrid* StationsDBGrid;
    QGroupBox* GroupingPanel; // "Station Groupings": hidden, its buttons inert
    QPushButton* ShowGroupsBtn;

protected:
    void SetGridColumns() override;
};

extern TProjStationsForm* ProjStationsForm;
TProjStationsForm* GetProjStationsForm();
