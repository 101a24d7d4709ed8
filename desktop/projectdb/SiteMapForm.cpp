/*
 * Builds the project window and runs the open and close sequence of a project. SiteMapFormOpen
 * reads the project name, counts the records of eight project tables through UpdateProjectSettings
 * while moving the main window's progress bar, then creates the form, loads the map settings,
 * fills the station template list and shows the form maximized as an MDI child. closeEvent runs
 * CloseProject, which clears the open flag, releases the project lock and resets the status panels
 * and menus. Most editor buttons run their editor between two calls to CreateGeneralTempTable, and
 * some then repaint or refit the map.
 */
#include "SiteMapForm.h"

#include "ProjectLock.h"

#include "Commands.h"
#include "CreateProjectForm.h"
#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "Glyphs.h"
#include "MainForm.h"
#include "ProjectDesc.h"
#include "ProjChemicals.h"
#include "ProjGWElevRounds.h"
#include "ProjMCLs.h"
#include "ProjRegions.h"
#include "ProjRounds.h"
#include "ProjGroupings.h"
#include "ProjCoords.h"
#include "ProjStations.h"
#include "ProjectUtils.h"
#include "PropertyUtilityHooks.h"
#include "SiteMapView.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Set by SiteMapFormOpen when it creates the window, and reset to null by the destructor of that
// same instance.
TSiteMapForm* SiteMapForm = nullptr;

namespace {

// Null when there is no main window, which makes every bar helper below do nothing.
QProgressBar* MainProgressBar()
{
    return MainForm ? MainForm->ProgressBar : nullptr;
}

// Adds 10 and clamps at the bar's maximum, so with the 0..100 range set in SiteMapFormOpen the bar
// never runs past full.
void StepBar()
{
    if (QProgressBar* bar = MainProgressBar())
        bar->setValue(std::min(bar->maximum(), bar->value() + 10));
}

void SetBar(int value)
{
    if (QProgressBar* bar = MainProgressBar())
        bar->setValue(value);
}

// Called when the project table fails to open and again after the counts, so the bar never stays
// visible after an attempt to open.
void ResetBar()
{
    if (QProgressBar* bar = MainProgressBar()) {
        bar->setValue(0);
        bar->hide();
    }
}

// SiteMapFormOpen puts the project name in this panel; the result is empty when there is no main
// window.
QString Panel0()
{
    return MainForm ? MainForm->PanelText(0) : QString();
}

// The object name matters: the constructor builds each bound command's name from it. Passing
// visible as false also hides the button's row in ButtonGroup.
QToolButton* SpeedButton(const char* name, const QString& hint, const QString& glyph, const QString& fallback,
                         bool visible = true)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFixedSize(25, 25);
    SetButtonGlyph(b, glyph, fallback);
    b->setVisible(visible);
    return b;
}

// Each pair becomes a row with the label on the left and the button on the right. A row whose
// button is already hidden is hidden too, so SB_GWElevs takes its "GW Elevs:" label with it.
QGroupBox* ButtonGroup(const QString& caption, std::initializer_list<std::pair<const char*, QToolButton*>> rows)
{
    auto* box = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(box);
    for (const auto& [label, button] : rows) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(label));
        h->addStretch();
        h->addWidget(button);
        if (button->isHidden())
            row->hide();
        layout->addWidget(row);
    }
    return box;
}

} // namespace

TSiteMapForm::TSiteMapForm(QWidget* parent) : QWidget(parent)
{
    setObjectName("SiteMapForm");
    setWindowTitle("Project Database");

    SB_Project = SpeedButton("SB_Project", "Edit Project Description", "description", "D");
    SB_Templates = SpeedButton("SB_Templates", QString(), "templates", "T");
    SB_Import = SpeedButton("SB_Import", "Import text files with stations, coords, and/or chemistry data", "import",
                            "I");
    SB_Stations = SpeedButton("SB_Stations", "Edit stations list", "stations", "S");
    SB_Coords = SpeedButton("SB_Coords", "Edit station coordinates", "coordinates", "XY");
    SB_GWElevs = SpeedButton("SB_GWElevs", QString(), "gwelevs", "GW", false);
    SB_ProjChemicals = SpeedButton("SB_ProjChemicals", "Edit project chemical list", "chemicals", "C");
    SB_ProjMCLs = SpeedButton("SB_ProjMCLs", "Edit project MCLs", "mcls", "M");
    SB_RndData = SpeedButton("SB_RndData", "Edit chemistry monitoring events", "events", "E");
    SB_RegData = SpeedButton("SB_RegData", "Edit regional concentrations", "regions", "R");
    SB_CHEMbase = SpeedButton("SB_CHEMbase", "Edit CHEMbase", "chembase", "CB");
    SB_UNITbase = SpeedButton("SB_UNITbase", "Edit UNITbase", "unitbase", "U");

    LeftPanel = new QWidget;
    LeftPanel->setObjectName("LeftPanel");
    LeftPanel->setFixedWidth(159);
    auto* left = new QVBoxLayout(LeftPanel);
    ProjectGroupBox = ButtonGroup("Project", {{"Description:", SB_Project}, {"Templates:", SB_Templates},
                                              {"Import:", SB_Import}});
    StationsGroupBox = ButtonGroup("Monitoring Stations", {{"Station List:", SB_Stations},
                                                           {"Coordinates:", SB_Coords},
                                                           {"GW Elevs:", SB_GWElevs}});
    ChemistryGroupBox = ButtonGroup("Chemistry", {{"Chemical List:", SB_ProjChemicals}, {"MCLs:", SB_ProjMCLs},
                                                  {"Events:", SB_RndData}, {"Regions:", SB_RegData}});
    GlobalGroupBox = ButtonGroup("Global Lists", {{"CHEMbase:", SB_CHEMbase}, {"UNITbase:", SB_UNITbase}});
    // The two global-list buttons still get their commands bound below even though their group is
    // hidden.
    GlobalGroupBox->hide();
    for (QGroupBox* g : {ProjectGroupBox, StationsGroupBox, ChemistryGroupBox, GlobalGroupBox})
        left->addWidget(g);
    left->addStretch();

    TopPanel = new QWidget;
    TopPanel->setObjectName("TopPanel");
    TopPanel->setFixedHeight(113);
    auto* topLayout = new QHBoxLayout(TopPanel);
    SB_SiteMapFont = SpeedButton("SB_SiteMapFont", "Station Label Font", "font", "A");
    RefreshBtn = new QPushButton("Refresh");
    RefreshBtn->setObjectName("RefreshBtn");
    BaseMapEditBox = new QLineEdit;
    BaseMapEditBox->setObjectName("BaseMapEditBox");
    SB_BaseMap = SpeedButton("SB_BaseMap", QString(), "browse", "...");
    StnGrpComboBox = new QComboBox;
    StnGrpComboBox->setObjectName("StnGrpComboBox");
    StnGrpComboBox->addItem("All Stations");
    StnGrpComboBox->setCurrentIndex(0);
    topLayout->addWidget(SB_SiteMapFont);
    topLayout->addWidget(RefreshBtn);
    topLayout->addWidget(new QLabel("Base Map:"));
    topLayout->addWidget(BaseMapEditBox, 1);
    topLayout->addWidget(SB_BaseMap);
    topLayout->addWidget(new QLabel("Stations Template:"));
    topLayout->addWidget(StnGrpComboBox);

    // The map view is the paint area itself: PaintBox is a second pointer to it. The navigation
    // panel goes in front of the other top-row controls.
    MapView = new TSiteMapView;
    MapView->AttachBaseMapEditBox(BaseMapEditBox);
    PaintBox = MapView;
    MapPanel = new TSiteMapNavPanel(MapView);
    topLayout->insertWidget(0, MapPanel);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(TopPanel);
    right->addWidget(PaintBox, 1);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(LeftPanel);
    main->addLayout(right, 1);

    connect(SB_Project, &QToolButton::clicked, this, &TSiteMapForm::SB_ProjectClick);
    connect(SB_Import, &QToolButton::clicked, this, &TSiteMapForm::SB_ImportClick);
    connect(SB_Stations, &QToolButton::clicked, this, &TSiteMapForm::SB_StationsClick);
    connect(SB_Coords, &QToolButton::clicked, this, &TSiteMapForm::SB_CoordsClick);
    connect(SB_ProjChemicals, &QToolButton::clicked, this, &TSiteMapForm::SB_ProjChemicalsClick);
    connect(SB_Templates, &QToolButton::clicked, this, &TSiteMapForm::SB_TemplatesClick);
    connect(RefreshBtn, &QPushButton::clicked, this, &TSiteMapForm::PaintSiteMap);
    connect(SB_SiteMapFont, &QToolButton::clicked, MapView, [this] { MapView->SB_SiteMapFontClick(); });
    connect(SB_BaseMap, &QToolButton::clicked, MapView, [this] { MapView->SB_BaseMapClick(); });
    connect(BaseMapEditBox, &QLineEdit::editingFinished, MapView, [this] { MapView->BaseMapEditBoxExit(); });
    // The chosen index is used directly as an index into SiteMapTemplateIDs, so that list must
    // line up with the combo's items, and an index outside it is ignored. The title is rebuilt
    // before the view receives it.
    connect(StnGrpComboBox, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(SiteMapTemplateIDs.size()))
            return;
        SiteMapStnTemplateID = SiteMapTemplateIDs[index];
        RebuildSiteMapTitle();
        MapView->ChooseStationTemplate(SiteMapStnTemplateID, SiteMapTitle);
    });
    // If the form sits inside an MDI frame, the frame is closed rather than the bare widget.
    connect(MapView, &TSiteMapView::closeRequested, this, [this] {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
    });
    // The editor buttons not wired above run the commands of the same names;
    // each is enabled exactly while its editor has registered it.
    for (QToolButton* b : {SB_GWElevs, SB_ProjMCLs, SB_RndData, SB_RegData, SB_CHEMbase, SB_UNITbase})
        BindButtonToCommand(b, "SiteMapForm." + b->objectName() + "Click");
}

// The global is cleared only when it still points here, so destroying any other instance leaves
// the open window's pointer as it is.
TSiteMapForm::~TSiteMapForm()
{
    if (SiteMapForm == this)
        SiteMapForm = nullptr;
}

// InitializeProjectVars runs before the counting and again on a failed open, just before returning
// false. Each table's properties are set, the table is opened, its recordCount is stored and the
// table is closed before the next one.
bool TSiteMapForm::UpdateProjectSettings(void (*step)(int tableNo))
{
    struct Count {
        pd::DbfTable* table;
        const char* name;
        int* count;
    };
    // The order of these rows fixes the step numbers: STATIONS.dbf is step 1 and GRP_MCL.dbf is
    // step 8.
    const Count counts[] = {
        {&ProjBaseDM->StationsTable, "STATIONS.dbf", &StationCount},
        {&ProjBaseDM->TemplateDescTable, "TMP_STN.dbf", &StnTemplateCount},
        {&ProjBaseDM->CoordsDescTable, "COORDSYS.dbf", &CoordSysCount},
        {&ProjBaseDM->ChemListTable, "CHEMLIST.dbf", &ChemicalCount},
        {&ProjBaseDM->ChemGrpDescTable, "GRP_CHEM.dbf", &ChemGroupCount},
        {&ProjBaseDM->ChemRndDescTable, "RND_CHEM.dbf", &ChemRoundCount},
        {&ProjBaseDM->RegGrpDescTable, "GRP_REG.dbf", &RegionCount},
        {&ProjBaseDM->ProjMCLTable, "GRP_MCL.dbf", &MCLGroupCount},
    };
    InitializeProjectVars();
    if (step)
        step(0);
    int n = 0;
    for (const Count& c : counts) {
        // n is increased before the table is opened, so step(n) reports the table just closed.
        // step(0) has already run before the loop.
        ++n;
        SetTableProperties(*c.table, ProjectFolder(), c.name, QString());
        OpenTable(*c.table, TableOpenError);
        if (TableOpenError) {
            InitializeProjectVars();
            return false;
        }
        *c.count = c.table->recordCount();
        c.table->close();
        if (step)
            step(n);
    }
    return true;
}

// Returns true at once while a project is open, so everything below runs only for a fresh open.
// The inner block limits WaitCursor to the table reads and the window creation.
bool TSiteMapForm::SiteMapFormOpen()
{
    if (SiteMapFormIsOpen)
        return true;
    {
        WaitCursor wait;
        if (QProgressBar* bar = MainProgressBar()) {
            bar->setRange(0, 100);
            bar->setValue(0);
            if (MainForm)
                MainForm->StatusBarDrawPanel();
            bar->show();
        }
        StepBar();

        // The project name into status panel 0.
        pd::DbfTable& prj = ProjBaseDM->ProjectTable;
        SetTableProperties(prj, ProjectFolder(), QFileInfo(ProjectFileName).fileName(), QString());
        OpenTable(prj, TableOpenError);
        if (TableOpenError) {
            ResetBar();
            return false;
        }
        prj.first();
        QString panel;
        // An empty project table gives "Project Not Defined". Otherwise PRJ_NAME goes through
        // ProjectNameForPanel, and an empty text is passed when that field does not exist.
        if (prj.eof())
            panel = QStringLiteral("Project Not Defined");
        else
            panel = ProjectNameForPanel(prj.hasField("PRJ_NAME") ? FieldText(prj, "PRJ_NAME") : QString());
        prj.close();

        // Bar trace: StepBar above gives 10, step(0) gives 20, tables 1 to 6 give 30 through 80,
        // table 7 sets 90 and table 8 sets 100.
        const bool counted = UpdateProjectSettings([](int tableNo) {
            if (tableNo <= 6)
                StepBar();
            else if (tableNo == 7)
                SetBar(90);
            else
                SetBar(100);
        });
        ResetBar();
        if (!counted)
            return false;
        // The panel is written only after every count succeeded, so a failed open leaves panel 0
        // as it was.
        if (MainForm)
            MainForm->SetPanelText(0, panel);

        // The window is created only after all reads succeed, so a failure returns false with no
        // window made.
        auto* form = new TSiteMapForm;
        SiteMapForm = form;
        form->MapView->OpenSiteMapSettings();
        FillStnGrpComboBox(form->StnGrpComboBox);
        SiteMapFormIsOpen = true;
        if (MainForm) {
            MainForm->SetMenuOptions(true);
            QMdiSubWindow* frame = MainForm->AddMdiChild(form, TChildKind::SiteMap);
            frame->showMaximized();
        }
    }
    // The title uses panel 0, set above, and the combo's current item. The zoom, drag and
    // skip-paint state is reset before FinishSiteMapOpening.
    SiteMapForm->RebuildSiteMapTitle();
    SiteMapZoomLevel = 0;
    SiteMapDragging = false;
    SiteMapSkipPaint = false;
    SiteMapForm->MapView->FinishSiteMapOpening();
    return true;
}

// The open flag is cleared first and the lock released before the UI is reset. Panels 0 to 2 are
// cleared, the property window is closed if it is open (its result is ignored here), and the
// project menus are turned off.
void TSiteMapForm::CloseProject()
{
    SiteMapFormIsOpen = false;
    ReleaseProjectLock();
    if (MainForm) {
        // The project name, and the mouse coordinates and zoom mode of its map.
        for (int panel = 0; panel < 3; ++panel)
            MainForm->SetPanelText(panel, QString());
        if (PropertyFormIsOpen)
            MainForm->CloseChild(TChildKind::RDProperties);
        MainForm->SetMenuOptions(false);
    }
}

// Only the registered open window runs the closing steps. The property window is closed first; if
// its save question is cancelled, the close is ignored and the project stays open.
void TSiteMapForm::closeEvent(QCloseEvent* event)
{
    if (SiteMapFormIsOpen && SiteMapForm == this) {
        // Cancel in the property window's save question keeps the project open.
        if (PropertyFormIsOpen && MainForm && !MainForm->CloseChild(TChildKind::RDProperties)) {
            event->ignore();
            return;
        }
        CloseProject();
    }
    event->accept();
}

// The scratch table is reset before and after the dialog. Only OK saves the base map specs and
// paints the map, and SiteMapSkipPaint is set after the paint, as in every handler here that calls
// PaintSiteMap.
void TSiteMapForm::SB_ProjectClick()
{
    CreateGeneralTempTable();
    const bool ok = GetProjectDescForm()->exec() == QDialog::Accepted;
    CreateGeneralTempTable();
    if (ok) {
        SaveSiteBaseMapSpecs();
        PaintSiteMap();
        SiteMapSkipPaint = true;
    }
}

void TSiteMapForm::SB_ImportClick()
{
    CreateGeneralTempTable();
    if (MainForm)
        MainForm->PM_ImportClick();
    CreateGeneralTempTable();
}

// The map is refit only when the stations editor returns true.
void TSiteMapForm::SB_StationsClick()
{
    CreateGeneralTempTable();
    const bool ok = GetProjStationsForm()->Execute();
    CreateGeneralTempTable();
    if (ok)
        MapView->RefitAfterEdit();
}

// Without stations the editor is refused. DetachNameChangeHandlers runs whether or not the edit
// was accepted.
void TSiteMapForm::SB_CoordsClick()
{
    if (StationCount <= 0) {
        ShowMessage(QStringLiteral("There are no monitoring stations in the Project Database."));
        return;
    }
    CreateGeneralTempTable();
    TProjCoordsForm* form = GetProjCoordsForm();
    const bool ok = form->Execute();
    CreateGeneralTempTable();
    form->DetachNameChangeHandlers();
    if (ok)
        MapView->RefitAfterEdit();
}

void TSiteMapForm::SB_ProjChemicalsClick()
{
    CreateGeneralTempTable();
    GetProjChemicalsForm()->Execute();
    CreateGeneralTempTable();
}

// The three warnings only inform: the event chooser opens in every case, including a project with
// neither stations nor chemicals.
void TSiteMapForm::SB_RndDataClick()
{
    if (StationCount > 0 && ChemicalCount <= 0)
        ShowMessage(QStringLiteral("Warning - there are no chemicals defined in the project list."));
    else if (StationCount <= 0 && ChemicalCount > 0)
        ShowMessage(QStringLiteral("Warning - there are no monitoring stations defined in the project list."));
    else if (StationCount <= 0 && ChemicalCount <= 0)
        ShowMessage(QStringLiteral("Warning - there are no monitoring stations or chemicals defined in the project "
                                   "list."));
    CreateGeneralTempTable();
    GetProjRoundsForm()->Execute();
    CreateGeneralTempTable();
}

// Unlike the events button, a project without chemicals stops here. Execute's result is ignored,
// so the map is painted after Cancel as well.
void TSiteMapForm::SB_ProjMCLsClick()
{
    if (ChemicalCount <= 0) {
        ShowMessage(QStringLiteral("There are no chemicals in the Project Database."));
        return;
    }
    CreateGeneralTempTable();
    GetProjMCLsForm()->Execute();
    CreateGeneralTempTable();
    PaintSiteMap();
    SiteMapSkipPaint = true;
}

// The warning does not stop the regional chooser from opening.
void TSiteMapForm::SB_RegDataClick()
{
    if (ChemicalCount <= 0)
        ShowMessage(QStringLiteral("There are no chemicals in the Project Database."));
    CreateGeneralTempTable();
    GetProjRegionsForm()->Execute();
    CreateGeneralTempTable();
}

// Only StationCount is checked, and the chooser opens even after the warning.
void TSiteMapForm::SB_GWElevsClick()
{
    if (StationCount <= 0)
        ShowMessage(QStringLiteral("Warning - there are no monitoring stations or chemicals defined in the project "
                                   "list."));
    CreateGeneralTempTable();
    GetProjGWElevRoundsForm()->Execute();
    CreateGeneralTempTable();
}

// The manager is refused only when both counts are zero; stations alone or chemicals alone are
// enough.
void TSiteMapForm::SB_TemplatesClick()
{
    if (StationCount <= 0 && ChemicalCount <= 0) {
        ShowMessage(QStringLiteral("There are no monitoring stations or chemicals in the Project Database."));
        return;
    }
    CreateGeneralTempTable();
    // The manager's command refills the template list and repaints the map.
    ShowProjGroupingsForm(QStringLiteral("TEMPLATE"));
    CreateGeneralTempTable();
}

void TSiteMapForm::StationTemplatesChanged()
{
    FillStnGrpComboBox(StnGrpComboBox);
    RebuildSiteMapTitle();
    PaintSiteMap();
    SiteMapSkipPaint = true;
}

// Unlike the other buttons, the scratch table is not reset here and the warning does not stop the
// manager. Afterwards the template combo is refilled, the title rebuilt, the map refit, and
// deleted templates are removed from the properties.
void TSiteMapForm::SB_GroupingsClick()
{
    if (StationCount < 1 && ChemicalCount < 1)
        ShowMessage(QStringLiteral("There are no monitoring stations or chemicals in the Project Database."));
    ShowProjGroupingsForm(QStringLiteral("GROUPING"));
    FillStnGrpComboBox(StnGrpComboBox);
    RebuildSiteMapTitle();
    MapView->RefitAfterEdit();
    RemoveDeletedStationTemplatesFromProperties();
}

// Example: panel "Site A " and item "All Stations" give "Site A  (All Stations)". A panel that
// reads "Project Name Not Defined", in any letter case, gives the item alone.
void TSiteMapForm::RebuildSiteMapTitle()
{
    const QString item = StnGrpComboBox->currentText().trimmed();
    const QString panel = Panel0();
    if (panel.toUpper() == QLatin1String("PROJECT NAME NOT DEFINED"))
        SiteMapTitle = item;
    else
        SiteMapTitle = panel.trimmed() + QStringLiteral("  (") + item + QStringLiteral(")");
}

void TSiteMapForm::SaveSiteBaseMapSpecs()
{
    MapView->SaveSiteBaseMapSpecs();
}

void TSiteMapForm::PaintSiteMap()
{
    MapView->PaintSiteMap();
}
