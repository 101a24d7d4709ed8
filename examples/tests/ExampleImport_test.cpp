// The text import on a copy of the example project, driven through Project >
// Import and the project window's Import button with the file dialog answered
// by script: steps 1 to 3 with Back and Next keeping the settings, and Cancel
// in each step leaving every project table byte-identical.
//
// With PD_SCREENSHOT_DIR set, each step is also saved there as a PNG.
#include "Commands.h"
#include "DataModules.h"
#include "Declare.h"
#include "FileDialogs.h"
#include "ImportConcForm.h"
#include "ImportCoordsForm.h"
#include "ImportForm1.h"
#include "ImportForm2.h"
#include "ImportForm3.h"
#include "ImportForm4.h"
#include "ImportStatus.h"
#include "DbfGrid.h"
#include "SiteMapView.h"
#include "ImportPreviewGrid.h"
#include "ImportUtils.h"
#include "MainForm.h"
#include "ProgramFolder.h"
#include "ProjectOpen.h"
#include "ProjectUtils.h"
#include "Registry.h"
#include "ScriptedDialogs.h"
#include "SiteMapForm.h"

#include <Scratch.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace {

const QString kPrj = QStringLiteral("AttenuationSite.prj");

bool CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& fi : QDir(from).entryInfoList(QDir::Files)) {
        const QString dest = to + "/" + fi.fileName();
        QFile::remove(dest);
        if (!QFile::copy(fi.absoluteFilePath(), dest))
            return false;
    }
    return true;
}

// Every file of the project folder but the scratch table, with its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files)) {
        if (fi.fileName().compare("TEMPTABL.dbf", Qt::CaseInsensitive) == 0)
            continue;
        QFile f(fi.absoluteFilePath());
        f.open(QIODevice::ReadOnly);
        files[fi.fileName()] = f.readAll();
    }
    return files;
}

// Acts on the modal windows as they come up, in order; a window nobody
// expects is rejected after a while and fails the test.
class StepDriver : public QObject {
public:
    StepDriver()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(5);
    }
    ~StepDriver() override { EXPECT_TRUE(queue_.empty()) << queue_.size() << " windows not shown"; }
    void Expect(const QString& name, std::function<void(QWidget*)> action) { queue_.push_back({name, action}); }

private:
    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (busy_ || !w)
            return;
        if (!queue_.empty() && queue_.front().first == w->objectName()) {
            auto action = queue_.front().second;
            queue_.pop_front();
            busy_ = true;
            action(w);
            busy_ = false;
            stray_.invalidate();
            return;
        }
        if (!stray_.isValid())
            stray_.start();
        else if (stray_.elapsed() > 3000) {
            ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->done(QDialog::Rejected);
            stray_.invalidate();
        }
    }
    QTimer timer_;
    std::deque<std::pair<QString, std::function<void(QWidget*)>>> queue_;
    bool busy_ = false;
    QElapsedTimer stray_;
};

template <class F>
std::function<void(QWidget*)> On(std::function<void(F*)> action)
{
    return [action](QWidget* w) { action(static_cast<F*>(w)); };
}

// Clicks a button once the running handler has returned, so that a dialog it
// opens runs in the driver's loop.
void ClickLater(QAbstractButton* b)
{
    QTimer::singleShot(0, b, [b] { b->click(); });
}

void Shot(QWidget* w, const QString& name)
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

// Every row of a table as texts in field order ("|" between fields).
std::vector<std::string> Rows(const QString& folder, const QString& name)
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(name.toStdString());
    t.open();
    std::vector<std::string> rows;
    for (t.first(); !t.eof(); t.next()) {
        std::string r;
        for (int i = 0; i < t.fieldCount(); ++i)
            r += (i ? "|" : "") + t.getString(t.fields()[i].name);
        rows.push_back(r);
    }
    return rows;
}

// The rows of a table whose first field is `key`.
std::vector<std::string> RowsOf(const QString& folder, const QString& name, const std::string& key)
{
    std::vector<std::string> out;
    for (const std::string& r : Rows(folder, name))
        if (r.rfind(key + "|", 0) == 0)
            out.push_back(r);
    return out;
}

class ExampleImportTest : public ::testing::Test {
protected:
    QString root, prog, proj, importFile;
    std::unique_ptr<TMainForm> mainForm;

    void SetUp() override
    {
        SetBuiltInDefaults();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = QString::fromStdString(pdtest::scratchRoot().string()) + "/example_import_" + info->name() + "_" +
               QString::number(QCoreApplication::applicationPid());
        QDir(root).removeRecursively();
        prog = root + "/prog";
        proj = root + "/AttenuationSite";
        QDir().mkpath(root + "/settings");
        pdtest::copyGlobalTables(prog.toStdString());
        ASSERT_TRUE(CopyFolder(PD_EXAMPLE_DIR, proj));
        pd::setRegistryFolder(root + "/settings");
        pd::setProgramFolderOverride(prog);
        if (!ProjBaseDM)
            ProjBaseDM = new TProjBaseDM;
        if (!GlobalBaseDM)
            GlobalBaseDM = new TGlobalBaseDM;
        SiteMapFormIsOpen = false;
        mainForm = std::make_unique<TMainForm>();
        MainForm = mainForm.get();
        pd::setDialogParent(MainForm);
        mainForm->resize(1024, 768);
        mainForm->show();
        RegisterProjectDbCommands();

        importFile = root + "/import/Wells.csv";
        QDir().mkpath(root + "/import");
        QFile f(importFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Attenuation Site - spring sampling\r\n"
                "Well,Easting,Northing,PCE,Notes\r\n"
                "MW-1,1000.5,2000.25,12,\"upgradient, dry\"\r\n"
                "MW-2,1010,2010,38000,\r\n"
                "MW-99,1200,2200,<1,new well\r\n");
        f.close();

        pd::ScriptedDialogs dlg;
        dlg.expectFile(proj + "/" + kPrj);
        PM_OpenClick(false);
        ASSERT_TRUE(SiteMapFormIsOpen);
        EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
        before = Snapshot(proj);
        ASSERT_GT(before.size(), 30u);
    }
    void TearDown() override
    {
        CloseProjectWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CommandHooks() = TCommandHooks{};
        for (const char* c : {"SiteMapFormOpen", "SiteMapForm.SB_ProjectClick", "SiteMapForm.SB_ImportClick",
                              "SaveRangeSelectionSettings", "LoadRangeSelectionSettings"})
            UnregisterCommand(c);
        pd::setProgramFolderOverride({});
        pd::setDialogParent(nullptr);
        mainForm.reset();
        MainForm = nullptr;
        SiteMapFormIsOpen = false;
    }

    // Project > Import with the file dialog answered.
    void ImportThroughMenu(pd::ScriptedDialogs& dlg, const QString& thenMessage = {})
    {
        dlg.expectFile([this](const pd::FileDialogRequest& r) {
            EXPECT_EQ(r.title, "Select Text File to Import");
            EXPECT_EQ(r.defaultExt, "txt");
            EXPECT_EQ(r.filter,
                      "Text Files (*.txt; *.prn; *.dat; *.csv)|*.txt; *.prn; *.dat; *.csv|All Files (*.*)|*.*");
            pd::FileDialogResult result;
            result.ok = true;
            result.fileName = importFile;
            return result;
        });
        if (!thenMessage.isEmpty())
            dlg.expectMessage(thenMessage);
        ASSERT_TRUE(MainForm->PM_Import->isEnabled());
        MainForm->PM_Import->trigger();
    }

    void ExpectUnchanged()
    {
        const auto after = Snapshot(proj);
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : before) {
            auto it = after.find(name);
            ASSERT_NE(it, after.end()) << name.toStdString();
            EXPECT_TRUE(it->second == bytes) << name.toStdString() << " changed";
        }
    }

    // The file the next Project > Import reads.
    void WriteImportFile(const QString& name, const QByteArray& bytes)
    {
        importFile = root + "/import/" + name;
        QFile f(importFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    std::map<QString, QByteArray> before;
};

TEST_F(ExampleImportTest, CancelInEachStepLeavesTheProjectAsItWas)
{
    for (int cancelStep = 1; cancelStep <= 3; ++cancelStep) {
        pd::ScriptedDialogs dlg;
        StepDriver steps;
        steps.Expect("ImportForm1", On<TImportForm1>([cancelStep](TImportForm1* f) {
            (cancelStep == 1 ? f->CancelBtn : f->NextBtn)->click();
        }));
        if (cancelStep >= 2)
            steps.Expect("ImportForm2", On<TImportForm2>([cancelStep](TImportForm2* f) {
                (cancelStep == 2 ? f->CancelBtn : f->NextBtn)->click();
            }));
        if (cancelStep >= 3)
            steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
                f->RB_Stations->click();
                f->CancelBtn->click();
            }));
        ImportThroughMenu(dlg);
        ExpectUnchanged();
        EXPECT_FALSE(QFile::exists(proj + "/TEMPTABL.dbf"));
    }
    EXPECT_EQ(ReadRegistryString(RV_LastImportFile), importFile);
}

TEST_F(ExampleImportTest, StepsOneToThreeWithBackAndNext)
{
    pd::ScriptedDialogs dlg;
    StepDriver steps;
    QString eventName;
    steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
        EXPECT_TRUE(f->RB_Delimited->isChecked());
        EXPECT_EQ(f->ImportFileStringGrid->model()->rowCount(), 5);
        f->ImportRowEditBox->setText("2");
        Shot(f, "import-step1");
        f->NextBtn->click();
    }));
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
        EXPECT_TRUE(f->CommaCheckBox->isChecked());
        QAbstractItemModel* m = f->ImportFileStringGrid->model();
        EXPECT_EQ(m->columnCount(), 5);
        EXPECT_EQ(m->rowCount(), 4);
        EXPECT_EQ(m->index(1, 4).data().toString(), "upgradient, dry");
        Shot(f, "import-step2");
        f->NextBtn->click();
    }));
    // Step 3: stations, one coordinate and one concentration column.
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        EXPECT_EQ(ImportWizard.ImportFieldCount, 5);
        f->RB_Stations->click();
        f->ChangeColumnIndex(2);
        ClickLater(f->RB_Coords);
    }));
    steps.Expect("ImportCoordsForm", On<TImportCoordsForm>([](TImportCoordsForm* d) {
        d->CoordFldComboBox->setCurrentIndex(0);
        d->OKBtn->click();
    }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        f->ChangeColumnIndex(4);
        ClickLater(f->RB_Conc);
    }));
    steps.Expect("ImportConcForm", On<TImportConcForm>([&eventName](TImportConcForm* d) {
        d->ChemicalComboBox->setCurrentIndex(d->ChemicalComboBox->findText("PCE", Qt::MatchStartsWith));
        d->RoundComboBox->setCurrentIndex(2);
        eventName = d->RoundComboBox->currentText().trimmed();
        d->ConcUnitComboBox->setCurrentIndex(d->ConcUnitComboBox->findText("ug/L", Qt::MatchStartsWith));
        Shot(d, "import-conc-dialog");
        d->OKBtn->click();
    }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        QAbstractItemModel* m = f->ImportFileStringGrid->model();
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "1 - STNS");
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "2 - CRDS");
        EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "4 - CHEM");
        Shot(f, "import-step3");
        f->BackBtn->click();
    }));
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->BackBtn->click(); }));
    steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
        EXPECT_EQ(f->ImportRowEditBox->text(), "2");
        f->NextBtn->click();
    }));
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->NextBtn->click(); }));
    steps.Expect("ImportForm3", On<TImportForm3>([&eventName](TImportForm3* f) {
        EXPECT_EQ(ImportWizard.StationColumn, 1);
        EXPECT_EQ(ImportWizard.ImportColumns[2].ColDesc, "2 - Easting Coordinates ");
        EXPECT_EQ(ImportWizard.ImportColumns[4].ColDesc, "4 - PCE (ug/L):   " + eventName);
        EXPECT_EQ(ImportWizard.ImportColumns[4].GroupID, ImportWizard.ImportRoundIDs[3]);
        f->ChangeColumnIndex(4);
        EXPECT_EQ(f->ColumnDescEditBox->text(), "4 - PCE (ug/L):   " + eventName);
        f->NextBtn->click();
    }));
    // Cancel in the review step: nothing is stored.
    steps.Expect("ImportForm4", On<TImportForm4>([](TImportForm4* f) { f->CancelBtn->click(); }));
    ImportThroughMenu(dlg);
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join(" | ").toStdString();
    ExpectUnchanged();
    EXPECT_FALSE(QFile::exists(proj + "/TEMPTABL.dbf"));
}

TEST_F(ExampleImportTest, ImportButtonOfTheProjectWindow)
{
    ASSERT_TRUE(SiteMapForm);
    ASSERT_TRUE(SiteMapForm->SB_Import->isEnabled());
    pd::ScriptedDialogs dlg;
    StepDriver steps;
    dlg.expectFile(importFile);
    steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) { f->CancelBtn->click(); }));
    SiteMapForm->SB_Import->click();
    ExpectUnchanged();
    // The button leaves the scratch table made afresh.
    EXPECT_TRUE(QFile::exists(proj + "/TEMPTABL.dbf"));
}

TEST_F(ExampleImportTest, ReviewEditsImportAndOneRepaint)
{
    // Start row 2 takes the header line in: a row of its own, new.
    WriteImportFile("Spring.csv", "Attenuation Site - spring sampling\r\n"
                                  "Well,Easting,Northing,PCE\r\n"
                                  " mw-1 ,+1000.5,2000.25,12\r\n"
                                  "MW-2,1010,2010,38000\r\n"
                                  "MW-99,1200,.5,-1\r\n"
                                  "MW 2b,,,7\r\n");
    ASSERT_TRUE(SiteMapForm && SiteMapForm->MapView);
    PaintCounter paints;
    SiteMapForm->MapView->installEventFilter(&paints);
    int paintsBefore = -1;
    QString unitID;
    pd::ScriptedDialogs dlg;
    StepDriver steps;
    steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
        f->ImportRowEditBox->setText("2");
        f->NextBtn->click();
    }));
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->NextBtn->click(); }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        f->RB_Stations->click();
        f->ChangeColumnIndex(2);
        ClickLater(f->RB_Coords);
    }));
    steps.Expect("ImportCoordsForm", On<TImportCoordsForm>([](TImportCoordsForm* d) {
        d->CoordFldComboBox->setCurrentIndex(0);
        d->OKBtn->click();
    }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        f->ChangeColumnIndex(3);
        ClickLater(f->RB_Coords);
    }));
    steps.Expect("ImportCoordsForm", On<TImportCoordsForm>([](TImportCoordsForm* d) {
        d->CoordFldComboBox->setCurrentIndex(1);
        d->OKBtn->click();
    }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        f->ChangeColumnIndex(4);
        ClickLater(f->RB_Conc);
    }));
    steps.Expect("ImportConcForm", On<TImportConcForm>([&unitID](TImportConcForm* d) {
        d->ChemicalComboBox->setCurrentIndex(d->ChemicalComboBox->findText("PCE", Qt::MatchStartsWith));
        d->RoundComboBox->setCurrentIndex(d->RoundComboBox->findText("2019 Q1", Qt::MatchStartsWith));
        d->ConcUnitComboBox->setCurrentIndex(d->ConcUnitComboBox->findText("ug/L", Qt::MatchStartsWith));
        d->OKBtn->click();
    }));
    steps.Expect("ImportForm3", On<TImportForm3>([&unitID](TImportForm3* f) {
        unitID = ImportWizard.ImportColumns[4].UnitID;
        f->NextBtn->click();
    }));
    steps.Expect("ImportForm4", On<TImportForm4>([&](TImportForm4* f) {
        TDbfGrid* g = f->ImportTableDBGrid;
        QAbstractItemModel* m = g->model();
        ASSERT_EQ(g->RowCount(), 5);
        // New stations are painted yellow, known ones (any case, blanks) not.
        auto yellow = [m](int row) { return m->index(row, 0).data(Qt::BackgroundRole) == QVariant(QColor(Qt::yellow)); };
        EXPECT_EQ((std::vector<bool>{yellow(0), yellow(1), yellow(2), yellow(3), yellow(4)}),
                  (std::vector<bool>{true, false, false, true, true}));
        EXPECT_EQ(g->CellText(3, "FIELD004"), "<1");
        EXPECT_EQ(g->CellText(1, "FIELD002"), "1000.5");
        Shot(f, "import-step4");

        // The grid's own delete key is refused; Delete Row removes the row.
        dlg.expectMessage("You must press the \"Delete Row\" button to delete records from this table.");
        g->GoToRow(0);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::sendEvent(g, &del);
        EXPECT_EQ(g->RowCount(), 5);
        f->DeleteBtn->click();
        ASSERT_EQ(g->RowCount(), 4);
        EXPECT_EQ(g->CellText(0, "STN_NAME"), "mw-1");
        EXPECT_EQ((std::vector<bool>{yellow(0), yellow(1), yellow(2), yellow(3)}),
                  (std::vector<bool>{false, false, true, true}));

        // Change Stn needs a database station; then the row is known.
        dlg.expectMessage("You must select a station name from the database list to exchange with the name in "
                          "the current row of the table.");
        g->GoToRow(3);
        f->ChangeBtn->click();
        f->StationsListComboBox->setCurrentIndex(f->StationsListComboBox->findText("MW-3"));
        f->ChangeBtn->click();
        EXPECT_EQ(g->CellText(3, "STN_NAME"), "MW-3");
        EXPECT_FALSE(yellow(3));

        // A typed value goes through the column's rules.
        dlg.expectMessage("COLUMN 4:   abc is not a valid concentration value.");
        EXPECT_FALSE(g->SetCell(0, "FIELD004", "abc"));
        EXPECT_TRUE(g->SetCell(0, "FIELD004", " 12 "));
        dlg.verifyAndClear();

        f->NewStnOptionsComboBox->setCurrentIndex(1);  // Add all
        f->DuplicateOptionsComboBox->setCurrentIndex(1);  // Overwrite
        f->ExecStatusForm = [&](TImportStatusForm& st) {
            st.show();
            EXPECT_TRUE(st.NewStationsGroupBox->isVisible());
            EXPECT_TRUE(st.CoordsConcGroupBox->isVisible());
            EXPECT_TRUE(st.RegisteringConcGroupBox->isVisible());
            st.StartBtn->click();
            EXPECT_EQ(st.NewStationsProgressBar->value(), 75);  // the last new row is row 3 of 4
            EXPECT_TRUE(st.AcceptLabel1->isVisible());
            Shot(&st, "import-status");
            paintsBefore = paints.count;
            st.AcceptBtn->click();
            return st.result();
        };
        dlg.expectMessage("The table was imported successfully!");
        f->ImportBtn->click();
        f->ExecStatusForm = nullptr;
    }));
    ImportThroughMenu(dlg);
    dlg.verifyAndClear();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(paints.count - paintsBefore, 1);
    SiteMapForm->MapView->removeEventFilter(&paints);

    EXPECT_EQ(RowsOf(proj, "STATIONS.dbf", "00021").size(), 1u);
    EXPECT_EQ(RowsOf(proj, "STATIONS.dbf", "00021")[0].substr(0, 12), "00021|MW-99|");
    EXPECT_TRUE(RowsOf(proj, "STATIONS.dbf", "00022").empty());
    EXPECT_EQ(RowsOf(proj, "CRD00001.dbf", "00001"), (std::vector<std::string>{"00001|1000.5|2000.25"}));
    EXPECT_EQ(RowsOf(proj, "CRD00001.dbf", "00021"), (std::vector<std::string>{"00021|1200|0.5"}));
    EXPECT_EQ(RowsOf(proj, "CRD00001.dbf", "00003"), RowsOf(PD_EXAMPLE_DIR, "CRD00001.dbf", "00003"));
    auto pce = [&](const std::string& stn) {
        for (const std::string& r : RowsOf(proj, "RNC00001.dbf", stn))
            if (r.rfind(stn + "|00001|", 0) == 0)
                return r.substr(12);
        return std::string("<none>");
    };
    const std::string unit = "|" + unitID.toStdString();
    EXPECT_EQ(pce("00001"), "12" + unit);
    EXPECT_EQ(pce("00002"), "38000" + unit);
    EXPECT_EQ(pce("00003"), "7" + unit);
    EXPECT_EQ(pce("00021"), "<1" + unit);
    EXPECT_EQ(RowsOf(proj, "StnA_RNC.dbf", "00021"), (std::vector<std::string>{"00021|.1."}));
    EXPECT_FALSE(QFile::exists(proj + "/TEMPTABL.dbf"));
    EXPECT_FALSE(QFile::exists(proj + "/PNC00001.dbf"));
}

TEST_F(ExampleImportTest, RefusedFilesLeaveTheProjectAsItWas)
{
    QByteArray many;
    for (int i = 1; i <= MaxImportLines + 1; ++i)
        many += "MW-1," + QByteArray::number(i) + "\r\n";
    QByteArray wide = "Well";
    for (int i = 2; i <= 101; ++i)
        wide += "," + QByteArray::number(i);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;  // with <path> for the file's path
        bool stepTwo;         // refused at step 2's Next
    };
    const Case cases[] = {
        {"nul.txt", QByteArray("MW-1,5\r\nMW-2,\0\0,7\r\n", 19), "ERROR:  Could not access <path>", false},
        {"empty.txt", QByteArray(), "There are no records in <path>", false},
        {"many.csv", many, "", false},
        {"wide.csv", wide + "\r\nMW-1,5\r\n", "The start row has 101 fields: at most 100 columns can be imported.", true},
    };
    for (const Case& c : cases) {
        WriteImportFile(c.name, c.bytes);
        const QString message = *c.message ? QString(c.message).replace("<path>", importFile)
                                           : ImportLineLimitMessage(importFile);
        pd::ScriptedDialogs dlg;
        StepDriver steps;
        if (c.stepTwo) {
            steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) { f->NextBtn->click(); }));
            steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
                f->NextBtn->click();
                EXPECT_TRUE(f->isVisible());
                f->CancelBtn->click();
            }));
        }
        ImportThroughMenu(dlg, message);
        dlg.verifyAndClear();
        ExpectUnchanged();
        EXPECT_FALSE(QFile::exists(proj + "/TEMPTABL.dbf")) << c.name;
    }
}

TEST_F(ExampleImportTest, OnlyUnknownStationsUnderIgnoreAllImportNothing)
{
    WriteImportFile("unknown.csv", "MW-98,1,5\r\nMW-99,2,6\r\n");
    pd::ScriptedDialogs dlg;
    StepDriver steps;
    steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) { f->NextBtn->click(); }));
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->NextBtn->click(); }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        f->RB_Stations->click();
        f->ChangeColumnIndex(2);
        ClickLater(f->RB_Coords);
    }));
    steps.Expect("ImportCoordsForm", On<TImportCoordsForm>([](TImportCoordsForm* d) {
        d->CoordFldComboBox->setCurrentIndex(0);
        d->OKBtn->click();
    }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) { f->NextBtn->click(); }));
    steps.Expect("ImportForm4", On<TImportForm4>([&dlg](TImportForm4* f) {
        EXPECT_EQ(f->NewStnOptionsComboBox->currentText(), "Ignore all");
        f->ExecStatusForm = [](TImportStatusForm&) {
            ADD_FAILURE() << "status window shown";
            return int(QDialog::Rejected);
        };
        dlg.expectMessage("There is no data to import.");
        f->ImportBtn->click();
        EXPECT_TRUE(f->isVisible());
        f->ExecStatusForm = nullptr;
        f->CancelBtn->click();
    }));
    ImportThroughMenu(dlg);
    dlg.verifyAndClear();
    ExpectUnchanged();
}

// Lines shorter or longer than the start row, unreadable numbers and a
// chemical the project lacks: only the valid cells are stored.
TEST_F(ExampleImportTest, RaggedLinesAndUnreadableValuesStoreOnlyValidCells)
{
    WriteImportFile("ragged.csv", "Well,Easting,PCE\r\n"
                                  "MW-1,abc,15,extra,fields\r\n"
                                  "MW-2\r\n"
                                  "MW-3,+12.5,x7\r\n"
                                  "MW-4,,0\r\n");
    const auto crdBefore = Rows(proj, "CRD00001.dbf");
    const auto rncBefore = Rows(proj, "RNC00001.dbf");
    pd::ScriptedDialogs dlg;
    StepDriver steps;
    steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
        f->ImportRowEditBox->setText("2");
        f->NextBtn->click();
    }));
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
        EXPECT_EQ(f->ImportFileStringGrid->model()->columnCount(), 5);  // the start row's fields
        f->NextBtn->click();
    }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        f->RB_Stations->click();
        f->ChangeColumnIndex(2);
        ClickLater(f->RB_Coords);
    }));
    steps.Expect("ImportCoordsForm", On<TImportCoordsForm>([](TImportCoordsForm* d) {
        d->CoordFldComboBox->setCurrentIndex(0);
        d->OKBtn->click();
    }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        f->ChangeColumnIndex(3);
        ClickLater(f->RB_Conc);
    }));
    // The chemical list is the project's; OK without a chemical is refused.
    steps.Expect("ImportConcForm", On<TImportConcForm>([&dlg](TImportConcForm* d) {
        QStringList listed, project;
        for (int i = 0; i < d->ChemicalComboBox->count(); ++i)
            listed << d->ChemicalComboBox->itemText(i);
        for (int i = 1; i <= ChemicalCount; ++i)
            project << ProjChemName[size_t(i)];
        EXPECT_EQ(listed, project);
        EXPECT_EQ(d->ChemicalComboBox->findText("Benzene"), -1);
        d->RoundComboBox->setCurrentIndex(d->RoundComboBox->findText("2019 Q1", Qt::MatchStartsWith));
        d->ConcUnitComboBox->setCurrentIndex(d->ConcUnitComboBox->findText("ug/L", Qt::MatchStartsWith));
        dlg.expectMessage("You did not specify a chemical.");
        d->OKBtn->click();
        EXPECT_TRUE(d->isVisible());
        d->ChemicalComboBox->setCurrentIndex(d->ChemicalComboBox->findText("PCE", Qt::MatchStartsWith));
        d->OKBtn->click();
    }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) { f->NextBtn->click(); }));
    steps.Expect("ImportForm4", On<TImportForm4>([&dlg](TImportForm4* f) {
        TDbfGrid* g = f->ImportTableDBGrid;
        ASSERT_EQ(g->RowCount(), 4);
        EXPECT_EQ(g->CellText(0, "FIELD002"), "");
        EXPECT_EQ(g->CellText(0, "FIELD003"), "15");
        EXPECT_EQ(g->CellText(1, "FIELD002") + g->CellText(1, "FIELD003"), "");
        EXPECT_EQ(g->CellText(2, "FIELD002"), "12.5");
        EXPECT_EQ(g->CellText(2, "FIELD003"), "");
        EXPECT_EQ(g->CellText(3, "FIELD003"), "");
        // Typed in, an unreadable coordinate is refused.
        dlg.expectMessage("COLUMN 2:   x1 is not a valid coordinate value.");
        EXPECT_FALSE(g->SetCell(1, "FIELD002", "x1"));
        EXPECT_TRUE(g->SetCell(1, "FIELD002", ""));
        f->ExecStatusForm = [](TImportStatusForm& st) {
            st.StartBtn->click();
            st.AcceptBtn->click();
            return st.result();
        };
        dlg.expectMessage("The table was imported successfully!");
        f->ImportBtn->click();
        f->ExecStatusForm = nullptr;
    }));
    ImportThroughMenu(dlg);
    dlg.verifyAndClear();
    // MW-3's easting and MW-1's PCE value; nothing else changed.
    auto crd = crdBefore;
    for (std::string& r : crd)
        if (r.rfind("00003|", 0) == 0)
            r = "00003|12.5|" + r.substr(r.rfind('|') + 1);
    EXPECT_EQ(Rows(proj, "CRD00001.dbf"), crd);
    auto rnc = rncBefore;
    bool replaced = false;
    for (std::string& r : rnc)
        if (r.rfind("00001|00001|", 0) == 0) {
            r = "00001|00001|15|" + ImportWizard.ImportColumns[3].UnitID.toStdString();
            replaced = true;
        }
    if (!replaced)
        rnc.push_back("00001|00001|15|" + ImportWizard.ImportColumns[3].UnitID.toStdString());
    EXPECT_EQ(Rows(proj, "RNC00001.dbf"), rnc);
}

} // namespace
