#include "DbfTable.h"

namespace pd {

DbfError::DbfError(const std::string& table, const std::string& message)
    : std::runtime_error(table + ": " + message), table_(table) {}

struct DbfTable::Impl {
    std::string db, name, index;
    DbfTableType type = DbfTableType::DBase;
    bool cached = false;
    unsigned mask = DbfUnmodified | DbfModified | DbfInserted;
    std::vector<DbfFieldDef> f;
};

[[noreturn]] static void notYet() { throw DbfError("", "not implemented yet"); }

DbfTable::DbfTable() : d(std::make_unique<Impl>()) {}
DbfTable::~DbfTable() = default;
void DbfTable::setDatabaseName(const std::string& v) { d->db = v; }
const std::string& DbfTable::databaseName() const { return d->db; }
void DbfTable::setTableName(const std::string& v) { d->name = v; }
const std::string& DbfTable::tableName() const { return d->name; }
void DbfTable::setTableType(DbfTableType t) { d->type = t; }
DbfTableType DbfTable::tableType() const { return d->type; }
void DbfTable::setIndexName(const std::string& v) { d->index = v; }
const std::string& DbfTable::indexName() const { return d->index; }
void DbfTable::setCachedUpdates(bool on) { d->cached = on; }
bool DbfTable::cachedUpdates() const { return d->cached; }
std::string DbfTable::path() const { return d->db + "/" + d->name; }
bool DbfTable::exists() const { notYet(); }
void DbfTable::open() { notYet(); }
void DbfTable::close() {}
bool DbfTable::active() const { return false; }
DbfState DbfTable::state() const { return DbfState::Inactive; }
const std::vector<DbfFieldDef>& DbfTable::fields() const { return d->f; }
int DbfTable::fieldCount() const { return 0; }
int DbfTable::fieldIndex(const std::string&) const { return -1; }
bool DbfTable::hasField(const std::string&) const { return false; }
std::vector<DbfIndexDef> DbfTable::indexDefs() const { notYet(); }
void DbfTable::first() { notYet(); }
void DbfTable::last() { notYet(); }
void DbfTable::next() { notYet(); }
void DbfTable::prior() { notYet(); }
bool DbfTable::eof() const { return true; }
bool DbfTable::bof() const { return true; }
int DbfTable::recordCount() const { return 0; }
bool DbfTable::isEmpty() const { return true; }
std::string DbfTable::getString(const std::string&) const { notYet(); }
double DbfTable::getDouble(const std::string&) const { notYet(); }
int DbfTable::getInt(const std::string&) const { notYet(); }
bool DbfTable::getBool(const std::string&) const { notYet(); }
DbfDate DbfTable::getDate(const std::string&) const { notYet(); }
bool DbfTable::isNull(const std::string&) const { notYet(); }
void DbfTable::setString(const std::string&, const std::string&) { notYet(); }
void DbfTable::setDouble(const std::string&, double) { notYet(); }
void DbfTable::setInt(const std::string&, long long) { notYet(); }
void DbfTable::setBool(const std::string&, bool) { notYet(); }
void DbfTable::setDate(const std::string&, const DbfDate&) { notYet(); }
void DbfTable::setNull(const std::string&) { notYet(); }
void DbfTable::insert() { notYet(); }
void DbfTable::append() { notYet(); }
void DbfTable::edit() { notYet(); }
void DbfTable::post() { notYet(); }
void DbfTable::cancel() { notYet(); }
void DbfTable::deleteRecord() { notYet(); }
bool DbfTable::findKey(const std::vector<std::string>&) { notYet(); }
void DbfTable::findNearest(const std::vector<std::string>&) { notYet(); }
void DbfTable::setRange(const std::vector<std::string>&, const std::vector<std::string>&) { notYet(); }
void DbfTable::cancelRange() { notYet(); }
bool DbfTable::rangeActive() const { return false; }
bool DbfTable::locate(const std::string&, const std::vector<std::string>&, DbfLocateOptions) { notYet(); }
void DbfTable::applyUpdates() { notYet(); }
void DbfTable::commitUpdates() { notYet(); }
void DbfTable::cancelUpdates() { notYet(); }
void DbfTable::revertRecord() { notYet(); }
bool DbfTable::updatesPending() const { return false; }
DbfUpdateKind DbfTable::updateStatus() const { return DbfUnmodified; }
void DbfTable::setUpdateRecordTypes(unsigned m) { d->mask = m; }
unsigned DbfTable::updateRecordTypes() const { return d->mask; }
void DbfTable::createTable(const std::vector<DbfFieldDef>&, const std::vector<DbfIndexDef>&) { notYet(); }
void DbfTable::emptyTable() { notYet(); }
void DbfTable::deleteTable() { notYet(); }
void DbfTable::renameTable(const std::string&) { notYet(); }
void DbfTable::addIndex(const std::string&, const std::string&) { notYet(); }
void DbfTable::flush() { notYet(); }

int dbfBatchMove(DbfTable&, DbfTable&, DbfBatchMode) { notYet(); }
void setDbfMidWriteHook(void (*)()) {}

} // namespace pd
