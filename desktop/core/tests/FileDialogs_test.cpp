/*
 * Drives the open and save file dialogs through scripted answers and checks what each request
 * shows and what ends up in the settings store. Each test gets its own scratch folder, with a
 * settings subfolder the registry helpers are pointed at and a files subfolder for the paths the
 * dialogs return, so stored values do not pass between tests. pd::ScriptedDialogs answers the
 * dialog calls with the responses set up through expectFile, expectMessage and expectQuestion,
 * listed in the order the calls are expected, and its calls() record shows what was asked. The
 * path stored after a choice supplies the next dialog's initial folder and file name.
 */
#include "Declare.h"
#include "FileDialogs.h"
#include "Registry.h"
#include "ScriptedDialogs.h"

#include <Scratch.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

class FileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetBuiltInDefaults();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder name includes the test name so tests never share files; removeRecursively
        // clears what a previous run left.
        root = QString::fromStdString(pdtest::scratchRoot().string()) + "/maincore_filedialogs_" + info->name();
        QDir(root).removeRecursively();
        QDir().mkpath(root + "/settings");
        QDir().mkpath(root + "/files");
        // From here on ReadRegistryString and WriteRegistryString work on this test's settings
        // folder.
        pd::setRegistryFolder(root + "/settings");
    }
    // Gives the path of name under files; with create it makes an empty file so the dialog code
    // finds it on disk.
    QString file(const QString& name, bool create)
    {
        QString p = root + "/files/" + name;
        if (create) {
            QFile f(p);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        return p;
    }
    // Creates the key by writing another value, as an earlier use would.
    void createKey() { ASSERT_TRUE(WriteRegistryString("SomethingElse", "x")); }

    QString root;
};

// Filters alternate a description and its pattern, separated by bars.
const QString kFilter = "Project (*.prj)|*.prj|All Files (*.*)|*.*";

// With no key yet, the open dialog shows no file name and keeps the caller's folder; a cancel
// leaves name untouched and ok false.
TEST_F(FileDialogsTest, FreshSystemOpenStartsEmptyAndWritesNothingUntilOk)
{
    pd::ScriptedDialogs dlg;
    pd::FileDialog d;
    d.request.initialDir = "/kept";
    pd::FileDialogRequest seen;
    // The lambda keeps a copy of the request and returns a default result, which the call treats
    // as no choice.
    dlg.expectFile([&](const pd::FileDialogRequest& r) { seen = r; return pd::FileDialogResult{}; });
    QString name = "unchanged";
    bool ok = true;
    GetFileNameFromOpenDialog(name, ok, d, "OPEN", "prj", kFilter, RV_LastProject);
    EXPECT_FALSE(ok);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(seen.title, "Select File to Open");
    EXPECT_EQ(seen.defaultExt, "prj");
    EXPECT_EQ(seen.filter, kFilter);
    EXPECT_EQ(seen.fileName, "");
    EXPECT_EQ(seen.initialDir, "/kept") << "no key: the initial folder is left alone";
    pd::Registry reg;
    EXPECT_FALSE(reg.KeyExists(RegistryKeyPath)) << "reading must not create the key";
}

TEST_F(FileDialogsTest, FirstUseWithKeyCreatesValueEmpty)
{
    createKey();
    pd::ScriptedDialogs dlg;
    pd::FileDialog d;
    d.request.initialDir = "/old";
    pd::FileDialogRequest seen;
    dlg.expectFile([&](const pd::FileDialogRequest& r) { seen = r; return pd::FileDialogResult{}; });
    bool ok = true;
    // Arguments after ok: a flag, the value name, title, default extension, filter and the dialog
    // component.
    ExecuteOpenFileDialog(ok, false, RV_LastCvsTChart, "Select File to Open", "ct", "C vs T Chart (*.ct)|*.ct", d);
    EXPECT_FALSE(ok);
    // The preset "/old" folder is replaced by the stored value's folder, here empty.
    EXPECT_EQ(seen.initialDir, "");
    bool exists = false;
    // The exists out-parameter tells an empty stored value apart from no value at all.
    EXPECT_EQ(ReadRegistryString(RV_LastCvsTChart, &exists), "");
    EXPECT_TRUE(exists);
}

TEST_F(FileDialogsTest, OpenInsistsOnAnExistingFileAndRemembersIt)
{
    const QString missing = file("gone.prj", false);
    const QString present = file("Site.prj", true);
    {
        pd::ScriptedDialogs dlg;
        // The script picks the missing file, expects the not-found message with the name in
        // capitals, then picks the existing file.
        dlg.expectFile(missing).expectMessage("GONE.PRJ could not be found.").expectFile(present);
        pd::FileDialog d;
        QString name;
        bool ok = false;
        GetFileNameFromOpenDialog(name, ok, d, "OPEN", "prj", kFilter, RV_LastProject);
        EXPECT_TRUE(ok);
        EXPECT_EQ(name, present);
        EXPECT_EQ(ReadRegistryString(RV_LastProject), present);
    }
    // The next dialog starts in that folder with that file.
    pd::ScriptedDialogs dlg;
    pd::FileDialogRequest seen;
    dlg.expectFile([&](const pd::FileDialogRequest& r) { seen = r; return pd::FileDialogResult{}; });
    pd::FileDialog d;
    QString name;
    bool ok = true;
    // The second dialog takes the stored path apart: its folder becomes initialDir and its last
    // part fileName.
    GetFileNameFromOpenDialog(name, ok, d, "OPEN", "prj", kFilter, RV_LastProject);
    EXPECT_FALSE(ok);
    EXPECT_EQ(seen.initialDir, root + "/files");
    EXPECT_EQ(seen.fileName, "Site.prj");
}

TEST_F(FileDialogsTest, NewModeAsksBeforeOverwriting)
{
    const QString present = file("Model.QV", true);
    const QString fresh = file("Fresh.QV", false);
    WriteRegistryString(RV_LastQuorvantisInputFile, present);
    // Yes accepts the existing file; No shows the dialog again, where a fresh name is taken;
    // Cancel ends with ok false and an empty name.
    struct Case {
        const char* name;
        pd::Answer answer;
        bool expectOk;
        QString expectName;
    } cases[] = {
        {"yes", pd::Answer::Yes, true, present},
        {"no then fresh", pd::Answer::No, true, fresh},
        {"cancel", pd::Answer::Cancel, false, QString()},
    };
    for (const Case& tc : cases) {
        pd::ScriptedDialogs dlg;
        QStringList presetNames;
        dlg.expectFile([&](const pd::FileDialogRequest& r) {
            presetNames << r.fileName;
            // Returning the existing file as the choice is what triggers the overwrite question.
            return pd::FileDialogResult{true, present, 1};
        });
        // The question names the file in capitals, as the not-found message does.
        dlg.expectQuestion("Overwrite MODEL.QV?", tc.answer);
        if (tc.answer == pd::Answer::No)
            dlg.expectFile([&](const pd::FileDialogRequest& r) {
                presetNames << r.fileName;
                return pd::FileDialogResult{true, fresh, 1};
            });
        pd::FileDialog d;
        QString name;
        // ok starts opposite to the expected value so the check proves the call wrote it.
        bool ok = !tc.expectOk;
        GetFileNameFromOpenDialog(name, ok, d, "NEW", "QV", "Text Document (*.QV)|*.QV|All Files (*.*)|*.*",
                                  RV_LastQuorvantisInputFile);
        EXPECT_EQ(ok, tc.expectOk) << tc.name;
        EXPECT_EQ(name, tc.expectName) << tc.name;
        EXPECT_EQ(dlg.calls().front().file.title, "Select Directory and Enter New Filename") << tc.name;
        for (const pd::DialogCall& c : dlg.calls()) {
            if (c.kind == pd::DialogKind::File) {
                EXPECT_EQ(c.file.acceptLabel, "Create") << tc.name << ": the button reads Create, every time";
            }
        }
        EXPECT_EQ(presetNames.front(), "") << "new mode starts without a file name";
        if (presetNames.size() > 1) {
            EXPECT_EQ(presetNames[1], "") << "No clears the name";
        }
        if (!tc.expectOk) {
            EXPECT_EQ(ReadRegistryString(RV_LastQuorvantisInputFile), present) << "cancel writes nothing";
        }
        // Restores the stored path so the next case starts from the same value after the No case
        // accepted Fresh.QV.
        WriteRegistryString(RV_LastQuorvantisInputFile, present);
    }
}

// Reusing one FileDialog for NEW then OPEN shows that the Create label set by NEW is not left on
// the later OPEN request.
TEST_F(FileDialogsTest, OnlyTheNewModeRelabelsTheAcceptButton)
{
    pd::FileDialog d; // the same dialog component serves both modes
    for (const char* mode : {"NEW", "OPEN"}) {
        pd::ScriptedDialogs dlg;
        // A null answer ends the dialog with no choice, so ok comes back false.
        dlg.expectFile(std::nullopt);
        QString name;
        bool ok = true;
        GetFileNameFromOpenDialog(name, ok, d, mode, "QV", "Text Document (*.QV)|*.QV", RV_LastQuorvantisInputFile);
        EXPECT_FALSE(ok);
        EXPECT_EQ(dlg.calls().at(0).file.acceptLabel, QString(mode) == "NEW" ? "Create" : "") << mode;
    }
}

TEST_F(FileDialogsTest, SaveDialogClearsNameStartsInLastFolderAndLoops)
{
    const QString present = file("Chart.ct", true);
    const QString other = file("Other.ct", false);
    WriteRegistryString(RV_LastCvsTChart, present);
    pd::ScriptedDialogs dlg;
    QList<pd::FileDialogRequest> seen;
    auto answer = [&](QString path) {
        return [&, path](const pd::FileDialogRequest& r) {
            seen << r;
            return pd::FileDialogResult{true, path, 1};
        };
    };
    // The user picks the existing chart, declines to overwrite it, then picks a file that does not
    // exist yet.
    dlg.expectFile(answer(present)).expectQuestion("Overwrite CHART.CT?", pd::Answer::No).expectFile(answer(other));
    pd::FileDialog d(pd::FileDialogRequest::Mode::Save);
    // The save request must start with no file name even though the component already holds one.
    d.request.fileName = "stale.ct";
    QString name;
    bool ok = false;
    GetFileNameFromSaveDialog(name, ok, d, "Save Chart As", "ct", "C vs T Chart (*.ct)|*.ct", RV_LastCvsTChart);
    EXPECT_TRUE(ok);
    EXPECT_EQ(name, other);
    // ASSERT stops the test before seen[1] is read when fewer than two requests were made.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].title, "Save Chart As");
    EXPECT_EQ(seen[0].fileName, "");
    EXPECT_EQ(seen[0].initialDir, root + "/files");
    EXPECT_EQ(seen[0].mode, pd::FileDialogRequest::Mode::Save);
    // After No, the repeated dialog also starts without a name.
    EXPECT_EQ(seen[1].fileName, "");
    EXPECT_EQ(ReadRegistryString(RV_LastCvsTChart), other);
}

// Unlike the open dialog on a fresh system, the save dialog creates the key and an empty value
// even when cancelled.
TEST_F(FileDialogsTest, SaveDialogOnFreshSystemCreatesKeyAndValue)
{
    pd::ScriptedDialogs dlg;
    dlg.expectFile(std::nullopt);
    pd::FileDialog d(pd::FileDialogRequest::Mode::Save);
    QString name;
    bool ok = true;
    GetFileNameFromSaveDialog(name, ok, d, "Export", "txt", "Text (*.txt)|*.txt", RV_LastEPAscoresheet);
    EXPECT_FALSE(ok);
    bool exists = false;
    EXPECT_EQ(ReadRegistryString(RV_LastEPAscoresheet, &exists), "");
    EXPECT_TRUE(exists);
}

TEST_F(FileDialogsTest, ThirteenValuesWrittenAndReadBackUnderTheKey)
{
    const QString names[] = {RV_LastProject, RV_LastInputFile, RV_LastImportFile, RV_LastExportFile,
                             RV_LastQuorvantisInputFile, RV_LastQuorvantisCvsXChartExportTable, RV_LastRDBaseMap,
                             RV_LastCvsXChart, RV_LastCvsTChart, RV_LastCvsXChartExportTable, RV_LastTracerChart,
                             RV_LastBuschekChart, RV_LastEPAscoresheet};
    int i = 0;
    for (const QString& n : names)
        EXPECT_TRUE(WriteRegistryString(n, QString("/data/%1/file %2.x").arg(n).arg(++i)));
    i = 0;
    for (const QString& n : names)
        EXPECT_EQ(ReadRegistryString(n), QString("/data/%1/file %2.x").arg(n).arg(++i));
    // Opens the INI file directly, past the registry helpers, to check the layout on disk.
    QSettings s(pd::registryFileName(), QSettings::IniFormat);
    EXPECT_TRUE(pd::registryFileName().startsWith(root + "/settings"));
    // RegistryKeyPath is stored as a group path with slashes in place of its backslashes.
    EXPECT_EQ(s.value("Software/Quillot/KALDORIN/V1.1/LastEPAscoresheet").toString(),
              "/data/LastEPAscoresheet/file 13.x");
    s.beginGroup("Software/Quillot/KALDORIN/V1.1");
    // Thirteen keys means each value name maps to its own key and nothing else was written in this
    // fresh folder.
    EXPECT_EQ(s.childKeys().size(), 13);
}

// Slash and backslash both split a path; a bare name has no folder, and a file at the root keeps
// "/" as its folder rather than an empty string.
TEST(FilePaths, FolderAndNameParts)
{
    EXPECT_EQ(ExtractFileDir("/a/b/c.prj"), "/a/b");
    EXPECT_EQ(ExtractFileName("/a/b/c.prj"), "c.prj");
    EXPECT_EQ(ExtractFileDir("C:\\x\\y.krd"), "C:\\x");
    EXPECT_EQ(ExtractFileName("C:\\x\\y.krd"), "y.krd");
    EXPECT_EQ(ExtractFileDir("plain.txt"), "");
    EXPECT_EQ(ExtractFileDir("/top.txt"), "/");
}

} // namespace
