#pragma once
// Test helpers of the example site: a private program folder, the project's
// arrays as Project > Open loads them, and a scratch copy of the site with the
// main window.
#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProgramFolder.h"
#include "ProjectOpen.h"
#include "ProjectUtils.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisEditorDialogs.h"
#include "QuorvantisInput.h"
#include "Registry.h"
#include "SiteMapForm.h"
#include "SiteMapView.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include "../../desktop/testsupport/ProjectCopies.h"

#include <DbfTable.h>
#include <Scratch.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace example_test {

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `bytes` to a new file at `path` (its folder made first).
inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Events processed for `ms` milliseconds, or until `done` holds.
template <class Done>
bool ProcessUntil(Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return done();
}

// The model editor's Domain > Grid: `cells` typed into the dialog's
// cell-count box once it has the focus, then its OK.
inline void TypeGridCellCount(const QString& cells)
{
    TQuorvantisInputForm* editor = QuorvantisInputForm;
    ASSERT_TRUE(editor);
    editor->PageControl->setCurrentWidget(editor->Pg_Domain);
    QTimer::singleShot(0, [cells] {
        auto* g = qobject_cast<TQuorvantisGridForm*>(QApplication::activeModalWidget());
        ASSERT_NE(g, nullptr);
        QApplication::setActiveWindow(g);
        g->nGridCellsEditBox->setFocus();
        const bool ready =
            ProcessUntil([g] { return g->isActiveWindow() && g->nGridCellsEditBox->hasFocus(); }, 10000);
        EXPECT_TRUE(ready);
        if (ready) {
            g->nGridCellsEditBox->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), cells);
        }
        g->OKBtn->click();
    });
    editor->GridBtn->click();
}

// Every Qt warning printed while it lives, but the offscreen platform's
// harmless one.
class QtWarnings {
public:
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::Handle); Seen().clear(); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& Seen()
    {
        static QStringList seen;
        return seen;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && !message.contains(QLatin1String("propagateSizeHints")))
            Seen() << message;
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    QtMessageHandler previous_;
};

// A private program folder: every entry of the build's program folder linked,
// the run folders `copied` copied (the runs write into them). The global
// tables are copied too: an open table is locked, and tests running at the
// same time would otherwise lock the same files.
inline void LinkProgramFolder(const QDir& bin, const QString& program,
                              const QStringList& copied = {"FENMAR", "Quorvant", "Contour"})
{
    for (const QFileInfo& e : bin.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QDir(program).filePath(e.fileName());
        const QString suffix = e.suffix().toLower();
        if (e.isFile() && (suffix == QLatin1String("dbf") || suffix == QLatin1String("pdx"))) {
            ASSERT_TRUE(QFile::copy(e.filePath(), target)) << target.toStdString();
        } else if (e.isDir() && copied.contains(e.fileName(), Qt::CaseInsensitive)) {
            QDir().mkpath(target);
            for (const QFileInfo& f : QDir(e.filePath()).entryInfoList(QDir::Files))
                ASSERT_TRUE(QFile::copy(f.filePath(), QDir(target).filePath(f.fileName())));
        } else {
            ASSERT_TRUE(QFile::link(e.filePath(), target)) << target.toStdString();
        }
    }
}

// The project's unit, chemical and coordinate-unit arrays as a window finds
// them after Project > Open; any message fails the test.
inline void LoadProjectArrays(const QString& proj)
{
    pd::ScriptedDialogs dlg;
    ProjectFileName = proj + "/AttenuationSite.prj";
    TableOpenError = false;
    DefineUnitArrays(TableOpenError);
    ASSERT_FALSE(TableOpenError);
    // The count the project window keeps, from CHEMLIST.dbf.
    pd::DbfTable t;
    t.setDatabaseName(proj.toStdString());
    t.setTableName("CHEMLIST.dbf");
    t.open();
    ChemicalCount = t.recordCount();
    t.close();
    DefineProjectChemicalArrays(TableOpenError);
    ASSERT_FALSE(TableOpenError);
    GetProjectCoordUnitID(ProjectCoordUnitID);
}

// The data modules, once, and a new main window with no project open.
inline void MakeMainWindow(std::unique_ptr<TMainForm>& mainForm)
{
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    if (!GlobalBaseDM)
        GlobalBaseDM = new TGlobalBaseDM;
    SiteMapFormIsOpen = false;
    mainForm = std::make_unique<TMainForm>();
    MainForm = mainForm.get();
}

// A copy of the example site in a scratch folder (root/AttenuationSite), a
// program folder with the global tables (root/prog), private settings, and
// the main window (not yet shown).
class ExampleSiteTest : public ::testing::Test {
protected:
    QString root, prog, proj;
    std::unique_ptr<TMainForm> mainForm;

    void SetUpSite(const QString& prefix)
    {
        SetBuiltInDefaults();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = QString::fromStdString(pdtest::scratchRoot().string()) + "/" + prefix + info->name() + "_" +
               QString::number(QCoreApplication::applicationPid());
        QDir(root).removeRecursively();
        prog = root + "/prog";
        proj = root + "/AttenuationSite";
        QDir().mkpath(root + "/settings");
        // The global tables are read from a copy: tables are opened exclusively.
        // A copy that fails throws: the caller's set-up stops there.
        pdtest::copyGlobalTables(prog.toStdString());
        pdtest::copyProject(PD_EXAMPLE_DIR, proj.toStdString());
        pd::setRegistryFolder(root + "/settings");
        pd::setProgramFolderOverride(prog);
        MakeMainWindow(mainForm);
    }
    void TearDown() override
    {
        CloseProjectWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pd::setProgramFolderOverride({});
        mainForm.reset();
        MainForm = nullptr;
        SiteMapFormIsOpen = false;
    }
    // Project > Open of the copy with the file dialog answered; any message
    // fails the test.
    void OpenSite()
    {
        pd::ScriptedDialogs dlg;
        dlg.expectFile(proj + "/AttenuationSite.prj");
        PM_OpenClick(false);
        EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
    }
};

// The example model's site in scratch folders (`project`, and a private
// program folder `program` for the runs) with its arrays loaded and the model
// editor's commands registered; the editor is closed unasked afterwards.
class ExampleModelTest : public ::testing::Test {
protected:
    QString program, project;

    // `prefix` names the scratch folders.
    void SetUpModel(const std::string& prefix)
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        program = QString::fromStdString(pdtest::scratchFolder(prefix + "prog_" + name).string());
        project = QString::fromStdString(pdtest::scratchFolder(prefix + "proj_" + name).string());
        // The program folder: every entry linked, the run folders copied.
        const QDir bin(qEnvironmentVariable("PD_BIN_DIR"));
        ASSERT_TRUE(bin.exists());
        ASSERT_NO_FATAL_FAILURE(LinkProgramFolder(bin, program));
        ASSERT_TRUE(projectcopy::CopyProject(PD_EXAMPLE_DIR, project));
        pd::setProgramFolderOverride(program);
        if (!ProjBaseDM)
            ProjBaseDM = new TProjBaseDM;
        SetBuiltInDefaults();
        // The project as Project > Open leaves it.
        ASSERT_NO_FATAL_FAILURE(LoadProjectArrays(project));
        SiteMapBaseMapFile = QStringLiteral("NONE");
        RetardationIncluded = false;
        RegisterQuorvantisInputCommands();
    }
    void TearDownModel()
    {
        if (QuorvantisInputForm) {
            pd::ScriptedDialogs quiet(pd::ScriptedDialogs::Unscripted::Record);
            ModelModified = false;
            QuorvantisInputForm->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void TearDown() override
    {
        TearDownModel();
        pd::setProgramFolderOverride(QString());
        ChemicalListComboBox()->clear();
    }
};

} // namespace example_test
