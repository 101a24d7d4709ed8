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
#include "ListEditor.h"
#include "ProjChemicals.h"
#include "ProjRoundsDesc.h"
#include "ProjStations.h"
#include "ProjectSchema.h"
#include "WorkTables.h"
#include "Units.h"
#include "MainForm.h"
#include "ProgramFolder.h"
#include "ProjectOpen.h"
#include "ProjectUtils.h"
#include "Registry.h"
#include "ScriptedDialogs.h"
#include "SiteMapForm.h"

#include "ExampleTestSupport.h"
#include "../../desktop/projectdb/tests/ProjDbTestSupport.h"
#include "../../desktop/testsupport/GridKeys.h"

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
#include <QTextEdit>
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
#include <set>
#include <algorithm>
#include <cmath>

namespace {

using example_test::ExampleSiteTest;
using projdb_test::ModalDriver;
using projdb_test::PaintCounter;
using projdb_test::Rows;
using projdb_test::SaveScreenshot;

// The project file name of the example; LaboratoryFileEndToEnd copies this file as Lab.prj to
// start an empty project.
const QString kPrj = QStringLiteral("AttenuationSite.prj");

// Every file of the project folder but the scratch table, with its bytes.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    // Files are compared byte for byte by name. TEMPTABL.dbf is left out because the import
    // rebuilds it as a scratch table, and tests check whether it exists on their own.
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

// Adapts a handler typed for one form class to the QWidget* that ModalDriver passes. The
// static_cast relies on the driver handing over the widget of the class name given in Expect.
template <class F>
std::function<void(QWidget*)> On(std::function<void(F*)> action)
{
    return [action](QWidget* w) { action(static_cast<F*>(w)); };
}

// Clicks a button once the running handler has returned, so that a dialog it
// opens runs in the driver's loop.
void ClickLater(QAbstractButton* b)
{
    // The button is the timer's context object, so Qt drops the queued click if the button is
    // destroyed first. The click runs only after the current handler has returned.
    QTimer::singleShot(0, b, [b] { b->click(); });
}

// Step 1: the start row typed, Next.
void ExpectStartRow(ModalDriver& steps, const QString& row)
{
    steps.Expect("ImportForm1", On<TImportForm1>([row](TImportForm1* f) {
        f->ImportRowEditBox->setText(row);
        f->NextBtn->click();
    }));
}

// Step 3: column `col` read as coordinate `coord` (0 easting, 1 northing)
// through the coordinate window; with `stations` the current column is made
// the stations' first.
void ExpectCoordColumn(ModalDriver& steps, int col, int coord, bool stations = false)
{
    // The stations radio is clicked before the column changes, so it marks the column that is
    // current when step 3 appears. StepsOneToThreeWithBackAndNext later finds StationColumn 1
    // after the same order.
    steps.Expect("ImportForm3", On<TImportForm3>([col, stations](TImportForm3* f) {
        if (stations)
            f->RB_Stations->click();
        f->ChangeColumnIndex(col);
        // Choosing Coords opens the coordinate dialog. The click is deferred so that dialog is run
        // by the driver's loop rather than inside this handler.
        ClickLater(f->RB_Coords);
    }));
    steps.Expect("ImportCoordsForm", On<TImportCoordsForm>([coord](TImportCoordsForm* d) {
        // Index 0 is easting and 1 is northing, as passed by the callers.
        d->CoordFldComboBox->setCurrentIndex(coord);
        d->OKBtn->click();
    }));
}

// The rows of a table whose first field is `key`.
std::vector<std::string> RowsOf(const QString& folder, const QString& name, const std::string& key)
{
    // `rfind(key + "|", 0) == 0` is a starts-with test. The added bar keeps a key such as "00001"
    // from matching a longer first field that merely begins with it.
    std::vector<std::string> out;
    for (const std::string& r : Rows(folder, name))
        if (r.rfind(key + "|", 0) == 0)
            out.push_back(r);
    return out;
}

class ExampleImportTest : public ExampleSiteTest {
protected:
    QString importFile;

    void SetUp() override
    {
        SetUpSite("example_import_");
        // Dialogs get the main window as parent. TearDown sets this back to null, so later tests
        // do not keep a pointer to a destroyed window.
        pd::setDialogParent(MainForm);
        mainForm->resize(1024, 768);
        mainForm->show();
        RegisterProjectDbCommands();

        importFile = root + "/import/Wells.csv";
        // The file has a title line, a header line and three wells. Its last column holds a quoted
        // value with a comma, and it has a "<1" value and a well (MW-99) that the example lacks.
        // The later tests rely on these cases.
        ASSERT_TRUE(example_test::WriteAll(importFile, "Attenuation Site - spring sampling\r\n"
                                                       "Well,Easting,Northing,PCE,Notes\r\n"
                                                       "MW-1,1000.5,2000.25,12,\"upgradient, dry\"\r\n"
                                                       "MW-2,1010,2010,38000,\r\n"
                                                       "MW-99,1200,2200,<1,new well\r\n"));

        OpenSite();
        ASSERT_TRUE(SiteMapFormIsOpen);
        // The baseline for ExpectUnchanged is taken after the site is open. Files written by
        // opening the project are therefore not counted as changes.
        before = Snapshot(proj);
        ASSERT_GT(before.size(), 30u);
    }
    void TearDown() override
    {
        // The project window is closed and its deferred deletes are flushed before the commands
        // are unregistered and the dialog parent is cleared.
        CloseProjectWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        projdb_test::UnregisterProjectDbCommands();
        pd::setDialogParent(nullptr);
        ExampleSiteTest::TearDown();
    }

    // Project > Import with the file dialog answered.
    void ImportThroughMenu(pd::ScriptedDialogs& dlg, const QString& thenMessage = {})
    {
        // The scripted answer first checks the title, extension and filter the import asks with,
        // then returns the current import file as if it had been chosen.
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
        // The message is queued before the menu is triggered, so a refusal raised during the
        // import is matched against it.
        if (!thenMessage.isEmpty())
            dlg.expectMessage(thenMessage);
        ASSERT_TRUE(MainForm->PM_Import->isEnabled());
        MainForm->PM_Import->trigger();
    }

    void ExpectUnchanged()
    {
        // An added file shows up only as a size mismatch. A removed or changed file is named in
        // the failure.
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
        // Later tests replace the file from SetUp by writing their own. Each name gets its own
        // path under root/import.
        importFile = root + "/import/" + name;
        ASSERT_TRUE(example_test::WriteAll(importFile, bytes));
    }

    std::map<QString, QByteArray> before;
};

TEST_F(ExampleImportTest, CancelInEachStepLeavesTheProjectAsItWas)
{
    // Each pass cancels one step further in. At step 3 a stations column is chosen before Cancel,
    // so there is a column setting to discard.
    for (int cancelStep = 1; cancelStep <= 3; ++cancelStep) {
        pd::ScriptedDialogs dlg;
        ModalDriver steps;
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
    // The last import file is stored in the registry even though every pass was cancelled.
    EXPECT_EQ(ReadRegistryString(RV_LastImportFile), importFile);
}

TEST_F(ExampleImportTest, StepsOneToThreeWithBackAndNext)
{
    pd::ScriptedDialogs dlg;
    ModalDriver steps;
    QString eventName;
    steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
        EXPECT_TRUE(f->RB_Delimited->isChecked());
        // Step 1 lists all five lines of the file. Step 2 then shows four rows for start row 2.
        EXPECT_EQ(f->ImportFileStringGrid->model()->rowCount(), 5);
        f->ImportRowEditBox->setText("2");
        SaveScreenshot(f, "import-step1");
        f->NextBtn->click();
    }));
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
        EXPECT_TRUE(f->CommaCheckBox->isChecked());
        QAbstractItemModel* m = f->ImportFileStringGrid->model();
        EXPECT_EQ(m->columnCount(), 5);
        EXPECT_EQ(m->rowCount(), 4);
        // The quoted field keeps its comma and loses its quotes.
        EXPECT_EQ(m->index(1, 4).data().toString(), "upgradient, dry");
        SaveScreenshot(f, "import-step2");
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
        // The event at combo index 2 is used; its trimmed text becomes part of the column
        // description checked later.
        d->RoundComboBox->setCurrentIndex(2);
        eventName = d->RoundComboBox->currentText().trimmed();
        d->ConcUnitComboBox->setCurrentIndex(d->ConcUnitComboBox->findText("ug/L", Qt::MatchStartsWith));
        SaveScreenshot(d, "import-conc-dialog");
        d->OKBtn->click();
    }));
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        QAbstractItemModel* m = f->ImportFileStringGrid->model();
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "1 - STNS");
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "2 - CRDS");
        EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "4 - CHEM");
        SaveScreenshot(f, "import-step3");
        // Back from step 3 and again from step 2 returns to step 1. The start row, the stations
        // column and both column settings must survive the round trip.
        f->BackBtn->click();
    }));
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->BackBtn->click(); }));
    steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) {
        EXPECT_EQ(f->ImportRowEditBox->text(), "2");
        f->NextBtn->click();
    }));
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->NextBtn->click(); }));
    steps.Expect("ImportForm3", On<TImportForm3>([&eventName](TImportForm3* f) {
        // Column 1, the column current when RB_Stations was clicked on entering step 3.
        EXPECT_EQ(ImportWizard.StationColumn, 1);
        EXPECT_EQ(ImportWizard.ImportColumns[2].ColDesc, "2 - Easting Coordinates ");
        EXPECT_EQ(ImportWizard.ImportColumns[4].ColDesc, "4 - PCE (ug/L):   " + eventName);
        // The event at combo index 2 is stored as ImportRoundIDs[3].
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
    ModalDriver steps;
    dlg.expectFile(importFile);
    // The button path asks for the file by the same scripted dialog. Step 1 is cancelled at once.
    steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) { f->CancelBtn->click(); }));
    SiteMapForm->SB_Import->click();
    ExpectUnchanged();
    // The button leaves the scratch table made afresh.
    EXPECT_TRUE(QFile::exists(WorkTableFolder() + "/TEMPTABL.dbf"));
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
    // Paint events of the map view are counted, to check that accepting the import repaints it
    // exactly once.
    PaintCounter paints;
    SiteMapForm->MapView->installEventFilter(&paints);
    int paintsBefore = -1;
    QString unitID;
    pd::ScriptedDialogs dlg;
    ModalDriver steps;
    ExpectStartRow(steps, "2");
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->NextBtn->click(); }));
    ExpectCoordColumn(steps, 2, 0, true);
    ExpectCoordColumn(steps, 3, 1);
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        f->ChangeColumnIndex(4);
        ClickLater(f->RB_Conc);
    }));
    steps.Expect("ImportConcForm", On<TImportConcForm>([](TImportConcForm* d) {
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
        // Rows: "Well" new, " mw-1 " known despite blanks and case, MW-2 known, MW-99 new, "MW 2b"
        // new.
        EXPECT_EQ((std::vector<bool>{yellow(0), yellow(1), yellow(2), yellow(3), yellow(4)}),
                  (std::vector<bool>{true, false, false, true, true}));
        // The "-1" of the file is shown as the non-detect "<1"; the plus sign of "+1000.5" is
        // dropped.
        EXPECT_EQ(g->CellText(3, "FIELD004"), "<1");
        EXPECT_EQ(g->CellText(1, "FIELD002"), "1000.5");
        SaveScreenshot(f, "import-step4");

        // The grid's own delete key is refused; Delete Row removes the row.
        dlg.expectMessage("You must press the \"Delete Row\" button to delete records from this table.");
        g->GoToRow(0);
        // Ctrl+Delete is sent straight to the grid; it only brings the message and keeps all five
        // rows.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::sendEvent(g, &del);
        EXPECT_EQ(g->RowCount(), 5);
        // Row 0, the header line's row, is the current one, so Delete Row removes it and " mw-1 "
        // moves up to row 0.
        f->DeleteBtn->click();
        ASSERT_EQ(g->RowCount(), 4);
        EXPECT_EQ(g->CellText(0, "STN_NAME"), "mw-1");
        EXPECT_EQ((std::vector<bool>{yellow(0), yellow(1), yellow(2), yellow(3)}),
                  (std::vector<bool>{false, false, true, true}));

        // Change Stn needs a database station; then the row is known.
        dlg.expectMessage("You must select a station name from the database list to exchange with the name in "
                          "the current row of the table.");
        g->GoToRow(3);
        // The first click has no database station chosen and brings the message. After MW-3 is
        // chosen the second click renames row 3 ("MW 2b").
        f->ChangeBtn->click();
        f->StationsListComboBox->setCurrentIndex(f->StationsListComboBox->findText("MW-3"));
        f->ChangeBtn->click();
        EXPECT_EQ(g->CellText(3, "STN_NAME"), "MW-3");
        EXPECT_FALSE(yellow(3));

        // A typed value goes through the column's rules.
        dlg.expectMessage("COLUMN 4:   abc is not a valid concentration value.");
        // The refused text leaves the cell as it was; " 12 " is accepted and trimmed.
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
            // Four rows remain and the last new station is in row 3, so the bar stops at 3 / 4 =
            // 75 percent.
            EXPECT_EQ(st.NewStationsProgressBar->value(), 75);  // the last new row is row 3 of 4
            EXPECT_TRUE(st.AcceptLabel1->isVisible());
            SaveScreenshot(&st, "import-status");
            // Taken just before Accept, so only repaints caused by accepting are counted.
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
    // A few event-loop passes let any queued repaint happen before counting.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(paints.count - paintsBefore, 1);
    SiteMapForm->MapView->removeEventFilter(&paints);

    // Only MW-99 becomes a new station (00021). "Well" was deleted and "MW 2b" was renamed to
    // MW-3, so no 00022 exists.
    EXPECT_EQ(RowsOf(proj, "STATIONS.dbf", "00021").size(), 1u);
    EXPECT_EQ(RowsOf(proj, "STATIONS.dbf", "00021").at(0).substr(0, 12), "00021|MW-99|");
    EXPECT_TRUE(RowsOf(proj, "STATIONS.dbf", "00022").empty());
    // The plus sign of "+1000.5" is not stored.
    EXPECT_EQ(RowsOf(proj, "CRD00001.dbf", "00001"), (std::vector<std::string>{"00001|1000.5|2000.25"}));
    // ".5" is stored as "0.5".
    EXPECT_EQ(RowsOf(proj, "CRD00001.dbf", "00021"), (std::vector<std::string>{"00021|1200|0.5"}));
    // MW-3 came from a row with blank coordinates, so its stored coordinates stay as in the
    // example.
    EXPECT_EQ(RowsOf(proj, "CRD00001.dbf", "00003"), RowsOf(PD_EXAMPLE_DIR, "CRD00001.dbf", "00003"));
    // Returns "value|unit" of PCE. substr(12) skips the station id, the chemical id 00001 and
    // their two bars (5 + 1 + 5 + 1 characters).
    auto pce = [&](const std::string& stn) {
        for (const std::string& r : RowsOf(proj, "RNC00001.dbf", stn))
            if (r.rfind(stn + "|00001|", 0) == 0)
                return r.substr(12);
        return std::string("<none>");
    };
    const std::string unit = "|" + unitID.toStdString();
    EXPECT_EQ(pce("00001"), "12" + unit);
    EXPECT_EQ(pce("00002"), "38000" + unit);
    // The 7 of the renamed "MW 2b" row is stored on MW-3 (00003).
    EXPECT_EQ(pce("00003"), "7" + unit);
    EXPECT_EQ(pce("00021"), "<1" + unit);
    // The new well is listed for event 1 only.
    EXPECT_EQ(RowsOf(proj, "StnA_RNC.dbf", "00021"), (std::vector<std::string>{"00021|.1."}));
    EXPECT_FALSE(QFile::exists(proj + "/TEMPTABL.dbf"));
    EXPECT_FALSE(QFile::exists(proj + "/PNC00001.dbf"));
}

TEST_F(ExampleImportTest, RefusedFilesLeaveTheProjectAsItWas)
{
    QByteArray many;
    // One line over the limit: the file is refused before step 1 with ImportLineLimitMessage.
    for (int i = 1; i <= MaxImportLines + 1; ++i)
        many += "MW-1," + QByteArray::number(i) + "\r\n";
    QByteArray wide = "Well";
    // The header gets fields 2 to 101 after "Well", 101 fields in all, one more than can be
    // imported.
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
        // An empty message in the table means the line-limit message for this file's path.
        const QString message = *c.message ? QString(c.message).replace("<path>", importFile)
                                           : ImportLineLimitMessage(importFile);
        pd::ScriptedDialogs dlg;
        ModalDriver steps;
        // Only the wide file gets through step 1. Its step 2 refuses Next and stays visible, and
        // is then cancelled by hand.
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
    // There is no header line, so row 1 is data. Both wells are unknown, and under the default
    // "Ignore all" none of their rows are kept.
    WriteImportFile("unknown.csv", "MW-98,1,5\r\nMW-99,2,6\r\n");
    pd::ScriptedDialogs dlg;
    ModalDriver steps;
    steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) { f->NextBtn->click(); }));
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->NextBtn->click(); }));
    ExpectCoordColumn(steps, 2, 0, true);
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) { f->NextBtn->click(); }));
    steps.Expect("ImportForm4", On<TImportForm4>([&dlg](TImportForm4* f) {
        EXPECT_EQ(f->NewStnOptionsComboBox->currentText(), "Ignore all");
        f->ExecStatusForm = [](TImportStatusForm&) {
            ADD_FAILURE() << "status window shown";
            return int(QDialog::Rejected);
        };
        dlg.expectMessage("There is no data to import.");
        f->ImportBtn->click();
        // The review window stays open after the message; Cancel closes it.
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
    ModalDriver steps;
    ExpectStartRow(steps, "2");
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
        // Start row 2 is "MW-1,abc,15,extra,fields", whose five fields set the column count.
        // "MW-2" fills only the first of them.
        EXPECT_EQ(f->ImportFileStringGrid->model()->columnCount(), 5);  // the start row's fields
        f->NextBtn->click();
    }));
    ExpectCoordColumn(steps, 2, 0, true);
    steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
        // Column 3 is the PCE column of the header line.
        f->ChangeColumnIndex(3);
        ClickLater(f->RB_Conc);
    }));
    // The chemical list is the project's; OK without a chemical is refused.
    steps.Expect("ImportConcForm", On<TImportConcForm>([&dlg](TImportConcForm* d) {
        QStringList listed, project;
        for (int i = 0; i < d->ChemicalComboBox->count(); ++i)
            listed << d->ChemicalComboBox->itemText(i);
        // ProjChemName is one-based, running from 1 to ChemicalCount.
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
        // The unreadable "abc", the unreadable "x7" and the zero of MW-4 are shown as empty cells.
        // "+12.5" is read as 12.5.
        EXPECT_EQ(g->CellText(0, "FIELD002"), "");
        EXPECT_EQ(g->CellText(0, "FIELD003"), "15");
        EXPECT_EQ(g->CellText(1, "FIELD002") + g->CellText(1, "FIELD003"), "");
        EXPECT_EQ(g->CellText(2, "FIELD002"), "12.5");
        EXPECT_EQ(g->CellText(2, "FIELD003"), "");
        EXPECT_EQ(g->CellText(3, "FIELD003"), "");
        // Typed in, an unreadable coordinate is refused.
        dlg.expectMessage("COLUMN 2:   x1 is not a valid coordinate value.");
        // Unlike a cell read from the file, a typed unreadable value is refused with a message. An
        // empty value is accepted.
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
    // Only MW-3's easting changes to 12.5. Its northing, the text after the last bar, is kept.
    for (std::string& r : crd)
        if (r.rfind("00003|", 0) == 0)
            r = "00003|12.5|" + r.substr(r.rfind('|') + 1);
    EXPECT_EQ(Rows(proj, "CRD00001.dbf"), crd);
    auto rnc = rncBefore;
    bool replaced = false;
    // MW-1's PCE row for the event is replaced if the example has one, otherwise appended. Either
    // way the value is 15 in the column's unit.
    for (std::string& r : rnc)
        if (r.rfind("00001|00001|", 0) == 0) {
            r = "00001|00001|15|" + ImportWizard.ImportColumns[3].UnitID.toStdString();
            replaced = true;
        }
    if (!replaced)
        rnc.push_back("00001|00001|15|" + ImportWizard.ImportColumns[3].UnitID.toStdString());
    EXPECT_EQ(Rows(proj, "RNC00001.dbf"), rnc);
}

// One new well in two rows (two values of one event), a project well in two
// rows and a cell that cannot be read. Step 4 marks them and the status
// window lists them with what is stored, before Accept; the file imported
// twice, first without and then with overwriting, gives one station.
TEST_F(ExampleImportTest, ClashingRowsAndUnreadableCellsAreMarkedAndListed)
{
    // With start row 2: MW-77 twice (55, then 66 as " mw-77 ") with the same easting, MW-1 with
    // the unreadable "ND<7", and MW-2 twice (5, 6).
    WriteImportFile("Repeats.csv", "Well,PCE,Easting\r\n"
                                   "MW-77,55,300\r\n"
                                   "MW-1,ND<7,\r\n"
                                   " mw-77 ,66,300\r\n"
                                   "MW-2,5,\r\n"
                                   "MW-2,6,\r\n");
    // PCE in the first event: station and chemical 00001, as stored.
    auto pce = [&](const std::string& stn) {
        // Unlike the earlier pce helper, only the value is returned: the text from offset 12 up to
        // the next bar, without the unit.
        for (const std::string& r : RowsOf(proj, "RNC00001.dbf", stn))
            if (r.rfind(stn + "|00001|", 0) == 0)
                return r.substr(12, r.find('|', 12) - 12);
        return std::string();
    };
    const QString mw2Before = QString::fromStdString(pce("00002"));
    const QString mw1Before = QString::fromStdString(pce("00001"));
    ASSERT_FALSE(mw2Before.isEmpty());
    const QString unreadable = "LINE 3, COLUMN 2:   ND<7 is not a valid concentration value";
    const QString mw77 = "LINES 2 and 4, COLUMN 2:   MW-77 has the values 55 and 66 for one chemical and event";
    const QString mw2 = "LINES 5 and 6, COLUMN 2:   MW-2 has the values 5 and 6 for one chemical and event";
    struct Case {
        int duplicate;        // entry of "Duplicate Information:"
        QString typed;        // typed into line 3's PCE cell before Import
        QStringList listed;   // the status window's list
        std::string stored77, stored2, stored1;
    };
    // Run 1 keeps existing data and types nothing. Run 2 overwrites and types "<7" into the
    // unreadable cell before Import.
    const Case cases[] = {
        {0, "",
         {mw77 + "; 55 is stored (an earlier value is not overwritten).", unreadable + "; nothing is stored.",
          mw2 + "; " + mw2Before + ", stored before, is kept (existing data is not overwritten)."},
         "55", mw2Before.toStdString(), mw1Before.toStdString()},
        {1, "<7",
         {mw77 + "; 66 is stored (a later value overwrites an earlier one).",
          mw2 + "; 6 is stored (a later value overwrites an earlier one)."},
         "66", "6", "<7"},
    };
    // The colour that marks clashing and unreadable rows in step 4.
    const QColor red(255, 128, 128);
    int run = 0;
    for (const Case& c : cases) {
        ++run;
        pd::ScriptedDialogs dlg;
        ModalDriver steps;
        ExpectStartRow(steps, "2");
        steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->NextBtn->click(); }));
        steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
            f->RB_Stations->click();
            f->ChangeColumnIndex(2);
            ClickLater(f->RB_Conc);
        }));
        steps.Expect("ImportConcForm", On<TImportConcForm>([](TImportConcForm* d) {
            d->ChemicalComboBox->setCurrentIndex(d->ChemicalComboBox->findText("PCE", Qt::MatchStartsWith));
            d->RoundComboBox->setCurrentIndex(d->RoundComboBox->findText("2019 Q1", Qt::MatchStartsWith));
            d->ConcUnitComboBox->setCurrentIndex(d->ConcUnitComboBox->findText("ug/L", Qt::MatchStartsWith));
            d->OKBtn->click();
        }));
        ExpectCoordColumn(steps, 3, 0);
        steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) { f->NextBtn->click(); }));
        steps.Expect("ImportForm4", On<TImportForm4>([&](TImportForm4* f) {
            TDbfGrid* g = f->ImportTableDBGrid;
            QAbstractItemModel* m = g->model();
            ASSERT_EQ(g->RowCount(), 5);
            auto marked = [&] {
                std::vector<bool> rows;
                for (int r = 0; r < 5; ++r)
                    rows.push_back(m->index(r, 1).data(Qt::BackgroundRole) == QVariant(red));
                return rows;
            };
            auto hint = [m](int r, int col) { return m->index(r, col).data(Qt::ToolTipRole).toString(); };
            // The unreadable cell is empty and marked; the same easting twice is no clash.
            EXPECT_EQ(g->CellText(1, "FIELD002"), "");
            EXPECT_EQ(hint(1, 1), unreadable + ".");
            // Both MW-77 rows give the easting 300, and equal values in one column are not marked.
            EXPECT_FALSE(m->index(0, 2).data(Qt::BackgroundRole) == QVariant(red));
            EXPECT_EQ(hint(3, 1), mw2 + ".");
            // Run 1 starts under "Ignore all", so the new MW-77 rows are left unmarked until "Add
            // all" is chosen. In run 2 MW-77 was stored by run 1, so its rows are marked without
            // changing the option.
            if (run == 1) {
                // Under "Ignore all" the new well's rows are not imported: no clash.
                EXPECT_EQ(f->NewStnOptionsComboBox->currentText(), "Ignore all");
                EXPECT_EQ(marked(), (std::vector<bool>{false, true, false, true, true}));
                f->NewStnOptionsComboBox->setCurrentIndex(1);
            }
            EXPECT_EQ(marked(), (std::vector<bool>{true, true, true, true, true}));
            EXPECT_EQ(hint(2, 1), mw77 + ".");
            EXPECT_TRUE(f->NotesLabel->isVisible());
            // A readable value typed into the unreadable cell clears its mark and its hint; the
            // other marks stay.
            if (!c.typed.isEmpty()) {
                // A readable value typed in: the mark goes.
                ASSERT_TRUE(gridkeys::FocusReady(g));
                g->SetCurrentCell(1, 1);
                gridkeys::Enter(c.typed);
                QApplication::processEvents();
                EXPECT_EQ(g->CellText(1, "FIELD002"), c.typed);
                EXPECT_EQ(marked(), (std::vector<bool>{true, false, true, true, true}));
                EXPECT_EQ(hint(1, 1), "");
            }
            SaveScreenshot(f, QStringLiteral("import-step4-notes-%1").arg(run));
            f->DuplicateOptionsComboBox->setCurrentIndex(c.duplicate);
            f->ExecStatusForm = [&](TImportStatusForm& st) {
                st.show();
                EXPECT_TRUE(st.NotesGroupBox->isVisible());
                EXPECT_EQ(st.NotesMemo->toPlainText().split('\n'), c.listed);
                SaveScreenshot(&st, QStringLiteral("import-status-notes-%1").arg(run));
                st.StartBtn->click();
                EXPECT_TRUE(st.NotesGroupBox->isVisible());
                st.AcceptBtn->click();
                return st.result();
            };
            dlg.expectMessage("The table was imported successfully!");
            f->ImportBtn->click();
            f->ExecStatusForm = nullptr;
        }));
        ImportThroughMenu(dlg);
        dlg.verifyAndClear();
        std::vector<std::string> named;
        for (const std::string& r : Rows(proj, "STATIONS.dbf"))
            if (QString::fromStdString(r).split('|')[1].compare("MW-77", Qt::CaseInsensitive) == 0)
                named.push_back(r.substr(0, 11));
        // Both runs leave one MW-77 station, id 00021. substr(0, 11) is the id, the bar and the
        // five-character name.
        EXPECT_EQ(named, (std::vector<std::string>{"00021|MW-77"})) << "run " << run;
        EXPECT_EQ(pce("00021"), c.stored77) << "run " << run;
        EXPECT_EQ(pce("00002"), c.stored2) << "run " << run;
        EXPECT_EQ(pce("00001"), c.stored1) << "run " << run;
    }
}

namespace lab {

// One chemical column of the laboratory file. `property` marks pH and ORP, whose values are signed
// numbers rather than concentrations.
struct Chem {
    const char* name;
    const char* unit;  // as listed in the concentration dialog
    bool property;
};
const Chem kChems[] = {{"Iron", "mg/L", false},    {"Arsenic", "mg/L", false}, {"Manganese", "mg/L", false},
                       {"Zinc", "mg/L", false},    {"Benzene", "ug/L", false}, {"Toluene", "ug/L", false},
                       {"PCE", "ug/L", false},     {"TCE", "ug/L", false},     {"pH", "pH units", true},
                       {"ORP", "mV", true}};
// 10 chemicals in 3 events make 30 value columns; with Well, Easting and Northing the file has 33.
constexpr int kChemCount = 10, kEvents = 3;
const char* const kEventNames[] = {"Spring 2019", "Spring 2019 repeat", "Fall 2019"};
// The repeat event's date is written in another form of the same day. The stored events are later
// expected to share 2019-03-07.
const char* const kEventDates[] = {"2019-03-07", "2019-3-7", "2019-10-15"};

// The laboratory's file as sent: CR LF, two header lines, then one line per
// sample; a quoted name holding a comma, blank cells, non-detects and texts.
QByteArray LabFile()
{
    // 13 rows. MW-12 appears twice; " mw-5 " has blanks and lower case; the quoted name holds a
    // comma; MW-11 and MW-12 are not among the ten stations the test creates.
    const char* wells[] = {"MW-1", "MW-2", "MW-3", "MW-4", " mw-5 ", "MW-6", "\"MW-10, deep\"", "MW-11", "MW-7",
                           "MW-8", "MW-12", "MW-9", "MW-12"};
    const char* eastings[] = {"+100", "110.5", ".5", "130", "", "150", "160", "+170.25", "180", "abc", "200",
                              "210", "201"};
    const char* samples[] = {"12", "<0.5", "-0.5", "", "ND", "0.52 J", "3.1", "0", "150", "0.003", "7", ".8"};
    QByteArray text = "Acme Laboratories - groundwater results, job 4711\r\nWell,Easting,Northing";
    for (int e = 0; e < kEvents; ++e)
        for (const Chem& c : kChems)
            text += QByteArray(",") + c.name + " " + QByteArray::number(e + 1);
    text += "\r\n";
    int k = 0;
    for (int w = 0; w < 13; ++w) {
        // The northing is 500 + 2.5 * w, e.g. 507.5 for the fourth well (w = 3).
        text += QByteArray(wells[w]) + "," + eastings[w] + "," + QByteArray::number(500 + w * 2.5);
        for (int e = 0; e < kEvents; ++e)
            for (int c = 0; c < kChemCount; ++c) {
                // k counts every value cell of the file, so neighbouring cells cycle through the
                // 12 samples. For example, the first cell (k 0, w 0) gets "12" and the next (k 1)
                // gets "0.52 J".
                QByteArray v = samples[(k++ * 7 + w) % 12];
                if (kChems[c].property)
                    v = c == 9 ? (w % 4 == 0 ? "" : QByteArray::number(-20 - 5 * w - e)) : "7." + QByteArray::number(w % 10);
                text += "," + v;
            }
        text += "\r\n";
    }
    return text;
}

// The file split by the test itself: comma fields, double quotes kept
// together, CR LF line ends.
std::vector<QStringList> ParseCsv(const QByteArray& bytes)
{
    // Empty lines are skipped and a trailing CR is dropped. Each double quote only toggles quoting
    // and is not kept.
    std::vector<QStringList> lines;
    for (const QByteArray& line : bytes.split('\n')) {
        QByteArray l = line;
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.isEmpty())
            continue;
        QStringList fields;
        QString cur;
        bool quoted = false;
        for (char ch : l) {
            if (ch == '"')
                quoted = !quoted;
            else if (ch == ',' && !quoted) {
                fields << cur;
                cur.clear();
            } else
                cur += QLatin1Char(ch);
        }
        fields << cur;
        lines.push_back(fields);
    }
    return lines;
}

// The stored form of a cell, "" when nothing is stored: coordinates and
// concentrations as the import's rules state them, written out here.
QString Coordinate(QString t)
{
    t = t.trimmed();
    if (t.startsWith('+'))
        t.remove(0, 1);
    if (t.startsWith('.'))
        t.prepend('0');
    bool ok = false;
    t.toDouble(&ok);
    return ok ? t : QString();
}
QString Concentration(QString t, bool property)
{
    // A property is kept as written when it is a number of magnitude up to 1e30, so "-25" stays
    // "-25".
    t = t.trimmed();
    bool ok = false;
    if (property) {
        const double x = t.toDouble(&ok);
        return ok && std::fabs(x) <= 1e30 ? t : QString();
    }
    bool nd = false;
    // A leading "<" or "-" marks a non-detect, so "<0.5" and "-0.5" both give "<0.5". ".8" gives
    // "0.8". "0", "ND" and "0.52 J" give "", the first because zero is not above 0, the others
    // because they are unreadable.
    if (t.startsWith('<') || t.startsWith('-')) {
        nd = true;
        t.remove(0, 1);
    }
    if (t.startsWith('.'))
        t.prepend('0');
    const double x = t.toDouble(&ok);
    if (!ok || x <= 0)
        return {};
    return nd ? "<" + t : t;
}

} // namespace lab

// A fresh project: stations, chemicals and events made through the editors'
// commit routines; the laboratory's file imported with "Add all" and
// "Overwrite existing data" through Project > Import.
TEST_F(ExampleImportTest, LaboratoryFileEndToEnd)
{
    // The new project holds only the copied project file and empty tables made from the
    // new-project schema; it is then opened through Project > Open.
    CloseProjectWindow();
    const QString lab = root + "/Lab";
    QDir().mkpath(lab);
    ASSERT_TRUE(QFile::copy(proj + "/" + kPrj, lab + "/Lab.prj"));
    ProjectFileName = lab + "/Lab.prj";
    for (const TTableSchema& t : NewProjectTables())
        CreateTableFromSchema(lab, t);
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    dlg.expectFile(lab + "/Lab.prj");
    PM_OpenClick(false);
    ASSERT_TRUE(SiteMapFormIsOpen);

    // Without chemicals and events a CHEM column is refused.
    WriteImportFile("lab.csv", lab::LabFile());
    {
        ModalDriver steps;
        steps.Expect("ImportForm1", On<TImportForm1>([](TImportForm1* f) { f->NextBtn->click(); }));
        steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) { f->NextBtn->click(); }));
        // With no chemicals or events, Conc brings the message and leaves the column on Skip.
        steps.Expect("ImportForm3", On<TImportForm3>([](TImportForm3* f) {
            f->ChangeColumnIndex(4);
            f->RB_Conc->click();
            EXPECT_TRUE(f->RB_Skip->isChecked());
            f->CancelBtn->click();
        }));
        // Earlier recorded calls are cleared so that only this import's dialogs are checked.
        dlg.clearCalls();
        ImportThroughMenu(dlg, "You must define the project chemical list and monitoring events before importing "
                               "chemical data.");
        dlg.verifyAndClear();
    }

    {
        TListEditor e(StationListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        bool first = true;
        // Ten stations are created here; the file's MW-11 and MW-12 are left for the import to
        // add.
        for (const char* name : {"MW-1", "MW-2", "MW-3", "MW-4", "MW-5", "MW-6", "MW-7", "MW-8", "MW-9", "MW-10, deep"}) {
            if (!first) {
                ASSERT_TRUE(e.AppendBtnClick());
            }
            first = false;
            ASSERT_TRUE(e.SetCurrentName(name));
        }
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    {
        TListEditor e(ChemicalListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        TCHEMbaseList properties;
        ASSERT_TRUE(LoadCHEMbaseClass(2, properties));
        bool first = true;
        for (const lab::Chem& c : lab::kChems) {
            if (!first) {
                ASSERT_TRUE(e.AppendBtnClick());
            }
            first = false;
            if (c.property) {
                ASSERT_TRUE(e.SetCurrentName(c.name));
                // Properties are linked to the entry of the same short name in the loaded list;
                // the other chemicals get a name and unit only.
                ASSERT_TRUE(LinkCurrentChemical(e, properties, int(properties.ShortNames.indexOf(c.name)), true));
            } else {
                ASSERT_TRUE(e.SetCurrentFields({{"CHEM_SNAME", c.name}, {"UNIT_NAME", c.unit}}));
            }
        }
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    {
        TListEditor e(RoundListEditorConfig());
        ASSERT_TRUE(e.FormShow());
        for (int k = 0; k < lab::kEvents; ++k) {
            if (k) {
                ASSERT_TRUE(e.AppendBtnClick());
            }
            ASSERT_TRUE(e.SetCurrentFields({{"RNC_DESC", lab::kEventNames[k]}, {"RNC_SDATE", lab::kEventDates[k]}}));
        }
        ASSERT_TRUE(e.OKBtnClick());
        e.FormClose();
    }
    ASSERT_EQ(ChemicalCount, 10);
    ASSERT_EQ(ChemRoundCount, 3);

    // The ids the editors gave, by name.
    std::map<QString, QString> stnID, chemID, eventID;
    for (const std::string& r : Rows(lab, "STATIONS.dbf")) {
        const QStringList f = QString::fromStdString(r).split('|');
        // Names are keyed in lower case so that " mw-5 " of the file can be matched once trimmed.
        stnID[f[1].toLower()] = f[0];
    }
    for (const std::string& r : Rows(lab, "CHEMLIST.dbf")) {
        const QStringList f = QString::fromStdString(r).split('|');
        chemID[f[1]] = f[0];
    }
    for (const std::string& r : Rows(lab, "RND_CHEM.dbf")) {
        const QStringList f = QString::fromStdString(r).split('|');
        eventID[f[3]] = f[0];
    }
    ASSERT_EQ(stnID.size(), 10u);
    for (const lab::Chem& c : lab::kChems)
        EXPECT_EQ(IsChemicalAProperty(chemID[c.name]), c.property) << c.name;
    // The two spring events, dated differently in the editor, are both stored with 2019-03-07.
    EXPECT_EQ(Rows(lab, "RND_CHEM.dbf").at(0).substr(0, 16), "00001|2019-03-07");
    EXPECT_EQ(Rows(lab, "RND_CHEM.dbf").at(1).substr(0, 16), "00002|2019-03-07");

    // The import through the windows: start row 3, blank cells kept apart.
    std::map<int, QString> unitOfColumn;
    ModalDriver steps;
    ExpectStartRow(steps, "3");
    steps.Expect("ImportForm2", On<TImportForm2>([](TImportForm2* f) {
        EXPECT_TRUE(f->CommaCheckBox->isChecked());
        // Consecutive delimiters are turned off, so a blank cell keeps its own column instead of
        // merging with the next.
        if (f->ConsecutiveCheckBox->isChecked())
            f->ConsecutiveCheckBox->click();
        EXPECT_EQ(f->ImportFileStringGrid->model()->columnCount(), 33);
        f->NextBtn->click();
    }));
    ExpectCoordColumn(steps, 2, 0, true);
    ExpectCoordColumn(steps, 3, 1);
    for (int e = 0; e < lab::kEvents; ++e)
        for (int c = 0; c < lab::kChemCount; ++c) {
            // Column numbers start at 1, e.g. event 2 (e 1) with the third chemical (c 2) is
            // column 4 + 10 + 2 = 16; the file field is f[col - 1].
            const int col = 4 + e * lab::kChemCount + c;
            // ImportColumns' UnitID is read on the next entry to step 3 for the previous column,
            // which has been set up by then. The unit of the last column, 33, is read in the final
            // step-3 handler.
            steps.Expect("ImportForm3", On<TImportForm3>([col, &unitOfColumn](TImportForm3* f) {
                if (col > 4)
                    unitOfColumn[col - 1] = ImportWizard.ImportColumns[size_t(col - 1)].UnitID;
                f->ChangeColumnIndex(col);
                ClickLater(f->RB_Conc);
            }));
            steps.Expect("ImportConcForm", On<TImportConcForm>([e, c](TImportConcForm* d) {
                d->ChemicalComboBox->setCurrentIndex(d->ChemicalComboBox->findText(lab::kChems[c].name));
                d->RoundComboBox->setCurrentIndex(d->RoundComboBox->findText(lab::kEventNames[e]));
                d->ConcUnitComboBox->setCurrentIndex(d->ConcUnitComboBox->findText(lab::kChems[c].unit));
                d->OKBtn->click();
            }));
        }
    steps.Expect("ImportForm3", On<TImportForm3>([&unitOfColumn](TImportForm3* f) {
        unitOfColumn[33] = ImportWizard.ImportColumns[33].UnitID;
        f->NextBtn->click();
    }));
    steps.Expect("ImportForm4", On<TImportForm4>([](TImportForm4* f) {
        EXPECT_EQ(f->ImportTableDBGrid->RowCount(), 13);
        f->NewStnOptionsComboBox->setCurrentIndex(1);
        f->DuplicateOptionsComboBox->setCurrentIndex(1);
        f->ExecStatusForm = [](TImportStatusForm& st) {
            st.StartBtn->click();
            st.AcceptBtn->click();
            return st.result();
        };
        f->ImportBtn->click();
        f->ExecStatusForm = nullptr;
    }));
    dlg.clearCalls();
    ImportThroughMenu(dlg);
    EXPECT_EQ(dlg.texts(), QStringList{"The table was imported successfully!"});

    // The test's own reading of the file.
    const std::vector<QStringList> lines = lab::ParseCsv(lab::LabFile());
    // Two header lines and 13 sample lines.
    ASSERT_EQ(lines.size(), 15u);
    std::map<QString, QString> id;  // trimmed lower-case name -> station id
    for (const auto& [name, sid] : stnID)
        id[name] = sid;
    // New ids continue after the ten the editors gave, so the first new station is 00011.
    int nextID = 10;
    std::vector<std::string> newStations;
    std::map<QString, std::pair<QString, QString>> coords;        // station -> easting, northing
    std::map<std::pair<QString, QString>, QString> values[lab::kEvents];  // (station, chemical) -> "conc|unit"
    std::map<QString, std::set<int>> stnEvents, chemEvents;
    for (size_t l = 2; l < lines.size(); ++l) {
        const QStringList& f = lines[l];
        const QString name = f[0].trimmed();
        // A reference into the map, so a second row of the same name, such as MW-12, reuses the id
        // given to the first.
        QString& sid = id[name.toLower()];
        if (sid.isEmpty()) {
            sid = QStringLiteral("%1").arg(++nextID, 5, 10, QLatin1Char('0'));
            newStations.push_back((sid + "|" + name).toStdString());
            // The new station gets a coordinate entry even if none of its cells are readable.
            coords[sid];
        }
        for (int k : {1, 2}) {
            const QString v = lab::Coordinate(f[k]);
            if (!v.isEmpty())
                (k == 1 ? coords[sid].first : coords[sid].second) = v;
        }
        for (int e = 0; e < lab::kEvents; ++e)
            for (int c = 0; c < lab::kChemCount; ++c) {
                const int col = 4 + e * lab::kChemCount + c;
                const QString v = lab::Concentration(f[col - 1], lab::kChems[c].property);
                if (v.isEmpty())
                    continue;
                const QString cid = chemID[lab::kChems[c].name];
                // Assignment lets a later value replace an earlier one, as overwriting does.
                values[e][{sid, cid}] = v + "|" + unitOfColumn[col];
                stnEvents[sid].insert(e + 1);
                chemEvents[cid].insert(e + 1);
            }
    }
    ASSERT_EQ(newStations.size(), 2u);  // MW-11, and MW-12 once for its two rows

    // New stations, coordinates, values and association lists as computed.
    std::vector<std::string> stations;
    for (const std::string& r : Rows(lab, "STATIONS.dbf"))
        if (r.substr(0, 5) > "00010")
            stations.push_back(r.substr(0, r.find('|', 6)));
    EXPECT_EQ(stations, newStations);
    std::vector<std::string> crd;
    for (const auto& [sid, xy] : coords)
        crd.push_back((sid + "|" + xy.first + "|" + xy.second).toStdString());
    std::vector<std::string> storedCrd;
    for (const std::string& r : Rows(lab, "CRD00001.dbf"))
        if (r != r.substr(0, 5) + "||")
            storedCrd.push_back(r);
    std::sort(storedCrd.begin(), storedCrd.end());
    // Every station with a coordinate in the file, and the two new ones.
    std::vector<std::string> expectedCrd;
    for (const auto& [name, sid] : id) {
        const auto it = coords.find(sid);
        if (it != coords.end() && !(it->second.first.isEmpty() && it->second.second.isEmpty()))
            expectedCrd.push_back((sid + "|" + it->second.first + "|" + it->second.second).toStdString());
    }
    std::sort(expectedCrd.begin(), expectedCrd.end());
    EXPECT_EQ(expectedCrd.size(), 12u);
    EXPECT_EQ(storedCrd, expectedCrd);
    bool converted = false;
    for (int e = 0; e < lab::kEvents; ++e) {
        std::vector<std::string> expected, stored = Rows(lab, QStringLiteral("RNC%1.dbf").arg(e + 1, 5, 10, QLatin1Char('0')));
        for (const auto& [key, v] : values[e])
            expected.push_back((key.first + "|" + key.second + "|" + v).toStdString());
        std::sort(stored.begin(), stored.end());
        EXPECT_GT(expected.size(), 60u);
        EXPECT_EQ(stored, expected) << "event " << e + 1;
        // Stored texts read back in ug/L as the test converts them.
        for (const std::string& r : stored) {
            const QStringList f = QString::fromStdString(r).split('|');
            int c = 0;
            while (c < lab::kChemCount && chemID[lab::kChems[c].name] != f[1])
                ++c;
            ASSERT_LT(c, lab::kChemCount);
            if (lab::kChems[c].property)
                continue;
            const bool nd = f[2].startsWith('<');
            // mg/L values are multiplied by 1000 for ug/L. A non-detect is expected back as a
            // negative number.
            const double x = f[2].mid(nd ? 1 : 0).toDouble() * (QString(lab::kChems[c].unit) == "mg/L" ? 1000.0 : 1.0);
            EXPECT_NEAR(ConvertConcString(f[2], f[3], "00011"), nd ? -x : x, 1e-9 * std::max(1.0, x)) << r;
            converted = true;
        }
    }
    EXPECT_TRUE(converted);
    // Builds the association text, e.g. events {1, 3} give ".1.3.". No events gives "".
    auto list = [](const std::set<int>& events) {
        QString s = events.empty() ? QString() : QStringLiteral(".");
        for (int e : events)
            s += QString::number(e) + ".";
        return s.toStdString();
    };
    for (const auto& [name, sid] : id)
        EXPECT_EQ(RowsOf(lab, "StnA_RNC.dbf", sid.toStdString()),
                  (std::vector<std::string>{sid.toStdString() + "|" + list(stnEvents[sid])}))
            << name.toStdString();
    for (const auto& [name, cid] : chemID)
        EXPECT_EQ(RowsOf(lab, "ChmA_RNC.dbf", cid.toStdString()),
                  (std::vector<std::string>{cid.toStdString() + "|" + list(chemEvents[cid])}))
            << name.toStdString();
    // Each new station gets one row with no events in each of these association tables.
    for (const char* t : {"StnA_TMS.dbf", "StnA_GRS.dbf", "StnA_RNG.dbf", "StnA_TMF.dbf"})
        for (const std::string& s : newStations)
            EXPECT_EQ(RowsOf(lab, t, s.substr(0, 5)), (std::vector<std::string>{s.substr(0, 5) + "|"})) << t;
}

} // namespace
