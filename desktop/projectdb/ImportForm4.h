#pragma once
// Step 4 of the text import wizard: the review table TEMPTABL.dbf (one row per
// line from the start row: STN_ID, STN_NAME and one FIELD<nnn> per imported
// column), its value rules, the station matching and the import flags.
//
// Plain routines; the step window calls them.

#include "ImportStatus.h"
#include "ImportUtils.h"

#include <DbfTable.h>

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// The review table holds at most this many rows (the per-row marks).
inline constexpr int MaxImportReviewRows = 10000;

// FillColDescComboBox: TableCol 1 for the STNS column, 2, 3, ... for the CRDS
// and CHEM columns in file order, 0 for the others; the descriptions listed
// (STNS first). multipleStations is set when a STNS column other than
// StationColumn is met.
QStringList AssignImportTableCols(TImportWizardState& state, bool& multipleStations);

// The project's stations (STATIONS.dbf, natural order): trimmed names and
// their ids; "None" with "00000" when the project has none.
void ImportProjectStations(QStringList& names, std::vector<QString>& ids);

// The value rules of one column: true with `text` normalised, false when the
// value is invalid.
bool CheckImportValue(const TImportColumnSpec& col, QString& text);

// The message shown when step 3's Next would give more review rows than the
// table holds; empty when they fit.
QString CheckImportReviewRowLimit(const TImportTable& table);

// Where a review row came from: its line of the file and the cells emptied
// because they could not be read (file column -> the text as read).
struct TReviewRowSource {
    int Line = 0;
    std::map<int, QString> Unreadable;
};

// Re-creates the review table in the project folder and fills it from the
// split file (invalid values emptied). The table is left closed.
void CreateAndFillReviewTable(const TImportWizardState& state, pd::DbfTable& review);
// The same with every row's STN_ID matched as MarkNewStations does, so that
// MarkNewStations then changes nothing and the table is written once; with
// `sources`, one entry per row filled.
void CreateAndFillReviewTable(const TImportWizardState& state, pd::DbfTable& review, const QStringList& names,
                              const std::vector<QString>& ids, std::vector<TReviewRowSource>* sources = nullptr);

// A value of the file the import does not store as read: a cell that cannot
// be read, or cells that give one station two values of one chemical in one
// event (or of one coordinate).
struct TImportNote {
    std::vector<std::pair<int, int>> Cells;  // (review row from 0, file column)
    QString Text;                            // what is wrong
    QString Outcome;                         // what is stored in its place
    QString Line() const { return Text + QStringLiteral("; ") + Outcome; }
};

// The notes of the review rows as the import would run them now (rows it
// leaves out give none). cell(row, field) reads STN_NAME and FIELD<nnn> of a
// row; stations are matched by name as the review table matches them. Which
// value of a clash is stored follows the order the import stores them in:
// rows in order, columns in file order; with "Overwrite existing data" the
// last, otherwise the first unless the project already holds a value, which
// is then kept (read from the project's tables).
std::vector<TImportNote> FindImportNotes(const TImportWizardState& state, int rowCount,
                                         const std::function<QString(int row, const QString& field)>& cell,
                                         const QStringList& names, const std::vector<QString>& ids,
                                         const std::vector<TReviewRowSource>& sources);

// Matches every row's name (trimmed, any case) against the station list:
// STN_ID the id of the first match, "00000" without one. The marks (index =
// row number from 1) are true for rows that are new.
void MarkNewStations(pd::DbfTable& review, const QStringList& names, const std::vector<QString>& ids,
                     std::vector<bool>& isNew);

// The before-post check of the current row (in edit): the station matched
// again and every value tested. Empty with the values normalised, or the
// message of the first invalid value.
QString CheckReviewRow(const TImportWizardState& state, pd::DbfTable& review, const QStringList& names,
                       const std::vector<QString>& ids, bool& isNew);

// SetDataImportFlags.
TImportFlags SetDataImportFlags(const TImportWizardState& state, pd::DbfTable& review);

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TDbfGrid;

// "Text Import Wizard - Step 4 of 4": the review table, its options and Import.
class TImportForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TImportForm4(QWidget* parent = nullptr);
    ~TImportForm4() override;

    TDbfGrid* ImportTableDBGrid;
    // CellHintLabel: under the grid, the hint of the current cell.
    QLabel *StationsLabel, *NotesLabel, *CellHintLabel;
    QComboBox *ColDescComboBox, *StationsListComboBox, *NewStnOptionsComboBox, *DuplicateOptionsComboBox;
    QPushButton *DeleteBtn, *ChangeBtn, *CancelBtn, *BackBtn, *ImportBtn;

    void FormShow();
    void DeleteBtnClick();
    void ChangeBtnClick();
    void CancelBtnClick();
    void BackBtnClick();
    void ImportBtnClick();
    void FormClose();
    bool Modified() const { return modified_; }
    // The mark of a view row (0-based): true for a station not in the project.
    bool RowIsNew(int row) const;
    // The notes of the rows as they stand, and the one of a grid cell (null for none).
    const std::vector<TImportNote>& Notes() const { return notes_; }
    const TImportNote* CellNote(int row, int column) const;
    // A cell's hint: its note as a sentence; empty for none.
    QString CellHint(int row, int column) const;
    // Shows the status window modally; tests replace it.
    std::function<int(TImportStatusForm&)> ExecStatusForm;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void AttachHandlers(bool attach);
    bool BeforePostProc();
    // Finds the notes again and marks their cells.
    void RefreshNotes();
    void ShowCellHint();

    QStringList names_;
    std::vector<QString> ids_;
    std::vector<bool> marks_;  // per view row
    std::vector<TReviewRowSource> sources_;  // per view row
    std::vector<TImportNote> notes_;
    std::map<std::pair<int, int>, size_t> noteOfCell_;  // (view row, grid column) -> note
    bool modified_ = false;
    bool deleteAllowed_ = false;
};

extern TImportForm4* ImportForm4;
