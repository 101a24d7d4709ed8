/*
 * Edits the input parameters of a Quorvantis transport model on four tabs: solutes on Species,
 * grid, station associations and map on Domain, flow velocity and retardation on Velocity, and
 * simulation time, save times and observation nodes on General. Nearly every edit writes straight
 * into model globals such as ModelSpecies, CellStnAssocs, ObsNodes and Velocity, then calls
 * MarkRunInputChanged. That call sets ModelModified and ModelOutputsStale and refreshes the Run
 * and Output buttons through UpdateRunComponentSettings. A run is started by
 * RunQuorvantisSimulation after CheckQuorvantisInputParams, and a half-second timer polls the run
 * folder in PollRunStatus until the batch reports an end. OpenFile refills the combo boxes before
 * the load checks that read them, and SaveFile writes through a temporary file that replaces the
 * old one only when every byte was written.
 */
#include "QuorvantisInput.h"
#include "QuorvantisOutput.h"

#include "Commands.h"
#include "FileDialogs.h"
#include "FirstOrderRates.h"
#include "GeneralUtils.h"
#include "KeyFilters.h"
#include "ChartUtils.h"
#include "CHEMbaseUtils.h"
#include "DiagramFileCommands.h"
#include "MainForm.h"
#include "MapUtils.h"
#include "ModelHooks.h"
#include "Units.h"
#include "ProjectUtils.h"
#include "QuorvantisCheck.h"
#include "QuorvantisDomainMap.h"
#include "QuorvantisEditorDialogs.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisMapUtils.h"
#include "QuorvantisUtils.h"
#include "SiteMapView.h"
#include "StringGrid.h"
#include "WaitCursor.h"

#include <DialogSeam.h>

#include <crellin.h>

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// The one open input form, set by OpenQuorvantisInputForm and reset to null by the destructor;
// each registered command checks it and does nothing while it is null.
TQuorvantisInputForm* QuorvantisInputForm = nullptr;

namespace {

// The margin of the model map around the stations, as a fraction of their extent.
constexpr double MapMargin = 0.15;

// A function-local static, built on first use, so every SaveFileAs call gets the same dialog
// object.
pd::FileDialog& SaveDialog()
{
    static pd::FileDialog dialog(pd::FileDialogRequest::Mode::Save);
    return dialog;
}

// The project name is the trimmed text of the main window's first panel, or empty when there is no
// main window; it is passed into each model run.
QString ProjectNameText()
{
    return MainForm ? MainForm->PanelText(0).trimmed() : QString();
}

// Writes the bytes to a new file beside `path` and puts it in place of the old
// one only when every byte was written; the old file is otherwise left whole.
bool WriteFileReplacing(const QString& path, const QByteArray& bytes, QString& error)
{
    // The temporary file lies beside the target, so the later std::rename stays inside one
    // directory and one file system.
    const QString temp = path + QStringLiteral(".~new");
    QFile file(temp);
    // Truncate empties any temporary file left behind by an earlier failed save before the new
    // bytes go in.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    const qint64 written = file.write(bytes);
    // A short write or a failed flush both count as failure: asking for 4096 bytes and having 1024
    // taken leaves whole false.
    const bool whole = written == bytes.size() && file.flush();
    // The device's message is taken before close, which may change the device's error state.
    error = file.errorString();
    file.close();
    if (!whole || file.error() != QFileDevice::NoError) {
        // When fewer bytes were taken than asked, the device text is replaced by the counts, e.g.
        // "the disk took 1024 of 4096 bytes"; a written value of -1 keeps the device's own
        // message.
        if (written >= 0 && written < bytes.size())
            error = QStringLiteral("the disk took %1 of %2 bytes").arg(written).arg(bytes.size());
        // The partial temporary file is removed, so the old file at path is never touched by a
        // failed write.
        QFile::remove(temp);
        return false;
    }
    // The rename puts the new file in place of the old one in one step; on failure the C library's
    // errno text becomes the message and the temporary file is removed.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace

// Builds the top bar, the four tabs, the map popup menu, the page contents and the run timer, then
// loads the settings of a new model. The page builders must all run before
// CreateNewModelInputFormSettings, which fills widgets from several pages, e.g. DispersivityLabel
// and the velocity unit combos of the Velocity page.
TQuorvantisInputForm::TQuorvantisInputForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuorvantisInputForm"));
    setWindowTitle(QStringLiteral("Quorvantis - Input Parameters"));
    // Closing the window destroys the form, and the destructor then clears the global pointer.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* top = new QWidget(this);
    FileEditBox = new QLineEdit(top);
    FileEditBox->setObjectName(QStringLiteral("FileEditBox"));
    FileEditBox->setReadOnly(true);
    CheckBtn = new QPushButton(QStringLiteral("Check"), top);
    CheckBtn->setObjectName(QStringLiteral("CheckBtn"));
    CheckBtn->setToolTip(QStringLiteral("Check validity of input parameters"));
    RunBtn = new QPushButton(QStringLiteral("Run"), top);
    RunBtn->setObjectName(QStringLiteral("RunBtn"));
    OutputBtn = new QPushButton(QStringLiteral("Output"), top);
    OutputBtn->setObjectName(QStringLiteral("OutputBtn"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(FileEditBox, 1);
    topLayout->addWidget(CheckBtn);
    topLayout->addWidget(RunBtn);
    topLayout->addWidget(OutputBtn);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Each tab page is a bare widget named for lookup by object name; the page builders fill them
    // later.
    auto page = [&](const char* name, const char* caption) {
        auto* w = new QWidget(PageControl);
        w->setObjectName(QLatin1String(name));
        PageControl->addTab(w, QLatin1String(caption));
        return w;
    };
    Pg_Species = page("Pg_Species", "Species");
    Pg_Domain = page("Pg_Domain", "Domain");
    Pg_Velocity = page("Pg_Velocity", "Velocity");
    Pg_General = page("Pg_General", "General");

    // The map popup menu serves both the Domain page's right-click and the map box's own OnPopup
    // hook.
    InputMapPopupMenu = new QMenu(this);
    InputMapPopupMenu->setObjectName(QStringLiteral("InputMapPopupMenu"));
    IMPM_PrinterSetup = InputMapPopupMenu->addAction(QStringLiteral("Printer Set&up"));
    IMPM_Print = InputMapPopupMenu->addAction(QStringLiteral("&Print"));
    InputMapPopupMenu->addSeparator();
    IMPM_Export = InputMapPopupMenu->addAction(QStringLiteral("E&xport"));
    InputMapPopupMenu->addSeparator();
    IMPM_Close = InputMapPopupMenu->addAction(QStringLiteral("&Close"));
    // Printer setup runs directly, while print, export and close are each handed to
    // RunAtCommandBoundary.
    connect(IMPM_PrinterSetup, &QAction::triggered, this, [this] { IMPM_PrinterSetupClick(); });
    connect(IMPM_Print, &QAction::triggered, this, [this] { RunAtCommandBoundary([this] { PrintMap(); }); });
    connect(IMPM_Export, &QAction::triggered, this, [this] { RunAtCommandBoundary([this] { ExportMapToDXF(); }); });
    connect(IMPM_Close, &QAction::triggered, this, [this] { RunAtCommandBoundary([this] { IMPM_CloseClick(); }); });
    // Right-clicking the Domain page outside the map also opens the map menu, placed at the
    // clicked point in screen coordinates.
    Pg_Domain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Pg_Domain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { InputMapPopupMenu->popup(Pg_Domain->mapToGlobal(at)); });

    // Each page builder also connects PageControl::currentChanged so its page refreshes itself
    // every time it becomes the current tab.
    BuildSpeciesPage();
    BuildDomainPage();
    BuildGeneralPage();
    BuildVelocityPage();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(PageControl, 1);

    // The poll timer is started only by RunQuorvantisSimulation when a run starts, and stopped by
    // PollRunStatus when the run ends and by closeEvent.
    runTimer_ = new QTimer(this);
    runTimer_->setInterval(500);
    connect(runTimer_, &QTimer::timeout, this, [this] { RunAtCommandBoundary([this] { PollRunStatus(); }); });
    connect(CheckBtn, &QPushButton::clicked, this, [this] { RunAtCommandBoundary([this] { CheckBtnClick(); }); });
    connect(RunBtn, &QPushButton::clicked, this, [this] { RunAtCommandBoundary([this] { RunBtnClick(); }); });
    // The Output button only opens the output form, so it needs no form pointer.
    connect(OutputBtn, &QPushButton::clicked, this, [] { RunAtCommandBoundary([] { ShowQuorvantisOutputForm(); }); });

    // The form always opens on a fresh model; OpenFile replaces these settings when a file is
    // loaded.
    CreateNewModelInputFormSettings();
}

TQuorvantisInputForm::~TQuorvantisInputForm()
{
    // The global is cleared only when it still points at this form, so destroying some other
    // instance leaves the live pointer in place.
    if (QuorvantisInputForm == this)
        QuorvantisInputForm = nullptr;
}

namespace {

// Marks an empty chemical, daughter, halogen or station slot; tests go through IsNoID.
const QString NoID = QStringLiteral("00000");
// Text of the last item of dpComboBox, which stands for "no daughter product".
const char* const NoDaughter = "none";

// The unit ids of a unit combo's items.
std::vector<QString> ConcUnitItemIDs()
{
    // The unit tables are 1-based, so combo item 0 maps to unit 1. The count is clamped to [0,
    // MaxUnits] and capped at three, matching FillUnitsComboBoxes, which cuts the concentration
    // combo to three items; with ConcUnitCount 5 the ids of units 1 to 3 are returned.
    std::vector<QString> ids;
    for (int i = 1; i <= std::min(std::clamp(ConcUnitCount, 0, MaxUnits), 3); ++i)
        ids.push_back(ConcUnitID[static_cast<std::size_t>(i)]);
    return ids;
}

std::vector<QString> LengthUnitItemIDs()
{
    // Same mapping as for concentration, without the cap of three.
    std::vector<QString> ids;
    for (int i = 1; i <= std::clamp(LengthUnitCount, 0, MaxUnits); ++i)
        ids.push_back(LengthUnitID[static_cast<std::size_t>(i)]);
    return ids;
}

std::vector<QString> TimeUnitItemIDs(const QString& type)
{
    // Keeps only the time units whose trimmed type equals the asked type, ignoring case, so "TIME"
    // and "INVERSE TIME" give two separate lists. ChosenUnit and SelectUnit take this list's order
    // as the combo's item order.
    std::vector<QString> ids;
    for (int i = 1; i <= std::clamp(TimeUnitCount, 0, MaxUnits); ++i)
        if (TimeUnitType[static_cast<std::size_t>(i)].trimmed().compare(type, Qt::CaseInsensitive) == 0)
            ids.push_back(TimeUnitID[static_cast<std::size_t>(i)]);
    return ids;
}

// The id of the chosen item, the old id when none is chosen.
QString ChosenUnit(const QComboBox* combo, const std::vector<QString>& ids, const QString& old)
{
    // An index outside the list, including -1 for no selection, keeps the old id, so an empty
    // combo never clears a model unit.
    const int i = combo->currentIndex();
    return i >= 0 && static_cast<std::size_t>(i) < ids.size() ? ids[static_cast<std::size_t>(i)] : old;
}

void SelectUnit(QComboBox* combo, const std::vector<QString>& ids, const QString& id)
{
    // Ids are compared trimmed. An id that is not in the list selects the first item, or -1 when
    // the combo is empty, so a stale unit id shows the first unit rather than a blank box.
    const auto it = std::find_if(ids.begin(), ids.end(), [&](const QString& u) { return u.trimmed() == id.trimmed(); });
    combo->setCurrentIndex(it == ids.end() ? (combo->count() > 0 ? 0 : -1) : static_cast<int>(it - ids.begin()));
}

QString TimeUnitNameOf(const QString& id)
{
    return GetUnitNameFromID(TimeUnitName, TimeUnitID, TimeUnitCount, id);
}

// The chemical's CHEMbase property of the field, -1e31 without one.
double CHEMbaseValueOf(const QString& chemID, const char* field)
{
    // A project index of zero or below means the chemical is not in the project, and the property
    // is then undefined.
    const int k = GetProjectChemicalIndex(chemID.trimmed());
    if (k <= 0)
        return UndefinedReal;
    return GetCHEMbasePropertyValue(ProjChemGlobalID[static_cast<std::size_t>(k)],
                                    ProjChemParamID[static_cast<std::size_t>(k)], QString::fromLatin1(field));
}

TModelSpeciesSpec* SelectedSolute()
{
    // SelectedSpecies is 1-based and 0 means none. Each handler that writes into a solute checks
    // this result for null, so input with nothing selected is dropped.
    if (SelectedSpecies < 1 || SelectedSpecies > std::clamp(ModelSpeciesCount, 0, MaxModelSpecies))
        return nullptr;
    return &ModelSpecies[static_cast<std::size_t>(SelectedSpecies)];
}

} // namespace

// Builds the Species page: unit and template combos on top, the solute list with its buttons on
// the left and the selected solute's properties on the right, then connects every control to the
// selected solute.
void TQuorvantisInputForm::BuildSpeciesPage()
{
    auto combo = [](QWidget* parent, const char* name) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto button = [](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto edit = [](QWidget* parent, const char* name, bool readOnly = false) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    auto check = [](QWidget* parent, const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    // The top grid holds the template row and the three model unit rows; column 3 stretches to
    // keep the combos narrow.
    auto* layout = new QVBoxLayout(Pg_Species);
    auto* units = new QGridLayout;
    ChemTemplateComboBox = combo(Pg_Species, "ChemTemplateComboBox");
    SB_EditChemTemplate = button(Pg_Species, "SB_EditChemTemplate", QStringLiteral("..."));
    SB_EditChemTemplate->setToolTip(QStringLiteral("Edit chemical templates"));
    SB_EditChemTemplate->setFixedWidth(32);
    ConcUnitsComboBox1 = combo(Pg_Species, "ConcUnitsComboBox1");
    LengthUnitsComboBox1 = combo(Pg_Species, "LengthUnitsComboBox1");
    TimeUnitsComboBox1 = combo(Pg_Species, "TimeUnitsComboBox1");
    units->addWidget(new QLabel(QStringLiteral("Chemical template:"), Pg_Species), 0, 0);
    units->addWidget(ChemTemplateComboBox, 0, 1);
    units->addWidget(SB_EditChemTemplate, 0, 2);
    units->addWidget(new QLabel(QStringLiteral("Concentration units:"), Pg_Species), 1, 0);
    units->addWidget(ConcUnitsComboBox1, 1, 1);
    units->addWidget(new QLabel(QStringLiteral("Distance units:"), Pg_Species), 2, 0);
    units->addWidget(LengthUnitsComboBox1, 2, 1);
    units->addWidget(new QLabel(QStringLiteral("Time units:"), Pg_Species), 3, 0);
    units->addWidget(TimeUnitsComboBox1, 3, 1);
    units->setColumnStretch(3, 1);
    layout->addLayout(units);

    auto* body = new QHBoxLayout;
    auto* listSide = new QVBoxLayout;
    listSide->addWidget(new QLabel(QStringLiteral("Solutes:"), Pg_Species));
    SpeciesListBox = new QListWidget(Pg_Species);
    SpeciesListBox->setObjectName(QStringLiteral("SpeciesListBox"));
    listSide->addWidget(SpeciesListBox, 1);
    auto* listButtons = new QHBoxLayout;
    SB_Up = button(Pg_Species, "SB_Up", QStringLiteral("Up"));
    SB_Down = button(Pg_Species, "SB_Down", QStringLiteral("Down"));
    AddBtn = button(Pg_Species, "AddBtn", QStringLiteral("Add"));
    DeleteBtn = button(Pg_Species, "DeleteBtn", QStringLiteral("Delete"));
    for (QPushButton* b : {SB_Up, SB_Down, AddBtn, DeleteBtn})
        listButtons->addWidget(b);
    listSide->addLayout(listButtons);
    body->addLayout(listSide, 1);

    auto* soluteSide = new QVBoxLayout;
    SpeciesNameLabel = new QLabel(QStringLiteral("Solute:"), Pg_Species);
    SpeciesNameEditBox = edit(Pg_Species, "SpeciesNameEditBox", true);
    soluteSide->addWidget(SpeciesNameLabel);
    soluteSide->addWidget(SpeciesNameEditBox);
    SpeciesPropsGroupBox = new QGroupBox(QStringLiteral("Solute properties"), Pg_Species);
    SpeciesPropsGroupBox->setObjectName(QStringLiteral("SpeciesPropsGroupBox"));
    auto* g = new QGridLayout(SpeciesPropsGroupBox);
    // Short alias for the group box, which parents every solute property widget.
    QGroupBox* p = SpeciesPropsGroupBox;
    ChemicalComboBox = combo(p, "ChemicalComboBox");
    SourceConcCheckBox = check(p, "SourceConcCheckBox", QString());
    SourceConcEditBox = edit(p, "SourceConcEditBox");
    SourceTimeCheckBox = check(p, "SourceTimeCheckBox", QString());
    SourceTimeEditBox = edit(p, "SourceTimeEditBox");
    KocEditBox = edit(p, "KocEditBox");
    CHEMbaseBtn = button(p, "CHEMbaseBtn", QStringLiteral("CHEMbase"));
    mwEditBox = edit(p, "mwEditBox");
    mwCHEMbaseBtn = button(p, "mwCHEMbaseBtn", QStringLiteral("CHEMbase"));
    TransformationsCheckBox = check(p, "TransformationsCheckBox", QStringLiteral("Transformation?"));
    RateLabel = new QLabel(p);
    RateEditBox = edit(p, "RateEditBox");
    RateNoteLabel = new QLabel(QStringLiteral("(Note:  degradation rate < 0, production rate > 0)"), p);
    dpLabel = new QLabel(QStringLiteral("Daughter product:"), p);
    dpComboBox = combo(p, "dpComboBox");
    SorbedDegradationCheckBox =
        check(p, "SorbedDegradationCheckBox", QStringLiteral("Sorbed-phase transformation?"));
    HalogenCheckBox = check(p, "HalogenCheckBox", QStringLiteral("Halogen?"));
    HalogenLabel = new QLabel(QStringLiteral("Halogen:"), p);
    HalogenEditBox = edit(p, "HalogenEditBox", true);
    nHalogensLabel = new QLabel(QStringLiteral("Number of halogens:"), p);
    nHalogensEditBox = edit(p, "nHalogensEditBox", true);
    // The row counter advances after the last widget of each row, so rows can be added or removed
    // without renumbering the others.
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Chemical:"), p), row, 0);
    g->addWidget(ChemicalComboBox, row++, 1, 1, 2);
    g->addWidget(SourceConcCheckBox, row, 0);
    g->addWidget(SourceConcEditBox, row++, 1);
    g->addWidget(SourceTimeCheckBox, row, 0);
    g->addWidget(SourceTimeEditBox, row++, 1);
    g->addWidget(new QLabel(QStringLiteral("Koc (mL/g):"), p), row, 0);
    g->addWidget(KocEditBox, row, 1);
    g->addWidget(CHEMbaseBtn, row++, 2);
    g->addWidget(new QLabel(QStringLiteral("Molecular weight (g/mole):"), p), row, 0);
    g->addWidget(mwEditBox, row, 1);
    g->addWidget(mwCHEMbaseBtn, row++, 2);
    g->addWidget(TransformationsCheckBox, row++, 0);
    g->addWidget(RateLabel, row, 0);
    g->addWidget(RateEditBox, row++, 1);
    g->addWidget(RateNoteLabel, row++, 0, 1, 3);
    g->addWidget(dpLabel, row, 0);
    g->addWidget(dpComboBox, row++, 1, 1, 2);
    g->addWidget(SorbedDegradationCheckBox, row++, 0, 1, 2);
    g->addWidget(HalogenCheckBox, row++, 0);
    g->addWidget(HalogenLabel, row, 0);
    g->addWidget(HalogenEditBox, row++, 1);
    g->addWidget(nHalogensLabel, row, 0);
    g->addWidget(nHalogensEditBox, row++, 1);
    g->setRowStretch(row, 1);
    soluteSide->addWidget(SpeciesPropsGroupBox, 1);
    body->addLayout(soluteSide, 2);
    layout->addLayout(body, 1);
    // The source shut-off time is not offered.
    SourceTimeCheckBox->hide();
    SourceTimeEditBox->hide();

    // The pointer-to-member lets one callback store any double field of the selected solute. The
    // title flag is set for the two source fields, which appear in the list title, so that title
    // is rebuilt. With no solute selected the value is dropped and nothing is marked changed.
    auto solute = [this](QLineEdit* e, bool zeroNotAllowed, bool nonNegative, double TModelSpeciesSpec::*field,
                         bool title) {
        checks_.Real(e, zeroNotAllowed, nonNegative, [this, field, title](double value) {
            TModelSpeciesSpec* s = SelectedSolute();
            if (!s)
                return QString();
            s->*field = value;
            if (title)
                UpdateSpeciesTitle(SelectedSpecies);
            MarkRunInputChanged();
            return QString();
        });
    };
    // Arguments are (box, zero not allowed, non-negative only, field, rebuild title). Rate alone
    // may be negative, since degradation is entered as a negative rate.
    solute(SourceConcEditBox, true, true, &TModelSpeciesSpec::SourceConc, true);
    solute(SourceTimeEditBox, true, true, &TModelSpeciesSpec::SourceOffTime, true);
    solute(KocEditBox, false, true, &TModelSpeciesSpec::Koc, false);
    solute(RateEditBox, false, false, &TModelSpeciesSpec::Rate, false);
    solute(mwEditBox, true, true, &TModelSpeciesSpec::MW, false);

    // The wrapped function is copied into the connection, so it outlives this builder.
    auto click = [this](QPushButton* b, std::function<void()> fn) {
        connect(b, &QPushButton::clicked, this, [fn] { RunAtCommandBoundary(fn); });
    };
    click(AddBtn, [this] { AddBtnClick(); });
    click(DeleteBtn, [this] { DeleteBtnClick(); });
    click(SB_Up, [this] { MoveSpecies(-1); });
    click(SB_Down, [this] { MoveSpecies(1); });
    click(SB_EditChemTemplate, [this] { SB_EditChemTemplateClick(); });
    click(CHEMbaseBtn, [this] { CHEMbasePropertyClick(true); });
    click(mwCHEMbaseBtn, [this] { CHEMbasePropertyClick(false); });
    // itemClicked fires only for clicks on an item; the row is turned into the 1-based solute
    // number in SpeciesListBoxClick.
    connect(SpeciesListBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { SpeciesListBoxClick(SpeciesListBox->row(item)); });
    // activated is sent only for user choices, not for setCurrentIndex, so refilling or
    // reselecting these combos in code never runs these handlers.
    connect(ChemicalComboBox, &QComboBox::activated, this, [this](int i) { ChemicalComboBoxChange(i); });
    connect(dpComboBox, &QComboBox::activated, this, [this](int i) { dpComboBoxChange(i); });
    connect(ChemTemplateComboBox, &QComboBox::activated, this, [this](int i) { ChemTemplateComboBoxChange(i); });
    // Every unit change stores the id, relabels the unit-bearing captions and marks the inputs
    // changed, in that order, so the labels read the new unit.
    auto unitCombo = [this](QComboBox* c, std::function<void()> store) {
        connect(c, &QComboBox::activated, this, [this, store] {
            store();
            SetUnitSpecificLabels();
            MarkRunInputChanged();
        });
    };
    // If nothing is chosen the old id is kept by ChosenUnit.
    unitCombo(ConcUnitsComboBox1,
              [this] { ModelConcUnitID = ChosenUnit(ConcUnitsComboBox1, ConcUnitItemIDs(), ModelConcUnitID); });
    unitCombo(LengthUnitsComboBox1, [this] {
        ModelLengthUnitID = ChosenUnit(LengthUnitsComboBox1, LengthUnitItemIDs(), ModelLengthUnitID);
    });
    unitCombo(TimeUnitsComboBox1, [this] {
        ModelTimeUnitID =
            ChosenUnit(TimeUnitsComboBox1, TimeUnitItemIDs(QStringLiteral("TIME")), ModelTimeUnitID);
    });
    connect(TransformationsCheckBox, &QCheckBox::clicked, this,
            [this](bool checked) { TransformationsCheckBoxClick(checked); });
    connect(HalogenCheckBox, &QCheckBox::clicked, this, [this](bool checked) { HalogenCheckBoxClick(checked); });
    // Sorbed-phase transformation is stored only when a solute is selected.
    connect(SorbedDegradationCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (TModelSpeciesSpec* s = SelectedSolute()) {
            s->SorbedDegradation = checked;
            MarkRunInputChanged();
        }
    });
    // Any click, ticking or unticking, sets the field to -1 and empties the box; the box is
    // editable only while ticked. A negative source concentration reads as "no source" in
    // UpdateSpeciesTitle.
    auto sourceCheck = [this](QCheckBox* box, QLineEdit* e, double TModelSpeciesSpec::*field) {
        connect(box, &QCheckBox::clicked, this, [this, e, field](bool checked) {
            if (TModelSpeciesSpec* s = SelectedSolute())
                s->*field = -1;
            e->clear();
            e->setReadOnly(!checked);
            // Called after the box is cleared in code, as after every programmatic text change on
            // the checked boxes.
            checks_.RememberTexts();
        });
    };
    sourceCheck(SourceConcCheckBox, SourceConcEditBox, &TModelSpeciesSpec::SourceConc);
    sourceCheck(SourceTimeCheckBox, SourceTimeEditBox, &TModelSpeciesSpec::SourceOffTime);
}

// Fills each unit combo, then selects the model's current unit in it. The concentration combo is
// cut to three items to agree with ConcUnitItemIDs.
void TQuorvantisInputForm::FillUnitsComboBoxes()
{
    FillConcUnitComboBox(ConcUnitsComboBox1);
    while (ConcUnitsComboBox1->count() > 3)
        ConcUnitsComboBox1->removeItem(ConcUnitsComboBox1->count() - 1);
    SelectUnit(ConcUnitsComboBox1, ConcUnitItemIDs(), ModelConcUnitID);
    FillLengthUnitComboBox(LengthUnitsComboBox1);
    SelectUnit(LengthUnitsComboBox1, LengthUnitItemIDs(), ModelLengthUnitID);
    // The velocity length combo uses the same length units, and the velocity time combo uses the
    // "INVERSE TIME" units instead of "TIME".
    FillLengthUnitComboBox(vInputLengthUnitsComboBox);
    SelectUnit(vInputLengthUnitsComboBox, LengthUnitItemIDs(), VelocityLengthUnitID);
    FillTimeUnitComboBox(TimeUnitsComboBox1, QStringLiteral("TIME"));
    SelectUnit(TimeUnitsComboBox1, TimeUnitItemIDs(QStringLiteral("TIME")), ModelTimeUnitID);
    FillTimeUnitComboBox(vInputTimeUnitsComboBox, QStringLiteral("INVERSE TIME"));
    SelectUnit(vInputTimeUnitsComboBox, TimeUnitItemIDs(QStringLiteral("INVERSE TIME")), VelocityTimeUnitID);
}

// Relabels the captions that show model units. time1 drops the last character of the time unit
// name, e.g. "days" becomes "day" in "Rate (per day)" and in "diffusion (m^2/day)"; an empty name
// stays empty. DispersivityLabel and DiffusionLabel come from the Velocity page, so
// BuildVelocityPage must have run.
void TQuorvantisInputForm::SetUnitSpecificLabels()
{
    const QString conc = ModelConcUnitName().trimmed();
    const QString time = ModelTimeUnitName().trimmed();
    const QString length = ModelLengthUnitName().trimmed();
    const QString time1 = time.left(std::max<qsizetype>(time.size() - 1, 0));
    SourceConcCheckBox->setText(QStringLiteral("Source concentration, Co (%1):").arg(conc));
    SourceTimeCheckBox->setText(QStringLiteral("Source Co = 0 after time (%1):").arg(time));
    RateLabel->setText(QStringLiteral("Rate (per %1):").arg(time1));
    DispersivityLabel->setText(QStringLiteral("dispersivity (%1):").arg(length));
    DiffusionLabel->setText(QStringLiteral("diffusion (%1^2/%2):").arg(length, time1));
}

// The velocity unit reads length/time, where the time part is the inverse time name after its
// first blank, e.g. a name like "per day" gives "ft/day"; a name without a blank is used whole.
void TQuorvantisInputForm::SetVelocityUnitSpecificLabelCaptions()
{
    const QString length =
        GetUnitNameFromID(LengthUnitName, LengthUnitID, LengthUnitCount, VelocityLengthUnitID).trimmed();
    const QString inverse = TimeUnitNameOf(VelocityTimeUnitID).trimmed();
    const qsizetype blank = inverse.indexOf(QLatin1Char(' '));
    const QString v = length + QLatin1Char('/') + (blank < 0 ? inverse : inverse.mid(blank + 1));
    const QString vLabel = QStringLiteral("V (%1):").arg(v);
    kinVelocityLabel->setText(vLabel);
    qnVelocityLabel->setText(vLabel);
    vVelocityLabel->setText(vLabel);
    qnDischargeLabel->setText(QStringLiteral("q (%1):").arg(v));
    kinConductivityLabel->setText(QStringLiteral("K (%1):").arg(v));
    // Row 1, column 3 of KocGrid holds the Vc unit; it is written only once DrawKocGrid has made
    // that cell.
    if (ModelSpeciesCount > 0 && KocGrid->rowCount() > 1 && KocGrid->columnCount() > 3)
        KocGrid->setItem(1, 3, new QTableWidgetItem(QStringLiteral("(%1)").arg(v)));
}

// ChemTemplateIDs is 1-based: combo item i maps to ChemTemplateIDs[i + 1]. The vector is pre-sized
// to 1002 slots for the filler, then cut to one more than the number of items, so slot 0 is
// unused. TableOpenError is reset afterwards, so a failed table read here is not taken as a failed
// file load.
void TQuorvantisInputForm::FillChemicalTemplateComboBox()
{
    ChemTemplateIDs.assign(1002, QString());
    pd::DbfTable table;
    FillComboBoxAndIDsFromTable(table, ProjectFolder(), QStringLiteral("TMP_CHEM.dbf"), QStringLiteral("ByGrpDsc"),
                                pd::DbfTableType::DBase, false, QStringLiteral("TMC_DESC"), QStringLiteral("TMC_ID"),
                                ChemTemplateComboBox, ModelChemTemplateID, ChemTemplateIDs,
                                QStringLiteral("all chemicals"));
    ChemTemplateIDs.resize(static_cast<std::size_t>(ChemTemplateComboBox->count()) + 1);
    TableOpenError = false;
}

void TQuorvantisInputForm::FillChemicalComboBoxes()
{
    // dpComboBox mirrors ChemicalComboBox item for item and adds NoDaughter last, so dp index i
    // maps to ChemicalIDs[i] and the last index means no daughter.
    FillChemicalComboBoxBasedOnTemplate(ChemicalComboBox, ChemicalIDs, ChemicalNames, ModelChemTemplateID);
    dpComboBox->clear();
    for (int i = 0; i < ChemicalComboBox->count(); ++i)
        dpComboBox->addItem(ChemicalComboBox->itemText(i));
    dpComboBox->addItem(QLatin1String(NoDaughter));
}

void TQuorvantisInputForm::FillSpeciesListBox()
{
    SpeciesListBox->clear();
    // The list row n - 1 holds solute n; the count is clamped to the array bounds.
    for (int n = 1; n <= std::clamp(ModelSpeciesCount, 0, MaxModelSpecies); ++n)
        SpeciesListBox->addItem(ModelSpecies[static_cast<std::size_t>(n)].Title.trimmed());
}

// Rebuilds solute n's title as "n.  chemical (source)", e.g. a solute 2 with Co 10 mg/L gives
// roughly "2.  Benzene (Co = 10 mg/L)". RenumberedTitle relies on the ".  " after the number.
// Defined follows whether a chemical is set.
void TQuorvantisInputForm::UpdateSpeciesTitle(int n)
{
    if (n < 1 || n > std::clamp(ModelSpeciesCount, 0, MaxModelSpecies))
        return;
    TModelSpeciesSpec& s = ModelSpecies[static_cast<std::size_t>(n)];
    if (!IsNoID(s.ChemID)) {
        QString name;
        // The name is looked up among the chemicals the current template offers; a chemical that
        // is not offered leaves the name empty.
        for (std::size_t i = 0; i < ChemicalIDs.size() && i < ChemicalNames.size(); ++i)
            if (ChemicalIDs[i].trimmed() == s.ChemID.trimmed()) {
                name = ChemicalNames[i].trimmed();
                break;
            }
        QString source = QStringLiteral("no source");
        // A negative SourceConc shows "no source"; the shut-off time is added only when both
        // values are positive.
        if (s.SourceConc >= 0) {
            source = QStringLiteral("Co = ") + FloatToText4(s.SourceConc) + QLatin1Char(' ') + ModelConcUnitName().trimmed();
            if (s.SourceConc > 0 && s.SourceOffTime > 0)
                source += QStringLiteral(", t <= ") + FloatToText7(s.SourceOffTime) + QLatin1Char(' ') +
                          ModelTimeUnitName().trimmed();
        }
        s.Title = QStringLiteral("%1.  %2 (%3)").arg(n).arg(name, source);
        s.Defined = true;
    } else {
        s.Title = QStringLiteral("%1.  undefined").arg(n);
        s.Defined = false;
    }
    // Both the list row and, for the selected solute, the name box show the new title.
    if (QListWidgetItem* item = SpeciesListBox->item(n - 1))
        item->setText(s.Title);
    if (n == SelectedSpecies)
        SpeciesNameEditBox->setText(s.Title);
}

void TQuorvantisInputForm::UpdateSpeciesComponents()
{
    // With no solute selected, the name box and properties panel are hidden and nothing else is
    // updated.
    const bool any = ModelSpeciesCount > 0 && SelectedSolute();
    SpeciesNameLabel->setVisible(any);
    SpeciesNameEditBox->setVisible(any);
    SpeciesPropsGroupBox->setVisible(any);
    if (!any)
        return;
    // The blockers keep these widgets' signals quiet while the row and the check boxes are set in
    // code.
    const QSignalBlocker b1(TransformationsCheckBox), b2(HalogenCheckBox), b3(SpeciesListBox);
    SpeciesListBox->setCurrentRow(SelectedSpecies - 1);
    UpdateSpeciesPropertyComponents();
    UpdateSpeciesTitle(SelectedSpecies);
}

// Loads the selected solute into the property widgets. A chemical or daughter the current template
// does not offer is reset to NoID, so switching templates can undefine solutes.
void TQuorvantisInputForm::UpdateSpeciesPropertyComponents()
{
    TModelSpeciesSpec* s = SelectedSolute();
    if (!s)
        return;
    const QSignalBlocker b1(ChemicalComboBox), b2(dpComboBox);
    const auto chem = std::find_if(ChemicalIDs.begin(), ChemicalIDs.end(),
                                   [&](const QString& id) { return !IsNoID(id) && id.trimmed() == s->ChemID.trimmed(); });
    if (chem == ChemicalIDs.end()) {
        ChemicalComboBox->setCurrentIndex(-1);
        s->ChemID = NoID;
        s->Defined = false;
    } else {
        ChemicalComboBox->setCurrentIndex(static_cast<int>(chem - ChemicalIDs.begin()));
        s->Defined = true;
    }
    const auto daughter = std::find_if(ChemicalIDs.begin(), ChemicalIDs.end(), [&](const QString& id) {
        return !IsNoID(id) && id.trimmed() == s->DaughterID.trimmed();
    });
    // A daughter that is not offered selects the last item, "none".
    if (daughter == ChemicalIDs.end()) {
        dpComboBox->setCurrentIndex(dpComboBox->count() - 1);
        s->DaughterID = NoID;
    } else {
        dpComboBox->setCurrentIndex(static_cast<int>(daughter - ChemicalIDs.begin()));
    }
    // A value of zero or below shows an unticked box, an empty text and a read-only field.
    auto source = [](QCheckBox* box, QLineEdit* e, double value, QString (*format)(double)) {
        SetCheckBoxSilently(box, value > 0);
        e->setText(value > 0 ? format(value) : QString());
        e->setReadOnly(!(value > 0));
    };
    source(SourceConcCheckBox, SourceConcEditBox, s->SourceConc, &FloatToText4);
    source(SourceTimeCheckBox, SourceTimeEditBox, s->SourceOffTime, &FloatToText7);
    mwEditBox->setText(s->MW > 0 ? FloatToText7(s->MW) : QString());
    KocEditBox->setText(s->Koc > 0 ? FloatToText7(s->Koc) : QString());
    SetCheckBoxSilently(TransformationsCheckBox, s->Transformation);
    SetCheckBoxSilently(SorbedDegradationCheckBox, s->SorbedDegradation);
    SetCheckBoxSilently(HalogenCheckBox, s->Halogen);
    // Rate is filled only under transformation; values at or below -1e29 count as undefined and
    // show empty.
    if (s->Transformation) {
        RateEditBox->setText(s->Rate <= -1e29 ? QString() : FloatToText5(s->Rate));
        if (s->Halogen)
            FillHalogenEditBox();
    }
    // Called after the boxes are filled in code.
    checks_.RememberTexts();
    SetSpeciesComponentVisibility();
}

// Transformation widgets show only for a selected solute with Transformation set; halogen widgets
// need Halogen as well.
void TQuorvantisInputForm::SetSpeciesComponentVisibility()
{
    const TModelSpeciesSpec* s = SelectedSolute();
    const bool transformation = s && s->Transformation;
    const bool halogen = transformation && s->Halogen;
    for (QWidget* w : std::initializer_list<QWidget*>{RateLabel, RateEditBox, RateNoteLabel, dpLabel, dpComboBox,
                                                      SorbedDegradationCheckBox, HalogenCheckBox})
        w->setVisible(transformation);
    for (QWidget* w : std::initializer_list<QWidget*>{HalogenLabel, HalogenEditBox, nHalogensLabel, nHalogensEditBox})
        w->setVisible(halogen);
}

void TQuorvantisInputForm::FillHalogenEditBox()
{
    const TModelSpeciesSpec* s = SelectedSolute();
    if (!s)
        return;
    // The halogen is shown by its short chemical name, or "undefined" when none is set; a halogen
    // count of zero or below shows "0".
    HalogenEditBox->setText(IsNoID(s->HalogenID) ? QStringLiteral("undefined")
                                                 : GetChemShortNameFromID(s->HalogenID).trimmed());
    nHalogensEditBox->setText(s->NHalogens > 0 ? FloatToText7(s->NHalogens) : QStringLiteral("0"));
}

void TQuorvantisInputForm::UpdateListDirectionSpeedButtons()
{
    // Up needs a row above and Down a row below, and both need two or more solutes: with three
    // solutes and row 2 selected Up is enabled and Down is not.
    const int row = SpeciesListBox->currentRow();
    SB_Up->setEnabled(ModelSpeciesCount > 1 && row > 0);
    SB_Down->setEnabled(ModelSpeciesCount > 1 && row >= 0 && row < ModelSpeciesCount - 1);
}

void TQuorvantisInputForm::SpeciesListBoxClick(int row)
{
    // The focused box is passed to CheckFocusedBox before SelectedSpecies changes, so its work
    // still applies to the solute that was shown.
    ChangeControlFocus();
    SelectedSpecies = row + 1;
    UpdateSpeciesComponents();
    UpdateListDirectionSpeedButtons();
}

void TQuorvantisInputForm::AddBtnClick()
{
    ChangeControlFocus();
    // AddModelSpecies refuses beyond MaxModelSpecies; on success it has already selected the new
    // solute and titled it.
    if (!AddModelSpecies())
        return;
    SpeciesListBox->addItem(ModelSpecies[static_cast<std::size_t>(SelectedSpecies)].Title);
    UpdateSpeciesComponents();
    UpdateListDirectionSpeedButtons();
    DeleteBtn->setEnabled(true);
    SpeciesListChanged = true;
    MarkRunInputChanged();
}

void TQuorvantisInputForm::DeleteBtnClick()
{
    ChangeControlFocus();
    // The list's current row picks the solute; row 0 is solute 1.
    const int row = SpeciesListBox->currentRow();
    if (row < 0)
        return;
    DeleteModelSpecies(row + 1);
    // The list is rebuilt, since the solutes after the deleted one were renumbered.
    FillSpeciesListBox();
    UpdateSpeciesComponents();
    UpdateListDirectionSpeedButtons();
    DeleteBtn->setEnabled(ModelSpeciesCount > 0);
    AddBtn->setFocus();
    SpeciesListChanged = true;
    MarkRunInputChanged();
}

void TQuorvantisInputForm::MoveSpecies(int step)
{
    ChangeControlFocus();
    // Swaps the selected solute with its neighbour and renumbers both titles, e.g. moving solute 3
    // up gives from 3, to 2, and "3.  X" becomes "2.  X". Out-of-range moves are ignored.
    const int from = SelectedSpecies, to = SelectedSpecies + step;
    if (from < 1 || to < 1 || from > ModelSpeciesCount || to > ModelSpeciesCount)
        return;
    std::swap(ModelSpecies[static_cast<std::size_t>(from)], ModelSpecies[static_cast<std::size_t>(to)]);
    for (int n : {from, to}) {
        TModelSpeciesSpec& s = ModelSpecies[static_cast<std::size_t>(n)];
        s.Title = RenumberedTitle(s.Title, n);
        SpeciesListBox->item(n - 1)->setText(s.Title);
    }
    // The selection follows the moved solute.
    SelectedSpecies = to;
    UpdateSpeciesComponents();
    UpdateListDirectionSpeedButtons();
    SpeciesListChanged = true;
    MarkRunInputChanged();
}

void TQuorvantisInputForm::ChemicalComboBoxChange(int index)
{
    TModelSpeciesSpec* s = SelectedSolute();
    // The combo index is the index into ChemicalIDs, as set up by FillChemicalComboBoxes.
    if (!s || index < 0 || static_cast<std::size_t>(index) >= ChemicalIDs.size())
        return;
    s->ChemID = ChemicalIDs[static_cast<std::size_t>(index)];
    s->ChemName = static_cast<std::size_t>(index) < ChemicalNames.size() ? ChemicalNames[static_cast<std::size_t>(index)]
                                                                         : QString();
    // A real chemical brings its Koc from CHEMbase and its molecular weight from the project
    // table, each left undefined when not positive; a set halogen is looked up again for the new
    // chemical.
    if (!IsNoID(s->ChemID)) {
        s->Defined = true;
        s->Koc = CHEMbaseValueOf(s->ChemID, "KOC");
        const int k = GetProjectChemicalIndex(s->ChemID.trimmed());
        const double mw = k > 0 ? ProjChemMW[static_cast<std::size_t>(k)] : UndefinedReal;
        s->MW = mw > 0 ? mw : UndefinedReal;
        if (s->Halogen)
            LookUpSoluteHalogen(*s);
    } else {
        s->Defined = false;
        s->Koc = UndefinedReal;
        s->HalogenID = NoID;
    }
    // A daughter equal to the new chemical is refused and cleared.
    if (!IsNoID(s->DaughterID) && s->DaughterID.trimmed() == s->ChemID.trimmed()) {
        pd::showMessage(QStringLiteral("Warning - A solute can not have itself as a daughter product."));
        s->DaughterID = NoID;
    }
    UpdateSpeciesTitle(SelectedSpecies);
    UpdateSpeciesPropertyComponents();
    if (s->Halogen)
        FillHalogenEditBox();
    SpeciesListChanged = true;
    MarkRunInputChanged();
}

// The last item, or any index beyond ChemicalIDs, clears the daughter.
void TQuorvantisInputForm::dpComboBoxChange(int index)
{
    TModelSpeciesSpec* s = SelectedSolute();
    if (!s || index < 0)
        return;
    if (index >= dpComboBox->count() - 1 || static_cast<std::size_t>(index) >= ChemicalIDs.size()) {
        s->DaughterID = NoID;
    } else {
        s->DaughterID = ChemicalIDs[static_cast<std::size_t>(index)];
        s->DaughterName =
            static_cast<std::size_t>(index) < ChemicalNames.size() ? ChemicalNames[static_cast<std::size_t>(index)] : QString();
        // Choosing the solute's own chemical is refused; the combo is put back on "none" with its
        // signals blocked.
        if (!IsNoID(s->DaughterID) && s->DaughterID.trimmed() == s->ChemID.trimmed()) {
            pd::showMessage(QStringLiteral("Warning - A solute can not have itself as a daughter product."));
            s->DaughterID = NoID;
            const QSignalBlocker block(dpComboBox);
            dpComboBox->setCurrentIndex(dpComboBox->count() - 1);
        }
    }
    MarkRunInputChanged();
}

void TQuorvantisInputForm::TransformationsCheckBoxClick(bool checked)
{
    TModelSpeciesSpec* s = SelectedSolute();
    if (!s)
        return;
    s->Transformation = checked;
    // Turning transformation on looks up the halogen again when Halogen is set and a chemical is
    // chosen; the property panel is then reloaded.
    if (s->Transformation && s->Halogen && !IsNoID(s->ChemID))
        LookUpSoluteHalogen(*s);
    UpdateSpeciesPropertyComponents();
    MarkRunInputChanged();
}

void TQuorvantisInputForm::HalogenCheckBoxClick(bool checked)
{
    TModelSpeciesSpec* s = SelectedSolute();
    if (!s)
        return;
    s->Halogen = checked;
    // When LookUpSoluteHalogen reports false, the box is unticked without a signal.
    if (s->Halogen && !IsNoID(s->ChemID) && !LookUpSoluteHalogen(*s))
        SetCheckBoxSilently(HalogenCheckBox, false);
    if (s->Halogen)
        FillHalogenEditBox();
    SetSpeciesComponentVisibility();
    MarkRunInputChanged();
}

void TQuorvantisInputForm::ChemTemplateComboBoxChange(int index)
{
    // Item index + 1 is the template's slot in ChemTemplateIDs; indexes with no slot are ignored.
    if (index < 0 || static_cast<std::size_t>(index) + 1 >= ChemTemplateIDs.size())
        return;
    ModelChemTemplateID = ChemTemplateIDs[static_cast<std::size_t>(index) + 1];
    if (!IsNoID(ModelChemTemplateID)) {
        pd::DbfTable table;
        bool error = false;
        // A real template is stored as the default item of the template table.
        SetDefaultItemInDescTable(table, ProjectFolder(), QStringLiteral("TMP_CHEM.dbf"), QStringLiteral("ByGrpID"),
                                  pd::DbfTableType::DBase, QStringLiteral("TMC_ID"), ModelChemTemplateID, error);
    }
    // The chemical combos are refilled for the new template, and UpdateSpeciesComponents then
    // undefines solutes whose chemical the template no longer offers.
    FillChemicalComboBoxes();
    UpdateSpeciesComponents();
    MarkRunInputChanged();
}

void TQuorvantisInputForm::SB_EditChemTemplateClick()
{
    ChangeControlFocus();
    // CreateGeneralTempTable runs both before and after the groupings form, and the template and
    // chemical combos are refilled because the templates may have changed there.
    CreateGeneralTempTable();
    ShowProjGroupingsForm(QStringLiteral("TEMPLATE"), 1);
    CreateGeneralTempTable();
    FillChemicalTemplateComboBox();
    FillChemicalComboBoxes();
    UpdateSpeciesComponents();
}

void TQuorvantisInputForm::CHEMbasePropertyClick(bool koc)
{
    TModelSpeciesSpec* s = SelectedSolute();
    if (!s)
        return;
    // Takes Koc or molecular weight from CHEMbase for the solute's chemical; with no chemical the
    // value becomes undefined and the box is emptied.
    const double value = IsNoID(s->ChemID) ? UndefinedReal : CHEMbaseValueOf(s->ChemID, koc ? "KOC" : "MW");
    (koc ? s->Koc : s->MW) = value;
    (koc ? KocEditBox : mwEditBox)->setText(value > 0 ? FloatToText7(value) : QString());
    checks_.RememberTexts();
}

void TQuorvantisInputForm::ModifyInputFormComponentsForOpenedFile()
{
    WaitCursor wait;
    // A loaded model starts with its first solute selected, or none when it has no solutes.
    SelectedSpecies = ModelSpeciesCount > 0 ? 1 : 0;
    SelectUnit(ConcUnitsComboBox1, ConcUnitItemIDs(), ModelConcUnitID);
    SelectUnit(LengthUnitsComboBox1, LengthUnitItemIDs(), ModelLengthUnitID);
    SelectUnit(vInputLengthUnitsComboBox, LengthUnitItemIDs(), VelocityLengthUnitID);
    SelectUnit(TimeUnitsComboBox1, TimeUnitItemIDs(QStringLiteral("TIME")), ModelTimeUnitID);
    SelectUnit(vInputTimeUnitsComboBox, TimeUnitItemIDs(QStringLiteral("INVERSE TIME")), VelocityTimeUnitID);
    SetUnitSpecificLabels();
    FillSpeciesListBox();
    UpdateSpeciesComponents();
    UpdateListDirectionSpeedButtons();
    DeleteBtn->setEnabled(ModelSpeciesCount > 0);
}

// Builds the Domain page: map and map buttons on the left, and Options, Refresh, the station
// association list and the Grid and Flowpath buttons on the right.
void TQuorvantisInputForm::BuildDomainPage()
{
    auto button = [](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    StnAssocGroupBox = new QGroupBox(QStringLiteral("Station associations for calibrating model"), Pg_Domain);
    StnAssocGroupBox->setObjectName(QStringLiteral("StnAssocGroupBox"));
    StnAssocListBox = new QListWidget(StnAssocGroupBox);
    StnAssocListBox->setObjectName(QStringLiteral("StnAssocListBox"));
    StnAssocAddBtn = button(StnAssocGroupBox, "StnAssocAddBtn", QStringLiteral("Add"));
    StnAssocEditBtn = button(StnAssocGroupBox, "StnAssocEditBtn", QStringLiteral("Edit"));
    StnAssocDeleteBtn = button(StnAssocGroupBox, "StnAssocDeleteBtn", QStringLiteral("Delete"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {StnAssocAddBtn, StnAssocEditBtn, StnAssocDeleteBtn})
        buttons->addWidget(b);
    auto* groupLayout = new QVBoxLayout(StnAssocGroupBox);
    groupLayout->addWidget(StnAssocListBox);
    groupLayout->addLayout(buttons);
    GridBtn = button(Pg_Domain, "GridBtn", QStringLiteral("Grid"));
    GridBtn->setToolTip(QStringLiteral("Enter grid discretization values"));
    FlowpathBtn = button(Pg_Domain, "FlowpathBtn", QStringLiteral("Flowpath"));
    FlowpathBtn->setToolTip(QStringLiteral("Specify grid orientation (straight or along groundwater flowpath)"));
    OptionsBtn = button(Pg_Domain, "OptionsBtn", QStringLiteral("Options"));
    auto* controls = new QVBoxLayout;
    controls->addWidget(OptionsBtn);
    controls->addWidget(StnAssocGroupBox, 1);
    controls->addWidget(GridBtn);
    controls->addWidget(FlowpathBtn);
    InputMapPaintBox = new TInputMapPaintBox(Pg_Domain);
    // Right-clicks on the map open the same popup menu at the point the map box gives.
    InputMapPaintBox->OnPopup = [this](const QPoint& at) { InputMapPopupMenu->popup(at); };
    MapPanel = new TInputMapPanel(InputMapPaintBox, Pg_Domain);
    RefreshBtn = button(Pg_Domain, "RefreshBtn", QStringLiteral("Refresh"));
    auto* mapControls = new QHBoxLayout;
    mapControls->addWidget(MapPanel);
    mapControls->addStretch(1);
    auto* mapColumn = new QVBoxLayout;
    mapColumn->addWidget(InputMapPaintBox, 1);
    mapColumn->addLayout(mapControls);
    // Refresh goes just below Options in the right-hand column.
    controls->insertWidget(1, RefreshBtn);
    auto* layout = new QHBoxLayout(Pg_Domain);
    layout->addLayout(mapColumn, 3);
    layout->addLayout(controls, 1);
    // The column beside the map from the top, then the map's own buttons below it.
    TabChain({OptionsBtn, RefreshBtn, StnAssocListBox, StnAssocAddBtn, StnAssocEditBtn, StnAssocDeleteBtn, GridBtn,
              FlowpathBtn, MapPanel->SB_ZoomFull, MapPanel->SB_MapExtents, MapPanel->SB_ZoomIn, MapPanel->SB_ZoomOut,
              MapPanel->SB_PanUp, MapPanel->SB_PanLeft, MapPanel->SB_PanRight, MapPanel->SB_PanDown,
              MapPanel->PanOffsetEditBox});

    // Each button runs its member function through RunAtCommandBoundary.
    auto click = [this](QPushButton* b, void (TQuorvantisInputForm::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] { RunAtCommandBoundary([this, fn] { (this->*fn)(); }); });
    };
    click(StnAssocAddBtn, &TQuorvantisInputForm::StnAssocAddBtnClick);
    click(StnAssocEditBtn, &TQuorvantisInputForm::StnAssocEditBtnClick);
    click(StnAssocDeleteBtn, &TQuorvantisInputForm::StnAssocDeleteBtnClick);
    click(GridBtn, &TQuorvantisInputForm::GridBtnClick);
    click(FlowpathBtn, &TQuorvantisInputForm::FlowpathBtnClick);
    click(OptionsBtn, &TQuorvantisInputForm::OptionsBtnClick);
    connect(RefreshBtn, &QPushButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { InputMapPaintBox->RefreshMap(); }); });
    // StnAssocListIndex maps each list row to its CellStnAssocs slot; no row gives 0, which means
    // none selected.
    connect(StnAssocListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        SelectedStnAssoc = row >= 0 && static_cast<std::size_t>(row) < StnAssocListIndex.size()
                               ? StnAssocListIndex[static_cast<std::size_t>(row)]
                               : 0;
    });
    // The list, pan offset and map are redrawn each time the Domain tab becomes current.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == Pg_Domain)
            Pg_DomainShow();
    });
}

void TQuorvantisInputForm::Pg_DomainShow()
{
    DrawStnAssocListBox();
    MapPanel->ShowPanOffset();
    InputMapPaintBox->PaintMap();
}

// Lists the used association slots in slot order, numbered 1, 2, ... as they appear: slots 3 and 7
// give rows "1" and "2" mapped to 3 and 7. Slots without a station or without a title are skipped.
// Signals are blocked while clearing, and the selection is reset to none.
void TQuorvantisInputForm::DrawStnAssocListBox()
{
    const QSignalBlocker block(StnAssocListBox);
    StnAssocListBox->clear();
    StnAssocListIndex.clear();
    if (StnAssocCount > 0) {
        int number = 0;
        for (int k = 1; k <= MaxCellStnAssocs; ++k) {
            const TCellStnAssocSpec& a = CellStnAssocs[static_cast<std::size_t>(k)];
            if (IsNoID(a.StnID))
                continue;
            QString title;
            GetStnAssocTitle(number + 1, a.StnID, title, a.GridX);
            if (title.isEmpty())
                continue;
            ++number;
            StnAssocListBox->addItem(title);
            StnAssocListIndex.push_back(k);
        }
    }
    SelectedStnAssoc = 0;
    UpdateStnAssocButtons();
}

void TQuorvantisInputForm::UpdateStnAssocButtons()
{
    StnAssocEditBtn->setEnabled(StnAssocListBox->count() > 0);
    StnAssocDeleteBtn->setEnabled(StnAssocListBox->count() > 0);
}

// Runs the station association dialog; the cell block number entered is the slot index in
// CellStnAssocs. Returns false when the grid is not defined, on cancel, or when the station, block
// or x is invalid; the block must be 1 to min(GridCellCount, MaxCellStnAssocs).
bool TQuorvantisInputForm::ShowQuorvantisStationsForm(bool edit)
{
    if (!(GridLength > 0) || !(GridCellCount > 0)) {
        pd::showMessage(QStringLiteral("Please define the grid dimensions before adding station associations."));
        return false;
    }
    TQuorvantisStationsForm* form = SingleDialog<TQuorvantisStationsForm>();
    form->setWindowTitle(edit ? QStringLiteral("Edit Station Associations") : QStringLiteral("Add Station Associations"));
    // Editing presets the dialog from the selected slot; adding starts empty.
    const TCellStnAssocSpec preset =
        edit ? CellStnAssocs[static_cast<std::size_t>(SelectedStnAssoc)] : TCellStnAssocSpec{NoID, UndefinedReal};
    form->StationID = preset.StnID;
    form->GridX = preset.GridX;
    if (form->exec() != mrOK)
        return false;
    const QString station = form->SelectedStationID();
    bool blockOk = false;
    const int block = form->CellBlockEditBox->text().trimmed().toInt(&blockOk);
    double x = 0;
    if (IsNoID(station) || !blockOk || !TryStrToFloat(form->xEditBox->text().trimmed(), x) || block < 1 ||
        block > std::min(GridCellCount, MaxCellStnAssocs))
        return false;
    bool nodeFollows = false;
    // When editing, the old slot is emptied first. An observation node at the same slot with a
    // station and an x of zero or more is cleared too and is then rebuilt at the new block.
    if (edit && SelectedStnAssoc >= 1 && SelectedStnAssoc <= MaxCellStnAssocs) {
        CellStnAssocs[static_cast<std::size_t>(SelectedStnAssoc)] = {NoID, UndefinedReal};
        TCellStnAssocSpec& node = ObsNodes[static_cast<std::size_t>(SelectedStnAssoc)];
        if (!IsNoID(node.StnID) && node.GridX >= 0) {
            node = {NoID, UndefinedReal};
            nodeFollows = true;
        }
    }
    // Writing to an already used block replaces that association, and a message names both
    // stations.
    TCellStnAssocSpec& target = CellStnAssocs[static_cast<std::size_t>(block)];
    target.GridX = x;
    if (!IsNoID(target.StnID))
        pd::showMessage(QStringLiteral("The previous association of %1 to Cell Block No. %2 has been replaced with %3")
                            .arg(GetStationNameFromID(target.StnID).trimmed())
                            .arg(block)
                            .arg(GetStationNameFromID(station).trimmed()));
    target.StnID = station;
    // The observation node at the new block takes the association when it follows the edited one
    // or already exists there (x of zero or more).
    TCellStnAssocSpec& node = ObsNodes[static_cast<std::size_t>(block)];
    if (nodeFollows || node.GridX >= 0)
        node = target;
    return true;
}

void TQuorvantisInputForm::StnAssocAddBtnClick()
{
    if (!ShowQuorvantisStationsForm(false))
        return;
    // The count goes up for each accepted add.
    ++StnAssocCount;
    DrawStnAssocListBox();
    MarkRunInputChanged();
}

void TQuorvantisInputForm::StnAssocEditBtnClick()
{
    EditCellAssoc(SelectedStnAssoc,
                  QStringLiteral("Please click on the desired station association before pressing the Edit button."),
                  &TQuorvantisInputForm::ShowQuorvantisStationsForm, &TQuorvantisInputForm::DrawStnAssocListBox);
}

void TQuorvantisInputForm::StnAssocDeleteBtnClick()
{
    DeleteCellAssoc(CellStnAssocs, StnAssocCount, SelectedStnAssoc,
                    QStringLiteral("Please click on the desired station association before pressing the Delete button."),
                    &TQuorvantisInputForm::DrawStnAssocListBox);
}

// Shared by station associations and observation nodes through member pointers: nothing is
// selected gives a message, a cancelled dialog changes nothing, and otherwise the list is redrawn
// and the inputs marked changed.
void TQuorvantisInputForm::EditCellAssoc(int selected, const QString& missing,
                                         bool (TQuorvantisInputForm::*show)(bool),
                                         void (TQuorvantisInputForm::*draw)())
{
    if (selected < 1) {
        pd::showMessage(missing);
        return;
    }
    if (!(this->*show)(true))
        return;
    (this->*draw)();
    MarkRunInputChanged();
}

// Clears the selected slot and lowers the count, never below zero, then redraws through the given
// member; shared by station associations and observation nodes.
void TQuorvantisInputForm::DeleteCellAssoc(std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1>& list, int& count,
                                           int selected, const QString& missing,
                                           void (TQuorvantisInputForm::*draw)())
{
    if (selected < 1 || selected > MaxCellStnAssocs) {
        pd::showMessage(missing);
        return;
    }
    list[static_cast<std::size_t>(selected)] = {NoID, UndefinedReal};
    count = std::max(count - 1, 0);
    (this->*draw)();
    MarkRunInputChanged();
}

void TQuorvantisInputForm::GridBtnClick()
{
    ChangeControlFocus();
    // The old cell length is kept so moved stations can be visited in the right order after the
    // grid changes.
    const bool wasValid = GridLength > 0 && GridCellCount > 0;
    const double previousCellLength = wasValid ? GridLength / GridCellCount : 0.0;
    TQuorvantisGridForm* form = SingleDialog<TQuorvantisGridForm>();
    if (form->exec() != mrOK)
        return;
    // A text that does not parse gives UndefinedReal and clears ok, so one bad field marks the
    // whole grid input invalid.
    auto real = [](const QLineEdit* e, bool& ok) {
        double v = 0;
        if (TryStrToFloat(e->text().trimmed(), v))
            return v;
        ok = false;
        return UndefinedReal;
    };
    bool ok = true;
    GridLength = real(form->TotalLengthEditBox, ok);
    GridWidth = real(form->TotalWidthEditBox, ok);
    GridHeight = real(form->TotalHeightEditBox, ok);
    bool countOk = false;
    // A count that does not parse becomes 0, which leaves the grid invalid.
    GridCellCount = form->nGridCellsEditBox->text().trimmed().toInt(&countOk);
    if (!countOk) {
        GridCellCount = 0;
        ok = false;
    }
    // GridCellLength is updated only when every field parsed and the count is not zero.
    if (!ok)
        pd::showMessage(QStringLiteral(
            "You have entered invalid grid dimensions - press the GRID button to correct these dimensions."));
    else if (GridCellCount != 0)
        GridCellLength = GridLength / GridCellCount;
    GridDefined = GridLength > 0 && GridWidth > 0 && GridHeight > 0 && GridCellCount > 0;
    const bool isValid = GridLength > 0 && GridCellCount > 0;
    // Stations and nodes are reassigned only when both the old and the new grid are valid and
    // something is assigned. For example, 100 long with 10 cells has cells of 10; moving to 20
    // cells gives 5, which is not larger, so ascending is false.
    if ((StnAssocCount > 0 || ObsNodeCount > 0) && isValid && wasValid) {
        // Stations move to higher blocks when cells shrink: those are visited
        // from the top, so that only real collisions replace a station.
        const bool ascending = GridLength / GridCellCount > previousCellLength;
        ReassociateStations(GridCellCount, CellStnAssocs, MaxCellStnAssocs, StnAssocCount, ascending, GridLength);
        ReassociateObsNodes(GridCellCount, ObsNodes, MaxCellStnAssocs, ObsNodeCount, ascending, GridLength);
        // Slots have moved, so both selections are reset and both lists redrawn.
        SelectedStnAssoc = SelectedObsNode = 0;
        DrawStnAssocListBox();
        DrawObsNodeListBox();
    }
    bool sourceOk = true;
    // The source coordinates are parsed separately; a bad one shows its own message but still
    // leaves the grid values stored.
    SourceX = real(form->xEditBox, sourceOk);
    SourceY = real(form->yEditBox, sourceOk);
    if (!sourceOk)
        pd::showMessage(QStringLiteral("The source coordinate values were invalid - please enter new coordinates."));
    // The source counts as defined only when both coordinates are above -1e29.
    SourceDefined = SourceX > -1e29 && SourceY > -1e29;
    MarkRunInputChanged();
    InputMapPaintBox->SettingsChanged();
    InputMapPaintBox->PaintMap();
}

void TQuorvantisInputForm::FlowpathBtnClick()
{
    ChangeControlFocus();
    TQuorvantisFlowpathForm* form = SingleDialog<TQuorvantisFlowpathForm>();
    if (form->exec() != mrOK)
        return;
    // The dialog's item index is 0-based; FlowpathOption is 1-based.
    FlowpathOption = form->ItemIndex() + 1;
    double angle = 0;
    bool error = false;
    // A bad angle keeps the previous FlowpathAngle.
    GetAngleFromEdit(form->FlowpathAngleEditBox, angle, error);
    if (!error)
        FlowpathAngle = angle;
    const QString previous = FlowpathGridFile;
    const QString file = form->FlowpathFileEditBox->text().trimmed();
    // Only an existing grid file is taken; its header is reset and then filled, and the header's
    // File is set only when the grid properties were read. Without an existing file the option
    // goes back to 1 and the file is cleared.
    if (!file.isEmpty() && ModelFileExists(file)) {
        FlowpathGridFile = file;
        TFlowpathGridHeader& h = FlowpathGridHeader;
        h = TFlowpathGridHeader{};
        if (GetGRDproperties(file, h.NX, h.NY, h.XMin, h.XMax, h.YMin, h.YMax, h.ZMin, h.ZMax))
            h.File = file;
    } else {
        FlowpathOption = 1;
        FlowpathGridFile.clear();
    }
    // A new grid file with option 2 sets FlowpathRunPending.
    FlowpathGridChanged = FlowpathGridFile != previous;
    if (FlowpathGridChanged && FlowpathOption == 2)
        FlowpathRunPending = true;
    // Sets ModelModified directly rather than through MarkRunInputChanged, so the outputs' state
    // and the Run button stay as they were.
    ModelModified = true;
    InputMapPaintBox->SettingsChanged();
    InputMapPaintBox->PaintMap();
}

void TQuorvantisInputForm::OptionsBtnClick()
{
    ChangeControlFocus();
    TQuorvantisInputMapForm* form = SingleDialog<TQuorvantisInputMapForm>();
    if (form->exec() != mrOK)
        return;
    ModelMapTitle = form->MapTitleEditBox->text().trimmed();
    DomainDisplayOption = form->DomainIndex() + 1;
    ShowStnLabels = form->StnLabelsCheckBox->isChecked();
    ShowStnSymbols = form->StnSymbolsCheckBox->isChecked();
    const QString contourFile = form->GWContoursEditBox->text().trimmed();
    // Contours show only when ticked and the contour file exists.
    ShowGWContours = form->GWContoursCheckBox->isChecked() && !contourFile.isEmpty() && ModelFileExists(contourFile);
    const QString baseMap = form->BaseMapEditBox->text().trimmed();
    // An existing base map is converted with dxf_2_bin, its derived file names are set, and the
    // map extents are recomputed.
    if (!baseMap.isEmpty() && ModelFileExists(baseMap)) {
        BaseMapChanged = baseMap != ModelBaseMapFile;
        ModelBaseMapFile = baseMap;
        ModelBaseMapDefined = true;
        dxf_2_bin(QFile::encodeName(ModelBaseMapFile).constData());
        ModelBaseMapExtFile = BaseMapExtFileName(ModelBaseMapFile);
        ModelBaseMapMapFile = BaseMapMapFileName(ModelBaseMapFile);
        UpdateMapDimensions();
    }
    const QString previousContours = ContourGridFile;
    if (ShowGWContours) {
        ContourGridFile = contourFile;
        const double lo = form->ContourMinValue, hi = form->ContourMaxValue, step = form->ContourIntervalValue;
        // Undefined contour settings give an error message, and the levels are taken from the grid
        // with the default interval count.
        if (IsUndefinedReal(lo) || IsUndefinedReal(hi) || IsUndefinedReal(step)) {
            pd::showMessage(QStringLiteral(
                "ERROR - invalid contour interval settings.  Please re-specify the contour intervals."));
            GetGridContourLevels(ContourGridFile, DefaultContourIntervalCount, ContourMin, ContourMax,
                                 ContourInterval);
        } else {
            ContourMin = lo;
            ContourMax = hi;
            ContourInterval = step;
        }
    }
    // A new contour file while contours show sets ContourRunPending.
    ContourGridChanged = ContourGridFile != previousContours;
    if (ContourGridChanged && ShowGWContours)
        ContourRunPending = true;
    ModelMapStnTemplateID = form->SelectedTemplateID();
    // As with the flowpath, only ModelModified is set and the map is redrawn.
    ModelModified = true;
    InputMapPaintBox->SettingsChanged();
    InputMapPaintBox->PaintMap();
}

// Builds the General page: simulation length and time step, the save-time list and the observation
// node list.
void TQuorvantisInputForm::BuildGeneralPage()
{
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(Pg_General);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    SimulationTimeLabel = new QLabel(Pg_General);
    SimulationTimeEditBox = edit("SimulationTimeEditBox");
    TimeStepLabel = new QLabel(Pg_General);
    TimeStepEditBox = edit("TimeStepEditBox");
    TimeSaveGroupBox = new QGroupBox(Pg_General);
    TimeSaveListBox = new QListWidget(TimeSaveGroupBox);
    TimeSaveListBox->setObjectName(QStringLiteral("TimeSaveListBox"));
    // These buttons are parented to the save-time group; the observation node buttons are moved to
    // their own group below.
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), TimeSaveGroupBox);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    TimeSaveAddBtn = button("TimeSaveAddBtn", "Add");
    TimeSaveEditBtn = button("TimeSaveEditBtn", "Edit");
    TimeSaveDeleteBtn = button("TimeSaveDeleteBtn", "Delete");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(TimeSaveAddBtn);
    buttons->addWidget(TimeSaveEditBtn);
    buttons->addWidget(TimeSaveDeleteBtn);
    auto* groupLayout = new QVBoxLayout(TimeSaveGroupBox);
    groupLayout->addWidget(TimeSaveListBox);
    groupLayout->addLayout(buttons);
    auto* layout = new QVBoxLayout(Pg_General);
    layout->addWidget(SimulationTimeLabel);
    layout->addWidget(SimulationTimeEditBox);
    layout->addWidget(TimeStepLabel);
    layout->addWidget(TimeStepEditBox);
    layout->addWidget(new QLabel(QStringLiteral("Note - a time step of zero will cause the model to"), Pg_General));
    layout->addWidget(new QLabel(QStringLiteral("automatically select the time step."), Pg_General));
    layout->addWidget(TimeSaveGroupBox, 1);
    ObsNodeGroupBox = new QGroupBox(QStringLiteral("Observation nodes for plotting C vs. T profiles"), Pg_General);
    ObsNodeGroupBox->setObjectName(QStringLiteral("ObsNodeGroupBox"));
    ObsNodeListBox = new QListWidget(ObsNodeGroupBox);
    ObsNodeListBox->setObjectName(QStringLiteral("ObsNodeListBox"));
    ObsNodeAddBtn = button("ObsNodeAddBtn", "Add");
    ObsNodeEditBtn = button("ObsNodeEditBtn", "Edit");
    ObsNodeDeleteBtn = button("ObsNodeDeleteBtn", "Delete");
    for (QPushButton* b : {ObsNodeAddBtn, ObsNodeEditBtn, ObsNodeDeleteBtn})
        b->setParent(ObsNodeGroupBox);
    auto* nodeButtons = new QHBoxLayout;
    nodeButtons->addWidget(ObsNodeAddBtn);
    nodeButtons->addWidget(ObsNodeEditBtn);
    nodeButtons->addWidget(ObsNodeDeleteBtn);
    auto* nodeLayout = new QVBoxLayout(ObsNodeGroupBox);
    nodeLayout->addWidget(ObsNodeListBox);
    nodeLayout->addLayout(nodeButtons);
    layout->addWidget(ObsNodeGroupBox, 1);
    // The observation node group is hidden, though its list is still drawn in Pg_GeneralShow.
    ObsNodeGroupBox->hide();

    // The simulation length must be above zero. A new value trims the save-time list and puts the
    // new length as its last line before the change is marked.
    checks_.Real(SimulationTimeEditBox, true, true, [this](double value) {
        SimulationTime = value;
        ApplySimulationTimeToSaveTimes(TimeSaveListBox, value, SimulationTimeEditBox->text().trimmed());
        TimeSavesChanged();
        return QString();
    });
    // A time step of zero is allowed and lets the model choose the step.
    checks_.Real(TimeStepEditBox, false, true, [this](double value) {
        TimeStep = value;
        MarkRunInputChanged();
        return QString();
    });
    auto click = [this](QPushButton* b, void (TQuorvantisInputForm::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] { RunAtCommandBoundary([this, fn] { (this->*fn)(); }); });
    };
    click(TimeSaveAddBtn, &TQuorvantisInputForm::TimeSaveAddBtnClick);
    click(TimeSaveEditBtn, &TQuorvantisInputForm::TimeSaveEditBtnClick);
    click(TimeSaveDeleteBtn, &TQuorvantisInputForm::TimeSaveDeleteBtnClick);
    click(ObsNodeAddBtn, &TQuorvantisInputForm::ObsNodeAddBtnClick);
    click(ObsNodeEditBtn, &TQuorvantisInputForm::ObsNodeEditBtnClick);
    click(ObsNodeDeleteBtn, &TQuorvantisInputForm::ObsNodeDeleteBtnClick);
    // ObsNodeListIndex maps list rows to ObsNodes slots; no row gives 0.
    connect(ObsNodeListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        SelectedObsNode = row >= 0 && static_cast<std::size_t>(row) < ObsNodeListIndex.size()
                              ? ObsNodeListIndex[static_cast<std::size_t>(row)]
                              : 0;
    });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == Pg_General)
            Pg_GeneralShow();
    });
}

// Builds the Velocity page: velocity units, the choice of input variables, one group for each
// choice, dispersivity and diffusion, and the retardation inputs with the KocGrid summary.
void TQuorvantisInputForm::BuildVelocityPage()
{
    auto* layout = new QVBoxLayout(Pg_Velocity);
    auto* modes = new QGroupBox(QStringLiteral("Variables"), Pg_Velocity);
    auto* modesLayout = new QHBoxLayout(modes);
    vInputK = new QRadioButton(QStringLiteral("K, i, n"), modes);
    vInputQ = new QRadioButton(QStringLiteral("q, n"), modes);
    vInputV = new QRadioButton(QStringLiteral("V"), modes);
    for (QRadioButton* r : {vInputK, vInputQ, vInputV})
        modesLayout->addWidget(r);
    layout->addWidget(modes);
    // Each group box owns a QFormLayout; the edit helper casts its parent's layout to QFormLayout,
    // so it only works on groups made here.
    auto group = [this, layout](const char* name) {
        auto* g = new QGroupBox(Pg_Velocity);
        g->setObjectName(QLatin1String(name));
        new QFormLayout(g);
        layout->addWidget(g);
        return g;
    };
    auto* unitRow = new QHBoxLayout;
    vInputLengthUnitsComboBox = new QComboBox(Pg_Velocity);
    vInputLengthUnitsComboBox->setObjectName(QStringLiteral("vInputLengthUnitsComboBox"));
    vInputTimeUnitsComboBox = new QComboBox(Pg_Velocity);
    vInputTimeUnitsComboBox->setObjectName(QStringLiteral("vInputTimeUnitsComboBox"));
    unitRow->addWidget(new QLabel(QStringLiteral("Velocity units:"), Pg_Velocity));
    unitRow->addWidget(vInputLengthUnitsComboBox);
    unitRow->addWidget(new QLabel(QStringLiteral("/"), Pg_Velocity));
    unitRow->addWidget(vInputTimeUnitsComboBox);
    unitRow->addStretch();
    // The unit row is put at the very top, above the variable choice.
    layout->insertLayout(0, unitRow);
    // Set by each edit call to the label it made, so the caller can keep the label for later
    // relabelling.
    QLabel* lastLabel = nullptr;
    auto edit = [&lastLabel](QWidget* parent, const char* name, const QString& label = {}) {
        lastLabel = new QLabel(label, parent);
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setMaximumWidth(160);
        static_cast<QFormLayout*>(parent->layout())->addRow(lastLabel, e);
        return e;
    };
    kinGroupBox = group("kinGroupBox");
    kinConductivityEditBox = edit(kinGroupBox, "kinConductivityEditBox", QStringLiteral("K:"));
    kinConductivityLabel = lastLabel;
    kinGradientEditBox = edit(kinGroupBox, "kinGradientEditBox", QStringLiteral("i:"));
    kinPorosityEditBox = edit(kinGroupBox, "kinPorosityEditBox", QStringLiteral("n-effective:"));
    kinVelocityEditBox = edit(kinGroupBox, "kinVelocityEditBox", QStringLiteral("V:"));
    kinVelocityLabel = lastLabel;
    // The V boxes of the K and q groups are read-only; their "=" buttons fill them.
    kinVelocityEditBox->setReadOnly(true);
    SB_kinVelocityCalc = new QPushButton(QStringLiteral("="), kinGroupBox);
    SB_kinVelocityCalc->setMaximumWidth(40);
    static_cast<QFormLayout*>(kinGroupBox->layout())->addRow(SB_kinVelocityCalc);
    qnGroupBox = group("qnGroupBox");
    qnDischargeEditBox = edit(qnGroupBox, "qnDischargeEditBox", QStringLiteral("q:"));
    qnDischargeLabel = lastLabel;
    qnPorosityEditBox = edit(qnGroupBox, "qnPorosityEditBox", QStringLiteral("n-effective:"));
    qnVelocityEditBox = edit(qnGroupBox, "qnVelocityEditBox", QStringLiteral("V:"));
    qnVelocityLabel = lastLabel;
    qnVelocityEditBox->setReadOnly(true);
    SB_qnVelocityCalc = new QPushButton(QStringLiteral("="), qnGroupBox);
    SB_qnVelocityCalc->setMaximumWidth(40);
    static_cast<QFormLayout*>(qnGroupBox->layout())->addRow(SB_qnVelocityCalc);
    vGroupBox = group("vGroupBox");
    vVelocityEditBox = edit(vGroupBox, "vVelocityEditBox", QStringLiteral("V:"));
    vVelocityLabel = lastLabel;
    auto* soil = group("SoilGroupBox");
    DispersivityEditBox1 = edit(soil, "DispersivityEditBox1", QStringLiteral("dispersivity:"));
    DispersivityLabel = lastLabel;
    DiffusionEditBox = edit(soil, "DiffusionEditBox", QStringLiteral("diffusion:"));
    DiffusionLabel = lastLabel;
    RetardationCheckBox1 = new QCheckBox(QStringLiteral("Include Retardation"), soil);
    static_cast<QFormLayout*>(soil->layout())->addRow(RetardationCheckBox1);
    auto* retardation = group("RetardationGroupBox");
    retardation->setTitle(QStringLiteral("Retardation Variables"));
    focEditBox1 = edit(retardation, "focEditBox1", QStringLiteral("foc:"));
    BulkDensityEditBox = edit(retardation, "BulkDensityEditBox", QStringLiteral("Bulk density:"));
    TotalPorosityEditBox = edit(retardation, "TotalPorosityEditBox", QStringLiteral("Total porosity:"));
    KocGrid = new TStringGrid(retardation);
    KocGrid->setObjectName(QStringLiteral("KocGrid"));
    KocGrid->horizontalHeader()->hide();
    KocGrid->verticalHeader()->hide();
    KocGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    static_cast<QFormLayout*>(retardation->layout())->addRow(KocGrid);
    KocGridApplyBtn = new QPushButton(QStringLiteral("Apply"), retardation);
    KocGridApplyBtn->setMaximumWidth(100);
    static_cast<QFormLayout*>(retardation->layout())->addRow(KocGridApplyBtn);

    // The unit boxes stand above the choice of variables.
    TabChain({vInputLengthUnitsComboBox, vInputTimeUnitsComboBox, vInputK, vInputQ, vInputV});
    connect(vInputLengthUnitsComboBox, &QComboBox::activated, this, [this] {
        VelocityLengthUnitID = ChosenUnit(vInputLengthUnitsComboBox, LengthUnitItemIDs(), VelocityLengthUnitID);
        SetVelocityUnitSpecificLabelCaptions();
        MarkRunInputChanged();
    });
    connect(vInputTimeUnitsComboBox, &QComboBox::activated, this, [this] {
        VelocityTimeUnitID = ChosenUnit(vInputTimeUnitsComboBox, TimeUnitItemIDs(QStringLiteral("INVERSE TIME")),
                                        VelocityTimeUnitID);
        SetVelocityUnitSpecificLabelCaptions();
        MarkRunInputChanged();
    });

    // Each box writes a global double through a raw pointer; boxes whose value feeds retardation
    // or Vc also redraw the KocGrid values.
    auto store = [this](QLineEdit* e, bool zeroNotAllowed, double* target, bool redraw) {
        checks_.Real(e, zeroNotAllowed, true, [this, target, redraw](double value) {
            *target = value;
            MarkRunInputChanged();
            if (redraw)
                DrawKocGridValues();
            return QString();
        });
    };
    // The effective porosity boxes of both the K and the q groups write EffectivePorosity, so the
    // two modes share one value.
    store(kinConductivityEditBox, true, &Conductivity, false);
    store(kinGradientEditBox, true, &Gradient, false);
    store(kinPorosityEditBox, false, &EffectivePorosity, false);
    store(qnDischargeEditBox, true, &SpecificDischarge, false);
    store(qnPorosityEditBox, true, &EffectivePorosity, false);
    store(vVelocityEditBox, true, &Velocity, true);
    store(DispersivityEditBox1, true, &Dispersivity, false);
    store(DiffusionEditBox, false, &Diffusion, false);
    store(focEditBox1, true, &Foc, true);
    store(BulkDensityEditBox, true, &BulkDensity, true);
    store(TotalPorosityEditBox, true, &TotalPorosity, true);
    // The mode numbers follow the button order: 0 for K, i, n; 1 for q, n; 2 for V.
    int mode = 0;
    for (QRadioButton* r : {vInputK, vInputQ, vInputV}) {
        connect(r, &QRadioButton::clicked, this, [this, mode] { vInputRadioGroupClick(mode); });
        ++mode;
    }
    connect(SB_kinVelocityCalc, &QPushButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { VelocityCalcClick(0); }); });
    connect(SB_qnVelocityCalc, &QPushButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { VelocityCalcClick(1); }); });
    connect(RetardationCheckBox1, &QCheckBox::clicked, this, [this](bool checked) {
        RetardationIncluded = checked;
        MarkRunInputChanged();
        DrawKocGridValues();
    });
    // Apply rebuilds the grid, names included, and then the unit captions, which write the Vc unit
    // cell of the new grid.
    connect(KocGridApplyBtn, &QPushButton::clicked, this, [this] {
        DrawKocGrid();
        SetVelocityUnitSpecificLabelCaptions();
    });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == Pg_Velocity)
            Pg_VelocityShow();
    });
}

void TQuorvantisInputForm::vInputRadioGroupClick(int mode)
{
    // Shows only the chosen group and loads its boxes. For K, i, n or q, n, Velocity is recomputed
    // when every input is positive: K 10, i 0.01, n 0.25 gives 0.4, and q 0.1, n 0.25 also gives
    // 0.4; otherwise Velocity stays as it was.
    VelocityInputMode = mode;
    kinGroupBox->setVisible(mode == 0);
    qnGroupBox->setVisible(mode == 1);
    vGroupBox->setVisible(mode == 2);
    auto positive = [](double v) { return v > 0 ? QString::number(v, 'g', 15) : QString(); };
    if (mode == 0) {
        kinConductivityEditBox->setText(positive(Conductivity));
        kinGradientEditBox->setText(positive(Gradient));
        kinPorosityEditBox->setText(positive(EffectivePorosity));
        if (Conductivity > 0 && Gradient > 0 && EffectivePorosity > 0) {
            Velocity = Conductivity * Gradient / EffectivePorosity;
            kinVelocityEditBox->setText(FloatToText7(Velocity));
        }
    } else if (mode == 1) {
        qnDischargeEditBox->setText(positive(SpecificDischarge));
        qnPorosityEditBox->setText(positive(EffectivePorosity));
        if (SpecificDischarge > 0 && EffectivePorosity > 0) {
            Velocity = SpecificDischarge / EffectivePorosity;
            qnVelocityEditBox->setText(FloatToText7(Velocity));
        }
    } else {
        vVelocityEditBox->setText(Velocity > 0 ? FloatToText7(Velocity) : QString());
    }
    checks_.RememberTexts();
    DrawKocGridValues();
}

void TQuorvantisInputForm::VelocityCalcClick(int mode)
{
    // A refusal names the first missing value and leaves Velocity untouched; a result that is not
    // finite stores -1 and empties the box.
    ChangeControlFocus();
    double v = Velocity;
    QString refusal;
    const bool ok = CalculateVelocity(mode, Conductivity, Gradient, SpecificDischarge, EffectivePorosity, v, refusal);
    if (!refusal.isEmpty()) {
        pd::showMessage(refusal);
        return;
    }
    Velocity = v;
    (mode == 0 ? kinVelocityEditBox : qnVelocityEditBox)->setText(ok ? FloatToText7(v) : QString());
    DrawKocGridValues();
}

void TQuorvantisInputForm::Pg_VelocityShow()
{
    {
        // The signals are blocked so checking the mode button and retardation box in code runs no
        // handler; vInputRadioGroupClick is then called directly.
        const QSignalBlocker b1(vInputK), b2(vInputQ), b3(vInputV), b4(RetardationCheckBox1);
        (VelocityInputMode == 0 ? vInputK : VelocityInputMode == 1 ? vInputQ : vInputV)->setChecked(true);
        RetardationCheckBox1->setChecked(RetardationIncluded);
    }
    DispersivityEditBox1->setText(Dispersivity > 0 ? FloatToText3(Dispersivity) : QString());
    // Dispersivity must be positive to show, while a diffusion of zero is shown.
    DiffusionEditBox->setText(Diffusion >= 0 ? FloatToText3(Diffusion) : QString());
    auto positive = [](double v) { return v > 0 ? QString::number(v, 'g', 15) : QString(); };
    focEditBox1->setText(positive(Foc));
    BulkDensityEditBox->setText(positive(BulkDensity));
    TotalPorosityEditBox->setText(positive(TotalPorosity));
    // The mode is clamped to 0 to 2, so a bad stored mode still shows a group.
    vInputRadioGroupClick(std::clamp(VelocityInputMode, 0, 2));
    DrawKocGrid();
    SetVelocityUnitSpecificLabelCaptions();
}

// Lays out KocGrid: row 0 holds the titles, row 1 the units, and solute n sits on row n + 1. With
// no solutes the grid has no rows. An unknown chemical id gives a message and the solute's
// chemical is reset.
void TQuorvantisInputForm::DrawKocGrid()
{
    const int count = std::clamp(ModelSpeciesCount, 0, MaxModelSpecies);
    KocGrid->clear();
    if (count == 0) {
        KocGrid->setRowCount(0);
        return;
    }
    KocGrid->setColumnCount(4);
    KocGrid->setRowCount(count + 2);
    for (int c = 0; c < 4; ++c)
        KocGrid->setColumnWidth(c, 100);
    const char* titles[] = {"Chemical", "Koc", "Retardation", "Vc"};
    for (int c = 0; c < 4; ++c)
        KocGrid->setItem(0, c, new QTableWidgetItem(QLatin1String(titles[c])));
    KocGrid->setItem(1, 1, new QTableWidgetItem(QStringLiteral("(mL/g)")));
    for (int n = 1; n <= count; ++n) {
        TModelSpeciesSpec& s = ModelSpecies[n];
        QString name = QStringLiteral("undefined");
        if (s.ChemID.trimmed() != QLatin1String("00000")) {
            name = GetChemicalShortNameFromID(s.ChemID).trimmed();
            if (name.isEmpty()) {
                pd::showMessage(QStringLiteral("ERROR - Chemical ID %1 was not found in CHEMLIST.dbf: "
                                               "QuorvantisInputForm.DrawKocGridTitles")
                                    .arg(s.ChemID.trimmed()));
                name = QStringLiteral("undefined");
                s.ChemID = QStringLiteral("00000");
            }
        }
        KocGrid->setItem(n + 1, 0, new QTableWidgetItem(name));
    }
    DrawKocGridValues();
}

// Fills the Koc, retardation and Vc columns and ContaminantVelocities, which is 1-based with -1
// for undefined. When the grid has fewer rows than the solutes need, e.g. after a solute was
// added, only the velocities are reset. Vc is V divided by the retardation factor: V 0.4 and R 2
// give 0.2.
void TQuorvantisInputForm::DrawKocGridValues()
{
    const int count = std::clamp(ModelSpeciesCount, 0, MaxModelSpecies);
    ContaminantVelocities.assign(static_cast<std::size_t>(count) + 1, -1.0);
    if (KocGrid->rowCount() < count + 2)
        return;
    for (int n = 1; n <= count; ++n) {
        const TModelSpeciesSpec& s = ModelSpecies[n];
        QString koc = QStringLiteral("n/a"), r = koc, vc = koc;
        if (s.ChemID.trimmed() != QLatin1String("00000")) {
            // Koc shows "n/a" while retardation is off, and "undefined" when it is on but Koc is
            // not positive.
            koc = !RetardationIncluded ? QStringLiteral("n/a")
                  : s.Koc > 0          ? QString::number(s.Koc, 'g', 15)
                                       : QStringLiteral("undefined");
            const double factor = RetardationFactor(RetardationIncluded, s.Koc, BulkDensity, Foc, TotalPorosity);
            r = factor > 0 ? FloatToText7(factor) : QStringLiteral("undefined");
            const double v = Velocity > 0 && factor > 0 ? Velocity / factor : -1.0;
            ContaminantVelocities[static_cast<std::size_t>(n)] = v;
            vc = v > 0 ? FloatToText7(v) : QStringLiteral("undefined");
        }
        KocGrid->setItem(n + 1, 1, new QTableWidgetItem(koc));
        KocGrid->setItem(n + 1, 2, new QTableWidgetItem(r));
        KocGrid->setItem(n + 1, 3, new QTableWidgetItem(vc));
    }
}

void TQuorvantisInputForm::Pg_GeneralShow()
{
    // The simulation length shows only above -1e29, and a time step of zero or more is shown.
    SimulationTimeEditBox->setText(SimulationTime > -1e29 ? FloatToText3(SimulationTime) : QString());
    TimeStepEditBox->setText(TimeStep >= 0 ? FloatToText3(TimeStep) : QString());
    const QString unit = ModelTimeUnitName();
    SimulationTimeLabel->setText(QStringLiteral("Simulation length (%1):").arg(unit));
    TimeStepLabel->setText(QStringLiteral("Time step length (%1):").arg(unit));
    // All three captions use the model time unit's full name.
    TimeSaveGroupBox->setTitle(QStringLiteral("Times for plotting C vs. X profiles (%1):").arg(unit));
    checks_.RememberTexts();
    DrawObsNodeListBox();
    TimeSaveEditBtn->setEnabled(TimeSaveListBox->count() > 0);
    TimeSaveDeleteBtn->setEnabled(TimeSaveListBox->count() > 0);
}

// Lists the used node slots up to GridCellCount, numbered in slot order; a slot is used when its x
// is zero or more, and a NaN x fails that test too. The selection is reset to none.
void TQuorvantisInputForm::DrawObsNodeListBox()
{
    ObsNodeListBox->clear();
    ObsNodeListIndex.clear();
    const int last = std::clamp(GridCellCount, 0, MaxCellStnAssocs);
    int number = 0;
    for (int k = 1; k <= last; ++k) {
        const TCellStnAssocSpec& node = ObsNodes[static_cast<std::size_t>(k)];
        if (!(node.GridX >= 0))
            continue;
        QString title;
        GetObsNodeTitle(++number, node.StnID, title, node.GridX);
        ObsNodeListBox->addItem(title);
        ObsNodeListIndex.push_back(k);
    }
    SelectedObsNode = 0;
    ObsNodeEditBtn->setEnabled(ObsNodeListBox->count() > 0);
    ObsNodeDeleteBtn->setEnabled(ObsNodeListBox->count() > 0);
}

// Runs the observation node dialog; the block number is the slot in ObsNodes. The station combo is
// filled from the station associations. Choice 0 ties the node to the chosen station, and any
// other choice leaves it without one.
bool TQuorvantisInputForm::ShowObsNodeForm(bool edit)
{
    if (!(GridLength > 0) || !(GridCellCount > 0)) {
        pd::showMessage(QStringLiteral("Please define the grid dimensions before adding observation nodes."));
        return false;
    }
    TQuorvantisObsNodeForm* form = SingleDialog<TQuorvantisObsNodeForm>();
    form->setWindowTitle(edit ? QStringLiteral("Edit Observation Nodes for plotting C vs. T profiles")
                              : QStringLiteral("Add Observation Nodes for plotting C vs. T profiles"));
    const TCellStnAssocSpec preset =
        edit ? ObsNodes[static_cast<std::size_t>(SelectedObsNode)] : TCellStnAssocSpec{NoID, UndefinedReal};
    form->StationID = preset.StnID;
    form->GridX = preset.GridX;
    FillObsNodeStationComboBox(form->StationComboBox, CellStnAssocs, GridCellCount, form->ComboXs, form->ComboIDs);
    if (form->exec() != mrOK)
        return false;
    bool blockOk = false, xOk = false;
    const int block = form->CellBlockEditBox->text().trimmed().toInt(&blockOk);
    double x = 0;
    xOk = TryStrToFloat(form->xEditBox->text().trimmed(), x);
    if (!blockOk || !xOk || block < 1 || block > std::min(GridCellCount, MaxCellStnAssocs))
        return false;
    // Editing empties the old slot first, so moving a node to another block leaves no copy behind.
    if (edit && SelectedObsNode >= 1 && SelectedObsNode <= MaxCellStnAssocs)
        ObsNodes[static_cast<std::size_t>(SelectedObsNode)] = {NoID, UndefinedReal};
    TCellStnAssocSpec& node = ObsNodes[static_cast<std::size_t>(block)];
    // The count rises only when adding into a slot that was empty.
    if (!edit && !(node.GridX >= 0))
        ++ObsNodeCount;
    node = {form->ItemIndex() == 0 ? form->NodeStationID : NoID, x};
    return true;
}

void TQuorvantisInputForm::ObsNodeAddBtnClick()
{
    if (!ShowObsNodeForm(false))
        return;
    DrawObsNodeListBox();
    MarkRunInputChanged();
}

void TQuorvantisInputForm::ObsNodeEditBtnClick()
{
    EditCellAssoc(SelectedObsNode,
                  QStringLiteral("Please click on the desired observation node before pressing the Edit button."),
                  &TQuorvantisInputForm::ShowObsNodeForm, &TQuorvantisInputForm::DrawObsNodeListBox);
}

void TQuorvantisInputForm::ObsNodeDeleteBtnClick()
{
    DeleteCellAssoc(ObsNodes, ObsNodeCount, SelectedObsNode,
                    QStringLiteral("Please click on the desired observation node before pressing the Delete button."),
                    &TQuorvantisInputForm::DrawObsNodeListBox);
}

void TQuorvantisInputForm::IMPM_PrinterSetupClick()
{
    // The printer is made on first use and shared with PrintMap, so the chosen setup carries over
    // to printing.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    pd::printerSetupDialog(printer_.get());
}

void TQuorvantisInputForm::PrintMap()
{
    // Nothing is printed while the map extents are not usable.
    if (!MapExtentsUsable(ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax))
        return;
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    if (!pd::printDialog(printer_.get()))
        return;
    InputMapPaintBox->PrintMap(*printer_);
}

void TQuorvantisInputForm::ExportMapToDXF()
{
    InputMapPaintBox->ExportMapToDXF();
}

void TQuorvantisInputForm::TimeSavesChanged()
{
    // A save-time change also sets SpeciesListChanged besides the time-save flag and the usual
    // change marks.
    ModelTimeSavesChanged = true;
    SpeciesListChanged = true;
    MarkRunInputChanged();
    TimeSaveEditBtn->setEnabled(TimeSaveListBox->count() > 0);
    TimeSaveDeleteBtn->setEnabled(TimeSaveListBox->count() > 0);
}

namespace {

const char* const NoSimulationTime =
    "Please define the simulation time before adding times for saving C vs. X profiles.";
const char* const NoTimeSelected = "Please click on the desired time before pressing the Edit button.";

// Shows the time-save dialog; the time entered on OK, or false.
bool AskTimeSave(const QString& caption, double preset, QString& text, double& value)
{
    TQuorvantisTimeSaveForm* form = SingleDialog<TQuorvantisTimeSaveForm>();
    form->setWindowTitle(caption);
    form->TimeSave = preset;
    if (form->exec() != mrOK)
        return false;
    text = form->TimeSaveEditBox->text().trimmed();
    return !text.isEmpty() && TryStrToFloat(text, value);
}

} // namespace

void TQuorvantisInputForm::TimeSaveAddBtnClick()
{
    // Save times need a positive simulation length first.
    if (!(SimulationTime > 0)) {
        pd::showMessage(QLatin1String(NoSimulationTime));
        return;
    }
    QString text;
    double value = 0;
    if (!AskTimeSave(QStringLiteral("Add New Time for Plotting C vs. X Profile"), UndefinedReal, text, value))
        return;
    AddTimeSaveLine(TimeSaveListBox, text, value);
    TimeSavesChanged();
}

void TQuorvantisInputForm::TimeSaveEditBtnClick()
{
    const int row = TimeSaveListBox->currentRow();
    if (row < 0) {
        pd::showMessage(QLatin1String(NoTimeSelected));
        return;
    }
    // The last line is the simulation length itself, which ApplySimulationTimeToSaveTimes appends,
    // so it cannot be edited or deleted.
    if (row == TimeSaveListBox->count() - 1) {
        pd::showMessage(QStringLiteral(
            "The final save-time cannot be edited - this value is equal to the total simulation time."));
        return;
    }
    if (!(SimulationTime > 0)) {
        pd::showMessage(QLatin1String(NoSimulationTime));
        return;
    }
    QString text;
    double value = 0;
    if (!AskTimeSave(QStringLiteral("Edit Time for Plotting C vs. X Profile"), TimeSaveLineValue(TimeSaveListBox, row),
                     text, value))
        return;
    // An edit deletes the old line and adds the new one through AddTimeSaveLine, which decides its
    // place.
    delete TimeSaveListBox->takeItem(row);
    AddTimeSaveLine(TimeSaveListBox, text, value);
    TimeSavesChanged();
}

void TQuorvantisInputForm::TimeSaveDeleteBtnClick()
{
    const int row = TimeSaveListBox->currentRow();
    if (row < 0) {
        pd::showMessage(QLatin1String(NoTimeSelected));
        return;
    }
    if (row == TimeSaveListBox->count() - 1) {
        pd::showMessage(QStringLiteral(
            "The final save-time cannot be deleted - this value is equal to the total simulation time."));
        return;
    }
    delete TimeSaveListBox->takeItem(row);
    TimeSavesChanged();
}

void TQuorvantisInputForm::InitializeVariables()
{
    // A site map base map named "NONE", in any case, means no base map.
    const QString baseMap = SiteMapBaseMapFile.trimmed().compare(QStringLiteral("NONE"), Qt::CaseInsensitive) == 0
                                ? QString()
                                : SiteMapBaseMapFile;
    InitializeModelGlobals(baseMap);
    // All selections go to none, the model starts unmodified, and its outputs count as stale.
    SelectedSpecies = SelectedStnAssoc = SelectedObsNode = 0;
    ModelModified = false;
    ModelTimeSavesChanged = true;
    ModelOutputsStale = true;
    if (ModelBaseMapDefined) {
        dxf_2_bin(QFile::encodeName(ModelBaseMapFile).constData());
        UpdateMapDimensions();
    }
}

void TQuorvantisInputForm::UpdateMapDimensions()
{
    // The map margin is MapMargin, 15 percent of the stations' extent.
    CheckModelBaseMapFiles(ModelBaseMapFile, ModelBaseMapExtFile, ModelBaseMapMapFile, ModelBaseMapDefined,
                           ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax, MapMargin);
}

// Loads a new model: globals first, then every combo, list and label that reads them, then the run
// buttons and the base map checks.
void TQuorvantisInputForm::CreateNewModelInputFormSettings()
{
    WaitCursor wait;
    InitializeVariables();
    InputMapPaintBox->ResetForModel();
    FillUnitsComboBoxes();
    SetUnitSpecificLabels();
    FillChemicalTemplateComboBox();
    FillChemicalComboBoxes();
    FillSpeciesListBox();
    UpdateSpeciesComponents();
    UpdateListDirectionSpeedButtons();
    TimeSaveListBox->clear();
    Pg_GeneralShow();
    UpdateRunComponentSettings();
    // A base map whose converted files fail the check is dropped, and invalid map extents are
    // recomputed.
    if (ModelBaseMapDefined) {
        bool ok = false;
        CheckBaseMapFiles(ok, ModelBaseMapFile, ModelBaseMapExtFile, ModelBaseMapMapFile);
        ModelBaseMapDefined = ok;
    }
    bool invalid = false;
    MapExtentsInvalid(invalid, ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax);
    if (invalid)
        UpdateMapDimensions();
    DeleteBtn->setEnabled(ModelSpeciesCount > 0);
}

namespace {

// The model file's name in the editor's box and in the output viewer's.
void ShowModelFileName(QLineEdit* editorBox)
{
    // The output viewer's name box is kept equal to the editor's.
    editorBox->setText(ModelInputFileName.trimmed());
    if (QuorvantisOutputForm)
        QuorvantisOutputForm->FileNameEdit->setText(ModelInputFileName.trimmed());
}

} // namespace

void TQuorvantisInputForm::IMPM_CloseClick()
{
    // When the output viewer exists its own close handler is used; otherwise the MDI frame is
    // closed, or the bare widget when it has none.
    if (QuorvantisOutputFormExists && QuorvantisOutputForm)
        QuorvantisOutputForm->HM_CloseClick();
    else if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TQuorvantisInputForm::NewFile()
{
    ShowModelFileName(FileEditBox);
    CreateNewModelInputFormSettings();
    PageControl->setCurrentWidget(Pg_Species);
    // Marked modified after the new settings cleared ModelModified.
    ModelModified = true;
    ModelOutputsStale = true;
    UpdateRunComponentSettings();
}

void TQuorvantisInputForm::OpenFile()
{
    QFile file(ModelInputFileName.trimmed());
    // A missing file leaves the form as it was.
    if (!file.exists())
        return;
    std::vector<double> saveTimes;
    // TableOpenError is reset before the read, and ReadModelFile's reading sets it on failure; a
    // failed open or read starts a new model with a message.
    TableOpenError = false;
    bool readFailed = !file.open(QIODevice::ReadOnly);
    if (!readFailed) {
        ReadModelFile(file, saveTimes);
        readFailed = TableOpenError;
    }
    if (readFailed) {
        pd::showMessage(QStringLiteral("The Quorvantis file was not opened - a new file was created."));
        CreateNewModelInputFormSettings();
    } else {
        DeriveModelGlobals();
        ShowModelFileName(FileEditBox);
        // The template is chosen before the load check, which reads the
        // chemicals it offers.
        // An id the project does not list selects the first item.
        const QString wanted = ModelChemTemplateID.trimmed();
        FillChemicalTemplateComboBox();
        {
            // Slot 0 is skipped, so the found slot minus one is the item index. An id the template
            // table does not hold selects item 0, and ModelChemTemplateID becomes that item's id.
            const auto it = std::find_if(ChemTemplateIDs.begin() + 1, ChemTemplateIDs.end(),
                                         [&](const QString& id) { return id.trimmed() == wanted; });
            const int item = it == ChemTemplateIDs.end() ? 0 : static_cast<int>(it - ChemTemplateIDs.begin()) - 1;
            ChemTemplateComboBox->setCurrentIndex(item);
            if (static_cast<std::size_t>(item) + 1 < ChemTemplateIDs.size())
                ModelChemTemplateID = ChemTemplateIDs[static_cast<std::size_t>(item) + 1];
        }
        FillChemicalComboBoxes();
        // The chemicals are checked against the refilled ChemicalIDs, so the combos must be filled
        // first.
        CheckSpeciesPropsWithDMS(ChemicalIDs);
        CheckStationAssociations();
        ModifyInputFormComponentsForOpenedFile();
        FillTimeSaveListBox(TimeSaveListBox, static_cast<int>(saveTimes.size()), saveTimes, SimulationTime);
        // A base map file that no longer exists is dropped from the model.
        if (ModelBaseMapDefined && !ModelFileExists(ModelBaseMapFile)) {
            ModelBaseMapDefined = false;
            ModelBaseMapFile.clear();
        } else if (ModelBaseMapDefined) {
            // The converted files of the model's own drawing, not of the one
            // a new model started with.
            ModelBaseMapExtFile = BaseMapExtFileName(ModelBaseMapFile);
            ModelBaseMapMapFile = BaseMapMapFileName(ModelBaseMapFile);
        }
    }
    // Both branches end the same way: Species tab, General page refreshed, unmodified, and outputs
    // stale.
    PageControl->setCurrentWidget(Pg_Species);
    Pg_GeneralShow();
    ModelModified = false;
    ModelTimeSavesChanged = true;
    ModelOutputsStale = true;
    UpdateRunComponentSettings();
    TableOpenError = false;
}

bool TQuorvantisInputForm::SaveFile()
{
    ChangeControlFocus();
    WaitCursor wait;
    TableOpenError = false;
    int count = 0;
    std::vector<double> times;
    // Only the first count save times are written.
    ReadTimeSaveList(TimeSaveListBox, count, times);
    times.resize(static_cast<std::size_t>(std::max(count, 0)));
    const QString path = ModelInputFileName.trimmed();
    QString error;
    // On failure ModelModified stays set, so closeEvent keeps the form open.
    if (!WriteFileReplacing(path, ModelFileText(times), error)) {
        pd::showMessage(QStringLiteral("ERROR - Could not write %1: %2").arg(path, error));
        return false;
    }
    ModelModified = false;
    TableOpenError = false;
    return true;
}

void TQuorvantisInputForm::SaveFileAs()
{
    ChangeControlFocus();
    const TModelFileDialogSettings s;
    bool ok = false;
    QString name = ModelInputFileName;
    // The model file name changes only when the dialog returns ok; the save result is not checked
    // here.
    GetFileNameFromSaveDialog(name, ok, SaveDialog(), s.Title, s.DefaultExt, s.Filter, s.RegistryValue);
    if (!ok)
        return;
    ModelInputFileName = name;
    ShowModelFileName(FileEditBox);
    SaveFile();
}

void TQuorvantisInputForm::UpdateRunComponentSettings()
{
    // Run is enabled while the outputs are stale and no run is pending.
    const bool runnable = ModelOutputsStale && !runPending_;
    RunBtn->setEnabled(runnable);
    // The viewer shows only the outputs of the current inputs.
    const bool viewable = !ModelOutputsStale && QuorvantisOutputFormExists;
    OutputBtn->setEnabled(viewable);
    if (MainForm) {
        MainForm->BM_Run->setEnabled(runnable);
        MainForm->BM_Output->setEnabled(viewable);
    }
    SetModelOutputMenuItems(ModelOutputsStale);
    // The diagrams and the viewer follow each change of the outputs' state:
    // stale outputs show no value anywhere, a finished run is read again.
    if (ModelOutputsStale != outputsStaleShown_) {
        outputsStaleShown_ = ModelOutputsStale;
        RefreshDiagramModelSeries();
        if (ModelOutputsStale && QuorvantisOutputFormExists && QuorvantisOutputForm)
            QuorvantisOutputForm->ClearRunValues();
    }
}

void TQuorvantisInputForm::ChangeControlFocus()
{
    // Hands the focused box to CheckFocusedBox; called before actions that read the stored values.
    CheckFocusedBox(this);
}

void TQuorvantisInputForm::MarkRunInputChanged()
{
    ModelModified = true;
    ModelOutputsStale = true;
    // A change during a pending run is remembered, so that run's results still count as stale when
    // it ends.
    if (runPending_)
        inputChangedWhilePending_ = true;
    UpdateRunComponentSettings();
}

QStringList TQuorvantisInputForm::TimeSaveLines() const
{
    QStringList lines;
    // The save-time lines as shown, top to bottom, for the input checker.
    for (int i = 0; i < TimeSaveListBox->count(); ++i)
        lines << TimeSaveListBox->item(i)->text();
    return lines;
}

std::vector<double> TQuorvantisInputForm::TimeSaveValues() const
{
    std::vector<double> values;
    // Each value is parsed from its list line by TimeSaveLineValue.
    for (int i = 0; i < TimeSaveListBox->count(); ++i)
        values.push_back(TimeSaveLineValue(TimeSaveListBox, i));
    return values;
}

void TQuorvantisInputForm::CheckBtnClick()
{
    // run starts false, so this is a check only; the message appears only when the checker reports
    // no errors and no warnings.
    bool errors = false, warnings = false, run = false;
    CheckQuorvantisInputParams(TimeSaveLines(), errors, warnings, run, TimeSaveValues());
    if (!errors && !warnings)
        pd::showMessage(QStringLiteral("All input parameters are valid."));
}

void TQuorvantisInputForm::RunBtnClick()
{
    RunQuorvantisSimulation();
    OutputChartOutdated = true;
    FileEditBox->setFocus();
    UpdateRunComponentSettings();
    (ModelOutputsStale ? RunBtn : OutputBtn)->setFocus();
}

void TQuorvantisInputForm::RunQuorvantisSimulation()
{
    // run starts true and the checker may clear it; a refused run leaves the outputs stale.
    bool errors = false, warnings = false, run = true;
    CheckQuorvantisInputParams(TimeSaveLines(), errors, warnings, run, TimeSaveValues());
    if (!run) {
        ModelOutputsStale = true;
        UpdateRunComponentSettings();
        return;
    }
    bool started = false;
    {
        // The wait cursor covers only the checks and the launch, not the run itself.
        WaitCursor wait;
        ChangeControlFocus();
        int count = 0;
        std::vector<double> times;
        ReadTimeSaveList(TimeSaveListBox, count, times);
        times.resize(static_cast<std::size_t>(std::max(count, 0)));
        const QDateTime now = QDateTime::currentDateTime();
        // The date and time strings are the launch moment, passed with the project name into the
        // run.
        started = ExecuteModelRun(times, ModelRunFolder, ProjectNameText(), now.toString(QStringLiteral("yyyy-MM-dd")),
                                  now.toString(QStringLiteral("hh:mm:ss")));
    }
    // The outputs stay stale until the batch reports a good end.
    ModelOutputsStale = true;
    // Polling starts only when the launch succeeded; the pending input-change flag is reset for
    // this run.
    runPending_ = started;
    inputChangedWhilePending_ = false;
    if (started)
        runTimer_->start();
    UpdateRunComponentSettings();
}

void TQuorvantisInputForm::PollRunStatus()
{
    if (!runPending_)
        return;
    QString message;
    const TRunState state = ReadRunFolderState(ModelRunFolder, &message);
    // No status yet keeps the timer polling.
    if (state == TRunState::NoStatus)
        return;
    // Every model run, however started, ends here.
    runTimer_->stop();
    runPending_ = false;
    // The outputs are fresh only when the run ended well and no input changed while it ran.
    ModelOutputsStale = state != TRunState::Ended || inputChangedWhilePending_;
    UpdateRunComponentSettings();
    QuorvantisModelRunFinished();
    // Any other end shows the run folder's message.
    if (state != TRunState::Ended)
        pd::showMessage(QStringLiteral("The Quorvantis model run failed: %1").arg(message.trimmed()));
}

void TQuorvantisInputForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The Species tab is shown each time the form is shown.
    PageControl->setCurrentWidget(Pg_Species);
}

bool TQuorvantisInputForm::event(QEvent* event)
{
    // Each activation resyncs the output menu items with the outputs' state.
    if (event->type() == QEvent::WindowActivate)
        SetModelOutputMenuItems(ModelOutputsStale);
    return QWidget::event(event);
}

void TQuorvantisInputForm::closeEvent(QCloseEvent* event)
{
    ChangeControlFocus();
    // Cancel, or a failed save after Yes, keeps the form open; No closes without saving.
    if (ModelModified) {
        const QString name = QFileInfo(ModelInputFileName.trimmed()).fileName();
        switch (pd::askYesNoCancel(QStringLiteral("Save changes to %1?").arg(name))) {
        case pd::Answer::Cancel:
            event->ignore();
            return;
        case pd::Answer::Yes:
            if (!SaveFile()) {
                event->ignore();
                return;
            }
            break;
        default:
            break;
        }
    }
    // Polling stops and the output form is closed with the input form.
    runTimer_->stop();
    QuorvantisInputFormExists = false;
    QuorvantisInputFormIsOpen = false;
    event->accept();
    CloseQuorvantisOutputForm();
}

// ------------------------------------------------------------ page rules

void ApplySimulationTimeToSaveTimes(QListWidget* listBox, double simulationTime, const QString& text)
{
    // Removes every save time beyond the new simulation length, walking from the bottom so
    // takeItem never shifts a row not yet visited. Then the line now last is removed and the new
    // length appended: with 10, 20, 50 and a new length of 60, the 50 goes and 60 is added, giving
    // 10, 20, 60.
    for (int row = listBox->count() - 1; row >= 0; --row)
        if (TimeSaveLineValue(listBox, row) > simulationTime)
            delete listBox->takeItem(row);
    if (listBox->count() > 0 && simulationTime > 0)
        delete listBox->takeItem(listBox->count() - 1);
    if (simulationTime > 0)
        AddTimeSaveLine(listBox, text, simulationTime);
}

// Replaces the number before ".  ": "3.  X (no source)" at position 2 gives "2.  X (no source)"; a
// title with no ".  " gets the number in front of the whole trimmed title.
QString RenumberedTitle(const QString& title, int position)
{
    const qsizetype at = title.indexOf(QStringLiteral(".  "));
    const QString rest = at < 0 ? title.trimmed() : title.mid(at + 3);
    return QStringLiteral("%1.  %2").arg(position).arg(rest);
}

bool AddModelSpecies()
{
    // Refuses beyond MaxModelSpecies; otherwise the new solute is initialized, selected and titled
    // "n.  undefined".
    if (ModelSpeciesCount >= MaxModelSpecies) {
        pd::showMessage(QStringLiteral("A model can hold no more than %1 solutes.").arg(MaxModelSpecies));
        return false;
    }
    ++ModelSpeciesCount;
    SelectedSpecies = ModelSpeciesCount;
    InitializeModelSpecies(ModelSpeciesCount, ModelSpecies, ModelConcUnitID);
    ModelSpecies[ModelSpeciesCount].Title = QStringLiteral("%1.  undefined").arg(ModelSpeciesCount);
    return true;
}

// Shifts the later solutes down one slot, renumbers their titles and reinitializes the freed last
// slot: deleting 1 of 3 moves 2 to 1 and 3 to 2, resets slot 3, and leaves a count of 2. The
// selection is lowered when it passes the new count.
void DeleteModelSpecies(int position)
{
    const int count = std::clamp(ModelSpeciesCount, 0, MaxModelSpecies);
    if (position < 1 || position > count)
        return;
    for (int n = position; n < count; ++n) {
        ModelSpecies[n] = ModelSpecies[n + 1];
        ModelSpecies[n].Title = RenumberedTitle(ModelSpecies[n].Title, n);
    }
    InitializeModelSpecies(count, ModelSpecies, ModelConcUnitID);
    ModelSpeciesCount = count - 1;
    if (SelectedSpecies > ModelSpeciesCount)
        SelectedSpecies = ModelSpeciesCount;
}

// Checks the inputs of the chosen mode in order and refuses with the first missing one; the tests
// !(x > 0) also catch NaN. Mode 0 gives K times i over n, and any other mode q over n.
bool CalculateVelocity(int mode, double conductivity, double gradient, double discharge, double porosity,
                       double& velocity, QString& refusal)
{
    refusal.clear();
    if (mode == 0) {
        if (!(conductivity > 0))
            refusal = QStringLiteral("Please enter a value for the hydraulic conductivity.");
        else if (!(gradient > 0))
            refusal = QStringLiteral("Please enter a value for the hydraulic gradient.");
        else if (!(porosity > 0))
            refusal = QStringLiteral("Please enter a value for the effective porosity.");
    } else {
        if (!(discharge > 0))
            refusal = QStringLiteral("Please enter a value for the specific discharge.");
        else if (!(porosity > 0))
            refusal = QStringLiteral("Please enter a value for the effective porosity.");
    }
    if (!refusal.isEmpty())
        return false;
    const double v = mode == 0 ? conductivity * gradient / porosity : discharge / porosity;
    // A result that is not finite, such as an overflow, stores -1 without a refusal.
    if (!std::isfinite(v)) {
        velocity = -1;
        return false;
    }
    velocity = v;
    return true;
}

void OpenQuorvantisInputForm()
{
    // Only one input form is opened; the output form is opened first.
    if (QuorvantisInputFormIsOpen)
        return;
    QuorvantisOutputFormOpen();
    QuorvantisInputForm = new TQuorvantisInputForm;
    QuorvantisInputFormIsOpen = true;
    QuorvantisInputFormExists = true;
    // Under a main window the form is an MDI child shown maximized; otherwise it is a top-level
    // window.
    if (MainForm)
        MainForm->AddMdiChild(QuorvantisInputForm, TChildKind::ModelInput)->showMaximized();
    else
        QuorvantisInputForm->show();
}

void RegisterQuorvantisInputCommands()
{
    RegisterCommand(QStringLiteral("QuorvantisInputFormOpen"), [] { OpenQuorvantisInputForm(); });
    // Wraps a form member so the command does nothing while no form exists; SaveFile gets its own
    // lambda because it returns bool.
    auto onForm = [](void (TQuorvantisInputForm::*fn)()) {
        return [fn] {
            if (QuorvantisInputForm)
                (QuorvantisInputForm->*fn)();
        };
    };
    RegisterCommand(QStringLiteral("QuorvantisInputForm.NewFile"), onForm(&TQuorvantisInputForm::NewFile));
    RegisterCommand(QStringLiteral("QuorvantisInputForm.OpenFile"), onForm(&TQuorvantisInputForm::OpenFile));
    RegisterCommand(QStringLiteral("QuorvantisInputForm.SaveFile"), [] {
        if (QuorvantisInputForm)
            QuorvantisInputForm->SaveFile();
    });
    RegisterCommand(QStringLiteral("QuorvantisInputForm.SaveFileAs"), onForm(&TQuorvantisInputForm::SaveFileAs));
    RegisterCommand(QStringLiteral("QuorvantisInputForm.RunQuorvantisSimulation"),
                    onForm(&TQuorvantisInputForm::RunQuorvantisSimulation));
    RegisterCommand(QStringLiteral("QuorvantisInputForm.IMPM_PrinterSetupClick"),
                    onForm(&TQuorvantisInputForm::IMPM_PrinterSetupClick));
    RegisterCommand(QStringLiteral("QuorvantisInputForm.PrintMap"), onForm(&TQuorvantisInputForm::PrintMap));
}
