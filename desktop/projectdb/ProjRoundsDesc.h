#pragma once
// The monitoring event list editor "Groundwater Chemistry Monitoring Event
// Descriptions": the rows of RND_CHEM.dbf through the list-editing protocol;
// OK makes RNC<id>.dbf for each added event and, for each deleted one,
// removes its id from the association lists and deletes its table.

#include "ListEditorForm.h"

#include <QStringList>

#include <vector>

class QLabel;

// The event editor's configuration of the protocol.
TListEditorConfig RoundListEditorConfig();

// An event date typed into "Event Date": yyyy-mm-dd (one or two digit month
// and day), stored as yyyy-mm-dd; an empty text stays empty. A text that is
// no date gives "'<text>' is not a valid date." and false.
bool CheckEventDateText(QString& text);

// One association table of the items of a per-id data table: the item field
// and its tag in the data table, and the message for an item without a row.
struct TDataAssocSpec {
    QString AssocTable;     // "StnA_RNC.dbf"
    QString ItemField;      // "STN_ID"
    QString ItemTag;        // "ByStnID"
    QString MissingMessage; // "ERROR - Station ID %1 not found in StnA_RNC: DeleteStnGrpTables."
};
// For each deleted id: each item with rows in <prefix><id>.dbf loses the id
// from its association list (a missing row reported), and so does every
// other row that still lists it (an item whose value was cleared); then the
// table is deleted (unless `deleteTables` is false). A missing data table
// counts as empty. Each association table is changed in its cache and
// written once.
void DeletePerIDDataTables(const QString& prefix, const QStringList& ids, const std::vector<TDataAssocSpec>& assocs,
                           bool deleteTables = true);
// What the editors of per-id data tables (events, regional series) share: a
// new row is not the DEFAULT one, `dateField` (when named) is checked as an
// event date, and the stored list makes <prefix><id>.dbf for each added id
// and removes the deleted ids' data (DeletePerIDDataTables).
void SetPerIDEditorHooks(TListEditorConfig& c, const QString& prefix, std::vector<TDataAssocSpec> assocs,
                         bool deleteTables, const QString& dateField = {});
// The chemistry events' association tables (StnA_RNC, ChmA_RNC).
std::vector<TDataAssocSpec> RoundDataAssocSpecs();

class TProjRoundsDescForm : public TListEditorForm {
    Q_OBJECT
public:
    explicit TProjRoundsDescForm(QWidget* parent = nullptr);
    ~TProjRoundsDescForm() override;

    TDbfGrid* RoundDBGrid;
    QLabel* DateFormatLabel;

protected:
    void SetGridColumns() override;
};

extern TProjRoundsDescForm* ProjRoundsDescForm;
TProjRoundsDescForm* GetProjRoundsDescForm();
