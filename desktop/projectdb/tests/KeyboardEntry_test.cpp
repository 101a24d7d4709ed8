// Keyboard-only entry in the project editors: every key goes to the widget
// that has the focus, no Qt warning is printed, and every value typed is found
// stored where it was typed.
#include "DbfGrid.h"
#include "EditorTestSupport.h"
#include "ProjChemicals.h"
#include "ProjCoords.h"
#include "ProjGWElevRoundsDesc.h"
#include "ProjMCLs.h"
#include "ProjRegionsDesc.h"
#include "ProjRoundsDesc.h"
#include "ProjStations.h"
#include "RoundSingleColumn.h"

#include "../../testsupport/FailOnQtWarnings.h"
#include "../../testsupport/GridKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace projdb_test;
using namespace gridkeys;

namespace {

std::pair<int, int> Current(TDbfGrid* grid)
{
    return {grid->currentIndex().row(), grid->currentIndex().column()};
}

// Tab until the widget has the focus (at most `limit` presses).
void TabTo(QWidget* target, int limit = 12)
{
    for (int i = 0; i < limit && QApplication::focusWidget() != target; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), target) << target->objectName().toStdString();
}

// Runs the keys on the shown window; a window a failed step left open is
// cancelled, so the test goes on.
template <class TForm, class TBody>
std::function<void(QWidget*)> Driving(TBody body)
{
    return [body](QWidget* w) {
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        body(static_cast<TForm*>(w));
        if (w->isVisible()) {
            ADD_FAILURE() << "the window stayed open";
            static_cast<QDialog*>(w)->reject();
        }
    };
}

} // namespace

class KeyboardEntryTest : public EditorTest {
protected:
    FailOnQtWarnings warnings;

    void SetUp() override
    {
        EditorTest::SetUp();
        NewProject();
    }
    // Five chemicals and five stations, each with its association rows and
    // an empty coordinate row; the event 00001 with an empty table.
    void Fill()
    {
        const QStringList chems{"Arsenic", "Benzene", "Chloroform", "Dieldrin", "Ethylbenzene"};
        for (int i = 0; i < chems.size(); ++i) {
            const QString id = IntToIDString(i + 1);
            AddRow("CHEMLIST.dbf", {{"CHEM_ID", id},
                                    {"CHEM_SNAME", chems[i]},
                                    {"D_UNITID", "00010"},
                                    {"ALPH_ORD", GetAlphaOrderString(chems[i])}});
            for (const char* t : {"ChmA_RNC.dbf", "ChmA_MCL.dbf"})
                AddRow(t, {{"ID_FLD", id}});
            const QString stn = QStringLiteral("MW-%1").arg(i + 1);
            AddRow("STATIONS.dbf", {{"STN_ID", id}, {"STN_NAME", stn}, {"ALPH_ORD", GetAlphaOrderString(stn)}});
            AddRow("StnA_RNC.dbf", {{"ID_FLD", id}});
            AddRow("CRD00001.dbf", {{"STN_ID", id}});
        }
        AddRow("RND_CHEM.dbf", {{"RNC_ID", "00001"}, {"RNC_DESC", "Spring"}, {"DEFAULT", "T"}});
        ASSERT_TRUE(CreatePerIDTable("RNC", "00001"));
        StationCount = ChemicalCount = 5;
        bool err = false;
        DefineProjectChemicalArrays(err);
        ASSERT_FALSE(err);
    }
};

// Values typed from the moment the grid opens, Enter, Down and Tab between
// them: each is stored in the row where it was typed. Text typed on the
// read-only chemical names goes to the value beside them.
TEST_F(KeyboardEntryTest, TheMCLGridStoresEveryValueTyped)
{
    Fill();
    TProjMCLsForm form;
    const auto drive = Driving<TRoundSingleColumnForm>([&](TRoundSingleColumnForm* f) {
        TDbfGrid* grid = f->RoundDBGrid;
        ASSERT_TRUE(FocusReady(grid, false)); // the window gives the grid the focus
        EXPECT_EQ(Current(grid), std::make_pair(0, 1));
        Enter("5");
        EXPECT_EQ(Current(grid), std::make_pair(1, 1));
        Press(Qt::Key_Down);
        EXPECT_EQ(Current(grid), std::make_pair(2, 1));
        Enter("7");
        EXPECT_EQ(Current(grid), std::make_pair(3, 1));
        Press(Qt::Key_Home); // the chemical's name
        Enter(".25", Qt::Key_Tab);
        Enter("ug/L");
        EXPECT_EQ(Current(grid), std::make_pair(4, 2));
        // Down on the last row: no row can be added; the value typed next is
        // stored in the last row.
        Press(Qt::Key_Down);
        EXPECT_EQ(Current(grid), std::make_pair(4, 2));
        Press(Qt::Key_Left);
        Enter("9");
        EXPECT_EQ(Current(grid), std::make_pair(4, 1));
        EXPECT_EQ(f->StatusPanel0->text(), "Modified");
        SaveScreenshot(f, "KeyboardMCLs");
        f->OKBtn->click();
    });
    form.AfterShow = [&](TRoundSingleColumnForm* f) { drive(f); };
    EXPECT_TRUE(form.Execute());
    EXPECT_EQ(Stored("MCL00001.dbf", "ByChemID"),
              (std::vector<std::string>{"00001|5|00010", "00003|7|00010", "00004|0.25|00011", "00005|9|00010"}));
    EXPECT_TRUE(dlg->texts().isEmpty());
}

// Enter onto the last row, Down, a value and Enter, typed at once: Down shows
// nothing (a message there would take the value and its Enter). The Insert
// key is still refused with its message.
TEST_F(KeyboardEntryTest, DownOnTheLastRowOfTheMCLGridKeepsTheValueTypedNext)
{
    Fill();
    TProjMCLsForm form;
    const auto drive = Driving<TRoundSingleColumnForm>([&](TRoundSingleColumnForm* f) {
        TDbfGrid* grid = f->RoundDBGrid;
        ASSERT_TRUE(FocusReady(grid, false)); // the window gives the grid the focus
        for (int i = 0; i < 3; ++i)
            Press(Qt::Key_Down);
        Enter("5");
        EXPECT_EQ(Current(grid), std::make_pair(4, 1));
        Press(Qt::Key_Down);
        EXPECT_TRUE(dlg->texts().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_EQ(Current(grid), std::make_pair(4, 1));
        Enter("7");
        EXPECT_EQ(Current(grid), std::make_pair(4, 1));
        dlg->expectMessage("You cannot insert records into this table.");
        Press(Qt::Key_Insert);
        EXPECT_EQ(grid->RowCount(), 5);
        EXPECT_EQ(Current(grid), std::make_pair(4, 1));
        f->OKBtn->click();
    });
    form.AfterShow = [&](TRoundSingleColumnForm* f) { drive(f); };
    EXPECT_TRUE(form.Execute());
    EXPECT_EQ(Stored("MCL00001.dbf", "ByChemID"), (std::vector<std::string>{"00004|5|00010", "00005|7|00010"}));
    EXPECT_EQ(dlg->texts(), QStringList({"You cannot insert records into this table."}));
}

// Append starts the new row in its name column with the focus in the grid,
// after the previous row was left through its last column.
TEST_F(KeyboardEntryTest, AChemicalListTypedWithTheKeyboardOnly)
{
    MakeTable(prog, "CHEMbase.dbf",
              {Fc("G_CHEMID", 5), Fc("SHORT_NAME", 30), Fc("LONG_NAME", 75), Fc("D_UNITID", 5), Fc("PARAM_ID", 5),
               Fc("ALPH_ORD", 100), Fi("ZMR_INDEX")},
              {{"ByChemID", "G_CHEMID"}, {"ByChemAN", "ALPH_ORD"}},
              {{"00001", "TCE", "Trichloroethene", "00011", "00001", "TRICHLOROETHENE", ""}});
    TProjChemicalsForm form;
    ModalDriver modal;
    modal.Expect("ProjChemicalsForm", Driving<TProjChemicalsForm>([&](TProjChemicalsForm* f) {
        TDbfGrid* grid = f->ChemicalsDBGrid;
        // An empty list: one blank row, nothing modified yet.
        EXPECT_EQ(f->StatusPanel0->text(), "");
        ASSERT_TRUE(FocusReady(grid, false)); // the window gives the grid the focus
        EXPECT_EQ(Current(grid), std::make_pair(0, 0));
        const struct {
            const char* name;
            const char* unit;
        } typed[] = {{"Benzene", "ug/L"}, {"Toluene", "mg/L"}, {"Xylene", "ug/L"}};
        for (const auto& t : typed) {
            if (t.name != typed[0].name) {
                TabTo(f->AppendBtn);
                Press(Qt::Key_Space);
                ASSERT_TRUE(FocusReady(grid, false)); // the window gives the grid the focus
                EXPECT_EQ(Current(grid).second, 0) << t.name;
            }
            Enter(t.name, Qt::Key_Tab);
            EXPECT_EQ(Current(grid).second, 1) << t.name;
            Enter(t.unit, Qt::Key_Tab); // the last cell: on to the next control
            EXPECT_NE(QApplication::focusWidget(), grid);
        }
        EXPECT_EQ(f->StatusPanel0->text(), "Modified");
        SaveScreenshot(f, "KeyboardChemicals");
        TabTo(f->OKBtn);
        Press(Qt::Key_Space);
    }));
    EXPECT_TRUE(form.Execute());
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_EQ(Stored("CHEMLIST.dbf", "ByChemID"),
              (std::vector<std::string>{"00001|Benzene||||00011|BENZENE|False|False",
                                        "00002|Toluene||||00010|TOLUENE|False|False",
                                        "00003|Xylene||||00011|XYLENE|False|False"}));
    EXPECT_TRUE(dlg->texts().isEmpty());
}

// With the index on, a name typed into a new row and confirmed with Enter
// takes its place in the name order, and the row stays current there: the
// CHEMbase link chosen next goes to it, not to the row now where it was typed.
TEST_F(KeyboardEntryTest, LinkAfterASortedPostLinksThePostedRow)
{
    MakeTable(prog, "CHEMbase.dbf",
              {Fc("G_CHEMID", 5), Fc("SHORT_NAME", 30), Fc("LONG_NAME", 75), Fc("D_UNITID", 5), Fc("PARAM_ID", 5),
               Fc("ALPH_ORD", 100), Fi("ZMR_INDEX")},
              {{"ByChemID", "G_CHEMID"}, {"ByChemAN", "ALPH_ORD"}},
              {{"00001", "Acetone", "2-Propanone", "00010", "00001", "ACETONE", ""},
               {"00002", "Ethylbenzene", "Phenylethane", "00010", "00001", "ETHYLBENZENE", ""},
               {"00003", "Toluene", "Methylbenzene", "00010", "00001", "TOLUENE", ""},
               {"00004", "Xylene", "Dimethylbenzene", "00010", "00001", "XYLENE", ""}});
    const struct {
        QString typed;
        std::string stored; // the new chemical's row after OK
    } cases[] = {{"Ethylbenzene", "00002|Ethylbenzene|Phenylethane||00002|00010|ETHYLBENZENE|False|False"},
                 {"Acetone", "00002|Acetone|2-Propanone||00001|00010|ACETONE|False|False"},
                 {"Xylene", "00002|Xylene|Dimethylbenzene||00004|00010|XYLENE|False|False"}}; // stays last
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        NewProject();
        AddRow("CHEMLIST.dbf",
               {{"CHEM_ID", "00001"}, {"CHEM_SNAME", "Toluene"}, {"D_UNITID", "00010"}, {"ALPH_ORD", "TOLUENE"}});
        for (const char* t : {"ChmA_RNC.dbf", "ChmA_TMC.dbf", "ChmA_GRR.dbf", "ChmA_MCL.dbf", "ChmA_GRC.dbf"})
            AddRow(t, {{"ID_FLD", "00001"}});
        TProjChemicalsForm form;
        ModalDriver modal;
        modal.Expect("ProjChemicalsForm", Driving<TProjChemicalsForm>([&](TProjChemicalsForm* f) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            TDbfGrid* grid = f->ChemicalsDBGrid;
            ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->hasFocus(); }));
            ASSERT_TRUE(f->IndexOnCheckBox->isChecked());
            QTest::mouseClick(f->AppendBtn, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), grid);
            Enter(c.typed);
            EXPECT_EQ(grid->CellText(Current(grid).first, "CHEM_SNAME"), c.typed);
            const QList<QListWidgetItem*> items = f->ChemicalListBox->findItems(c.typed, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            QTest::mouseClick(f->ChemicalListBox->viewport(), Qt::LeftButton, {},
                              f->ChemicalListBox->visualItemRect(items[0]).center());
            QTest::mouseClick(f->SelectBtn, Qt::LeftButton);
            QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        }));
        EXPECT_TRUE(form.Execute());
        EXPECT_EQ(modal.Pending(), 0u);
        EXPECT_EQ(Stored("CHEMLIST.dbf", "ByChemID"),
                  (std::vector<std::string>{"00001|Toluene||||00010|TOLUENE||", c.stored}));
        EXPECT_TRUE(dlg->texts().isEmpty());
    }
}

// The same in every list editor that orders its rows by name: after Enter
// the new row is current at its place, so Delete takes it and the stored
// list is left as it was.
TEST_F(KeyboardEntryTest, DeleteAfterASortedPostDeletesThePostedRow)
{
    const struct {
        std::function<TListEditorForm*()> make;
        QString objectName, table, idField, nameField, stored, typed;
    } cases[] = {
        {[] { return new TProjStationsForm; }, "ProjStationsForm", "STATIONS.dbf", "STN_ID", "STN_NAME", "MW-2", "MW-1"},
        {[] { return new TProjRoundsDescForm; }, "ProjRoundsDescForm", "RND_CHEM.dbf", "RNC_ID", "RNC_DESC", "Spring",
         "Autumn"},
        {[] { return new TProjGWElevRoundsDescForm; }, "ProjGWElevRoundsDescForm", "RND_GWE.dbf", "RNG_ID", "RNG_DESC",
         "June", "April"},
        {[] { return new TProjRegionsDescForm; }, "ProjRegionsDescForm", "GRP_REG.dbf", "GRR_ID", "GRR_DESC",
         "Upgradient", "Background"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objectName.toStdString());
        NewProject();
        AddRow(c.table, {{c.idField, "00001"}, {c.nameField, c.stored}});
        if (c.table == "STATIONS.dbf")
            SetField(c.table, c.idField, "00001", "ALPH_ORD", GetAlphaOrderString(c.stored));
        const std::unique_ptr<TListEditorForm> form(c.make());
        ModalDriver modal;
        modal.Expect(c.objectName, Driving<TListEditorForm>([&](TListEditorForm* f) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            ASSERT_TRUE(QTest::qWaitFor([f] { return f->Grid->hasFocus(); }));
            QTest::mouseClick(f->AppendBtn, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), f->Grid);
            Enter(c.typed);
            EXPECT_EQ(f->Grid->CellText(Current(f->Grid).first, c.nameField), c.typed);
            QTest::mouseClick(f->DeleteBtn, Qt::LeftButton);
            QTest::mouseClick(f->OKBtn, Qt::LeftButton);
        }));
        EXPECT_TRUE(form->Execute());
        EXPECT_EQ(modal.Pending(), 0u);
        EXPECT_EQ(Stored(c.table).size(), 1u);
        EXPECT_EQ(StoredField(c.table, c.idField, "00001", c.nameField), c.stored);
        EXPECT_TRUE(dlg->texts().isEmpty()) << dlg->texts().join(" / ").toStdString();
    }
}

TEST_F(KeyboardEntryTest, AnEventListTypedWithTheKeyboardOnly)
{
    TProjRoundsDescForm form;
    ModalDriver modal;
    modal.Expect("ProjRoundsDescForm", Driving<TProjRoundsDescForm>([&](TProjRoundsDescForm* f) {
        TDbfGrid* grid = f->RoundDBGrid;
        EXPECT_EQ(f->StatusPanel0->text(), "");
        ASSERT_TRUE(FocusReady(grid, false)); // the window gives the grid the focus
        Enter("Spring 2030", Qt::Key_Tab);
        Enter("2030-04-01", Qt::Key_Tab);
        TabTo(f->AppendBtn);
        Press(Qt::Key_Space);
        ASSERT_TRUE(FocusReady(grid, false)); // the window gives the grid the focus
        EXPECT_EQ(Current(grid), std::make_pair(1, 0));
        Enter("Autumn 2030", Qt::Key_Tab);
        Enter("2030-10-01");
        SaveScreenshot(f, "KeyboardEvents");
        TabTo(f->OKBtn);
        Press(Qt::Key_Space);
    }));
    EXPECT_TRUE(form.Execute());
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_EQ(Stored("RND_CHEM.dbf", "ByRncID"),
              (std::vector<std::string>{"00001|2030-04-01||Spring 2030|False|||||",
                                        "00002|2030-10-01||Autumn 2030|False|||||"}));
    EXPECT_TRUE(dlg->texts().isEmpty());
}

// Ten values of one event: five per chemical, the columns changed with Next
// and Previous reached from the grid with Ctrl+Shift+Tab; after each move the
// typing goes on in the grid.
TEST_F(KeyboardEntryTest, AnEventWithTenValuesTypedWithTheKeyboardOnly)
{
    Fill();
    TColumnGridConfig c;
    c.DataTable = "RNC00001.dbf";
    c.ListID = "00001";
    c.ColumnKind = "CHEMICALS";
    c.StnTemplateID = c.ChemTemplateID = "00000";
    TRoundSingleColumnForm form;
    const auto drive = Driving<TRoundSingleColumnForm>([&](TRoundSingleColumnForm* f) {
        TDbfGrid* grid = f->RoundDBGrid;
        ASSERT_TRUE(FocusReady(grid, false)); // the window gives the grid the focus
        EXPECT_EQ(Current(grid), std::make_pair(0, 1)); // the first value, not the station
        for (const char* v : {"1", "2", "3", "4", "5"})
            Enter(v);
        auto press = [&](QPushButton* button) {
            Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
            for (int i = 0; i < 6 && QApplication::focusWidget() != button; ++i)
                Press(Qt::Key_Tab, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), button);
            Press(Qt::Key_Space);
            ASSERT_TRUE(FocusReady(grid, false)); // the window gives the grid the focus
        };
        press(f->NextBtn);
        EXPECT_EQ(f->ColumnComboBox->currentText(), "Benzene");
        EXPECT_EQ(Current(grid), std::make_pair(4, 1)); // the row it was on
        Press(Qt::Key_Home, Qt::ControlModifier); // the station column of the first row
        for (const char* v : {"10", "20", "30", "40", "50"})
            Enter(v);
        press(f->PrevBtn);
        EXPECT_EQ(f->ColumnComboBox->currentText(), "Arsenic");
        Enter("0.5"); // the last row again
        SaveScreenshot(f, "KeyboardEventValues");
        f->OKBtn->click();
    });
    form.AfterShow = [&](TRoundSingleColumnForm* f) { drive(f); };
    EXPECT_TRUE(form.Execute(c, "Spring"));
    EXPECT_EQ(Stored("RNC00001.dbf", "ByChemID"),
              (std::vector<std::string>{"00001|00001|1|00010", "00002|00001|2|00010", "00003|00001|3|00010",
                                        "00004|00001|4|00010", "00005|00001|0.5|00010", "00001|00002|10|00010",
                                        "00002|00002|20|00010", "00003|00002|30|00010", "00004|00002|40|00010",
                                        "00005|00002|50|00010"}));
    EXPECT_TRUE(dlg->texts().isEmpty());
}

TEST_F(KeyboardEntryTest, TheCoordinatesGridOpensOnTheFirstCoordinate)
{
    Fill();
    TProjCoordsForm form;
    ModalDriver modal;
    modal.Expect("ProjCoordsForm", Driving<TProjCoordsForm>([&](TProjCoordsForm* f) {
        TDbfGrid* grid = f->CoordsDBGrid;
        ASSERT_TRUE(FocusReady(grid, false)); // the window gives the grid the focus
        EXPECT_EQ(Current(grid), std::make_pair(0, 1));
        Enter("100", Qt::Key_Tab);
        Enter("200");
        f->OKBtn->click();
    }));
    form.Execute();
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_EQ(StoredField("CRD00001.dbf", "STN_ID", "00001", "CRD_FIELD1"), "100");
    EXPECT_EQ(StoredField("CRD00001.dbf", "STN_ID", "00001", "CRD_FIELD2"), "200");
    EXPECT_TRUE(dlg->texts().isEmpty());
}


// Return presses the button that has the focus: Append, then OK; the names
// typed with Enter on the last row stay apart.
TEST_F(KeyboardEntryTest, ReturnPressesTheFocusedButtonsOfAListEditor)
{
    TProjStationsForm form;
    ModalDriver modal;
    modal.Expect("ProjStationsForm", Driving<TProjStationsForm>([&](TProjStationsForm* f) {
        TDbfGrid* grid = f->StationsDBGrid;
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
        Enter("MW-1");
        for (const char* name : {"MW-2", "MW-3"}) {
            TabTo(f->AppendBtn);
            Press(Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), grid);
            EXPECT_EQ(Current(grid), std::make_pair(grid->RowCount() - 1, 0));
            Enter(name);
        }
        TabTo(f->OKBtn);
        Press(Qt::Key_Return);
    }));
    EXPECT_TRUE(form.Execute());
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_EQ(Stored("STATIONS.dbf", "ByStnID"),
              (std::vector<std::string>{"00001|MW-1|MW0000001|False|False", "00002|MW-2|MW0000002|False|False",
                                        "00003|MW-3|MW0000003|False|False"}));
    EXPECT_TRUE(dlg->texts().isEmpty());
}
