#pragma once
// The in-memory table that every DbfTable open on one file shares, the
// registry that finds it, and its writes to disk (at once, or deferred for a
// short while and then written by the flusher thread). Internal to the engine.

#include "DbfFile.h"
#include "DbfFormat.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pd {
class DbfTable;
}

namespace pd::dbf {

struct Store {
    std::string path, key, table;
    std::vector<Field> fields;
    std::vector<DbfFieldDef> defs;
    int recLen = 1; // with the deletion flag
    uint64_t stamp = 0;
    std::vector<Tag> tags;
    RecordBlock block; // the records as read; unchanged rows point into it
    RowList rows;
    uint64_t version = 1;
    // Bumped when every row goes at once: row numbers are then given again.
    uint64_t generation = 0;
    Lock lock;
    bool readOnly = false;
    bool dirty = false;
    double lastWriteSecs = 0;
    std::chrono::steady_clock::time_point lastWriteEnd{};
    std::vector<DbfTable*> users;
    bool cachedUser = false;
    pid_t pid = 0;
    // Held by whatever changes rows or writes the file; the flusher thread takes
    // it before a deferred write.
    std::recursive_mutex mu;

    int fieldIndex(std::string_view name) const { return findField(fields, name); }
    int tagIndex(std::string_view name) const;
    std::string blankRecord() const { return std::string(size_t(recLen - 1), ' '); }
};

// The key of a path in the registry (absolute, canonical where it exists).
std::string registryKey(const std::string& path);
// The store of `path` open in this process, or nullptr.
Store* findOpenStore(const std::string& path);
// Locks and reads the file at `path` (table: its name in messages).
Store* loadStore(const std::string& table, const std::string& path);
// Forgets a store nobody uses any more and deletes it.
void releaseStore(Store* s);

// Writes the stored state (applied: with cached changes applied) as a new file.
void writeStore(Store& st, bool applied);
// writeStore in two steps (see prepareReplace): the new file written and
// flushed (or, without flush, its flush started), then renamed into place and
// kept locked as the store's file.
PreparedFile prepareStore(Store& st, bool applied, bool flush = true);
void commitStore(Store& st, PreparedFile& f);
// After a post or delete outside cached updates: writes at once, unless the
// table was rewritten very recently; then the write is left to the flusher,
// which makes it within a second at most.
void writeSoon(Store& st);
// Writes a pending change now.
void writeIfDirty(Store& st);
// writeIfDirty for every table open in this process.
void flushDirtyStores();

} // namespace pd::dbf
