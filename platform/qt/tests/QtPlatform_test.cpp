/*
 * Tests the Qt platform layer: filter conversion, the scripted answerer, the refusal of dialogs
 * during a paint, the real Qt dialogs, the INI-backed registry, opening documents and the program
 * folder. Tests that drive a real dialog queue a zero-delay timer. It runs once the dialog's modal
 * loop has started, inspects QApplication::activeModalWidget() and closes the dialog, so nothing
 * waits for a click. Tests that write files each take a fresh folder from scratch().
 */
#include "DesktopOpen.h"
#include "DialogSeam.h"
#include "ProgramFolder.h"
#include "Registry.h"
#include "ScriptedDialogs.h"

#include <Scratch.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <functional>

namespace {

// Removed and recreated so that files from an earlier run cannot change the result.
QString scratch(const char* name)
{
    QString base = QString::fromStdString(pdtest::scratchRoot().string());
    QString dir = base + "/qtplatform_" + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

TEST(DialogSeam, WindowsFiltersBecomeQtNameFilters)
{
    // The description is kept whole, and the "; "-separated pattern list becomes space-separated
    // inside the added parentheses.
    EXPECT_EQ(pd::qtNameFilters("Text Files (*.txt; *.prn; *.dat; *.csv)|*.txt; *.prn; *.dat; *.csv|All Files (*.*)|*.*"),
              (QStringList{"Text Files (*.txt; *.prn; *.dat; *.csv) (*.txt *.prn *.dat *.csv)", "All Files (*.*) (*.*)"}));
    EXPECT_EQ(pd::qtNameFilters("Project (*.prj)|*.prj"), QStringList{"Project (*.prj) (*.prj)"});
    // An empty filter gives no name filters at all.
    EXPECT_TRUE(pd::qtNameFilters("").isEmpty());
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsTexts)
{
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("Hello.")
        .expectQuestion("Overwrite A.TXT?", pd::Answer::No)
        .expectInput("Name:", QString("abc"))
        .expectFile(QString("/tmp/x.prj"))
        .expectFile(std::nullopt);
    pd::showMessage("Hello.");
    EXPECT_EQ(pd::askYesNoCancel("Overwrite A.TXT?"), pd::Answer::No);
    QString v;
    EXPECT_TRUE(pd::inputQuery("Cap", "Name:", v));
    EXPECT_EQ(v, "abc");
    pd::FileDialog fd;
    fd.request.title = "Select File to Open";
    // On OK, execute() stores the scripted path in request.fileName.
    EXPECT_TRUE(fd.execute());
    EXPECT_EQ(fd.fileName(), "/tmp/x.prj");
    // The second file entry is nullopt, so the same component now reports Cancel.
    EXPECT_FALSE(fd.execute());
    // Only messages and questions count here; the input box and both file dialogs appear in
    // calls() alone.
    EXPECT_EQ(dlg.texts(), (QStringList{"Hello.", "Overwrite A.TXT?"}));
    // Five calls: message, question, input and two file dialogs, the first of them at index 3.
    ASSERT_EQ(dlg.calls().size(), 5u);
    EXPECT_EQ(dlg.calls()[3].file.title, "Select File to Open");
    EXPECT_EQ(dlg.pending(), 0u);
}

TEST(ScriptedDialogs, UnscriptedOrWrongDialogFailsAndIsRefused)
{
    // The answerer made inside is in Fail mode, so the unscripted YesNoCancel falls back to
    // Cancel, not No.
    EXPECT_NONFATAL_FAILURE(
        {
            pd::ScriptedDialogs dlg;
            EXPECT_EQ(pd::askYesNoCancel("Save changes?"), pd::Answer::Cancel);
        },
        "Dialog not scripted: question \"Save changes?\"");
    // A message of another text than the expected one fails and consumes that entry, so
    // verifyAndClear finds nothing left and the failure count stays at one.
    EXPECT_NONFATAL_FAILURE(
        {
            pd::ScriptedDialogs dlg;
            dlg.expectMessage("One.");
            pd::showError("Two.");
            dlg.verifyAndClear();
        },
        "shown message \"Two.\"");
    // Only the destructor's check fails here, as the expected message never comes.
    EXPECT_NONFATAL_FAILURE({ pd::ScriptedDialogs dlg; dlg.expectMessage("Never."); }, "was never shown");
}

TEST(ScriptedDialogs, RecordModeKeepsUnscriptedDialogsWithoutFailing)
{
    pd::ScriptedDialogs dlg{pd::ScriptedDialogs::Unscripted::Record};
    pd::showMessage("First.");
    // In Record mode an unscripted YesNoCancel falls back to No.
    EXPECT_EQ(pd::askYesNoCancel("Save changes?"), pd::Answer::No);
    QString value;
    // The unscripted input box is cancelled and left out of texts().
    EXPECT_FALSE(pd::inputQuery("Title", "Name:", value));
    EXPECT_EQ(dlg.texts(), (QStringList{"First.", "Save changes?"}));
    // Clears the recorded calls only; the queue of entries is untouched.
    dlg.clearCalls();
    dlg.expectQuestion("Overwrite?", pd::Answer::Yes);
    EXPECT_EQ(pd::askYesNo("Overwrite?"), pd::Answer::Yes) << "scripted entries still answer";
    EXPECT_EQ(dlg.texts(), QStringList{"Overwrite?"});
}

class PaintsAMessage : public QWidget {
protected:
    // Any dialog asked for here is asked for inside a paint event.
    void paintEvent(QPaintEvent*) override { pd::showMessage("from paint"); }
};

TEST(DialogSeam, DialogDuringPaintIsRefused)
{
    // grab() renders the widget, which delivers the paint event. The refusal goes to
    // refusedDuringPaint instead of message(), so the paint report is the only failure and no
    // unscripted-dialog failure is added.
    EXPECT_NONFATAL_FAILURE(
        {
            pd::ScriptedDialogs dlg;
            PaintsAMessage w;
            w.resize(20, 20);
            (void)w.grab();
        },
        "during a paint: \"from paint\"");
}

// Each dialog that no test scripted fails the running test at once with its
// text and is cancelled (a question answered No where it offers No) instead
// of waiting for a click. A dialog shown all the same is closed after a while,
// so that the test ends.
TEST(DialogSeam, AnUnscriptedDialogFailsTheTestAtOnce)
{
    // Closes any modal widget every 500 ms, so a dialog that does appear cannot hang the test.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    closer.start(500);
    struct Case {
        const char* shown;
        std::function<QString()> show; // returns what the caller was answered
        QString answer;
    };
    // These calls reach the answerer made in the test main, which is in Fail mode, because no
    // test-level answerer is installed here.
    const Case cases[] = {
        {"message \"Disk full\"", [] { pd::showError("Disk full"); return QString(); }, ""},
        {"message \"Done\"", [] { pd::showMessage("Done"); return QString(); }, ""},
        {"question \"Overwrite X.PRJ?\"", [] { return QString::number(int(pd::askYesNo("Overwrite X.PRJ?"))); },
         QString::number(int(pd::Answer::No))},
        {"question \"Save changes?\"", [] { return QString::number(int(pd::askYesNoCancel("Save changes?"))); },
         QString::number(int(pd::Answer::Cancel))},
        {"input box \"Name:\"",
         [] {
             // Cancel leaves the value untouched, so this case answers "kept".
             QString value = "kept";
             return pd::inputQuery("New", "Name:", value) ? "typed" : value;
         },
         "kept"},
        {"file dialog \"Open\"",
         [] {
             pd::FileDialogRequest r;
             r.title = "Open";
             return pd::fileDialog(r).ok ? "chosen" : "";
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        ::testing::TestPartResultArray failures;
        // The fake reporter captures failures instead of reporting them, so each case can require
        // exactly one nonfatal failure that names its dialog.
        QString answer;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            answer = c.show();
        }
        // ASSERT ends the test at the first case that fails in another way.
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
        EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(std::string("not scripted: ") + c.shown),
                  std::string::npos)
            << failures.GetTestPartResult(0).message();
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(DialogSeam, RealFileDialogIsAQtWidgetWithTheRequest)
{
    QString dir = scratch("filedialog");
    QFile f(dir + "/a.prj");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString seenTitle;
    QStringList seenFilters;
    // Accepting with a.prj selected makes RealDialogs::file return that full path.
    QTimer::singleShot(0, [&] {
        auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(fd, nullptr);
        seenTitle = fd->windowTitle();
        seenFilters = fd->nameFilters();
        // The dialog must be Qt's own widget, not the platform's native one.
        EXPECT_TRUE(fd->testOption(QFileDialog::DontUseNativeDialog));
        fd->selectFile(dir + "/a.prj");
        static_cast<QDialog*>(fd)->accept();
    });
    pd::FileDialogRequest r;
    r.title = "Select File to Open";
    // Two Windows filter pairs, so two Qt name filters are expected.
    r.filter = "Project (*.prj)|*.prj|All Files (*.*)|*.*";
    r.initialDir = dir;
    r.defaultExt = "prj";
    pd::FileDialogResult res = pd::RealDialogs().file(r);
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(res.fileName, dir + "/a.prj");
    EXPECT_EQ(seenTitle, "Select File to Open");
    EXPECT_EQ(seenFilters.size(), 2);
}

TEST(DialogSeam, RealFileDialogShowsTheAcceptLabelAndReadableColumns)
{
    QString dir = scratch("filedialog_columns");
    QFile f(dir + "/a.prj");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString acceptText;
    int sizeWidth = 0, dateWidth = 0, neededSize = 0, neededDate = 0;
    QTimer::singleShot(0, [&] {
        auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(fd, nullptr);
        acceptText = fd->labelText(QFileDialog::Accept);
        // Detail view shows the columns whose widths are measured.
        fd->setViewMode(QFileDialog::Detail);
        auto* view = fd->findChild<QTreeView*>("treeView");
        ASSERT_NE(view, nullptr);
        const QFontMetrics fm(view->font());
        // Columns 1 and 3 of the file system model are size and date modified; each must be wider
        // than a wide sample of its text.
        sizeWidth = view->header()->sectionSize(1);
        dateWidth = view->header()->sectionSize(3);
        // The samples stand for the widest text likely in each column, in the current locale's
        // short format.
        neededSize = fm.horizontalAdvance("999.99 KiB");
        neededDate = fm.horizontalAdvance(
            QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat));
        // Rejecting makes file() return ok false, checked below.
        static_cast<QDialog*>(fd)->reject();
    });
    pd::FileDialogRequest r;
    r.title = "Select Directory and Enter New Filename";
    r.initialDir = dir;
    r.acceptLabel = "Create";
    EXPECT_FALSE(pd::RealDialogs().file(r).ok);
    EXPECT_EQ(acceptText, "Create");
    EXPECT_GT(sizeWidth, neededSize);
    EXPECT_GT(dateWidth, neededDate);
}

TEST(DialogSeam, RealQuestionBoxAnswersWithTheButtonPressed)
{
    QString seenText, seenCaption;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        seenCaption = box->windowTitle();
        buttons = int(box->buttons().size());
        // Clicking No among Yes, No and Cancel must come back as Answer::No.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(pd::RealDialogs().question(pd::MessageKind::Confirmation, "Overwrite A.KRD?", pd::Buttons::YesNoCancel,
                                     "Pelk DozaRor"),
              pd::Answer::No);
    EXPECT_EQ(seenText, "Overwrite A.KRD?");
    EXPECT_EQ(seenCaption, "Pelk DozaRor");
    EXPECT_EQ(buttons, 3);
}

TEST(DialogSeam, RealFontDialogKeepsFontAndColourOnOk)
{
    QTimer::singleShot(0, [] {
        // The modal widget is a QDialog holding a QFontDialog, so the font dialog is looked for
        // among its children.
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_NE(dlg->findChild<QFontDialog*>(), nullptr);
        dlg->accept();
    });
    QFont f("Liberation Sans");
    f.setPointSize(11);
    QColor c(Qt::darkBlue);
    // Accepting without changes leaves the font and the colour passed in as they were.
    EXPECT_TRUE(pd::RealDialogs().font("Title Font", f, &c));
    EXPECT_EQ(f.pointSize(), 11);
    EXPECT_EQ(c, QColor(Qt::darkBlue));
}

TEST(Registry, ValuesLiveUnderTheKeyPathAsGroups)
{
    QString dir = scratch("registry");
    // Points the store at the scratch folder, so the test writes nothing into the usual settings
    // folder.
    pd::setRegistryFolder(dir);
    EXPECT_TRUE(pd::registryFileName().startsWith(dir));
    pd::Registry reg;
    const QString key = "Software\\Quillot\\KALDORIN\\V1.1";
    // Without canCreate, a key not yet stored is not opened.
    EXPECT_FALSE(reg.OpenKey(key, false)) << "opening for reading must not create the key";
    // Opening with canCreate writes nothing; the groups appear with the first value written.
    ASSERT_TRUE(reg.OpenKey(key, true));
    EXPECT_FALSE(reg.ValueExists("LastProject"));
    EXPECT_TRUE(reg.WriteString("LastProject", "/data/site/a b.prj"));
    reg.CloseKey();
    EXPECT_FALSE(reg.ValueExists("LastProject")) << "closed key";

    // The lower-case path resolves to the stored spelling, which CurrentPath reports below.
    ASSERT_TRUE(reg.OpenKey("software\\quillot\\kaldorin\\v1.1", false));
    EXPECT_TRUE(reg.ValueExists("lastproject"));
    EXPECT_EQ(reg.ReadString("LASTPROJECT"), "/data/site/a b.prj");
    // Written with another case, the value overwrites the existing one, so the read in the stored
    // case sees the new text.
    EXPECT_TRUE(reg.WriteString("lastProject", "C:\\x\\y.prj"));
    EXPECT_EQ(reg.ReadString("LastProject"), "C:\\x\\y.prj");
    EXPECT_EQ(reg.CurrentPath(), "Software/Quillot/KALDORIN/V1.1");
    reg.CloseKey();

    QFile file(pd::registryFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    // QSettings keeps the first component as the INI section and the rest in the key, whose
    // separator may be written either way.
    EXPECT_TRUE(text.contains("[Software]")) << text.toStdString();
    EXPECT_TRUE(text.contains("Quillot\\KALDORIN\\V1.1\\LastProject") ||
                text.contains("Quillot/KALDORIN/V1.1/LastProject"))
        << text.toStdString();
    // The value name must appear only inside the file, never in its name.
    EXPECT_EQ(file.fileName().count("LastProject"), 0);
}

TEST(DesktopOpen, MissingFolderOrFileFailsWithShellResults)
{
    QString dir = scratch("desktopopen");
    // A missing folder gives path-not-found; once the folder exists, the missing file gives
    // file-not-found.
    EXPECT_EQ(pd::desktopOpenDocument("Okravn4.xls", dir + "/Okravin"), pd::kShellPathNotFound);
    QDir().mkpath(dir + "/Okravin");
    EXPECT_EQ(pd::desktopOpenDocument("Okravn4.xls", dir + "/Okravin"), pd::kShellFileNotFound);
    // A full path with an empty folder is checked against its own folder.
    EXPECT_EQ(pd::desktopOpenDocument(dir + "/nowhere/x.xls", {}), pd::kShellPathNotFound);
}

TEST(ProgramFolder, OverrideAndDefault)
{
    QString def = pd::programFolderPath();
    EXPECT_FALSE(def.isEmpty());
    EXPECT_FALSE(def.endsWith('/'));
    // cleanPath drops the trailing slash of the override.
    pd::setProgramFolderOverride("/tmp/pf/");
    EXPECT_EQ(pd::programFolderPath(), "/tmp/pf");
    // An empty override brings back the default.
    pd::setProgramFolderOverride({});
    EXPECT_EQ(pd::programFolderPath(), def);
}

} // namespace
