/*
 * Keeps registry-style string values in one INI file through QSettings, matching key and value
 * names without regard to case. Each call opens a fresh QSettings from store(), so
 * setRegistryFolder takes effect on the next call and Registry objects share nothing but the file.
 * OpenKey resolves the key path to the spelling already stored and keeps it in group_; the value
 * methods need an open key and resolve each name against that group the same way.
 */
#include "Registry.h"

#include <QSettings>

namespace pd {

namespace {

QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "PelkDozaRor", "HKEY_CURRENT_USER");
}

// The stored spelling of `keyPath`: each component matched ignoring case.
// `exists` tells whether every component was found.
QString resolveGroup(QSettings& s, const QString& keyPath, bool* exists)
{
    // Once a component is missing, the rest are kept as given: with only "A/b" stored, "a\B\c"
    // resolves to "A/b/c" with exists false.
    const QStringList parts = registryGroupPath(keyPath).split('/', Qt::SkipEmptyParts);
    QStringList resolved;
    bool found = true;
    for (const QString& part : parts) {
        QString match = part;
        if (found) {
            // Lists the groups under the part resolved so far; a case-insensitive hit takes the
            // stored spelling.
            s.beginGroup(resolved.join('/'));
            const QStringList children = s.childGroups();
            s.endGroup();
            bool hit = false;
            for (const QString& c : children) {
                if (c.compare(part, Qt::CaseInsensitive) == 0) {
                    match = c;
                    hit = true;
                    break;
                }
            }
            if (!hit)
                found = false;
        }
        resolved << match;
    }
    if (exists)
        *exists = found;
    return resolved.join('/');
}

QString resolveValue(QSettings& s, const QString& group, const QString& name, bool* exists)
{
    s.beginGroup(group);
    const QStringList keys = s.childKeys();
    s.endGroup();
    // The first case-insensitive match wins; without one the name comes back as given, so
    // WriteString creates a new value in the caller's spelling.
    for (const QString& k : keys) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            if (exists)
                *exists = true;
            return k;
        }
    }
    if (exists)
        *exists = false;
    return name;
}

} // namespace

QString registryGroupPath(const QString& keyPath)
{
    QString p = keyPath;
    p.replace('\\', '/');
    return p.split('/', Qt::SkipEmptyParts).join('/');
}

void setRegistryFolder(const QString& folder)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString registryFileName()
{
    return store().fileName();
}

bool Registry::OpenKey(const QString& keyPath, bool canCreate)
{
    // Closed first, so a failed open leaves no key open.
    CloseKey();
    QSettings s = store();
    bool exists = false;
    QString group = resolveGroup(s, keyPath, &exists);
    // With canCreate nothing is written here: the groups appear in the file only when a value is
    // written under them.
    if (!exists && !canCreate)
        return false;
    // An empty path, or one of separators only, gives no group and is refused.
    if (group.isEmpty())
        return false;
    group_ = group;
    open_ = true;
    return true;
}

void Registry::CloseKey()
{
    open_ = false;
    group_.clear();
}

bool Registry::KeyExists(const QString& keyPath) const
{
    QSettings s = store();
    bool exists = false;
    resolveGroup(s, keyPath, &exists);
    return exists;
}

bool Registry::ValueExists(const QString& name) const
{
    if (!open_)
        return false;
    QSettings s = store();
    bool exists = false;
    resolveValue(s, group_, name, &exists);
    return exists;
}

QString Registry::ReadString(const QString& name) const
{
    if (!open_)
        return {};
    QSettings s = store();
    bool exists = false;
    QString key = resolveValue(s, group_, name, &exists);
    if (!exists)
        return {};
    return s.value(group_ + '/' + key).toString();
}

bool Registry::WriteString(const QString& name, const QString& value)
{
    if (!open_)
        return false;
    QSettings s = store();
    // An existing value keeps its stored spelling, so writing "lastProject" replaces "LastProject"
    // instead of adding a second key.
    QString key = resolveValue(s, group_, name, nullptr);
    s.setValue(group_ + '/' + key, value);
    // sync() writes the file now, so status() reports a failed write.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool Registry::DeleteValue(const QString& name)
{
    if (!open_)
        return false;
    QSettings s = store();
    bool exists = false;
    QString key = resolveValue(s, group_, name, &exists);
    if (!exists)
        return false;
    s.remove(group_ + '/' + key);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace pd
