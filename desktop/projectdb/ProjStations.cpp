/*
 * Configures the list-editing protocol for STATIONS.dbf and builds the station editor window on
 * top of the shared list editor form. StationListEditorConfig names the table, its tags and the
 * scratch layout. It also lists the association tables and coordinate table that every insert and
 * delete must keep in step; the base form does the editing itself. The form adds a
 * station-grouping panel whose lists and buttons are created without any signal connections, plus
 * a hidden toggle button. The form is created on demand with MainForm as its parent.
 */
#include "ProjStations.h"

#include "DbfGrid.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "PropertyUtilityHooks.h"
#include "RefreshFlags.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TProjStationsForm* ProjStationsForm = nullptr;

TListEditorConfig StationListEditorConfig()
{
    using T = pd::DbfFieldType;
    TListEditorConfig c;
    c.TableName = "STATIONS.dbf";
    c.IDField = "STN_ID";
    c.NameField = "STN_NAME";
    c.IDTag = "ByStnID";
    c.NameTag = "ByStnAN";
    c.ScratchFields = {ScratchField("STN_ID", T::Character, 5, true),
                       ScratchField("STN_NAME", T::Character, 30, true), ScratchField("ALPH_ORD", T::Character, 100),
                       ScratchField("SELECT_FLD", T::Logical, 1), ScratchField("FILTER_FLD", T::Logical, 1)};
    // ByStnAN, over ALPH_ORD, is the tag the editor lists names by, as NameTag above shows.
    c.ScratchTags = {{"ByStnID", "STN_ID"}, {"ByStnNM", "STN_NAME"}, {"ByStnAN", "ALPH_ORD"}};
    c.BlankNameMessage = "Warning - Station names must not be left blank.";
    c.RestoreQuestion = "Restore %1?";
    c.SortQuestion = "You must Post all database updates prior to Sorting the stations list.  Do you wish to "
                     "Post the updates?";
    c.NotFoundMessage = "ERROR - Table Association File: %1; Station: %2; Station ID: %3";
    c.PerIDKeyField = "STN_ID";
    c.PerIDTag = "ByStnID";
    // InsertTables and DeleteTables name the same six tables and differ only in the order of
    // StnA_TMF and StnA_RNG. Each entry gives a table, its key field and a prefix. CRD00001 is
    // keyed by STN_ID and has no prefix.
    c.InsertTables = {{"StnA_TMS.dbf", "ID_FLD", "TMS", false}, {"StnA_GRS.dbf", "ID_FLD", "GRS", false},
                      {"StnA_RNC.dbf", "ID_FLD", "RNC", true},  {"CRD00001.dbf", "STN_ID", "", false},
                      {"StnA_RNG.dbf", "ID_FLD", "RNG", true},  {"StnA_TMF.dbf", "ID_FLD", "TMF", true}};
    c.DeleteTables = {{"StnA_TMS.dbf", "ID_FLD", "TMS", false}, {"StnA_GRS.dbf", "ID_FLD", "GRS", false},
                      {"StnA_RNC.dbf", "ID_FLD", "RNC", true},  {"CRD00001.dbf", "STN_ID", "", false},
                      {"StnA_TMF.dbf", "ID_FLD", "TMF", true},  {"StnA_RNG.dbf", "ID_FLD", "RNG", true}};
    c.RefreshCategory = rcStations;
    // This points at the shared StnEditorIndexOn rather than a copy, so the editor follows that
    // setting's current value.
    c.IndexOnDefault = &StnEditorIndexOn;
    c.ItemCount = &StationCount;
    c.AfterCommit = [] { RemoveDeletedStationsFromProperties(); };
    return c;
}

// This uses the same table, tag and id field as the station editor's configuration, read from the
// current ProjectFolder.
int GetMaxStnIDValue()
{
    return TListEditor::GetMaxIDValue(ProjectFolder(), "STATIONS.dbf", "ByStnID", "STN_ID");
}

TProjStationsForm::TProjStationsForm(QWidget* parent)
    : TListEditorForm(StationListEditorConfig(), "Number of Monitoring Stations:", parent)
{
    setObjectName("ProjStationsForm");
    setWindowTitle("Project Stations List");
    StationsDBGrid = Grid;
    StationsDBGrid->setObjectName("StationsDBGrid");

    // The grouping panel is shown only when StnEditorShowGroups is set. None of its lists or
    // buttons are connected to anything.
    GroupingPanel = new QGroupBox("Station Groupings");
    GroupingPanel->setObjectName("GroupingPanel");
    auto* g = new QGridLayout(GroupingPanel);
    g->addWidget(new QLabel("Available:"), 0, 0);
    g->addWidget(new QLabel("Selected:"), 0, 2);
    g->addWidget(new QListWidget, 1, 0, 4, 1);
    g->addWidget(new QListWidget, 1, 2, 4, 1);
    int row = 1;
    for (const char* caption : {">", ">>", "<", "<<"})
        g->addWidget(new QPushButton(caption), row++, 1);
    g->addWidget(new QPushButton("Edit Station Groupings"), 5, 0, 1, 3);
    GroupingPanel->setVisible(StnEditorShowGroups);
    MainRow->addWidget(GroupingPanel);
    // The caption follows StnEditorShowGroups, but the button is hidden right after it is created.
    ShowGroupsBtn = new QPushButton(StnEditorShowGroups ? "Hide Groups" : "Show Groups");
    ShowGroupsBtn->setObjectName("ShowGroupsBtn");
    ShowGroupsBtn->hide();
    ExtraLayout->addWidget(ShowGroupsBtn);
    resize(520, 480);
}

TProjStationsForm::~TProjStationsForm()
{
    // Only the instance that the global points at clears it.
    if (ProjStationsForm == this)
        ProjStationsForm = nullptr;
}

void TProjStationsForm::SetGridColumns()
{
    // Only the station name column is shown, 252 wide.
    StationsDBGrid->SetColumns({{"STN_NAME", "Station Names", 252, false, {}}});
}

// The form is created once with MainForm as its parent and reused. The destructor resets the
// pointer, so a destroyed form is built again on the next call.
TProjStationsForm* GetProjStationsForm()
{
    if (!ProjStationsForm)
        ProjStationsForm = new TProjStationsForm(MainForm);
    return ProjStationsForm;
}
