// Table operations: create, empty, delete, rename, add a tag, flush, store
// several tables (and make new ones) as one commit; and the routines on table
// files by path (their files, removal, in use).
//
// A table and its sidecar change together. createTable first writes a sidecar
// that holds the old table's section and the new one's (under the new stamp),
// then replaces the table, then drops the old section. renameTable copies the
// sidecar to the new name, renames the table, then removes the old sidecar.
// deleteTable removes the table, then its sidecar. A crash between any two
// steps leaves the old or the new table with its own tags and flags; a sidecar
// left without its table matches no later table (stamps differ).
#include "DbfCursor.h"
#include "DbfSidecar.h"

#include <LockedFile.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>

namespace pd {

namespace {

// Locks a closed table's file for a table operation; no lock when it is missing.
struct OpLock {
    Lock lock;
    bool existed = false;
    OpLock(const std::string& table, const std::string& path)
    {
        if (findOpenStore(path))
            throw DbfError(table, "file is in use (the table is open)");
        if (!fileExistsNoCase(path))
            return;
        bool ro = false;
        lock.fd = lockTableFile(table, path, ro);
        existed = true;
    }
};

std::string readWholeFile(const std::string& table, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DbfError(table, "cannot read " + fileNameOf(path));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new table laid out before anything changes: its file (a header under a
// new stamp, then its rows) and its section of the sidecar. A tag or a value
// that does not fit stops the creation here.
struct NewTableFiles {
    std::string bytes;
    size_t half = 0; // where the mid-write hook runs
    SidecarSection mine;
};

NewTableFiles layOutTable(const std::string& table, const std::vector<DbfFieldDef>& defs,
                          const std::vector<DbfIndexDef>& indexes, const std::vector<std::vector<std::string>>& rows)
{
    int recLen = 0;
    std::vector<Field> fields = layoutFields(table, defs, recLen);
    std::vector<Tag> tags;
    for (const DbfIndexDef& ix : indexes) {
        checkTagName(table, ix.name);
        for (const Tag& t : tags)
            if (equalNoCase(t.name, ix.name))
                throw DbfError(table, "index tag " + ix.name + " is defined twice");
        tags.push_back({ix.name, ix.expression, tagFields(table, fields, ix.name, ix.expression)});
    }
    std::string records;
    records.reserve(rows.size() * size_t(recLen));
    for (const std::vector<std::string>& row : rows) {
        std::string rec(size_t(recLen - 1), ' ');
        for (size_t i = 0; i < fields.size() && i < row.size(); ++i)
            rec.replace(size_t(fields[i].offset), size_t(fields[i].def.width), fieldBytes(table, fields[i], row[i]));
        records += ' ';
        records += rec;
    }
    const uint64_t stamp = newStamp();
    NewTableFiles made;
    made.mine = sidecarSection(stamp, fields, tags);
    made.bytes = headerBytes(fields, recLen, uint32_t(rows.size()), stamp);
    made.half = made.bytes.size() / 2;
    made.bytes += records;
    made.bytes += char(0x1A);
    return made;
}

} // namespace

void DbfTable::createTable(const std::vector<DbfFieldDef>& defs, const std::vector<DbfIndexDef>& indexes,
                           const std::vector<std::vector<std::string>>& rows)
{
    d->requireClosedHere("create it");
    const NewTableFiles made = layOutTable(d->name, defs, indexes, rows);
    const SidecarSection& mine = made.mine;
    std::string p = d->fullPath();
    OpLock lock(d->name, p);
    // The sidecar already holds only this table's section when there was no
    // other to keep: then it is not written again.
    bool onlyMine = false;
    if (!mine.lines.empty()) {
        std::vector<SidecarSection> both;
        try {
            both = readSidecarSections(d->name, p);
        } catch (const DbfError&) {
            // not a sidecar: nothing of it to keep
        }
        onlyMine = both.empty();
        both.push_back(mine);
        writeSidecar(d->name, p, both);
        syncFolderIfDeferred(folderOf(p)); // the sidecar is in place before the table
    }
    replaceFile(d->name, p, made.bytes, made.half, false);
    midWriteHook();
    if (!onlyMine)
        writeSidecar(d->name, p, {mine});
}

void DbfTable::applyUpdatesTogether(const std::vector<DbfTable*>& tables, const std::vector<DbfNewTable>& made)
{
    // Tables with nothing cached to write go the way applyUpdates takes.
    std::vector<DbfTable*> group;
    for (DbfTable* t : tables) {
        t->d->requireOpen();
        t->d->checkBrowse();
        if (t->d->cached && t->d->pending())
            group.push_back(t);
        else
            t->applyUpdates();
    }
    // The tables to make, laid out and locked before anything changes. Work
    // tables have no journal to keep their sidecar and file in step:
    // createTable orders those steps itself.
    struct Making {
        DbfTable table;
        std::string path;
        NewTableFiles files;
        std::unique_ptr<OpLock> lock;
    };
    std::vector<std::unique_ptr<Making>> making;
    for (const DbfNewTable& m : made) {
        auto k = std::make_unique<Making>();
        k->table.setDatabaseName(m.folder);
        k->table.setTableName(m.name);
        if (isWorkTable(m.name)) {
            k->table.createTable(m.fields, m.indexes, m.rows);
            continue;
        }
        Impl& d = *k->table.d;
        d.requireClosedHere("create it");
        k->files = layOutTable(d.name, m.fields, m.indexes, m.rows);
        k->path = d.fullPath();
        k->lock = std::make_unique<OpLock>(d.name, k->path);
        making.push_back(std::move(k));
    }
    // One commit in each folder: every new file written, then named in the
    // journal at once and flushed together (nothing is replaced when one
    // fails), then the renames. The commit's end syncs the folders.
    std::vector<std::string> paths;
    for (const auto& k : making)
        paths.push_back(k->path);
    for (DbfTable* t : group)
        paths.push_back(t->d->st->path);
    std::vector<std::unique_ptr<DbfCommitGroup>> commit;
    std::vector<std::string> folders;
    for (const std::string& p : paths) {
        const std::string folder = folderOf(p);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
            commit.push_back(std::make_unique<DbfCommitGroup>(folder));
        }
    }
    std::vector<PreparedFile> files;
    std::vector<double> secs;
    try {
        for (const auto& k : making) {
            const std::string& name = k->table.d->name;
            if (!k->files.mine.lines.empty())
                files.push_back(prepareReplace(name, sidecarPathFor(k->path), sidecarBytes({k->files.mine}),
                                               std::string::npos, false, false));
            files.push_back(prepareReplace(name, k->path, k->files.bytes, k->files.half, false, false));
        }
        for (DbfTable* t : group) {
            const auto t1 = std::chrono::steady_clock::now();
            files.push_back(prepareStore(*t->d->st, true, false));
            secs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
        }
        const auto t2 = std::chrono::steady_clock::now();
        flushPrepared(files);
        const double flushSecs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t2).count();
        for (double& s : secs)
            s += flushSecs;
    } catch (...) {
        for (PreparedFile& f : files)
            discardReplace(f);
        throw;
    }
    try {
        size_t i = 0;
        for (const auto& k : making) {
            const bool sidecar = !k->files.mine.lines.empty();
            if (sidecar)
                commitReplace(files[i++]);
            commitReplace(files[i++]);
            if (!sidecar)
                writeSidecar(k->table.d->name, k->path, {}); // a former one goes
        }
        for (size_t g = 0; g < group.size(); ++g) {
            Impl& d = *group[g]->d;
            std::lock_guard<std::recursive_mutex> lk(d.st->mu);
            commitStore(*d.st, files[i++]);
            d.st->lastWriteSecs = secs[g];
            d.st->lastWriteEnd = std::chrono::steady_clock::now();
            d.markApplied();
        }
    } catch (...) {
        for (PreparedFile& f : files)
            discardReplace(f); // those renamed already go back with the commit
        throw;
    }
    for (auto& c : commit)
        c->commit();
}

void DbfTable::emptyTable()
{
    bool wasOpen = d->st != nullptr;
    if (!wasOpen)
        d->openStore("");
    try {
        cancel();
        Store& s = *d->st;
        if (s.readOnly)
            writeFailed(d->name, s.path, "the table is read-only");
        std::lock_guard<std::recursive_mutex> g(s.mu);
        RowList keep;
        keep.swap(s.rows);
        try {
            s.dirty = true;
            writeStore(s, false);
        } catch (...) {
            s.rows.swap(keep);
            throw;
        }
        s.dirty = false;
        keep.clear();
        s.block = {}; // no row points into it any more
        ++s.generation;
        d->changed();
        d->rebuild(-1);
        d->first();
    } catch (...) {
        if (!wasOpen)
            d->closeStore();
        throw;
    }
    if (!wasOpen)
        d->closeStore();
}

void DbfTable::deleteTable()
{
    d->requireClosedHere("delete it");
    std::string p = d->fullPath();
    OpLock lock(d->name, p);
    if (!lock.existed)
        d->fail("file not found");
    journalTouch(p);
    if (faultAt(DbfWriteStep::Remove, p) || ::unlink(p.c_str()) != 0)
        writeFailed(d->name, p, "cannot delete the file: " + errnoText());
    midWriteHook();
    removeFileNoCase(p + kDbfSidecarSuffix);
    if (!isWorkTable(d->name))
        folderChanged(folderOf(p));
}

void DbfTable::renameTable(const std::string& newName)
{
    d->requireClosedHere("rename it");
    std::string p = d->fullPath();
    OpLock lock(d->name, p);
    if (!lock.existed)
        d->fail("file not found");
    std::string folder = folderOf(p);
    std::string target = folder + "/" + newName;
    std::string existing = findFileNoCase(target);
    if (!existing.empty() && registryKey(existing) != registryKey(p))
        d->fail("cannot rename to " + newName + ": a file of that name exists");
    journalTouch(p);
    journalTouch(target);
    const std::string side = findFileNoCase(p + kDbfSidecarSuffix);
    const std::string targetSide = target + kDbfSidecarSuffix;
    if (equalNoCase(fileNameOf(p), newName)) {
        // A change of case: the sidecar is found whatever its case meanwhile.
        if (faultAt(DbfWriteStep::Remove, p) || ::rename(p.c_str(), target.c_str()) != 0)
            writeFailed(d->name, p, "cannot rename the file: " + errnoText());
        if (!side.empty())
            ::rename(side.c_str(), targetSide.c_str());
        folderChanged(folder);
        d->name = newName;
        return;
    }
    // A work table written without fsync becomes a table kept on disk.
    const bool leavesWork = isWorkTable(d->name) && !isWorkTable(newName);
    if (leavesWork && ::fsync(lock.lock.fd) != 0)
        d->fail("cannot write the table to disk: " + errnoText());
    // The renamed table takes its own sidecar, or none: never one left by a
    // former table of the new name.
    if (side.empty()) {
        removeFileNoCase(targetSide);
        folderChanged(folder);
    } else {
        replaceFile(leavesWork ? newName : d->name, resolveFileNoCase(targetSide), readWholeFile(d->name, side),
                    std::string::npos, false);
    }
    syncFolderIfDeferred(folder); // the sidecar is in place before the table
    midWriteHook();
    if (faultAt(DbfWriteStep::Remove, p) || ::rename(p.c_str(), target.c_str()) != 0)
        writeFailed(d->name, p, "cannot rename the file: " + errnoText());
    midWriteHook();
    if (!side.empty())
        ::unlink(side.c_str());
    folderChanged(folder);
    d->name = newName;
}

void DbfTable::addIndex(const std::string& tagName, const std::string& expression)
{
    bool wasOpen = d->st != nullptr;
    if (!wasOpen)
        d->openStore("");
    try {
        Store& s = *d->st;
        checkTagName(d->name, tagName);
        Tag t{tagName, expression, tagFields(d->name, s.fields, tagName, expression)};
        std::vector<Tag> tags = s.tags;
        int existing = s.tagIndex(tagName);
        if (existing >= 0)
            tags[size_t(existing)] = t;
        else
            tags.push_back(t);
        writeSidecar(d->name, s.path, {sidecarSection(s.stamp, s.fields, tags)});
        s.tags = tags;
        if (existing >= 0) {
            ++s.version; // a redefined tag re-sorts its users
        }
    } catch (...) {
        if (!wasOpen)
            d->closeStore();
        throw;
    }
    if (!wasOpen)
        d->closeStore();
}

void DbfTable::flush()
{
    d->requireOpen();
    d->checkBrowse();
    writeIfDirty(*d->st);
}

std::vector<std::string> dbfTableFiles(const std::string& path)
{
    std::vector<std::string> files;
    for (const std::string& p : {path, path + kDbfSidecarSuffix}) {
        std::string found = findFileNoCase(p);
        if (!found.empty())
            files.push_back(found);
    }
    return files;
}

bool dbfRemoveTableFiles(const std::string& path)
{
    journalTouch(path);
    bool table = removeFileNoCase(path);
    bool side = removeFileNoCase(path + kDbfSidecarSuffix);
    return table && side;
}

bool dbfTableInUse(const std::string& path)
{
    if (findOpenStore(resolveFileNoCase(path)))
        return true;
    std::string found = findFileNoCase(path);
    return !found.empty() && pd::fileLockHeld(found);
}

} // namespace pd
