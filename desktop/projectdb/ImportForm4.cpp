/*
 * Builds step 4 of the text import wizard, where the file rows, checked and split into a station
 * and value fields, sit in a scratch review table the user can edit before the import runs.
 * FormShow numbers the value columns, loads the project station list, writes the rows into the
 * table and keeps, per row, the file line and any value that could not be read. It then marks rows
 * whose station is not in the project (yellow) and finds unreadable or clashing values (red, with
 * hints). The grid's insert, delete and post hooks keep edits valid and keep the per-row marks and
 * sources in step with the grid rows. Import hands the table, the data flags and the notes to
 * TImportStatusForm; Cancel and Back ask before losing edits.
 */
#include "ImportForm4.h"

#include "DataModules.h"
#include "DialogSeam.h"
#include "DbfGrid.h"
#include "GeneralUtils.h"
#include "NumberFormat.h"
#include "PerIDTables.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "Units.h"
#include "WorkTables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// Width of a review value field.
constexpr int ReviewValueWidth = 15;

// A property chemical's value: a number between -1e30 and 1e30, kept as typed.
bool CheckPropertyValue(QString& text)
{
    // Empty text counts as valid. The text is only checked, never changed.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    double x = 0;
    return TryStrToFloat(t, x) && x >= -1e30 && x <= 1e30;
}

// The columns of the review table (TableCol 2 or more), in file order.
std::vector<int> ReviewColumnNumbers(const TImportWizardState& state)
{
    std::vector<int> cols;
    for (int n = 1; n <= MaxImportColumns; ++n)
        if (state.ImportColumns[size_t(n)].TableCol >= 2)
            cols.push_back(n);
    return cols;
}

// A number wider than the review field would be cut to another number (or to
// no number): it is written again with fewer digits, its mark kept.
void FitReviewValue(QString& text)
{
    // Only text longer than the field is touched. Text that does not parse as a number, with or
    // without a leading '<', is left as it is, and the table write later cuts it to the field
    // width.
    if (text.size() <= ReviewValueWidth)
        return;
    const QString t = text.trimmed();
    const bool mark = t.startsWith(QLatin1Char('<'));
    double x = 0;
    if (!TryStrToFloat(mark ? t.mid(1) : t, x))
        return;
    const QString prefix = mark ? QStringLiteral("<") : QString();
    // Significant digits are tried from 15 down to 1, and the first form that fits the
    // 15-character field replaces the text. If none fits, the text stays unchanged.
    for (int digits = 15; digits >= 1; --digits) {
        const QString shorter = prefix + FloatToStrF(x, ffGeneral, digits, 0);
        if (shorter.size() <= ReviewValueWidth) {
            text = shorter;
            return;
        }
    }
}

int MatchStation(const QString& name, const QStringList& names)
{
    // Only the searched name is trimmed. The first case-insensitive match wins, and -1 means no
    // match.
    const QString t = name.trimmed();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QStringList AssignImportTableCols(TImportWizardState& state, bool& multipleStations)
{
    multipleStations = false;
    QStringList descs;
    QString stnDesc;
    // Review column 1 holds the stations, and value columns are numbered from 2 in file order. For
    // file columns 1 stations, 2 skip, 3 chemical and 4 coordinate, TableCol becomes 1, 0, 2 and
    // 3, and the list holds the descriptions of columns 1, 3 and 4.
    int next = 2;
    for (int n = 1; n <= MaxImportColumns; ++n) {
        TImportColumnSpec& c = state.ImportColumns[size_t(n)];
        // Every record is reset, including those past the field count, so numbers left from an
        // earlier visit cannot survive.
        c.TableCol = 0;
        if (n > state.ImportFieldCount)
            continue;
        if (c.ColType == ImportColStations) {
            // A stations column other than StationColumn is still given TableCol 1; the flag only
            // reports it.
            if (n != state.StationColumn)
                multipleStations = true;
            c.TableCol = 1;
            stnDesc = c.ColDesc;
        } else if (c.ColType == ImportColCoords || c.ColType == ImportColChem) {
            c.TableCol = next++;
            descs << c.ColDesc;
        }
    }
    // The station description goes first even when empty, so a value column's description sits at
    // index TableCol - 1.
    descs.prepend(stnDesc);
    return descs;
}

void ImportProjectStations(QStringList& names, std::vector<QString>& ids)
{
    names.clear();
    ids.clear();
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), "STATIONS.dbf", "ByStnAN");
    bool err = false;
    OpenTable(t, err);
    // A stations table that cannot be opened is treated as empty.
    if (!err) {
        for (t.first(); !t.eof(); t.next()) {
            names << FieldTextTrimmed(t, "STN_NAME");
            ids.push_back(FieldTextTrimmed(t, "STN_ID"));
        }
        t.close();
    }
    // With no stations, one placeholder with ID 00000 is added, the ID the rest of this file
    // treats as no matched station. names and ids stay the same length.
    if (names.isEmpty()) {
        names << "None";
        ids.push_back("00000");
    }
}

bool CheckImportValue(const TImportColumnSpec& col, QString& text)
{
    bool error = false;
    // Skip and stations columns pass unchecked.
    if (col.ColType == ImportColCoords) {
        CheckRealString(text, error);
    } else if (col.ColType == ImportColChem) {
        // Property chemicals take any number in range; other chemicals go through the
        // concentration check.
        if (IsChemicalAProperty(col.ItemID.trimmed()))
            error = !CheckPropertyValue(text);
        else
            CheckConcString(true, text, error);
    }
    // Only accepted text is shortened to fit. On an error the text is left for the caller to
    // report.
    if (!error)
        FitReviewValue(text);
    return !error;
}

QString CheckImportReviewRowLimit(const TImportTable& table)
{
    // An empty string means the rows fit.
    if (table.RowCount <= MaxImportReviewRows)
        return {};
    return QStringLiteral("The import table can hold at most %1 rows; the file gives %2 rows from the start row.")
        .arg(MaxImportReviewRows)
        .arg(table.RowCount);
}

void CreateAndFillReviewTable(const TImportWizardState& state, pd::DbfTable& review)
{
    CreateAndFillReviewTable(state, review, {}, {});
}

void CreateAndFillReviewTable(const TImportWizardState& state, pd::DbfTable& review, const QStringList& names,
                              const std::vector<QString>& ids, std::vector<TReviewRowSource>* sources)
{
    const std::vector<int> cols = ReviewColumnNumbers(state);
    // The review table is rebuilt on every call, and an existing scratch file is deleted first.
    PointAtWorkTable(review, ScratchTableName());
    if (review.exists())
        review.deleteTable();
    // STN_ID and STN_NAME come first, then one 15-character text field per value column, named
    // from its TableCol, in file order.
    std::vector<pd::DbfFieldDef> fields = {{"STN_ID", pd::DbfFieldType::Character, 5, 0, false},
                                           {"STN_NAME", pd::DbfFieldType::Character, 30, 0, false}};
    for (int n : cols)
        fields.push_back({ImportFieldName(state.ImportColumns[size_t(n)].TableCol).toStdString(),
                          pd::DbfFieldType::Character, ReviewValueWidth, 0, false});
    const TImportTable table = DefineImportTable(state);
    // Rows past MaxImportReviewRows are not written; step 3 refuses files with more rows through
    // CheckImportReviewRowLimit.
    const int count = std::min(table.RowCount, MaxImportReviewRows);
    // The rows go into the new file at once: one write.
    std::vector<std::vector<std::string>> rows;
    rows.reserve(size_t(std::max(count, 0)));
    // When sources is given, it gets one entry per written row, in row order, for FindImportNotes.
    if (sources)
        sources->assign(size_t(std::max(count, 0)), {});
    for (int r = 1; r <= count; ++r) {
        const QStringList f = ImportRowFields(state, table, r);
        // field counts from 1 like the file columns, and a short row gives empty text for fields
        // it lacks.
        const auto field = [&f](int n) { return n >= 1 && n <= f.size() ? f[n - 1] : QString(); };
        // The name is cut to the 30-character field and matched in the form it is stored, so the
        // match agrees with later reads of the table. An unmatched name gets ID 00000.
        const std::string name = ToTableText(field(state.StationColumn).left(30));
        const int i = MatchStation(FromTableText(name), names);
        std::vector<std::string> row;
        row.reserve(cols.size() + 2);
        row.push_back(i >= 0 && size_t(i) < ids.size() ? ToTableText(ids[size_t(i)]) : std::string("00000"));
        row.push_back(name);
        TReviewRowSource* source = sources ? &(*sources)[size_t(r - 1)] : nullptr;
        // Line is the row's file line: r counts from 1 at StartRow, so row 1 is line StartRow.
        if (source)
            source->Line = table.StartRow + r - 1;
        for (int n : cols) {
            QString v = field(n);
            // A value that fails its check is stored empty, and its trimmed original is kept under
            // its file column so a note can still show what the file held.
            if (!CheckImportValue(state.ImportColumns[size_t(n)], v)) {
                if (source)
                    source->Unreadable[n] = field(n).trimmed();
                v.clear();
            }
            row.push_back(ToTableText(v.left(ReviewValueWidth)));
        }
        rows.push_back(std::move(row));
    }
    review.createTable(fields, {}, rows);
}

void MarkNewStations(pd::DbfTable& review, const QStringList& names, const std::vector<QString>& ids,
                     std::vector<bool>& isNew)
{
    // isNew counts table rows from 1 with slot 0 unused and is sized for the row limit. Callers
    // drop slot 0 to index it by grid row.
    isNew.assign(size_t(MaxImportReviewRows) + 1, false);
    int row = 0;
    for (review.first(); !review.eof() && row < MaxImportReviewRows; review.next()) {
        ++row;
        const int i = MatchStation(FieldText(review, "STN_NAME"), names);
        const QString id = i >= 0 && size_t(i) < ids.size() ? ids[size_t(i)] : QStringLiteral("00000");
        isNew[size_t(row)] = i < 0;
        // STN_ID is rewritten only where it differs from the current match. An edited name or a
        // changed station list therefore updates the stored IDs without posting unchanged rows.
        if (FieldTextTrimmed(review, "STN_ID") != id) {
            review.edit();
            SetFieldText(review, "STN_ID", id);
            review.post();
        }
    }
}

QString CheckReviewRow(const TImportWizardState& state, pd::DbfTable& review, const QStringList& names,
                       const std::vector<QString>& ids, bool& isNew)
{
    // Works on the review table's current record. The first invalid value stops the check with a
    // message naming its file column, and no later value is written back.
    for (int n : ReviewColumnNumbers(state)) {
        const TImportColumnSpec& c = state.ImportColumns[size_t(n)];
        const QString field = ImportFieldName(c.TableCol);
        const QString typed = FieldText(review, field);
        QString v = typed;
        if (!CheckImportValue(c, v)) {
            const QString what = c.ColType == ImportColCoords ? "coordinate" : "concentration";
            return QStringLiteral("COLUMN %1:   %2 is not a valid %3 value.").arg(n).arg(typed.trimmed(), what);
        }
        // Accepted values are written back in their shortened form.
        SetFieldText(review, field, v);
    }
    const int i = MatchStation(FieldText(review, "STN_NAME"), names);
    isNew = i < 0;
    // An empty return means the row passed, and STN_ID then follows the name as matched now.
    SetFieldText(review, "STN_ID", i >= 0 && size_t(i) < ids.size() ? ids[size_t(i)] : QStringLiteral("00000"));
    return {};
}

namespace {

// "a", "a and b", "a, b and c".
QString JoinedList(const QStringList& items)
{
    if (items.size() <= 1)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.last();
}

// "LINE 3, COLUMN 4", "LINES 3 and 5, COLUMNS 4 and 6".
QString NotePlace(const std::set<int>& lines, const std::set<int>& columns)
{
    QStringList l, c;
    for (int n : lines)
        l << QString::number(n);
    for (int n : columns)
        c << QString::number(n);
    return (lines.size() > 1 ? QStringLiteral("LINES ") : QStringLiteral("LINE ")) + JoinedList(l) +
           (columns.size() > 1 ? QStringLiteral(", COLUMNS ") : QStringLiteral(", COLUMN ")) + JoinedList(c);
}

// The values the project holds where a clash would store, read once per table.
class TStoredImportValues {
public:
    // Stations are keyed by their trimmed, lower-cased ID, and an empty return means nothing is
    // stored. Coordinates are read once for all stations. Each event's values are read the first
    // time that event is asked for and then kept, with an empty map standing for an event without
    // a table.
    QString Value(const TImportColumnSpec& col, const QString& stnID)
    {
        const QString stn = stnID.trimmed().toLower();
        if (col.ColType == ImportColCoords) {
            if (!coordsRead_)
                ReadCoords();
            auto it = coords_.find(stn);
            if (it == coords_.end())
                return {};
            // ItemID 00002 picks the second stored coordinate field and any other the first, as in
            // step 3's coordinate dialog.
            return col.ItemID.trimmed() == QLatin1String("00002") ? it->second.second : it->second.first;
        }
        const QString event = col.GroupID.trimmed();
        auto table = events_.find(event);
        if (table == events_.end())
            table = events_.emplace(event, ReadEvent(event)).first;
        // Keys join the lower-cased chemical ID and station ID with '|', the same way ReadEvent
        // builds them.
        auto it = table->second.find(col.ItemID.trimmed().toLower() + QLatin1Char('|') + stn);
        return it == table->second.end() ? QString() : it->second;
    }

private:
    void ReadCoords()
    {
        // Set before the read, so a missing or unopenable file is not tried again.
        coordsRead_ = true;
        pd::DbfTable t;
        SetTableProperties(t, ProjectFolder(), "CRD00001.dbf", "");
        bool err = false;
        OpenTable(t, err);
        if (err)
            return;
        for (t.first(); !t.eof(); t.next())
            coords_.emplace(FieldTextTrimmed(t, "STN_ID").toLower(),
                            std::make_pair(FieldTextTrimmed(t, "CRD_FIELD1"), FieldTextTrimmed(t, "CRD_FIELD2")));
        t.close();
    }
    static std::map<QString, QString> ReadEvent(const QString& event)
    {
        std::map<QString, QString> values;
        // Each event has its own table, named from the event ID. If that table does not exist, the
        // event has no stored values.
        const QString name = PerIDTableName("RNC", event);
        if (!TableFileExists(ProjectFolder(), name))
            return values;
        pd::DbfTable t;
        SetTableProperties(t, ProjectFolder(), name, "");
        bool err = false;
        OpenTable(t, err);
        if (err)
            return values;
        for (t.first(); !t.eof(); t.next())
            values.emplace(FieldTextTrimmed(t, "CHEM_ID").toLower() + QLatin1Char('|') +
                               FieldTextTrimmed(t, "STN_ID").toLower(),
                           FieldTextTrimmed(t, "CONC"));
        t.close();
        return values;
    }

    bool coordsRead_ = false;
    std::map<QString, std::pair<QString, QString>> coords_;
    std::map<QString, std::map<QString, QString>> events_;
};

} // namespace

std::vector<TImportNote> FindImportNotes(const TImportWizardState& state, int rowCount,
                                         const std::function<QString(int row, const QString& field)>& cell,
                                         const QStringList& names, const std::vector<QString>& ids,
                                         const std::vector<TReviewRowSource>& sources)
{
    // rowCount and cell read the rows as the grid shows them, counting from 0. sources gives each
    // row's file line and unreadable values where its size reaches that row.
    const std::vector<int> cols = ReviewColumnNumbers(state);
    struct TEntry {
        int Row, Line, Column;
        QString Value, Unit;
    };
    struct TClash {
        QString Station, StnID;
        int Column = 0;  // the first column of the group
        std::vector<TEntry> Entries;
    };
    std::vector<TImportNote> notes;
    std::map<QString, TClash> groups;
    std::vector<QString> order;  // group keys as first met
    for (int r = 0; r < rowCount; ++r) {
        const QString name = cell(r, QStringLiteral("STN_NAME")).trimmed();
        const int i = MatchStation(name, names);
        // A match counts as known only when its ID is real, not the placeholder 00000. Unknown
        // stations are kept only under option 2 (Add all) and only when they have a name.
        const bool known = i >= 0 && size_t(i) < ids.size() && ids[size_t(i)] != QLatin1String("00000");
        // Rows the import leaves out.
        if (!known && (state.NewStationOption != 2 || name.isEmpty()))
            continue;
        const QString station = known ? names[i] : name;
        // Known stations group by ID and new ones by lower-cased name, so the same new name in
        // different case falls into one group.
        const QString stnKey = known ? ids[size_t(i)] : QStringLiteral("new|") + name.toLower();
        const TReviewRowSource* source = size_t(r) < sources.size() ? &sources[size_t(r)] : nullptr;
        const int line = source ? source->Line : 0;
        for (int n : cols) {
            const TImportColumnSpec& c = state.ImportColumns[size_t(n)];
            const QString value = cell(r, ImportFieldName(c.TableCol)).trimmed();
            // An empty cell was either empty in the file or unreadable. Only an unreadable value
            // makes a note, on that single cell, and no empty cell joins a group.
            if (value.isEmpty()) {
                if (source) {
                    auto u = source->Unreadable.find(n);
                    if (u != source->Unreadable.end()) {
                        const QString what = c.ColType == ImportColCoords ? "coordinate" : "concentration";
                        notes.push_back({{{r, n}},
                                         NotePlace({line}, {n}) + QStringLiteral(":   %1 is not a valid %2 value")
                                                                      .arg(u->second, what),
                                         QStringLiteral("nothing is stored.")});
                    }
                }
                continue;
            }
            // A group is one place a value would be stored: a station and coordinate item, or a
            // station, event and chemical. Entries in one group would write to the same place.
            const QString key = c.ColType == ImportColCoords
                                    ? stnKey + QStringLiteral("|crd|") + c.ItemID.trimmed()
                                    : stnKey + QStringLiteral("|") + c.GroupID.trimmed() + QLatin1Char('|') +
                                          c.ItemID.trimmed().toLower();
            auto [g, added] = groups.try_emplace(key);
            if (added) {
                order.push_back(key);
                g->second.Station = station;
                g->second.StnID = known ? ids[size_t(i)] : QString();
                g->second.Column = n;
            }
            // Only chemical entries carry a unit, so coordinates compare by value alone.
            g->second.Entries.push_back({r, line, n, value, c.ColType == ImportColChem ? c.UnitID.trimmed() : QString()});
        }
    }
    TStoredImportValues stored;
    for (const QString& key : order) {
        const TClash& g = groups[key];
        const std::vector<TEntry>& e = g.Entries;
        bool clash = false, units = false;
        for (const TEntry& x : e) {
            // A group clashes when any entry differs from the first in value or unit. Equal
            // repeats make no note.
            clash = clash || x.Value != e.front().Value || x.Unit != e.front().Unit;
            units = units || x.Unit != e.front().Unit;
        }
        if (!clash)
            continue;
        TImportNote note;
        std::set<int> lines, columns;
        QStringList values;
        for (const TEntry& x : e) {
            note.Cells.push_back({x.Row, x.Column});
            lines.insert(x.Line);
            columns.insert(x.Column);
            // When units differ, each value is shown with its unit name, so equal numbers in
            // different units read as different.
            values << (units ? x.Value + QLatin1Char(' ') +
                                   GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, x.Unit).trimmed()
                             : x.Value);
        }
        const TImportColumnSpec& c = state.ImportColumns[size_t(g.Column)];
        note.Text = NotePlace(lines, columns) + QStringLiteral(":   ") + g.Station + QStringLiteral(" has the values ") +
                    JoinedList(values) +
                    (c.ColType == ImportColCoords ? QStringLiteral(" for one coordinate")
                                                  : QStringLiteral(" for one chemical and event"));
        // DuplicateOption 2 overwrites, so the last value wins. Otherwise a value already stored
        // for a known station is kept, and for a new station or an empty store the first value is
        // stored.
        if (state.DuplicateOption == 2) {
            note.Outcome = values.last() + QStringLiteral(" is stored (a later value overwrites an earlier one).");
        } else {
            const QString before = g.StnID.isEmpty() ? QString() : stored.Value(c, g.StnID);
            note.Outcome = before.isEmpty()
                               ? values.first() + QStringLiteral(" is stored (an earlier value is not overwritten).")
                               : before + QStringLiteral(", stored before, is kept (existing data is not overwritten).");
        }
        notes.push_back(std::move(note));
    }
    // Notes are ordered by their first cell (row, then file column). The sort is stable, so ties
    // keep the order in which they were found.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const TImportNote& a, const TImportNote& b) { return a.Cells.front() < b.Cells.front(); });
    return notes;
}

TImportFlags SetDataImportFlags(const TImportWizardState& state, pd::DbfTable& review)
{
    TImportFlags f;
    for (int n : ReviewColumnNumbers(state)) {
        const int t = state.ImportColumns[size_t(n)].ColType;
        // Coordinates and Concentrations are set when any review column has that type.
        f.Coordinates = f.Coordinates || t == ImportColCoords;
        f.Concentrations = f.Concentrations || t == ImportColChem;
    }
    bool unmatched = false, known = false;
    for (review.first(); !review.eof(); review.next()) {
        const QString id = FieldTextTrimmed(review, "STN_ID");
        const bool nil = id.isEmpty() || id == QLatin1String("00000");
        // A row is unmatched when it has a name but no real station ID (empty or 00000), and known
        // when its ID is real.
        unmatched = unmatched || (nil && !FieldTextTrimmed(review, "STN_NAME").isEmpty());
        known = known || !nil;
    }
    // Under Add all (2), new stations are imported when any row is unmatched. Otherwise, with no
    // known row, nothing would be written, so the value flags are cleared.
    if (state.NewStationOption == 2)
        f.NewStations = unmatched;
    else if (!known)
        f.Coordinates = f.Concentrations = false;
    return f;
}

// ------------------------------------------------------------ window

TImportForm4* ImportForm4 = nullptr;

namespace {

QPushButton* Button(const char* name, const QString& caption, const QString& hint = {})
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
}

QComboBox* Combo(const char* name, const QStringList& items = {})
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

pd::DbfTable& ReviewTable()
{
    // The review table is the project data module's ImportTable; FormShow fills it and FormClose
    // closes it.
    return ProjBaseDM->ImportTable;
}

} // namespace

TImportForm4::TImportForm4(QWidget* parent) : QDialog(parent)
{
    setObjectName("ImportForm4");
    setWindowTitle("Text Import Wizard - Step 4 of 4");
    ImportTableDBGrid = new TDbfGrid;
    ImportTableDBGrid->setObjectName("ImportTableDBGrid");
    StationsLabel = new QLabel("***  Highlighted stations are not in the project database  ***");
    StationsLabel->setObjectName("StationsLabel");
    NotesLabel = new QLabel("***  Red values cannot be read or clash with another value: see their hints  ***");
    NotesLabel->setObjectName("NotesLabel");
    NotesLabel->setVisible(false);
    CellHintLabel = new QLabel;
    CellHintLabel->setObjectName("CellHintLabel");
    CellHintLabel->setWordWrap(true);
    CellHintLabel->setVisible(false);
    ColDescComboBox = Combo("ColDescComboBox");
    StationsListComboBox = Combo("StationsListComboBox");
    NewStnOptionsComboBox = Combo("NewStnOptionsComboBox", {"Ignore all", "Add all"});
    DuplicateOptionsComboBox =
        Combo("DuplicateOptionsComboBox", {"Do not overwrite existing data", "Overwrite existing data"});
    DeleteBtn = Button("DeleteBtn", "Delete Row", "Delete the highlighted row in the Import Table");
    ChangeBtn = Button("ChangeBtn", "Change Stn",
                       "Change the station name in the highlighted row to the above selection");
    CancelBtn = Button("CancelBtn", "Cancel");
    BackBtn = Button("BackBtn", "<--  Back");
    ImportBtn = Button("ImportBtn", "Import");

    auto* colDesc = new QGroupBox("Column Descriptions");
    colDesc->setObjectName("ColDescGroupBox");
    (new QVBoxLayout(colDesc))->addWidget(ColDescComboBox);
    auto* stnList = new QGroupBox("List of Stations in Database");
    stnList->setObjectName("StationsListGroupBox");
    (new QVBoxLayout(stnList))->addWidget(StationsListComboBox);
    auto* options = new QGroupBox("Table Options");
    options->setObjectName("GroupBox1");
    auto* ov = new QVBoxLayout(options);
    ov->addWidget(new QLabel("WARNING:  All table revisions will be lost if you return to the"));
    ov->addWidget(new QLabel("previous window by pressing the BACK button."));
    auto* ob = new QHBoxLayout;
    ob->addWidget(DeleteBtn);
    ob->addWidget(ChangeBtn);
    ov->addLayout(ob);
    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel("New Stations:"), 0, 0);
    choices->addWidget(NewStnOptionsComboBox, 0, 1);
    choices->addWidget(new QLabel("Duplicate Information:"), 1, 0);
    choices->addWidget(DuplicateOptionsComboBox, 1, 1);

    auto* side = new QVBoxLayout;
    side->addWidget(colDesc);
    side->addWidget(stnList);
    side->addWidget(options);
    side->addLayout(choices);
    side->addStretch();
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(StationsLabel);
    left->addWidget(NotesLabel);
    left->addWidget(ImportTableDBGrid, 1);
    left->addWidget(CellHintLabel);
    top->addLayout(left, 1);
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CancelBtn, BackBtn, ImportBtn})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top, 1);
    v->addLayout(buttons);
    // Wide enough for the station column and four value columns beside the options.
    resize(960, 480);

    ImportTableDBGrid->RowBackground = [this](int row) {
        // marks_ is indexed by grid row, and rows of unmatched stations are painted yellow.
        return RowIsNew(row) ? QColor(Qt::yellow) : QColor();
    };
    ImportTableDBGrid->CellBackground = [this](int row, int column) {
        // Cells that belong to a note are painted red and show the note as their tooltip.
        return CellNote(row, column) ? QColor(255, 128, 128) : QColor();
    };
    ImportTableDBGrid->CellToolTip = [this](int row, int column) { return CellHint(row, column); };
    connect(ImportTableDBGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TImportForm4::ShowCellHint);
    connect(NewStnOptionsComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Combo index 0 or 1 becomes option 1 or 2. The notes are rebuilt because only Add all
        // keeps rows of new stations.
        ImportWizard.NewStationOption = i + 1;
        RefreshNotes();
    });
    connect(DuplicateOptionsComboBox, &QComboBox::currentIndexChanged, this,
            [](int i) { ImportWizard.DuplicateOption = i + 1; });
    connect(DeleteBtn, &QPushButton::clicked, this, &TImportForm4::DeleteBtnClick);
    connect(ChangeBtn, &QPushButton::clicked, this, &TImportForm4::ChangeBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TImportForm4::CancelBtnClick);
    connect(BackBtn, &QPushButton::clicked, this, &TImportForm4::BackBtnClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TImportForm4::ImportBtnClick);
}

TImportForm4::~TImportForm4()
{
    if (ImportForm4 == this)
        ImportForm4 = nullptr;
}

bool TImportForm4::RowIsNew(int row) const
{
    // Rows outside marks_ count as not new.
    return row >= 0 && size_t(row) < marks_.size() && marks_[size_t(row)];
}

const TImportNote* TImportForm4::CellNote(int row, int column) const
{
    auto it = noteOfCell_.find({row, column});
    // noteOfCell_ maps a (grid row, grid column) pair to an index into notes_.
    return it == noteOfCell_.end() ? nullptr : &notes_[it->second];
}

QString TImportForm4::CellHint(int row, int column) const
{
    const TImportNote* note = CellNote(row, column);
    return note ? note->Text + QLatin1Char('.') : QString();
}

void TImportForm4::RefreshNotes()
{
    notes_.clear();
    noteOfCell_.clear();
    TDbfGrid* g = ImportTableDBGrid;
    // Without an open table the notes stay empty.
    if (g->Table() && g->Table()->active()) {
        notes_ = FindImportNotes(
            ImportWizard, g->RowCount(), [g](int row, const QString& field) { return g->CellText(row, field); },
            names_, ids_, sources_);
        // Grid column of each file column: the stations first, then the values in file order.
        std::map<int, int> gridColumn;
        int k = 0;
        // With value columns 3 and 5 in the file, file column 3 becomes grid column 1 and file
        // column 5 grid column 2, matching the column list FormShow builds.
        for (int n : ReviewColumnNumbers(ImportWizard))
            gridColumn[n] = ++k;
        for (size_t i = 0; i < notes_.size(); ++i)
            for (const auto& [row, n] : notes_[i].Cells)
                noteOfCell_.emplace(std::make_pair(row, gridColumn[n]), i);
    }
    NotesLabel->setVisible(!notes_.empty());
    ShowCellHint();
    g->viewport()->update();
}

void TImportForm4::ShowCellHint()
{
    // The current cell's hint, for the keyboard as the tooltip is for the mouse.
    const QModelIndex at = ImportTableDBGrid->currentIndex();
    CellHintLabel->setText(at.isValid() ? CellHint(at.row(), at.column()) : QString());
    // The hint line is shown whenever any note exists, even for a cell without one.
    CellHintLabel->setVisible(!notes_.empty());
}

void TImportForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}

void TImportForm4::FormShow()
{
    bool multiple = false;
    // Numbering the review columns comes first, because the table fields, the grid columns and the
    // notes all read TableCol.
    const QStringList descs = AssignImportTableCols(ImportWizard, multiple);
    if (multiple)
        ShowMessage("ERROR - Multiple station columns were specified.  Please contact programmer for details.");
    ColDescComboBox->clear();
    ColDescComboBox->addItems(descs);
    ColDescComboBox->setCurrentIndex(0);
    ImportProjectStations(names_, ids_);
    // ImportStationIDs counts from 1 with an empty slot 0, followed by the project IDs in list
    // order.
    ImportWizard.ImportStationIDs.assign(1, QString());
    ImportWizard.ImportStationIDs.insert(ImportWizard.ImportStationIDs.end(), ids_.begin(), ids_.end());
    StationsListComboBox->clear();
    StationsListComboBox->addItems(names_);
    // No station starts chosen, so Change Stn asks for one first.
    StationsListComboBox->setCurrentIndex(-1);
    NewStnOptionsComboBox->setCurrentIndex(ImportWizard.NewStationOption - 1);
    DuplicateOptionsComboBox->setCurrentIndex(ImportWizard.DuplicateOption - 1);

    // The hooks and the grid are detached before the scratch table is deleted and rebuilt, so no
    // hook runs and the grid does not read the table meanwhile.
    AttachHandlers(false);
    ImportTableDBGrid->SetTable(nullptr);
    pd::DbfTable& t = ReviewTable();
    try {
        CreateAndFillReviewTable(ImportWizard, t, names_, ids_, &sources_);
        t.setCachedUpdates(false);
        t.open();
    } catch (const pd::DbfError& e) {
        // On failure the step stays open with no table in the grid and the hooks detached.
        ShowMessage(QString::fromStdString(e.what()));
        return;
    }
    std::vector<bool> marks;
    MarkNewStations(t, names_, ids_, marks);
    // Slot 0 of the 1-based marks is dropped so marks_ is indexed by grid row, with one mark per
    // written row.
    marks_.assign(marks.begin() + 1, marks.begin() + 1 + std::min(t.recordCount(), MaxImportReviewRows));
    // Grid column 0 shows the station names; STN_ID is not shown.
    std::vector<TDbfGridColumn> cols = {{"STN_NAME", "Stations", 100, false, {}}};
    for (int n = 1; n <= MaxImportColumns; ++n) {
        const TImportColumnSpec& c = ImportWizard.ImportColumns[size_t(n)];
        if (c.TableCol >= 2)
            cols.push_back({ImportFieldName(c.TableCol), ImportColumnTitle(ImportWizard, n), 100, false, {}});
    }
    ImportTableDBGrid->SetColumns(cols);
    t.first();
    ImportTableDBGrid->SetTable(&t);
    AttachHandlers(true);
    // A freshly built table has no edits yet.
    modified_ = deleteAllowed_ = false;
    RefreshNotes();
    ImportTableDBGrid->setFocus();
}

void TImportForm4::AttachHandlers(bool attach)
{
    TDbfGrid* g = ImportTableDBGrid;
    if (!attach) {
        g->BeforeInsert = g->BeforeDelete = g->BeforePost = nullptr;
        g->AfterPost = nullptr;
        return;
    }
    // The grid re-reads its rows after this: the notes follow on the next turn.
    g->AfterPost = [this] { QTimer::singleShot(0, this, &TImportForm4::RefreshNotes); };
    // Rows cannot be added in the grid.
    g->BeforeInsert = [] { return false; };
    // A delete goes through only while DeleteBtnClick has set deleteAllowed_.
    g->BeforeDelete = [this] {
        if (!deleteAllowed_)
            ShowMessage("You must press the \"Delete Row\" button to delete records from this table.");
        return deleteAllowed_;
    };
    // A false return keeps the row from being posted.
    g->BeforePost = [this] { return BeforePostProc(); };
}

bool TImportForm4::BeforePostProc()
{
    bool isNew = false;
    // CheckReviewRow works on the record being posted and writes the fitted values and STN_ID into
    // it.
    const QString message = CheckReviewRow(ImportWizard, ReviewTable(), names_, ids_, isNew);
    if (!message.isEmpty()) {
        ShowMessage(message);
        return false;
    }
    const int row = ImportTableDBGrid->CurrentRow();
    // The edited row's highlight follows its name as matched now.
    if (row >= 0 && size_t(row) < marks_.size())
        marks_[size_t(row)] = isNew;
    modified_ = true;
    return true;
}

void TImportForm4::DeleteBtnClick()
{
    const int row = ImportTableDBGrid->CurrentRow();
    if (row < 0 || ReviewTable().isEmpty())
        return;
    // The flag is set only around DeleteRow, so the BeforeDelete hook lets this one delete
    // through.
    deleteAllowed_ = true;
    const bool deleted = ImportTableDBGrid->DeleteRow();
    deleteAllowed_ = false;
    // marks_ and sources_ are kept in step with the grid rows, so later rows keep their highlight
    // and file lines.
    if (deleted && size_t(row) < marks_.size())
        marks_.erase(marks_.begin() + row);
    if (deleted && size_t(row) < sources_.size())
        sources_.erase(sources_.begin() + row);
    modified_ = true;
    RefreshNotes();
}

void TImportForm4::ChangeBtnClick()
{
    const int i = StationsListComboBox->currentIndex();
    if (i < 0) {
        ShowMessage("You must select a station name from the database list to exchange with the name in the "
                    "current row of the table.");
        return;
    }
    const int row = ImportTableDBGrid->CurrentRow();
    if (row < 0 || ReviewTable().isEmpty())
        return;
    // modified_ is set only when the grid accepts the new name.
    if (ImportTableDBGrid->SetCells(row, {{"STN_NAME", names_[i]}}))
        modified_ = true;
}

void TImportForm4::CancelBtnClick()
{
    // An unedited table closes without asking.
    if (modified_ && pd::askYesNo("Your changes to this table will be lost if you cancel this operation.  Do "
                                   "you still wish to cancel this operation?") != pd::Answer::Yes)
        return;
    FormClose();
    done(ImportResultCancel);
}

void TImportForm4::reject()
{
    // Escape and the window's close button go through the same question as Cancel.
    CancelBtnClick();
}

void TImportForm4::BackBtnClick()
{
    if (modified_ && pd::askYesNo("Your changes to this table will be lost if you return to the previous "
                                   "window.  Do you still wish to return to the previous window?") !=
                         pd::Answer::Yes)
        return;
    FormClose();
    done(ImportResultBack);
}

void TImportForm4::ImportBtnClick()
{
    pd::DbfTable& t = ReviewTable();
    // The open edit is posted first so it passes BeforePostProc. A row that fails keeps the dialog
    // where it is.
    if (!t.active() || !ImportTableDBGrid->PostRow())
        return;
    // The grid stays frozen until the import's outcome is known, and each path below unfreezes it.
    ImportTableDBGrid->Freeze();
    const TImportFlags flags = SetDataImportFlags(ImportWizard, t);
    if (!flags.Any() || t.isEmpty()) {
        ShowMessage("There is no data to import.");
        ImportTableDBGrid->Unfreeze();
        return;
    }
    // The hooks are detached while the status form works on the table.
    AttachHandlers(false);
    bool accepted = false;
    {
        // The status form lives only in this block, so it is gone before the outcome is handled.
        // The notes are rebuilt first, so their outcomes follow the current new-station and
        // duplicate options.
        TImportStatusForm status(ImportWizard, t, flags, this);
        RefreshNotes();
        QStringList lines;
        for (const TImportNote& note : notes_)
            lines << note.Line();
        status.ShowNotes(lines);
        // When ExecStatusForm is set, it runs the form in place of exec.
        const int result = ExecStatusForm ? ExecStatusForm(status) : status.exec();
        accepted = result == QDialog::Accepted;
    }
    if (accepted) {
        ShowMessage("The table was imported successfully!");
        ImportTableDBGrid->Unfreeze();
        FormClose();
        done(ImportResultDone);
        return;
    }
    AttachHandlers(true);
    // Rows of the run's stations are new again.
    MarkNewStations(t, names_, ids_, marks_);
    // MarkNewStations fills a 1-based vector. Dropping slot 0 and sizing to the record count gives
    // one mark per grid row.
    marks_.erase(marks_.begin());
    marks_.resize(size_t(t.recordCount()));
    // The table is rewound and the grid reads it again from the first record.
    t.first();
    ImportTableDBGrid->Unfreeze();
    ImportTableDBGrid->Reload();
    RefreshNotes();
}

void TImportForm4::FormClose()
{
    // The hooks are detached first, then the grid lets go of the table before the table is closed.
    AttachHandlers(false);
    ImportTableDBGrid->SetTable(nullptr);
    ReviewTable().close();
}
