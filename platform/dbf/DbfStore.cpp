#include "DbfStore.h"

#include "CaseFile.h"
#include "DbfSidecar.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pd::dbf {

namespace {

std::mutex g_registryMutex;
std::map<std::string, Store*> g_registry;

// A deferred write waits at most this long after the last write ended.
constexpr double kMaxDeferSecs = 0.5;

// The flusher: one thread that writes deferred changes when they fall due.
// It holds `mu` while it writes, so a store is never released mid-write, and
// takes a store's own mutex only by try_lock (users lock store, then flusher).
// At exit the thread writes every deferred change and ends, and is joined.
struct Flusher {
    std::mutex mu;
    std::condition_variable* cv = new std::condition_variable;
    std::map<Store*, std::chrono::steady_clock::time_point> due;
    pid_t threadPid = 0;
    std::thread thread;
    bool stopping = false; // from exit on: no thread, posts are written at once
    bool exitHook = false;
};

Flusher& flusher();

void flusherLoop(Flusher* f, std::condition_variable* cv)
{
    std::unique_lock<std::mutex> lk(f->mu);
    for (;;) {
        if (f->due.empty()) {
            if (f->stopping)
                return;
            cv->wait(lk);
            continue;
        }
        auto it = std::min_element(f->due.begin(), f->due.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; });
        // A copy: the entry may go while the lock is given up in the wait.
        const auto when = it->second;
        if (!f->stopping && std::chrono::steady_clock::now() < when) {
            cv->wait_until(lk, when);
            continue;
        }
        Store* s = it->first;
        if (!s->mu.try_lock()) {
            cv->wait_for(lk, std::chrono::milliseconds(2));
            continue;
        }
        f->due.erase(it);
        try {
            writeIfDirty(*s);
        } catch (...) {
            // left dirty: the next post, flush or close writes it and reports
        }
        s->mu.unlock();
    }
}

Flusher& flusher()
{
    static Flusher* f = [] {
        auto* fl = new Flusher; // never destroyed: stores may still be open at exit
        ::pthread_atfork([] { flusher().mu.lock(); }, [] { flusher().mu.unlock(); },
                         [] {
                             Flusher& c = flusher();
                             // The thread is gone in the child; so are the parent's deferred writes.
                             c.cv = new std::condition_variable;
                             c.due.clear();
                             c.threadPid = 0;
                             // The handle names the parent's thread: forgotten, never joined.
                             new (&c.thread) std::thread;
                             c.mu.unlock();
                         });
        return fl;
    }();
    return *f;
}

// Run at exit, before the statics made after the thread started are destroyed.
void stopFlusher()
{
    Flusher& f = flusher();
    {
        std::lock_guard<std::mutex> g(f.mu);
        f.stopping = true;
        if (f.threadPid != ::getpid() || !f.thread.joinable())
            return;
        f.cv->notify_one();
    }
    f.thread.join();
}

// False once the thread has stopped: the caller writes at once.
bool schedule(Store& s, std::chrono::steady_clock::time_point when)
{
    Flusher& f = flusher();
    std::lock_guard<std::mutex> g(f.mu);
    if (f.stopping)
        return false;
    if (f.threadPid != ::getpid()) {
        if (!f.exitHook) {
            std::atexit(stopFlusher);
            f.exitHook = true;
        }
        f.thread = std::thread(flusherLoop, &f, f.cv);
        f.threadPid = ::getpid();
    }
    auto [it, added] = f.due.emplace(&s, when);
    if (added || when < it->second) {
        it->second = when;
        f.cv->notify_one();
    }
    return true;
}

void unschedule(Store* s)
{
    Flusher& f = flusher();
    std::lock_guard<std::mutex> g(f.mu);
    f.due.erase(s);
}

// What a row contributes to the file: the stored state, or the applied state.
const RowData* storedData(const Row& r, bool applied)
{
    switch (r.kind) {
    case Unmod: return &r.data;
    case Mod: return applied ? &r.data : &r.base;
    case Del: return applied ? nullptr : &r.base;
    case Ins: return applied ? &r.data : nullptr;
    default: return nullptr;
    }
}

} // namespace

int Store::tagIndex(std::string_view name) const
{
    for (size_t i = 0; i < tags.size(); ++i)
        if (equalNoCase(tags[i].name, name))
            return int(i);
    return -1;
}

std::string registryKey(const std::string& path)
{
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    if (ec)
        return path;
    fs::path p = fs::weakly_canonical(abs, ec);
    return ec ? path : p.string();
}

Store* findOpenStore(const std::string& path)
{
    std::lock_guard<std::mutex> g(g_registryMutex);
    auto it = g_registry.find(registryKey(path));
    if (it == g_registry.end() || it->second->pid != ::getpid())
        return nullptr;
    return it->second;
}

Store* loadStore(const std::string& table, const std::string& path)
{
    auto ns = std::make_unique<Store>();
    ns->path = path;
    ns->table = table;
    ns->pid = ::getpid();
    ns->lock.fd = lockTableFile(table, path, ns->readOnly);
    const int fd = ns->lock.fd;
    ParsedTable parsed = parseTable(table, lockedFileSize(table, fd), [&](uint64_t at, size_t n, char* into) {
        readLocked(table, fd, at, n, into);
    });
    ns->fields = std::move(parsed.fields);
    ns->recLen = parsed.recLen;
    ns->stamp = parsed.stamp;
    ns->block = std::move(parsed.block);
    ns->rows = std::move(parsed.rows);
    ns->tags = applySidecar(table, path, ns->stamp, ns->fields);
    for (const Field& f : ns->fields)
        ns->defs.push_back(f.def);
    if (!ns->readOnly)
        removeLeftovers(path, kDbfSidecarSuffix);
    ns->key = registryKey(path);
    Store* s = ns.release();
    std::lock_guard<std::mutex> g(g_registryMutex);
    g_registry[s->key] = s;
    return s;
}

void releaseStore(Store* s)
{
    {
        std::lock_guard<std::mutex> g(g_registryMutex);
        auto it = g_registry.find(s->key);
        if (it != g_registry.end() && it->second == s)
            g_registry.erase(it);
    }
    unschedule(s);
    delete s;
}

PreparedFile prepareStore(Store& st, bool applied, bool flush)
{
    std::lock_guard<std::recursive_mutex> g(st.mu);
    if (st.readOnly)
        writeFailed(st.table, st.path, "the table is read-only");
    uint32_t n = 0;
    for (const Row& r : st.rows)
        if (storedData(r, applied))
            ++n;
    std::string bytes = headerBytes(st.fields, st.recLen, n, st.stamp);
    size_t hdr = bytes.size();
    bytes.reserve(hdr + size_t(n) * size_t(st.recLen) + 1);
    for (const Row& r : st.rows)
        if (const RowData* d = storedData(r, applied)) {
            bytes += ' ';
            bytes += std::string_view(*d);
        }
    bytes += char(0x1A);
    size_t half = hdr + size_t(n / 2) * size_t(st.recLen);
    return prepareReplace(st.table, st.path, bytes, half, true, flush);
}

void commitStore(Store& st, PreparedFile& f)
{
    std::lock_guard<std::recursive_mutex> g(st.mu);
    int fd = commitReplace(f);
    st.lock.release();
    st.lock.fd = fd;
}

namespace {

// The store's file on disk is no longer the one it holds locked.
bool fileReplaced(const Store& s)
{
    struct stat held{}, now{};
    if (s.lock.fd < 0 || ::fstat(s.lock.fd, &held) != 0 || ::stat(s.path.c_str(), &now) != 0)
        return true;
    return held.st_ino != now.st_ino || held.st_dev != now.st_dev;
}

// Reads the store's file again in place; its users' views follow (version and
// generation change). A file that cannot be read leaves the store empty and
// read-only: nothing of the rolled-back state is written from it.
void reloadStore(Store& s)
{
    std::lock_guard<std::recursive_mutex> g(s.mu);
    s.lock.release(); // our own lock would refuse the new one on the same file
    try {
        s.lock.fd = lockTableFile(s.table, s.path, s.readOnly);
        const int fd = s.lock.fd;
        ParsedTable parsed = parseTable(s.table, lockedFileSize(s.table, fd), [&](uint64_t at, size_t n, char* into) {
            readLocked(s.table, fd, at, n, into);
        });
        std::vector<Field> fields = std::move(parsed.fields);
        std::vector<Tag> tags = applySidecar(s.table, s.path, parsed.stamp, fields);
        s.fields = std::move(fields);
        s.tags = std::move(tags);
        s.recLen = parsed.recLen;
        s.stamp = parsed.stamp;
        s.rows = std::move(parsed.rows);
        s.block = std::move(parsed.block);
    } catch (const DbfError&) {
        s.lock.release();
        s.rows.clear();
        s.readOnly = true;
    }
    s.defs.clear();
    for (const Field& f : s.fields)
        s.defs.push_back(f.def);
    s.dirty = false;
    ++s.generation;
    ++s.version;
}

} // namespace

namespace {

// The stores of this process whose files lie in `folder`.
std::vector<Store*> storesIn(const std::string& folder)
{
    const std::string key = registryKey(folder);
    std::vector<Store*> stores;
    std::lock_guard<std::mutex> g(g_registryMutex);
    for (auto& [k, s] : g_registry)
        if (s->pid == ::getpid() && registryKey(folderOf(s->path)) == key)
            stores.push_back(s);
    return stores;
}

} // namespace

void reloadStoresIn(const std::string& folder)
{
    for (Store* s : storesIn(folder)) {
        std::lock_guard<std::recursive_mutex> g(s->mu);
        if (!s->dirty && !fileReplaced(*s))
            continue;
        unschedule(s);
        reloadStore(*s);
    }
}

void dropPendingWrites(const std::string& folder)
{
    for (Store* s : storesIn(folder)) {
        // The flusher holds the store's lock while it writes.
        std::lock_guard<std::recursive_mutex> g(s->mu);
        unschedule(s);
    }
}

void writeStore(Store& st, bool applied)
{
    std::lock_guard<std::recursive_mutex> g(st.mu);
    auto t0 = std::chrono::steady_clock::now();
    PreparedFile f = prepareStore(st, applied);
    commitStore(st, f);
    auto t1 = std::chrono::steady_clock::now();
    st.lastWriteSecs = std::chrono::duration<double>(t1 - t0).count();
    st.lastWriteEnd = t1;
}

void writeIfDirty(Store& st)
{
    std::lock_guard<std::recursive_mutex> g(st.mu);
    if (!st.dirty || st.pid != ::getpid())
        return;
    writeStore(st, false);
    st.dirty = false;
}

void flushDirtyStores()
{
    std::vector<Store*> stores;
    {
        std::lock_guard<std::mutex> g(g_registryMutex);
        for (auto& [key, s] : g_registry)
            if (s->dirty && s->pid == ::getpid())
                stores.push_back(s);
    }
    for (Store* s : stores)
        writeIfDirty(*s);
}

void writeSoon(Store& st)
{
    std::lock_guard<std::recursive_mutex> g(st.mu);
    if (!st.dirty)
        return;
    using clock = std::chrono::steady_clock;
    auto now = clock::now();
    double since = std::chrono::duration<double>(now - st.lastWriteEnd).count();
    double window = std::min(20 * st.lastWriteSecs, kMaxDeferSecs);
    if (st.lastWriteEnd == clock::time_point{} || since >= window) {
        writeStore(st, false);
        st.dirty = false;
        return;
    }
    if (!schedule(st, st.lastWriteEnd + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(window)))) {
        writeStore(st, false);
        st.dirty = false;
    }
}

} // namespace pd::dbf
