#pragma once
// Stand-in for the registry class on HKEY_CURRENT_USER: string values under a
// key path such as "Software\Quillot\KALDORIN\V1.1". Stored through QSettings
// (INI format, file <settings folder>/PelkDozaRor/HKEY_CURRENT_USER.ini); the
// key path becomes '/'-separated groups. Key and value names are matched
// without regard to case, as in the registry.

#include <QString>
#include <QStringList>

namespace pd {

class Registry {
public:
    // Opens `keyPath` (backslash- or slash-separated). Without canCreate a key
    // that does not exist is not opened.
    bool OpenKey(const QString& keyPath, bool canCreate);
    void CloseKey();
    bool KeyIsOpen() const { return open_; }
    QString CurrentPath() const { return open_ ? group_ : QString(); }
    bool KeyExists(const QString& keyPath) const;
    bool ValueExists(const QString& name) const;
    // Empty when the key is not open or the value is missing.
    QString ReadString(const QString& name) const;
    // False when no key is open or the store cannot be written.
    bool WriteString(const QString& name, const QString& value);
    bool DeleteValue(const QString& name);

private:
    bool open_ = false;
    QString group_;   // '/'-separated, in the spelling found in the store
};

// The settings folder in force (XDG config home unless set for tests).
void setRegistryFolder(const QString& folder);
// The file that holds the values.
QString registryFileName();
// Turns "A\B\C" into "A/B/C" (empty components dropped).
QString registryGroupPath(const QString& keyPath);

} // namespace pd
