/*
 * Shows open and save file dialogs that start in the folder of the path last remembered for one
 * kind of file, and keeps that path as a string value under RegistryKeyPath. ExecuteOpenFileDialog
 * and ExecuteSaveFileDialog fill the dialog's request from the stored value and then loop: open
 * mode repeats until an existing file is picked, while new mode and save go through
 * RunOverwriteLoop. The GetFileNameFrom wrappers write the chosen path back only when OK is true.
 * Every registry access here opens AppRegistry and closes it again within the same function.
 */
#include "FileDialogs.h"

#include "CaseFile.h"
#include "Declare.h"

namespace {

// A blank or all-space name counts as missing, so it never triggers the overwrite question; the
// check itself ignores letter case.
bool fileExists(const QString& path)
{
    return !path.trimmed().isEmpty() && pd::fileExistsNoCase(path.toStdString());
}

// The bare name in capitals, as the messages show it: "C:\data\site.prj" gives "SITE.PRJ".
QString upperName(const QString& path)
{
    return ExtractFileName(path).trimmed().toUpper();
}

} // namespace

bool RunOverwriteLoop(pd::FileDialog& dialog)
{
    for (;;) {
        if (!dialog.execute())
            return false;
        if (!fileExists(dialog.request.fileName))
            return true;
        switch (pd::askYesNoCancel("Overwrite " + upperName(dialog.request.fileName) + "?")) {
        case pd::Answer::Yes:
            return true;
        case pd::Answer::No:
            // No drops the proposed name before the dialog runs again, so the user must pick
            // another one.
            dialog.request.fileName.clear();
            break;
        default:
            return false;
        }
    }
}

QString ExtractFileDir(const QString& path)
{
    // Either separator counts and the later one wins, so "C:\dir/f.txt" gives "C:\dir".
    int i = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    if (i < 0)
        return {};
    // When the only separator is the first character, that root is kept: "/f.txt" gives "/" rather
    // than "".
    if (i == 0)
        return path.left(1);
    return path.left(i);
}

QString ExtractFileName(const QString& path)
{
    // With no separator lastIndexOf gives -1, and mid(0) returns the whole path.
    int i = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(i + 1);
}

QString ReadRegistryString(const QString& valueName, bool* exists)
{
    // Cleared first, so it stays false on every path where the key or the value is missing.
    if (exists)
        *exists = false;
    QString value;
    if (AppRegistry.OpenKey(RegistryKeyPath, false)) {
        if (AppRegistry.ValueExists(valueName)) {
            value = AppRegistry.ReadString(valueName);
            if (exists)
                *exists = true;
        }
    }
    // CloseKey also runs when OpenKey failed.
    AppRegistry.CloseKey();
    return value;
}

bool WriteRegistryString(const QString& valueName, const QString& value)
{
    // Short-circuit: no write is tried when the key cannot be opened or created.
    bool ok = AppRegistry.OpenKey(RegistryKeyPath, true) && AppRegistry.WriteString(valueName, value);
    AppRegistry.CloseKey();
    return ok;
}

void ExecuteOpenFileDialog(bool& OK, bool NewFile, const QString& ValueName, const QString& Title,
                           const QString& DefaultExt, const QString& Filter, pd::FileDialog& Dialog)
{
    Dialog.request.title = Title;
    Dialog.request.defaultExt = DefaultExt;
    Dialog.request.filter = Filter;
    // A new file is made, not opened: the accept button says so.
    Dialog.request.acceptLabel = NewFile ? QStringLiteral("Create") : QString();
    if (AppRegistry.OpenKey(RegistryKeyPath, false)) {
        QString last;
        if (AppRegistry.ValueExists(ValueName)) {
            last = AppRegistry.ReadString(ValueName);
            Dialog.request.initialDir = ExtractFileDir(last);
        } else {
            // A missing value is created empty, so later reads find it.
            AppRegistry.WriteString(ValueName, QString());
            Dialog.request.initialDir.clear();
        }
        // New mode proposes no name; open mode proposes the last file's name, which is empty when
        // the value was just created.
        Dialog.request.fileName = NewFile ? QString() : ExtractFileName(last);
    } else {
        Dialog.request.fileName.clear();
    }
    AppRegistry.CloseKey();

    OK = true;
    if (NewFile) {
        OK = RunOverwriteLoop(Dialog);
        return;
    }
    for (;;) {
        if (!Dialog.execute()) {
            OK = false;
            return;
        }
        if (fileExists(Dialog.request.fileName)) {
            // The typed name is replaced by what resolveFileNoCase gives for it, since the
            // existence check ignored case.
            Dialog.request.fileName = QString::fromStdString(pd::resolveFileNoCase(Dialog.request.fileName.toStdString()));
            return;
        }
        pd::showMessage(upperName(Dialog.request.fileName) + " could not be found.");
    }
}

void ExecuteSaveFileDialog(bool& OK, pd::FileDialog& Dialog, const QString& Title, const QString& DefaultExt,
                           const QString& Filter, const QString& ValueName)
{
    Dialog.request.title = Title;
    Dialog.request.fileName.clear();
    // Unlike the open dialog, this opens the key with create set, and no file name is proposed.
    if (AppRegistry.OpenKey(RegistryKeyPath, true)) {
        if (AppRegistry.ValueExists(ValueName)) {
            Dialog.request.initialDir = ExtractFileDir(AppRegistry.ReadString(ValueName));
        } else {
            AppRegistry.WriteString(ValueName, QString());
            Dialog.request.initialDir.clear();
        }
    }
    AppRegistry.CloseKey();
    Dialog.request.defaultExt = DefaultExt;
    Dialog.request.filter = Filter;
    OK = RunOverwriteLoop(Dialog);
}

void GetFileNameFromOpenDialog(QString& FileName, bool& OK, pd::FileDialog& Dialog, const QString& Mode,
                               const QString& DefaultExt, const QString& Filter, const QString& ValueName)
{
    QString title;
    // Any other mode leaves the title empty and runs in open mode.
    if (Mode == "NEW")
        title = "Select Directory and Enter New Filename";
    else if (Mode == "OPEN")
        title = "Select File to Open";
    ExecuteOpenFileDialog(OK, Mode == "NEW", ValueName, title, DefaultExt, Filter, Dialog);
    if (OK) {
        // Written only on OK, so a cancelled dialog keeps the previously remembered path.
        WriteRegistryString(ValueName, Dialog.request.fileName);
        FileName = Dialog.request.fileName;
    }
}

void GetFileNameFromSaveDialog(QString& FileName, bool& OK, pd::FileDialog& Dialog, const QString& Title,
                               const QString& DefaultExt, const QString& Filter, const QString& ValueName)
{
    ExecuteSaveFileDialog(OK, Dialog, Title, DefaultExt, Filter, ValueName);
    if (OK) {
        WriteRegistryString(ValueName, Dialog.request.fileName);
        FileName = Dialog.request.fileName;
    }
}
