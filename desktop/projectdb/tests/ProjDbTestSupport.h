#pragma once
// Test helpers of the project database: a scratch program folder with small
// global tables, a project folder, a driver for modal windows, and readers of
// a table's layout on disk.

#include "Commands.h"
#include "CreateProjectForm.h"
#include "DataModules.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProgramFolder.h"
#include "ProjectDesc.h"
#include "ProjectOpen.h"
#include "Registry.h"
#include "SiteMapForm.h"
#include "SiteMapView.h"
#include "WorkTables.h"

#include <Child.h>
#include <Scratch.h>
#include <DbfTable.h>

#include "../../testsupport/FixtureTables.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace projdb_test {

inline pd::DbfFieldDef Fc(const char* name, int width) { return FixtureField(name, pd::DbfFieldType::Character, width); }

inline pd::DbfFieldDef Fi(const char* name) { return FixtureField(name, pd::DbfFieldType::Integer, 0); }

inline void MakeTable(const QString& folder, const QString& name, const std::vector<pd::DbfFieldDef>& fields,
                      const std::vector<pd::DbfIndexDef>& tags, const std::vector<std::vector<std::string>>& rows)
{
    MakeFixtureTable(folder, name, fields, tags, rows);
}

// Appends rows to a table (texts of the named fields).
inline void AddTableRows(const QString& folder, const QString& table, const std::vector<std::string>& fields,
                         const std::vector<std::vector<std::string>>& rows)
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(table.toStdString());
    t.open();
    for (const auto& row : rows) {
        t.append();
        for (size_t i = 0; i < row.size(); ++i)
            t.setString(fields[i], row[i]);
        t.post();
    }
    t.close();
}

// Every row of a table as texts in field order ("|" between fields).
inline std::vector<std::string> Rows(const QString& folder, const QString& name, const std::string& tag = {})
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(name.toStdString());
    t.setIndexName(tag);
    t.open();
    std::vector<std::string> rows;
    for (t.first(); !t.eof(); t.next()) {
        std::string r;
        for (int i = 0; i < t.fieldCount(); ++i)
            r += (i ? "|" : "") + t.getString(t.fields()[i].name);
        rows.push_back(r);
    }
    t.close();
    return rows;
}

inline QStringList FilesIn(const QString& folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    QStringList tables;
    // Index sidecars, the project window's settings file and the lock file
    // of the program that has the project open are not tables.
    for (const QString& f : files)
        if (!f.endsWith(".pdx", Qt::CaseInsensitive) && f.compare("SiteMap.set", Qt::CaseInsensitive) != 0 &&
            f != ".kaldorin.lock")
            tables << f;
    return tables;
}

// The small global tables the project load reads.
inline void MakeGlobalTables(const QString& prog)
{
    const std::vector<pd::DbfFieldDef> unitFields = {Fi("ORDER_FLD"), Fc("UNIT_ID", 5), Fc("UNIT_TYPE", 30),
                                                     Fc("UNIT_NAME", 30), Fc("UNIT_BASE", 5), Fc("UNIT_CONV", 15)};
    const std::vector<pd::DbfIndexDef> unitTags = {{"ByOrdFld", "ORDER_FLD"}};
    MakeTable(prog, "CN_UNITS.dbf", unitFields, unitTags,
              {{"1", "00010", "MASS CONCENTRATION", "mg/L", "00010", "1.0"},
               {"2", "00011", "MASS CONCENTRATION", "ug/L", "00010", "1.0E-03"}});
    MakeTable(prog, "LN_UNITS.dbf", unitFields, unitTags, {{"1", "00022", "LENGTH", "m", "00022", "1.0"}});
    MakeTable(prog, "TM_UNITS.dbf", unitFields, unitTags, {{"1", "00103", "TIME", "day", "00103", "1.0"}});
    MakeTable(prog, "CHEMbase.dbf",
              {Fc("G_CHEMID", 5), Fc("SHORT_NAME", 30), Fc("PARAM_ID", 5), Fi("ZMR_INDEX")},
              {{"ByChemID", "G_CHEMID"}},
              {{"00001", "TCE", "00001", ""}, {"00002", "Chloride", "00002", "12"}});
    MakeTable(prog, "CHB00001.dbf", {Fc("G_CHEMID", 5), Fc("MW", 15), Fc("NHALOGENS", 10), Fc("HALO_ID", 5)},
              {{"ByChemID", "G_CHEMID"}}, {{"00001", "131.4", "3", "00002"}});
    MakeTable(prog, "CHB00002.dbf", {Fc("G_CHEMID", 5), Fc("MW", 15)}, {{"ByChemID", "G_CHEMID"}},
              {{"00002", "35.45"}});
    MakeTable(prog, "REFbase.dbf", {Fc("REF_ID", 5), Fc("SHORT_NAME", 50)}, {{"BySName", "SHORT_NAME"}},
              {{"00001", "Howard 1990"}});
}

// With PD_SCREENSHOT_DIR set (a folder), the window is also saved there as
// <name>.png.
inline void SaveScreenshot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("PD_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    w->grab().save(dir + "/" + name + ".png");
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Acts on modal windows as they come up: each expected window (by object
// name) gets its action. A modal window nobody expects is rejected after a
// while and fails the test.
class ModalDriver : public QObject {
public:
    ModalDriver()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(5);
    }
    ~ModalDriver() override
    {
        timer_.stop();
        EXPECT_TRUE(queue_.empty()) << "modal windows expected but not shown: " << queue_.size();
    }
    void Expect(const QString& objectName, std::function<void(QWidget*)> action)
    {
        queue_.push_back({objectName, std::move(action)});
    }
    size_t Pending() const { return queue_.size(); }

private:
    struct Entry {
        QString name;
        std::function<void(QWidget*)> action;
    };
    void Poll()
    {
        if (busy_)
            return;
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            unexpected_.invalidate();
            return;
        }
        if (!queue_.empty() && queue_.front().name == w->objectName()) {
            Entry e = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            e.action(w);
            busy_ = false;
            return;
        }
        if (!unexpected_.isValid())
            unexpected_.start();
        else if (unexpected_.elapsed() > 3000) {
            ADD_FAILURE() << "unexpected modal window " << w->objectName().toStdString();
            unexpected_.invalidate();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->done(QDialog::Rejected);
        }
    }
    QTimer timer_;
    std::deque<Entry> queue_;
    bool busy_ = false;
    QElapsedTimer unexpected_;
};

// Fills the description window's boxes and presses OK (or Cancel).
inline std::function<void(QWidget*)> DescAnswer(const QString& refNo, const QString& name, bool ok = true)
{
    return [refNo, name, ok](QWidget* w) {
        auto* f = static_cast<TProjectDescForm*>(w);
        f->ProjRefDBEdit->setText(refNo);
        f->ProjNameDBEdit->setText(name);
        (ok ? f->OKBtn : f->CancelBtn)->click();
    };
}

// Presses Start (or Cancel) in the creation window.
inline std::function<void(QWidget*)> CreationAnswer(bool start = true)
{
    return [start](QWidget* w) {
        auto* f = static_cast<TCreateProjectForm*>(w);
        (start ? f->StartBtn : f->CancelBtn)->click();
    };
}

// A child process that holds a table file locked, as another program would.
class LockHolder {
public:
    explicit LockHolder(const QString& path)
    {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        const std::string p = path.toStdString();
        pid_ = pdtest::forkChild([&] {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            const int fd = ::open(p.c_str(), O_RDWR);
            char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
            (void)!::write(fromChild[1], &ok, 1);
            char c;
            (void)!::read(toChild[0], &c, 1); // until the parent closes its end
            ::_exit(0);
        });
        ::close(toChild[0]);
        ::close(fromChild[1]);
        release_ = toChild[1];
        char ok = 'n';
        (void)!::read(fromChild[0], &ok, 1);
        ::close(fromChild[0]);
        locked_ = ok == 'y';
    }
    ~LockHolder()
    {
        if (release_ >= 0)
            ::close(release_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    bool locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

// Undoes RegisterProjectDbCommands: its command hooks and its commands.
inline void UnregisterProjectDbCommands()
{
    CommandHooks() = TCommandHooks{};
    for (const char* c :
         {"SiteMapFormOpen", "SiteMapForm.SB_ProjectClick", "SiteMapForm.SB_ImportClick",
          "SiteMapForm.SB_TemplatesClick", "SiteMapForm.SB_GroupingsClick", "SiteMapForm.SB_RndDataClick",
          "SiteMapForm.SB_ProjMCLsClick", "SiteMapForm.SB_RegDataClick", "SiteMapForm.SB_GWElevsClick",
          "SiteMapForm.SB_StationsClick", "SiteMapForm.SB_CoordsClick", "SiteMapForm.SB_ProjChemicalsClick",
          "SiteMapForm.SB_CHEMbaseClick", "SiteMapForm.SB_UNITbaseClick", "ProjGroupingsForm.ShowModal",
          "SaveRangeSelectionSettings", "LoadRangeSelectionSettings"})
        UnregisterCommand(c);
}

class ProjDbTest : public ::testing::Test {
protected:
    QString root, prog, proj;

    void SetUp() override
    {
        SetBuiltInDefaults();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = QString::fromStdString(pdtest::scratchRoot().string()) + "/projdb_" + info->test_suite_name() + "_" +
               info->name() + "_" + QString::number(QCoreApplication::applicationPid());
        QDir(root).removeRecursively();
        prog = root + "/prog";
        proj = root + "/proj";
        for (const QString& d : {prog, proj, root + "/settings"})
            QDir().mkpath(d);
        pd::setRegistryFolder(root + "/settings");
        pd::setProgramFolderOverride(prog);
        MakeGlobalTables(prog);
        if (!ProjBaseDM)
            ProjBaseDM = new TProjBaseDM;
        if (!GlobalBaseDM)
            GlobalBaseDM = new TGlobalBaseDM;
        ProjectFileName = proj + "/Site.prj";
        SiteMapFormIsOpen = false;
        mainForm = std::make_unique<TMainForm>();
        MainForm = mainForm.get();
        mainForm->show();
    }
    void TearDown() override
    {
        CloseProjectWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TCreateProjectForm::AfterCreationStep = {};
        pd::setProgramFolderOverride({});
        // A set-up that stopped early may have made no data module yet.
        if (ProjBaseDM) {
            ProjBaseDM->ProjectTable.close();
            ProjBaseDM->GeneralTable.close();
        }
        mainForm.reset();
        MainForm = nullptr;
        SiteMapFormIsOpen = false;
        // A copied example site is about 100 MB: a passed test leaves nothing
        // behind unless PD_KEEP_TEST_TMP asks for it.
        if (!HasFailure() && qEnvironmentVariableIsEmpty("PD_KEEP_TEST_TMP"))
            QDir(root).removeRecursively();
    }
    std::unique_ptr<TMainForm> mainForm;
};

// A fixture with the project-database commands registered for each test.
template <class TBase>
class WithProjectDbCommands : public TBase {
protected:
    void SetUp() override
    {
        TBase::SetUp();
        RegisterProjectDbCommands();
    }
    void TearDown() override
    {
        UnregisterProjectDbCommands();
        TBase::TearDown();
    }
};

} // namespace projdb_test
