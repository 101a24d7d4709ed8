#pragma once
// The import run of the text import: Start stages new stations and
// coordinates in the cached changes of STATIONS.dbf and CRD00001.dbf and the
// concentrations in one staging table PNC<event>.dbf per event; Accept stores
// all of it (one rewrite per table), Cancel drops it.
//
// Plain routines on the open review table (STN_ID, STN_NAME, FIELD<nnn>); the
// status window calls them.

#include "ImportUtils.h"

#include <DbfTable.h>

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// The three import flags of the review step.
struct TImportFlags {
    bool NewStations = false;
    bool Coordinates = false;
    bool Concentrations = false;
    bool Any() const { return NewStations || Coordinates || Concentrations; }
};

// The review table's field of a column: FIELD<nnn>, nnn its TableCol.
QString ImportFieldName(int tableCol);

class TImportRun {
public:
    // review: the open review table; state: the column records and options.
    TImportRun(const TImportWizardState& state, pd::DbfTable& review, TImportFlags flags);
    // Releases the tables; after Start without Accept drops the run as Cancel
    // does, without its message. Never throws.
    ~TImportRun();
    TImportRun(const TImportRun&) = delete;
    TImportRun& operator=(const TImportRun&) = delete;

    // Progress of bar 1 (new stations), 2 (coordinates/concentrations) or
    // 3 (registering), in percent.
    std::function<void(int bar, int percent)> Progress;

    // False when a table could not be opened or written (reported); the run
    // can then only be cancelled.
    bool Start();
    // Stores everything in one commit; false when a table could not be
    // opened or written (all of it rolled back, one message; the run is then
    // dropped as by Cancel, without its message).
    bool Accept();
    // After Start: drops every staged change, returns the review ids of the
    // run's stations to "00000" and shows "The table was not imported to the
    // project database."; before Start nothing happens.
    void Cancel();
    // The close box: Cancel after Start, nothing before it.
    void Close();

    bool Started() const { return started_; }
    bool Finished() const { return finished_; }
    int StagedCount() const { return staged_; }

private:
    bool ImportNewStationsToDatabase();
    void ImportCoordConcValuesToDatabase();
    void ImportCoordValue(const TImportColumnSpec& col, const QString& stnID, const QString& value);
    void ImportConcValue(const TImportColumnSpec& col, const QString& stnID, const QString& value);
    void InsertionsToAssociatedTables();
    void TransferTempChemRoundsToDatabase();
    void ResetNewStnIDvaluesToNil();
    void CloseDatasets();
    void DeleteAllTemporaryMonitoringRoundTables();
    void Drop();

    const TImportWizardState& state_;
    pd::DbfTable& review_;
    TImportFlags flags_;
    bool started_ = false;
    bool finished_ = false;
    bool failed_ = false;
    bool stagingDeleted_ = false;
    int maxStnID_ = 0;
    int counter_ = 0;
    int staged_ = 0;
    int transferred_ = 0;
    pd::DbfTable stations_, coords_;
    std::vector<QString> newIDs_;
    std::map<QString, pd::DbfTable*> staging_;  // event id -> staging table
    // Rows staged by Start (STN_ID, CHEM_ID, CONC, UNIT_ID) per event until
    // its staging table is made with them.
    std::map<QString, std::vector<std::vector<std::string>>> stagedRows_;
    std::vector<std::unique_ptr<pd::DbfTable>> stagingTables_;
    std::set<QString> stagingGone_;  // events whose staging table Accept deleted
};

class QGroupBox;
class QLabel;
class QTextEdit;
class QProgressBar;
class QPushButton;

// "Database Importing Status": Start, then Accept (result OK) or Cancel.
// The close box acts as Cancel after Start and just closes before it.
class TImportStatusForm : public QDialog {
    Q_OBJECT
public:
    TImportStatusForm(const TImportWizardState& state, pd::DbfTable& review, TImportFlags flags,
                      QWidget* parent = nullptr);
    ~TImportStatusForm() override;

    QGroupBox *NewStationsGroupBox, *CoordsConcGroupBox, *RegisteringConcGroupBox;
    QProgressBar *NewStationsProgressBar, *CoordsConcProgressBar, *RegisteringConcProgressBar;
    QLabel *AcceptLabel1, *AcceptLabel2;
    QPushButton *StartBtn, *AcceptBtn, *CancelBtn;
    // The values of the file not stored as read, one line each; shown only
    // when there are any.
    QGroupBox* NotesGroupBox;
    QTextEdit* NotesMemo;
    void ShowNotes(const QStringList& lines);

    TImportRun& Run() { return run_; }
    void StartBtnClick();
    void AcceptBtnClick();
    void CancelBtnClick();
    void reject() override;

private:
    TImportRun run_;
};
