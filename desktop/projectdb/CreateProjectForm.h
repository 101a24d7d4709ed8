#pragma once
// Creation of a new project's tables (the "Creating a new project..." window)
// and the upgrade of an older project database to the current version.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

// ---- Creation state ------------------------------------------------------------
extern bool ProjectCreated;    // the description was accepted and the tables are complete
extern bool OverwriteProject;  // the folder held a project that the user agreed to delete
extern bool CreationStopped;   // Stop was confirmed
// CreateProjectDescTable kept the previous .prj row in TEMPTABL.dbf during
// this New; only then is the .prj restored from it.
extern bool ProjectDescBackupMade;

// ---- Tables -----------------------------------------------------------------------
// The association table TableName in the project folder, replacing an existing one.
void CreateAssociationTable(const QString& tableName);
// Makes StnA_RNG, StnA_TMF, RND_GWE and TMP_FLWP. With replaceExisting an
// existing table of those names is deleted first (a new project); without it
// an existing table is kept as it is (upgrade), so no data is lost.
void UpdateDatabaseFrom2_1To2_2(bool replaceExisting);
// Adds one row per station of STATIONS.dbf (natural order), FieldName :=
// STN_ID and an empty list, for each station that has no row yet.
void FillStationAssociationTable(const QString& tableName, const QString& fieldName);
// The version check and upgrade run on every New and Open. False (nothing
// changed) when the .prj cannot be opened.
bool UpdateProjectDatabaseVersion();
// True when `version` is older than `than` (numeric comparison of the dotted
// parts); a blank or unreadable version counts as older.
bool DatabaseVersionBelow(const QString& version, const QString& than);
// The eight record counts to 0.
void InitializeProjectVars();

// ---- The creation window ----------------------------------------------------------
class TCreateProjectForm : public QDialog {
    Q_OBJECT
public:
    explicit TCreateProjectForm(QWidget* parent = nullptr);
    ~TCreateProjectForm() override;

    QLineEdit* ProjectDirBox;
    QCheckBox *StationsCheckBox, *CoordsCheckBox, *StnGrpCheckBox, *ChemListCheckBox, *MCLsCheckBox,
        *RoundsCheckBox, *RegionsCheckBox;
    QPushButton *StartBtn, *StopBtn, *CancelBtn;
    QStatusBar* StatusBar;
    QLabel* StatusPanel0;
    QWidget* StatusPanel1;
    QProgressBar* ProgressBar;

    void FormCreate();
    void FormShow();
    void StartBtnClick();
    void StopBtnClick();
    void CancelBtnClick();
    void StatusBarDrawPanel();
    void CreateTables();

    // Called after each creation step (1..22) has run or been skipped; tests
    // press Stop from here.
    static std::function<void(int step)> AfterCreationStep;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void AbandonCreation();
    struct Backup;
    std::unique_ptr<Backup> backup_;
    bool running_ = false;
};

extern TCreateProjectForm* CreateProjectForm;
// The window, made on first use when the start-up did not make it.
TCreateProjectForm* GetCreateProjectForm();
