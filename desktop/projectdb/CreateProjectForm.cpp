/*
 * Creates a new project's tables in the project folder behind a modal progress window, and
 * upgrades the tables of an older project database. CreateTables walks ProjectCreationSteps.
 * Before each table is built from its schema, any existing files of that table are moved into a
 * Backup folder; the step then ticks a check box and advances the progress bar. A Stop or an
 * exception deletes the tables made so far, restores or deletes the .prj and moves the set-aside
 * files back. UpdateProjectDatabaseVersion reads DMS_VERNO and, when it is older than
 * CurrentDatabaseVersion, adds the version-2.2 tables before writing the version. The global flags
 * below and the CreateProjectForm singleton are the shared state.
 */
#include "CreateProjectForm.h"

#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjectDesc.h"
#include "ProjectSchema.h"
#include "WorkTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <set>


// Set false whenever creation is cancelled or stopped.
bool ProjectCreated = false;
// Only chooses which message Cancel shows.
bool OverwriteProject = false;
// Set by a Yes answer to Stop or by a caught exception, and read between steps after events are
// processed.
bool CreationStopped = false;
// When true and the scratch table exists, RestoreOrDeleteProjectFile copies the scratch copy back
// instead of deleting the .prj; each restore clears it.
bool ProjectDescBackupMade = false;

// Made lazily by GetCreateProjectForm and cleared by the destructor.
TCreateProjectForm* CreateProjectForm = nullptr;
// Optional hook called with every step number, including steps that have no table and steps run
// after a stop.
std::function<void(int)> TCreateProjectForm::AfterCreationStep;

namespace {

const QString kMsgNotCreatedIntact = QStringLiteral("New Project was not created.  Original Project was left intact.");
const QString kMsgNotCreated = QStringLiteral("New Project was not created.");

void SetMainPanel0(const QString& text)
{
    if (MainForm)
        MainForm->SetPanelText(0, text);
}

// The existing spellings of a table's files (the table and its sidecar) in `folder`.
QStringList ExistingTableFiles(const QString& folder, const QString& tableName)
{
    QStringList files;
    for (const std::string& found : pd::dbfTableFiles((folder + QLatin1Char('/') + tableName).toStdString()))
        files << QString::fromStdString(found);
    return files;
}

// Restores the .prj from its scratch copy when this New made one, otherwise
// removes the new .prj.
void RestoreOrDeleteProjectFile()
{
    // Clearing the flag afterwards means a second call deletes the .prj rather than copying the
    // scratch copy again.
    if (ProjectDescBackupMade && TableFileExists(WorkTableFolder(), ScratchTableName()))
        CopyTempToProjDescTable();
    else
        DeleteTableFiles(ProjectFolder(), QFileInfo(ProjectFileName).fileName());
    ProjectDescBackupMade = false;
}

} // namespace

// The tables of the folder that a new project replaces are moved aside first,
// so that an abandoned creation can put an existing project back whole.
struct TCreateProjectForm::Backup {
    // Made only when the first table with existing files is kept. Auto-removal is off, so only
    // RestoreAll or Discard end its life.
    std::unique_ptr<QTemporaryDir> dir;
    // RestoreAll deletes the newly written files of each of these names before moving the
    // originals back.
    std::set<QString> kept; // table names, upper case
    // Recorded after each successful rename, so a failure partway still leaves every moved file
    // listed for RestoreAll.
    std::vector<std::pair<QString, QString>> moves; // (backup path, original path)

    void Keep(const QString& folder, const QString& tableName)
    {
        const QStringList files = ExistingTableFiles(folder, tableName);
        // A table with no files in the folder needs no backup and is not kept.
        if (files.isEmpty())
            return;
        if (!dir) {
            // QTemporaryDir replaces the XXXXXX with random characters; the folder sits inside the
            // project folder itself.
            dir = std::make_unique<QTemporaryDir>(folder + QStringLiteral("/~NewProjectBackup-XXXXXX"));
            dir->setAutoRemove(false);
            if (!dir->isValid())
                throw pd::DbfError(tableName.toStdString(), "cannot make a backup folder");
        }
        // Checked before any of this table's files move, so an open table throws with its files
        // still in place.
        if (pd::dbfTableInUse((folder + QLatin1Char('/') + tableName).toStdString()))
            throw pd::DbfError(QFileInfo(files.front()).fileName().toStdString(),
                               "is in use by another program");
        // Any earlier kept tables have already moved; CreateTables's stop path restores them after
        // the throw.
        for (const QString& f : files) {
            const QString target = dir->path() + QLatin1Char('/') + QFileInfo(f).fileName();
            if (!QFile::rename(f, target))
                throw pd::DbfError(tableName.toStdString(), "cannot be moved aside");
            moves.emplace_back(target, f);
        }
        kept.insert(tableName.toUpper());
    }
    // Rename results are ignored: a file that cannot go back stays in the backup folder, and
    // Discard then removes the whole folder.
    void RestoreAll(const QString& folder)
    {
        for (const QString& name : kept)
            DeleteTableFiles(folder, name);
        for (const auto& [from, to] : moves)
            QFile::rename(from, to);
        moves.clear();
        kept.clear();
        Discard();
    }
    // On success this throws away the replaced originals, because nothing moves them back first.
    void Discard()
    {
        if (dir)
            QDir(dir->path()).removeRecursively();
        dir.reset();
        moves.clear();
        kept.clear();
    }
};

// ---- Tables ------------------------------------------------------------------------

void CreateAssociationTable(const QString& tableName)
{
    CreateTableFromSchema(ProjectFolder(), AssociationTableSchema(tableName));
}

// With false only absent tables are created, which is safe for an upgrade; with true every
// version-2.2 table is rebuilt, as creation needs.
void UpdateDatabaseFrom2_1To2_2(bool replaceExisting)
{
    const QString folder = ProjectFolder();
    for (const TTableSchema& t : Version22Tables()) {
        if (!replaceExisting && TableFileExists(folder, t.Name))
            continue;
        CreateTableFromSchema(folder, t);
    }
}

// Adds one row with a blank ASSOC_ID for each station whose trimmed STN_ID is not yet in
// fieldName. If either table fails to open it returns quietly, leaving TableOpenError for the
// caller to test.
void FillStationAssociationTable(const QString& tableName, const QString& fieldName)
{
    pd::DbfTable& stations = ProjBaseDM->StationsTable;
    pd::DbfTable& assoc = ProjBaseDM->StationAssnTable;
    SetTableProperties(stations, ProjectFolder(), QStringLiteral("STATIONS.dbf"), QString());
    SetTableProperties(assoc, ProjectFolder(), tableName, QString());
    OpenTable(stations, TableOpenError);
    if (TableOpenError)
        return;
    OpenTable(assoc, TableOpenError);
    if (!TableOpenError) {
        std::set<QString> present;
        for (assoc.first(); !assoc.eof(); assoc.next())
            present.insert(FieldTextTrimmed(assoc, fieldName));
        for (stations.first(); !stations.eof(); stations.next()) {
            const QString id = FieldText(stations, QStringLiteral("STN_ID"));
            // insert fails for an id already in the table and also for a repeated id among the
            // stations, so each id is added at most once.
            if (!present.insert(id.trimmed()).second)
                continue;
            assoc.append();
            SetFieldText(assoc, fieldName, id);
            SetFieldText(assoc, QStringLiteral("ASSOC_ID"), QString());
            assoc.post();
        }
        assoc.close();
    }
    stations.close();
}

// Compares dotted numbers part by part, treating absent parts as 0. For example, "2.1" against
// "2.2" has equal first parts and then 1 < 2, giving true. "2.2" against "2.2.0" gives false. A
// blank version fails toInt and counts as older, while an unreadable part of `than` gives false.
bool DatabaseVersionBelow(const QString& version, const QString& than)
{
    const QStringList a = version.trimmed().split(QLatin1Char('.'));
    const QStringList b = than.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        bool okA = true, okB = true;
        const int x = i < a.size() ? a[i].trimmed().toInt(&okA) : 0;
        const int y = i < b.size() ? b[i].trimmed().toInt(&okB) : 0;
        if (!okA)
            return true; // blank or unreadable: older
        if (!okB || x != y)
            return okB && x < y;
    }
    return false;
}

// Returns false if the .prj cannot be opened or the upgrade fails, and true when the database is
// current or has just been upgraded.
bool UpdateProjectDatabaseVersion()
{
    pd::DbfTable& prj = ProjBaseDM->ProjectTable;
    auto openPrj = [&] {
        SetTableProperties(prj, ProjectFolder(), QFileInfo(ProjectFileName).fileName(), QString());
        OpenTable(prj, TableOpenError);
        return !TableOpenError;
    };
    if (!openPrj())
        return false;
    QString version;
    prj.first();
    // Without a row or the DMS_VERNO field the version stays empty, which counts as older. The
    // upgrade then runs but cannot record the version, so it repeats at every opening; this is
    // harmless because nothing existing is replaced.
    const bool hasRow = !prj.eof();
    const bool hasField = prj.hasField("DMS_VERNO");
    if (hasRow && hasField)
        version = FieldTextTrimmed(prj, QStringLiteral("DMS_VERNO"));
    prj.close();
    if (!DatabaseVersionBelow(version, CurrentDatabaseVersion))
        return true;
    // The tables first, the version last: an upgrade that fails is tried
    // again at the next opening, and it never replaces a table that exists.
    try {
        UpdateDatabaseFrom2_1To2_2(false);
        // Both association tables are filled from STATIONS; an open failure of either table stops
        // the upgrade before the version is written.
        for (const char* table : {"StnA_RNG.dbf", "StnA_TMF.dbf"}) {
            FillStationAssociationTable(QString::fromLatin1(table), QStringLiteral("ID_FLD"));
            if (TableOpenError)
                return false;
        }
        // The .prj was closed while the other tables were built, so it is reopened to write the
        // version.
        if (!openPrj())
            return false;
        prj.first();
        if (hasRow && hasField && !prj.eof()) {
            prj.edit();
            SetFieldText(prj, QStringLiteral("DMS_VERNO"), CurrentDatabaseVersion);
            prj.post();
        }
        prj.close();
    } catch (const std::exception& e) {
        prj.close();
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

void InitializeProjectVars()
{
    // Counts start at zero for the fresh project after a successful creation.
    StationCount = StnTemplateCount = CoordSysCount = ChemicalCount = ChemGroupCount = ChemRoundCount =
        RegionCount = MCLGroupCount = 0;
}

// ---- The creation window -------------------------------------------------------------

TCreateProjectForm::TCreateProjectForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("CreateProjectForm");
    setWindowTitle("Creating a new project...");
    setModal(true);

    auto* top = new QVBoxLayout(this);
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(new QLabel("Project Directory:"));
    ProjectDirBox = new QLineEdit;
    ProjectDirBox->setObjectName("ProjectDirBox");
    ProjectDirBox->setReadOnly(true);
    dirRow->addWidget(ProjectDirBox, 1);
    top->addLayout(dirRow);

    auto check = [](const char* name, const char* caption) {
        auto* c = new QCheckBox(caption);
        c->setObjectName(name);
        c->setEnabled(false);
        return c;
    };
    StationsCheckBox = check("StationsCheckBox", "Station List");
    CoordsCheckBox = check("CoordsCheckBox", "Coordinates");
    StnGrpCheckBox = check("StnGrpCheckBox", "Station Groupings");
    ChemListCheckBox = check("ChemListCheckBox", "Chemical List");
    MCLsCheckBox = check("MCLsCheckBox", "MCL List");
    // Hidden, yet still ticked at step 18 or 19.
    MCLsCheckBox->setVisible(false);
    RoundsCheckBox = check("RoundsCheckBox", "Monitoring Rounds");
    RegionsCheckBox = check("RegionsCheckBox", "Regional Concentrations");

    auto* groups = new QHBoxLayout;
    auto* stn = new QGroupBox("Monitoring Station Tables");
    auto* stnLayout = new QVBoxLayout(stn);
    for (QCheckBox* c : {StationsCheckBox, CoordsCheckBox, StnGrpCheckBox})
        stnLayout->addWidget(c);
    auto* chem = new QGroupBox("Project Chemistry Tables");
    auto* chemLayout = new QVBoxLayout(chem);
    for (QCheckBox* c : {ChemListCheckBox, MCLsCheckBox, RoundsCheckBox, RegionsCheckBox})
        chemLayout->addWidget(c);
    groups->addWidget(stn);
    groups->addWidget(chem);
    top->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    StartBtn = new QPushButton("Start");
    StartBtn->setObjectName("StartBtn");
    StopBtn = new QPushButton("Stop");
    StopBtn->setObjectName("StopBtn");
    CancelBtn = new QPushButton("Cancel");
    CancelBtn->setObjectName("CancelBtn");
    for (QPushButton* b : {StartBtn, StopBtn, CancelBtn})
        buttons->addWidget(b);
    top->addLayout(buttons);

    StatusBar = new QStatusBar;
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel;
    StatusPanel0->setFixedWidth(350);
    // An empty fixed-width placeholder whose geometry positions the progress bar.
    StatusPanel1 = new QWidget;
    StatusPanel1->setFixedWidth(150);
    StatusBar->addWidget(StatusPanel0);
    StatusBar->addWidget(StatusPanel1);
    top->addWidget(StatusBar);

    connect(StartBtn, &QPushButton::clicked, this, &TCreateProjectForm::StartBtnClick);
    connect(StopBtn, &QPushButton::clicked, this, &TCreateProjectForm::StopBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TCreateProjectForm::CancelBtnClick);
    FormCreate();
}

TCreateProjectForm::~TCreateProjectForm()
{
    if (CreateProjectForm == this)
        CreateProjectForm = nullptr;
}

void TCreateProjectForm::FormCreate()
{
    // A child of the status bar but outside its layout; StatusBarDrawPanel lays it over panel 1 on
    // every resize and show.
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
}

void TCreateProjectForm::StatusBarDrawPanel()
{
    ProgressBar->setGeometry(StatusPanel1->geometry());
}

void TCreateProjectForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    StatusBarDrawPanel();
}

void TCreateProjectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs at every show, so a reused singleton starts with clear boxes, an empty bar and no stop
// pending.
void TCreateProjectForm::FormShow()
{
    StartBtn->setEnabled(true);
    StopBtn->setEnabled(false);
    CancelBtn->setEnabled(true);
    StartBtn->setFocus();
    StatusPanel0->clear();
    ProjectDirBox->setText(QDir::toNativeSeparators(ProjectFolder()));
    for (QCheckBox* c : {StationsCheckBox, CoordsCheckBox, StnGrpCheckBox, ChemListCheckBox, MCLsCheckBox,
                         RoundsCheckBox, RegionsCheckBox})
        c->setChecked(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    StatusBarDrawPanel();
    ProgressBar->show();
    CreationStopped = false;
}

void TCreateProjectForm::CancelBtnClick()
{
    // Ignored while CreateTables is running.
    if (running_)
        return;
    ShowMessage(OverwriteProject ? kMsgNotCreatedIntact : kMsgNotCreated);
    SetMainPanel0(QString());
    ProjectCreated = false;
    RestoreOrDeleteProjectFile();
    QDialog::reject();
}

void TCreateProjectForm::reject()
{
    // Escape and the close box act as Cancel before Start and do nothing later.
    if (!running_)
        CancelBtnClick();
}

void TCreateProjectForm::StartBtnClick()
{
    StartBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    StopBtn->setEnabled(true);
    StopBtn->setFocus();
    // Runs on the GUI thread until done; only the processEvents calls between steps let Stop be
    // clicked.
    CreateTables();
}

void TCreateProjectForm::StopBtnClick()
{
    if (pd::askYesNo("Abandon Project creation?") == pd::Answer::Yes)
        CreationStopped = true;
}

void TCreateProjectForm::CreateTables()
{
    running_ = true;
    CreationStopped = false;
    const QString folder = ProjectFolder();
    backup_ = std::make_unique<Backup>();
    QStringList made; // tables of the numbered steps made so far
    try {
        for (const TCreationStep& step : ProjectCreationSteps()) {
            // A Stop answered here skips the table work of all remaining steps, but
            // AfterCreationStep still sees each step.
            QApplication::processEvents();
            if (!CreationStopped && !step.Table.Name.isEmpty()) {
                // Integer percentage: step 10 of 25 steps gives 10 * 100 / 25 = 40.
                ProgressBar->setValue(step.Number * 100 / CreationStepCount);
                // Existing files move aside before the schema writes new ones; if Keep throws, the
                // table is not added to made.
                backup_->Keep(folder, step.Table.Name);
                CreateTableFromSchema(folder, step.Table);
                made << step.Table.Name;
                switch (step.Number) {
                case 4: StationsCheckBox->setChecked(true); break;
                case 8: CoordsCheckBox->setChecked(true); break;
                case 9: StnGrpCheckBox->setChecked(true); break;
                case 11: ChemListCheckBox->setChecked(true); break;
                case 18:
                case 19: MCLsCheckBox->setChecked(true); break;
                case 21: RoundsCheckBox->setChecked(true); break;
                default: break;
                }
                // After this step the version-2.2 tables are kept and then rebuilt, replacing any
                // copies in the folder.
                if (step.Number == Version22AfterStep) {
                    for (const TTableSchema& t : Version22Tables())
                        backup_->Keep(folder, t.Name);
                    UpdateDatabaseFrom2_1To2_2(true);
                }
            }
            if (AfterCreationStep)
                AfterCreationStep(step.Number);
        }
        QApplication::processEvents();
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(e.what()));
        CreationStopped = true;
    }

    if (CreationStopped) {
        SetMainPanel0(QString());
        ProjectCreated = false;
        RestoreOrDeleteProjectFile();
        // Deletes the tables built by the numbered steps; the version-2.2 tables are not in made.
        for (const QString& name : made)
            DeleteTableFiles(folder, name);
        // Tables of the folder that were replaced go back (an existing project
        // stays whole); new version-2.2 tables of a fresh folder stay.
        backup_->RestoreAll(folder);
    } else {
        RegionsCheckBox->setChecked(true);
        InitializeProjectVars();
        backup_->Discard();
        // The last step stops short of the end: the bar is full when the message shows.
        ProgressBar->setValue(ProgressBar->maximum());
        ShowMessage("New Project created successfully!");
    }
    backup_.reset();
    ProgressBar->setValue(0);
    running_ = false;
    // reject or accept lets the caller tell a stopped creation from a finished one.
    if (CreationStopped)
        QDialog::reject();
    else
        QDialog::accept();
}

// Parented to MainForm and reused on later calls until destroyed.
TCreateProjectForm* GetCreateProjectForm()
{
    if (!CreateProjectForm)
        CreateProjectForm = new TCreateProjectForm(MainForm);
    return CreateProjectForm;
}
