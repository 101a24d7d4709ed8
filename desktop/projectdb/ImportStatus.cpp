/*
 * TImportRun carries a text import into the project tables in two phases, and TImportStatusForm
 * drives it with Start, Accept and Cancel buttons. Start walks the review table. Rows with a nil
 * STN_ID and a name get new station IDs, held in cached changes of STATIONS.dbf and CRD00001.dbf.
 * Rows with an ID then have their coordinate columns written to the coordinates table and their
 * concentration columns gathered into one PNC staging table per event in the work folder. Accept
 * applies those changes, adds the new IDs to the station association tables and moves each staging
 * table into its event's RNC table and association lists, all inside one TProjectCommit. Cancel, a
 * failed Accept or destruction after an unfinished Start closes the tables, sets the run's new
 * review IDs back to "00000" and deletes the staging tables.
 */
#include "ImportStatus.h"

#include "Declare.h"
#include "GeneralUtils.h"
#include "PerIDTables.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "ProjStations.h"

#include "WaitCursor.h"
#include "WorkTables.h"
#include "ProjectLock.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

namespace {

// InsertionsToAssociatedTables gives each of these tables one ID_FLD row per new station, and
// stores all of them in a single applyUpdatesTogether call.
const char* const kStationAssocTables[] = {"StnA_TMS.dbf", "StnA_GRS.dbf", "StnA_RNC.dbf", "StnA_RNG.dbf",
                                           "StnA_TMF.dbf"};

// A nil ID means the row has no station yet: it is blank after trimming or is "00000", the value
// ResetNewStnIDvaluesToNil writes back.
bool IsNilID(const QString& id)
{
    const QString t = id.trimmed();
    return t.isEmpty() || t == QLatin1String("00000");
}

int Percent(int part, int whole)
{
    // The result is rounded, and it is 0 when whole is 0, so an empty review table never divides
    // by zero; e.g. part 1 of whole 3 gives lround(33.33) = 33.
    return whole > 0 ? int(std::lround(100.0 * part / whole)) : 0;
}

// The CHEM and CRDS columns of the review table, in file order.
std::vector<const TImportColumnSpec*> ReviewColumns(const TImportWizardState& state, int colType)
{
    std::vector<const TImportColumnSpec*> cols;
    // The slots run from 1 to MaxImportColumns inclusive, so slot 0 is never read.
    for (int n = 1; n <= MaxImportColumns; ++n) {
        const TImportColumnSpec& c = state.ImportColumns[size_t(n)];
        if (c.TableCol >= 2 && c.ColType == colType)
            cols.push_back(&c);
    }
    return cols;
}

// STN_ID, CHEM_ID, CONC and UNIT_ID of an event table's row.
void SetRow(pd::DbfTable& t, const std::vector<std::string>& row)
{
    // This order matches the rows that ImportConcValue and TransferTempChemRoundsToDatabase build:
    // row[0] STN_ID, row[1] CHEM_ID, row[2] CONC, row[3] UNIT_ID. A row needs at least four
    // elements.
    static const std::string names[] = {"STN_ID", "CHEM_ID", "CONC", "UNIT_ID"};
    for (size_t i = 0; i < 4; ++i)
        t.setString(names[i], row[i]);
}

// A field's text, trimmed (the field named as the engine names it).
QString Trimmed(const pd::DbfTable& t, const std::string& field)
{
    return FromTableText(t.getString(field)).trimmed();
}

QString PairKey(const QString& chem, const QString& stn)
{
    // The key is lower-cased with a '|' separator, so pair matching ignores case; e.g. chemical
    // "C01" and station "00012" give "c01|00012".
    return chem.toLower() + QLatin1Char('|') + stn.toLower();
}

// A project table of Accept's commit, with cached changes: one that cannot be
// opened throws, so the whole commit is rolled back with one message.
void OpenForCommit(pd::DbfTable& t, const QString& name, const QString& tag)
{
    // A failing open is not caught here: the DbfError reaches Accept's catch and the commit is
    // rolled back there.
    SetTableProperties(t, ProjectFolder(), name, tag, pd::DbfTableType::DBase, true);
    t.open();
}

} // namespace

QString ImportFieldName(int tableCol)
{
    // The number is zero-padded to at least three digits: TableCol 7 gives "FIELD007", and 1234
    // gives "FIELD1234".
    return QStringLiteral("FIELD%1").arg(tableCol, 3, 10, QLatin1Char('0'));
}

TImportRun::TImportRun(const TImportWizardState& state, pd::DbfTable& review, TImportFlags flags)
    : state_(state), review_(review), flags_(flags)
{
}

TImportRun::~TImportRun()
{
    // Drop and CloseDatasets can throw DbfError, so everything is caught here.
    try {
        // A run is dropped here only if it was started but never accepted or cancelled; Accept and
        // Cancel set finished_ themselves.
        if (started_ && !finished_)
            Drop();
        CloseDatasets();
    } catch (...) {
        // Nothing leaves a destructor; the tables close with their own.
    }
}

bool TImportRun::Start()
{
    // A second Start returns the first outcome without redoing any work, so a failed run stays
    // failed.
    if (started_)
        return !failed_;
    started_ = true;
    // A table that could not be opened or written has been reported: nothing
    // staged may then be stored.
    failed_ = true;
    try {
        if (flags_.NewStations) {
            // Both values start at the highest existing ID. maxStnID_ stays fixed, so
            // ResetNewStnIDvaluesToNil can tell the run's IDs (greater) from earlier ones, while
            // counter_ advances with each GetNextIDString.
            maxStnID_ = counter_ = GetMaxStnIDValue();
            CreateInsertedRecordsTable();
            if (!OpenTableInProject(stations_, "STATIONS.dbf", "ByStnID", true) ||
                !OpenTableInProject(coords_, "CRD00001.dbf", "", true))
                return false;
            if (!ImportNewStationsToDatabase())
                return false;
        }
        if (flags_.Coordinates || flags_.Concentrations) {
            // When NewStations already opened coords_, it is reused with its cached new rows. A
            // run with only concentrations leaves coords_ closed, so no coordinate tag is set up.
            if (!coords_.active() && flags_.Coordinates && !OpenTableInProject(coords_, "CRD00001.dbf", "", true))
                return false;
            if (flags_.Concentrations) {
                for (const TImportColumnSpec* c : ReviewColumns(state_, ImportColChem)) {
                    const QString id = c->GroupID.trimmed();
                    // Several columns can share a GroupID but get one staging table. An event with
                    // no PNC schema (empty name) gets none, and ImportConcValue then drops its
                    // values.
                    if (staging_.count(id) || PerIDTableSchema("PNC", id).Name.isEmpty())
                        continue;
                    auto t = std::make_unique<pd::DbfTable>();
                    PointAtWorkTable(*t, PerIDTableName("PNC", id));
                    // staging_ holds plain pointers; the tables are owned by stagingTables_.
                    staging_[id] = t.get();
                    // This creates the empty row list that ImportConcValue looks for; without it
                    // the event's values would be discarded.
                    stagedRows_[id];
                    stagingTables_.push_back(std::move(t));
                }
            }
            // This pass fills stagedRows_ and edits coords_, and makes no staging file itself.
            ImportCoordConcValuesToDatabase();
            // Each staging table is made with its rows: one new file, released until Accept.
            for (auto& [id, rows] : stagedRows_) {
                TTableSchema schema = PerIDTableSchema("PNC", id);
                schema.StartRows = std::move(rows);
                CreateTableFromSchema(WorkTableFolder(), schema);
            }
            // The rows were moved into the schemas, so the emptied map makes any later
            // ImportConcValue call stage nothing.
            stagedRows_.clear();
        }
    } catch (const pd::DbfError& e) {
        // The error is reported once, and failed_ stays true, so Accept refuses the run.
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    }
    failed_ = false;
    return true;
}

bool TImportRun::ImportNewStationsToDatabase()
{
    pd::DbfTable ins;
    // InsRecs.dbf, made by CreateInsertedRecordsTable, gets one ID_FIELD row per new station and
    // is written at the end of this pass, not in Accept's commit.
    PointAtWorkTable(ins, "InsRecs.dbf", QString(), true);
    OpenTable(ins, TableOpenError);
    if (TableOpenError)
        return false;
    // Stations added in this run by name (trimmed, no case): one name, one station.
    std::map<QString, QString> added;
    const int rows = review_.recordCount();
    int row = 0;
    for (review_.first(); !review_.eof(); review_.next()) {
        ++row;
        const QString name = FieldText(review_, "STN_NAME");
        // Only rows with a nil ID and a non-blank name get a station; rows that already have an ID
        // are left as they are.
        if (!IsNilID(FieldText(review_, "STN_ID")) || name.trimmed().isEmpty())
            continue;
        // The percentage counts every row, skipped ones too, so the bar may jump.
        if (Progress)
            Progress(1, Percent(row, rows));
        const QString key = name.trimmed().toLower();
        QString id;
        // A repeated name reuses its ID; e.g. "Well A" and "well a " share one ID, and only the
        // first adds rows to STATIONS, InsRecs and CRD00001.
        if (auto it = added.find(key); it != added.end()) {
            id = it->second;
        } else {
            id = GetNextIDString(counter_);
            added[key] = id;
            newIDs_.push_back(id);
            stations_.append();
            SetFieldText(stations_, "STN_ID", id);
            SetFieldText(stations_, "STN_NAME", name);
            SetFieldText(stations_, "ALPH_ORD", GetAlphaOrderString(name));
            stations_.post();
            ins.append();
            SetFieldText(ins, "ID_FIELD", id);
            ins.post();
            // The empty coordinates row lets ImportCoordValue find the new station later in this
            // same Start.
            coords_.append();
            SetFieldText(coords_, "STN_ID", id);
            coords_.post();
        }
        // The review row takes the new ID, so the coordinate and concentration pass treats it as a
        // known station.
        review_.edit();
        SetFieldText(review_, "STN_ID", id);
        review_.post();
    }
    ins.applyUpdates();
    ins.close();
    return true;
}

void TImportRun::ImportCoordConcValuesToDatabase()
{
    // This is the same filter as ReviewColumns, but it keeps coordinate and chemical columns
    // together in column order.
    std::vector<const TImportColumnSpec*> cols;
    for (int n = 1; n <= MaxImportColumns; ++n) {
        const TImportColumnSpec& c = state_.ImportColumns[size_t(n)];
        if (c.TableCol >= 2 && (c.ColType == ImportColCoords || c.ColType == ImportColChem))
            cols.push_back(&c);
    }
    // The review fields of the columns, named and looked up once (empty: not in the table).
    std::vector<std::string> fields;
    for (const TImportColumnSpec* c : cols) {
        const std::string f = ImportFieldName(c->TableCol).toStdString();
        // An empty name marks a column whose FIELDnnn is not in the review table; the row loop
        // skips that column.
        fields.push_back(review_.hasField(f) ? f : std::string());
    }
    // Only a tag named ByStnID (any case) is selected. If the index name stays empty,
    // ImportCoordValue searches the field row by row.
    if (coords_.active()) {
        // The station's row is sought on its tag when the table has one.
        for (const pd::DbfIndexDef& tag : coords_.indexDefs())
            if (QString::fromStdString(tag.name).compare("ByStnID", Qt::CaseInsensitive) == 0)
                coords_.setIndexName(tag.name);
    }
    const int rows = review_.recordCount();
    int row = 0;
    for (review_.first(); !review_.eof(); review_.next()) {
        ++row;
        const QString stnID = Trimmed(review_, "STN_ID");
        // Rows still without a station are skipped: a nil ID with no name, or any nil ID when
        // NewStations is off.
        if (IsNilID(stnID))
            continue;
        if (Progress)
            Progress(2, Percent(row, rows));
        for (size_t k = 0; k < cols.size(); ++k) {
            const TImportColumnSpec* c = cols[k];
            if (fields[k].empty())
                continue;
            const QString value = Trimmed(review_, fields[k]);
            // A blank cell never overwrites or stages anything.
            if (value.isEmpty())
                continue;
            if (c->ColType == ImportColCoords) {
                if (flags_.Coordinates)
                    ImportCoordValue(*c, stnID, value);
            } else if (flags_.Concentrations) {
                ImportConcValue(*c, stnID, value);
            }
        }
    }
}

void TImportRun::ImportCoordValue(const TImportColumnSpec& col, const QString& stnID, const QString& value)
{
    // ItemID "00002" selects the second coordinate field; any other ItemID writes CRD_FIELD1.
    const QString field = col.ItemID.trimmed() == QLatin1String("00002") ? "CRD_FIELD2" : "CRD_FIELD1";
    // A keyed search is used when a tag is set; otherwise, or when the key is not found,
    // LocateField scans STN_ID.
    const bool onTag = !coords_.indexName().empty() && coords_.findKey({ToTableText(stnID)});
    if (!onTag && !LocateField(coords_, "STN_ID", stnID, true)) {
        // The value is dropped after the message and the run continues.
        ShowMessage("ERROR: Station ID " + stnID + " not located in CRD00001.dbf in ImportStatus: ImportCoordValue.");
        return;
    }
    const QString stored = FieldTextTrimmed(coords_, field);
    // An unchanged value is not written again (the table is then not rewritten).
    if (stored != value && (state_.DuplicateOption == 2 || stored.isEmpty())) {
        // This is reached when the value differs and either DuplicateOption is 2 (overwrite) or
        // the field is empty; with any other option a stored "12.5" is kept against a new "13".
        coords_.edit();
        SetFieldText(coords_, field, value);
        coords_.post();
    }
}

void TImportRun::ImportConcValue(const TImportColumnSpec& col, const QString& stnID, const QString& value)
{
    auto it = stagedRows_.find(col.GroupID.trimmed());
    // Values for an event that has no staging list are dropped without a message.
    if (it == stagedRows_.end())
        return;
    it->second.push_back({ToTableText(stnID), ToTableText(col.ItemID.trimmed()), ToTableText(value),
                          ToTableText(col.UnitID.trimmed())});
    // staged_ is the denominator of progress bar 3 in TransferTempChemRoundsToDatabase.
    ++staged_;
}

bool TImportRun::Accept()
{
    // Accept works only after a successful Start, and only once.
    if (!started_ || finished_ || failed_)
        return false;
    QString failure;
    try {
        TProjectCommit commit; // stations, coordinates, lists and events stored whole
        try {
            if (flags_.NewStations) {
                // The new stations and their coordinate rows are applied in one
                // applyUpdatesTogether call.
                pd::DbfTable::applyUpdatesTogether({&stations_, &coords_});
                StationCount = stations_.recordCount();
                InsertionsToAssociatedTables();
            } else if (flags_.Coordinates && coords_.active()) {
                coords_.applyUpdates();
            }
            if (flags_.Concentrations)
                TransferTempChemRoundsToDatabase();
            commit.Group.commit(); // a failure on the way rolls all of it back and is thrown here
        } catch (const pd::DbfError& e) {
            // Ended here, so that an undo that fails too is told.
            failure = commit.RollBack(e);
        }
    } catch (const pd::DbfError& e) {
        // This catches a DbfError that escapes the inner block, such as one thrown while the
        // commit is built.
        failure = QString::fromStdString(e.what());
    }
    // A failed Accept drops the run like Cancel does but without Cancel's message, and finished_
    // blocks any later Accept or Cancel.
    if (!failure.isEmpty()) {
        ShowMessage(failure);
        Drop();
        finished_ = true;
        CloseDatasets();
        return false;
    }
    finished_ = true;
    CloseDatasets();
    return true;
}

void TImportRun::InsertionsToAssociatedTables()
{
    // tables owns the five DbfTable objects, and store passes them to applyUpdatesTogether; e.g.
    // two new stations append ten rows in all.
    std::vector<std::unique_ptr<pd::DbfTable>> tables;
    std::vector<pd::DbfTable*> store;
    for (const char* name : kStationAssocTables) {
        auto table = std::make_unique<pd::DbfTable>();
        pd::DbfTable& t = *table;
        OpenForCommit(t, name, QString());
        for (const QString& id : newIDs_) {
            t.append();
            SetFieldText(t, "ID_FLD", id);
            t.post();
        }
        store.push_back(&t);
        tables.push_back(std::move(table));
    }
    pd::DbfTable::applyUpdatesTogether(store);
    for (pd::DbfTable* t : store)
        t->close();
}

void TImportRun::TransferTempChemRoundsToDatabase()
{
    // The event tables (those made here too) and the two association lists are
    // stored together, in the commit of Accept: their new files flushed
    // together before the first rename.
    pd::DbfTable stnA, chmA;
    std::vector<pd::DbfNewTable> made;
    std::vector<std::unique_ptr<pd::DbfTable>> rncTables;
    // Both lists are opened on ByID, so findKey below looks them up by station or chemical ID.
    OpenForCommit(stnA, "StnA_RNC.dbf", "ByID");
    OpenForCommit(chmA, "ChmA_RNC.dbf", "ByID");
    for (const TImportColumnSpec* c : ReviewColumns(state_, ImportColChem)) {
        const QString eventID = c->GroupID.trimmed();
        auto it = staging_.find(eventID);
        if (it == staging_.end())
            continue;
        pd::DbfTable& pnc = *it->second;
        pnc.setCachedUpdates(false);
        pnc.open(); // its values are stored with the rest or not at all
        const QString rncName = PerIDTableName("RNC", eventID);
        // A missing event table is made with its rows in one new file.
        const bool create = !TableFileExists(ProjectFolder(), rncName);
        auto rncTable = std::make_unique<pd::DbfTable>();
        pd::DbfTable& rnc = *rncTable;
        // An existing RNC table is opened on ByChemID, so setRange below can narrow it to one
        // chemical.
        if (!create)
            OpenForCommit(rnc, rncName, "ByChemID");
        // Station and chemical of every stored row (trimmed, no case): a
        // staged row whose pair is not among them is appended without a search.
        std::unordered_set<QString> stored;
        stored.reserve(size_t(pnc.recordCount()) + (create ? 0 : size_t(rnc.recordCount())));
        // The existing pairs are loaded first, so a staged pair that is not among them is appended
        // without any search.
        if (!create)
            for (rnc.first(); !rnc.eof(); rnc.next())
                stored.insert(PairKey(Trimmed(rnc, "CHEM_ID"), Trimmed(rnc, "STN_ID")));
        // The rows of a new table and the first row of each exact pair.
        std::vector<std::vector<std::string>> newRows;
        std::map<std::pair<std::string, std::string>, size_t> newRowOf;
        // Stations whose list already holds this event.
        std::unordered_set<QString> stnListed;
        QString previousChem;
        bool first = true;
        for (pnc.first(); !pnc.eof(); pnc.next()) {
            ++transferred_;
            if (Progress)
                Progress(3, Percent(transferred_, staged_));
            const QString stn = Trimmed(pnc, "STN_ID");
            const QString chem = Trimmed(pnc, "CHEM_ID");
            const QString conc = Trimmed(pnc, "CONC");
            const QString unit = Trimmed(pnc, "UNIT_ID");
            // chemChanged is true for the first row and whenever CHEM_ID differs from the previous
            // row's; with rows in the order A, A, B, A, chemical A's list is looked up twice.
            const bool chemChanged = first || chem != previousChem;
            first = false;
            previousChem = chem;
            const QString pair = PairKey(chem, stn);
            // Every path below leaves the pair among the stored ones.
            const bool seen = !stored.insert(pair).second;
            const std::vector<std::string> row = {ToTableText(stn), ToTableText(chem), ToTableText(conc),
                                                  ToTableText(unit)};
            if (create) {
                // As the search in a stored table: the same chemical and station, exactly.
                auto at = seen ? newRowOf.find({row[1], row[0]}) : newRowOf.end();
                if (at != newRowOf.end()) {
                    std::vector<std::string>& old = newRows[at->second];
                    // For a pair repeated in the file, option 2 replaces the earlier row;
                    // otherwise only an earlier blank CONC is replaced. Either way the association
                    // lists are skipped.
                    if (state_.DuplicateOption == 2 || QString::fromLatin1(old[2]).trimmed().isEmpty())
                        old = row;
                    continue;
                }
                newRowOf.emplace(std::make_pair(row[1], row[0]), newRows.size());
                newRows.push_back(row);
            } else {
                bool found = false;
                if (seen) {
                    // The range narrows rnc to this chemical's rows, and LocateField then finds
                    // the station among them.
                    rnc.setRange({row[1]}, {row[1]});
                    found = LocateField(rnc, "STN_ID", stn, false);
                } else if (rnc.rangeActive()) {
                    rnc.cancelRange();
                }
                if (found) {
                    if (state_.DuplicateOption == 2 || Trimmed(rnc, "CONC").isEmpty()) {
                        rnc.edit();
                        SetRow(rnc, row);
                        rnc.post();
                    }
                    continue;
                }
                rnc.append();
                SetRow(rnc, row);
                rnc.post();
            }
            // AddRoundAssociations
            if (!stnListed.count(stn)) {
                if (stnA.findKey({ToTableText(stn)})) {
                    stnListed.insert(stn);
                    QString list = FieldText(stnA, "ASSOC_ID").trimmed();
                    // The ASSOC_ID field is rewritten only when TryAddIDToAssociationList returns
                    // true.
                    if (TryAddIDToAssociationList(eventID, list, stn)) {
                        stnA.edit();
                        SetFieldText(stnA, "ASSOC_ID", list);
                        stnA.post();
                    }
                } else {
                    ShowMessage("ERROR - Station ID " + stn + " not located in StnA_RNC.dbf: AddRoundAssociations.");
                }
            }
            if (chemChanged) {
                if (chmA.findKey({ToTableText(chem)})) {
                    QString list = FieldText(chmA, "ASSOC_ID").trimmed();
                    if (TryAddIDToAssociationList(eventID, list, chem)) {
                        chmA.edit();
                        SetFieldText(chmA, "ASSOC_ID", list);
                        chmA.post();
                    }
                } else {
                    ShowMessage("ERROR - Chemical ID " + chem +
                                " not located in ChmA_RNC.dbf: AddRoundAssociations.");
                }
            }
        }
        // A new event table is not written here: it is queued in made with its rows and written by
        // the applyUpdatesTogether call below.
        if (create) {
            const TTableSchema schema = PerIDTableSchema("RNC", eventID);
            made.push_back({ProjectFolder().toStdString(), schema.Name.toStdString(), schema.Fields, schema.Tags,
                            std::move(newRows)});
        } else {
            rnc.cancelRange();
            rncTables.push_back(std::move(rncTable));
        }
        pnc.close();
        // The staging file is deleted now, and stagingGone_ stops
        // DeleteAllTemporaryMonitoringRoundTables from deleting it again. The map entry is erased
        // last because it is still used above.
        DeletePerIDTable("PNC", eventID, WorkTableFolder()); // a staging table
        stagingGone_.insert(eventID);
        staging_.erase(it);
    }
    std::vector<pd::DbfTable*> store;
    for (auto& t : rncTables)
        store.push_back(t.get());
    store.push_back(&stnA);
    store.push_back(&chmA);
    // This one call stores the existing RNC tables and both lists and writes the new files queued
    // in made.
    pd::DbfTable::applyUpdatesTogether(store, made);
    for (pd::DbfTable* t : store)
        t->close();
}

void TImportRun::Drop()
{
    // No step throws: what a full disk stops is kept in memory or left to
    // the work folder, and the run is dropped whole.
    stations_.close();
    coords_.close();
    // Only a run that added stations has review IDs to reset.
    if (flags_.NewStations)
        ResetNewStnIDvaluesToNil();
    DeleteAllTemporaryMonitoringRoundTables();
}

void TImportRun::Cancel()
{
    // Before Start, or once Accept or Cancel has run, nothing happens, so the message shows at
    // most once.
    if (!started_ || finished_)
        return;
    Drop();
    finished_ = true;
    CloseDatasets();
    ShowMessage("The table was not imported to the project database.");
}

void TImportRun::Close()
{
    // The close box and Cancel behave the same.
    Cancel();
}

void TImportRun::ResetNewStnIDvaluesToNil()
{
    // The review table may already be closed by its owner, and then there is nothing to reset.
    if (!review_.active())
        return;
    for (review_.first(); !review_.eof(); review_.next()) {
        bool ok = false;
        // Non-numeric IDs are left alone; e.g. with maxStnID_ 120, a review ID "00121" is reset to
        // "00000" and "00098" is kept.
        const int id = FieldTextTrimmed(review_, "STN_ID").toInt(&ok);
        if (ok && id > maxStnID_) {
            review_.edit();
            SetFieldText(review_, "STN_ID", "00000");
            try {
                review_.post();
            } catch (const pd::DbfError&) {
                // The row is reset; the file follows at the table's next write.
            }
        }
    }
}

void TImportRun::DeleteAllTemporaryMonitoringRoundTables()
{
    // The staging tables are closed before their files are deleted.
    for (auto& t : stagingTables_)
        t->close();
    // One staging table per event, however many of its columns.
    std::set<QString> events;
    // The events come from the columns again, so events that Accept has not yet transferred are
    // covered; those in stagingGone_ are skipped.
    for (const TImportColumnSpec* c : ReviewColumns(state_, ImportColChem))
        events.insert(c->GroupID.trimmed());
    for (const QString& id : events)
        if (!stagingGone_.count(id))
            try {
                DeletePerIDTable("PNC", id, WorkTableFolder());
            } catch (const pd::DbfError&) {
                // Made anew by the next Start; gone with the work folder.
            }
    staging_.clear();
    stagedRows_.clear();
    // This flag keeps CloseDatasets from deleting the files a second time.
    stagingDeleted_ = true;
}

void TImportRun::CloseDatasets()
{
    stations_.close();
    coords_.close();
    // Before Start no staging files exist, so there is nothing to delete.
    if (started_ && !stagingDeleted_)
        DeleteAllTemporaryMonitoringRoundTables();
}

// ------------------------------------------------------------ window

namespace {

// The group holds a "Progress:" label and a 0–100 bar. The bar is handed back through the
// reference, so the form can keep a pointer to it.
QGroupBox* ProgressGroup(const char* name, const QString& caption, const char* barName, QProgressBar*& bar)
{
    auto* g = new QGroupBox(caption);
    g->setObjectName(name);
    auto* row = new QHBoxLayout(g);
    row->addWidget(new QLabel("Progress:"));
    bar = new QProgressBar;
    bar->setObjectName(barName);
    bar->setRange(0, 100);
    bar->setValue(0);
    row->addWidget(bar, 1);
    return g;
}

QPushButton* Button(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

} // namespace

TImportStatusForm::TImportStatusForm(const TImportWizardState& state, pd::DbfTable& review, TImportFlags flags,
                                     QWidget* parent)
    : QDialog(parent), run_(state, review, flags)
{
    setObjectName("ImportStatusForm");
    setWindowTitle("Database Importing Status");
    auto* v = new QVBoxLayout(this);
    // With a fixed size constraint the dialog shrinks and grows as the groups below are shown or
    // hidden.
    v->setSizeConstraint(QLayout::SetFixedSize);
    NewStationsGroupBox = ProgressGroup("NewStationsGroupBox", "Importing new stations ", "NewStationsProgressBar",
                                        NewStationsProgressBar);
    CoordsConcGroupBox = ProgressGroup("CoordsConcGroupBox", "Importing coordinate/concentration values",
                                       "CoordsConcProgressBar", CoordsConcProgressBar);
    RegisteringConcGroupBox = ProgressGroup("RegisteringConcGroupBox", "Registering database concentration values",
                                            "RegisteringConcProgressBar", RegisteringConcProgressBar);
    AcceptLabel1 = new QLabel("All data is now stored in a temporary database.");
    AcceptLabel1->setObjectName("AcceptLabel1");
    AcceptLabel2 = new QLabel("Press the \"Accept\" button to register these changes permanently.");
    AcceptLabel2->setObjectName("AcceptLabel2");
    StartBtn = Button("StartBtn", "Start");
    AcceptBtn = Button("AcceptBtn", "Accept");
    CancelBtn = Button("CancelBtn", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {StartBtn, AcceptBtn, CancelBtn})
        buttons->addWidget(b);
    NotesGroupBox = new QGroupBox("Values not stored as read from the file");
    NotesGroupBox->setObjectName("NotesGroupBox");
    NotesMemo = new QTextEdit;
    NotesMemo->setObjectName("NotesMemo");
    NotesMemo->setReadOnly(true);
    NotesMemo->setAcceptRichText(false);
    NotesMemo->setFixedSize(520, 140);
    (new QVBoxLayout(NotesGroupBox))->addWidget(NotesMemo);
    // The notes group stays hidden until ShowNotes receives at least one line.
    NotesGroupBox->setVisible(false);
    v->addWidget(NewStationsGroupBox);
    v->addWidget(CoordsConcGroupBox);
    v->addWidget(NotesGroupBox);
    v->addWidget(AcceptLabel1);
    v->addWidget(AcceptLabel2);
    v->addLayout(buttons);
    v->addWidget(RegisteringConcGroupBox);

    // Only the groups that match the flags are shown; the registering bar appears only for
    // concentrations.
    NewStationsGroupBox->setVisible(flags.NewStations);
    CoordsConcGroupBox->setVisible(flags.Coordinates || flags.Concentrations);
    RegisteringConcGroupBox->setVisible(flags.Concentrations);
    AcceptLabel1->setVisible(false);
    AcceptLabel2->setVisible(false);
    AcceptBtn->setEnabled(false);
    StartBtn->setDefault(true);
    StartBtn->setFocus();

    // Bar 1 and bar 2 map to their own bars, and any other number goes to the registering bar; the
    // value is clamped to 0–100.
    run_.Progress = [this](int bar, int percent) {
        QProgressBar* b = bar == 1 ? NewStationsProgressBar : bar == 2 ? CoordsConcProgressBar
                                                                        : RegisteringConcProgressBar;
        b->setValue(std::clamp(percent, 0, 100));
    };
    connect(StartBtn, &QPushButton::clicked, this, &TImportStatusForm::StartBtnClick);
    connect(AcceptBtn, &QPushButton::clicked, this, &TImportStatusForm::AcceptBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TImportStatusForm::CancelBtnClick);
}

TImportStatusForm::~TImportStatusForm() = default;

void TImportStatusForm::ShowNotes(const QStringList& lines)
{
    NotesMemo->setPlainText(lines.join(QLatin1Char('\n')));
    // A little room between the lines, which may wrap.
    QTextCursor c(NotesMemo->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setBottomMargin(4);
    c.mergeBlockFormat(f);
    // An empty list clears the text and hides the group again.
    NotesGroupBox->setVisible(!lines.isEmpty());
}

void TImportStatusForm::StartBtnClick()
{
    // A click after Start has run does nothing.
    if (run_.Started())
        return;
    StartBtn->setEnabled(false);
    // Both buttons are disabled while Start runs, so neither can be clicked in the meantime.
    CancelBtn->setEnabled(false);
    bool staged = false;
    {
        WaitCursor wait;
        staged = run_.Start();
    }
    CancelBtn->setEnabled(true);
    // After a failed Start, Accept stays disabled.
    if (!staged) {
        // Reported already: only Cancel is left.
        CancelBtn->setFocus();
        return;
    }
    AcceptLabel1->setVisible(true);
    AcceptLabel2->setVisible(true);
    AcceptBtn->setEnabled(true);
    AcceptBtn->setFocus();
}

void TImportStatusForm::AcceptBtnClick()
{
    AcceptBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    bool ok = false;
    {
        WaitCursor wait;
        ok = run_.Accept();
    }
    // The base reject is called directly because a failed Accept has already dropped the run and
    // shown its message.
    if (ok)
        done(QDialog::Accepted);
    else
        QDialog::reject();
}

void TImportStatusForm::CancelBtnClick()
{
    reject();
}

void TImportStatusForm::reject()
{
    // Cancel, Escape and the close box all reach this override, so a run that was started but not
    // finished is cancelled once before the dialog closes.
    if (run_.Started() && !run_.Finished())
        run_.Cancel();
    QDialog::reject();
}
