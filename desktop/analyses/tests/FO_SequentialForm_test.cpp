// The sequential decay-rate tool on a private copy of the example site,
// opened through the analyses menu and driven inside its modal showing: the
// worked example, the posting checks, the row rules and the scratch table.
#include "FO_SequentialForm.h"

#include "Commands.h"
#include "DataModules.h"
#include "DbfGrid.h"
#include "ScriptedDialogs.h"

#include "ExampleSiteTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

using namespace projdb_test;

namespace {

class SequentialTest : public ProjDbTest {
protected:
    void SetUp() override
    {
        ProjDbTest::SetUp();
        RegisterProjectDbCommands();
        RegisterSequentialCommands();
        ASSERT_NO_FATAL_FAILURE(analyses_test::OpenExampleSiteCopy(proj, prog));
    }
    void TearDown() override
    {
        UnregisterCommand("FO_SequentialForm.ShowModal");
        UnregisterCommand("VelocityConvertForm.ShowModal");
        UnregisterCommand("RateConversionForm.ShowModal");
        ProjDbTest::TearDown();
    }
    // Shows the dialog through the menu and runs `body` while it is shown.
    void WhileShown(std::function<void(TFO_SequentialForm*)> body)
    {
        ModalDriver driver;
        driver.Expect("FO_SequentialForm", [&](QWidget* w) {
            auto* f = static_cast<TFO_SequentialForm*>(w);
            body(f);
            f->OKBtn->click();
        });
        MainForm->MM_Sequential->trigger();
    }
    bool ScratchExists() const { return QFileInfo::exists(proj + "/SEQRATES.dbf"); }
    static QString Cell(TFO_SequentialForm* f, int row, const char* field)
    {
        return f->DBGrid->CellText(row, field).trimmed();
    }
    static bool Row(TFO_SequentialForm* f, int row, const QString& name, const QString& conc, const QString& total)
    {
        return f->DBGrid->SetCells(row, {{"CHEM_SNAME", name}, {"CONC", conc}, {"TOTAL", total}});
    }
};

TEST_F(SequentialTest, WorkedExampleAndTheScratchTable)
{
    pd::ScriptedDialogs dlg;
    bool shown = false;
    WhileShown([&](TFO_SequentialForm* f) {
        shown = true;
        EXPECT_EQ(f->windowTitle(), "First-Order Rates: Sequential Transformations");
        EXPECT_TRUE(ScratchExists());
        ASSERT_EQ(f->DBGrid->RowCount(), 4);
        EXPECT_EQ(Cell(f, 0, "TYPE"), "Parent");
        EXPECT_EQ(Cell(f, 3, "TYPE"), "Daughter");
        EXPECT_EQ(Cell(f, 1, "CHEM_SNAME"), "undefined");
        EXPECT_EQ(Cell(f, 1, "DEGRADATN"), "undefined");
        EXPECT_EQ(f->ChemTemplateComboBox->currentText(), "All chemicals");
        ASSERT_TRUE(Row(f, 0, "TCE", "100", "-0.5"));
        ASSERT_TRUE(Row(f, 1, "cis-1,2-DCE", "50", "-0.1"));
        f->SB_CalcRates->click();
        EXPECT_EQ(Cell(f, 0, "DEGRADATN"), "-0.5");
        EXPECT_EQ(Cell(f, 0, "PRODUCTN"), "n/a");
        // The project's molecular weights, as the rows store them.
        f->DBGrid->GoToRow(0);
        const double m0 = FieldTextTrimmed(DozaRorDM->GeneralTable, "CHEM_MW").toDouble();
        f->DBGrid->GoToRow(1);
        const double m1 = FieldTextTrimmed(DozaRorDM->GeneralTable, "CHEM_MW").toDouble();
        EXPECT_NEAR(m0, 131.4, 0.1);
        EXPECT_NEAR(m1, 96.9, 0.1);
        const double p = -(m1 / m0) * (100.0 / 50.0) * -0.5;
        EXPECT_EQ(Cell(f, 1, "PRODUCTN"), FloatToText7(p).trimmed());
        EXPECT_EQ(Cell(f, 1, "DEGRADATN"), FloatToText7(-0.1 - p).trimmed());
        // The first row without a chemical ends the calculation.
        EXPECT_EQ(Cell(f, 2, "DEGRADATN"), "undefined");
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ScratchExists());
    // A second showing starts again from four placeholder rows.
    WhileShown([&](TFO_SequentialForm* f) {
        ASSERT_EQ(f->DBGrid->RowCount(), 4);
        EXPECT_EQ(Cell(f, 0, "CHEM_SNAME"), "undefined");
        EXPECT_EQ(Cell(f, 0, "TOTAL"), "");
    });
    EXPECT_FALSE(ScratchExists());
}

// The posting checks in their order, each refusing the row.
TEST_F(SequentialTest, PostingChecks)
{
    pd::ScriptedDialogs dlg;
    WhileShown([&](TFO_SequentialForm* f) {
        const struct {
            const char *name, *conc, *total, *message;
        } cases[] = {
            {"undefined", "1", "-0.1", "Please define a project chemical name."},
            {"", "1", "-0.1", "Please define a project chemical name."},
            {"TCE", "1", "fast", "fast is not a valid rate value."},
            {"Benzene", "1", "-0.1", "BENZENE is not in the Project chemical list."},
            {"pH", "1", "-0.1",
             "PH does not have a valid molecular weight value, or is not linked to a chemical in CHEMbase."},
            {"TCE", "<1", "-0.1", "<1 is not a valid concentration value."},
            {"TCE", "0", "-0.1", "0 is not a valid concentration value."},
            {"TCE", "-2", "-0.1", "-2 is not a valid concentration value."},
        };
        for (const auto& c : cases) {
            dlg.expectMessage(c.message);
            EXPECT_FALSE(Row(f, 1, c.name, c.conc, c.total)) << c.message;
            EXPECT_EQ(Cell(f, 1, "CHEM_SNAME"), "undefined") << c.message;
        }
        // Empty texts pass; the stored row carries the chemical's id and weight.
        ASSERT_TRUE(Row(f, 1, " TCE ", "", ""));
        EXPECT_EQ(Cell(f, 1, "CHEM_SNAME"), "TCE");
        f->DBGrid->GoToRow(1);
        EXPECT_FALSE(FieldTextTrimmed(DozaRorDM->GeneralTable, "G_CHEMID").isEmpty());
        EXPECT_GT(FieldTextTrimmed(DozaRorDM->GeneralTable, "CHEM_MW").toDouble(), 0);
        // A chemical outside the chosen template is refused.
        const int t = f->ChemTemplateComboBox->findText("Chlorinated Ethenes");
        if (t >= 0) {
            f->ChemTemplateComboBox->setCurrentIndex(t);
            dlg.expectMessage("CHLORIDE is not in the Project chemical list.");
            EXPECT_FALSE(Row(f, 2, "Chloride", "1", "-0.1"));
        }
        EXPECT_EQ(dlg.pending(), 0u);
    });
}

// Append, Delete and the rows the grid may not add or remove; the chain
// ends at the first unusable row or at an empty parent concentration.
TEST_F(SequentialTest, RowsAndTheEndOfTheChain)
{
    pd::ScriptedDialogs dlg;
    WhileShown([&](TFO_SequentialForm* f) {
        EXPECT_FALSE(f->DBGrid->InsertRow());  // refused without a message
        EXPECT_EQ(f->DBGrid->RowCount(), 4);
        dlg.expectMessage("You must press the \"Delete\" button to delete records from this table.");
        f->DBGrid->GoToRow(2);
        EXPECT_FALSE(f->DBGrid->DeleteRow());
        f->DBGrid->GoToRow(0);
        dlg.expectMessage("Warning - The parent species cannot be deleted.");
        f->DeleteBtn->click();
        EXPECT_EQ(f->DBGrid->RowCount(), 4);
        f->AppendBtn->click();
        ASSERT_EQ(f->DBGrid->RowCount(), 5);
        EXPECT_EQ(Cell(f, 4, "TYPE"), "Daughter");
        EXPECT_EQ(Cell(f, 4, "CHEM_SNAME"), "undefined");
        dlg.expectMessage("Please define a project chemical name.");
        EXPECT_FALSE(f->DBGrid->SetCell(4, "CONC", "5"));
        f->DBGrid->GoToRow(4);
        f->DeleteBtn->click();
        EXPECT_EQ(f->DBGrid->RowCount(), 4);

        // Three daughters, the second without a chemical.
        ASSERT_TRUE(Row(f, 0, "PCE", "100", "-0.5"));
        ASSERT_TRUE(Row(f, 1, "TCE", "50", "-0.3"));
        ASSERT_TRUE(Row(f, 3, "cis-1,2-DCE", "20", "-0.2"));
        f->SB_CalcRates->click();
        EXPECT_NE(Cell(f, 1, "DEGRADATN"), "undefined");
        EXPECT_EQ(Cell(f, 2, "DEGRADATN"), "undefined");
        EXPECT_EQ(Cell(f, 2, "PRODUCTN"), "undefined");
        EXPECT_EQ(Cell(f, 3, "DEGRADATN"), "undefined");  // kept: the posting left it so
        // An empty parent concentration: only the parent gets rates.
        ASSERT_TRUE(Row(f, 0, "PCE", "", "-0.5"));
        ASSERT_TRUE(Row(f, 1, "TCE", "50", "-0.3"));
        f->SB_CalcRates->click();
        EXPECT_EQ(Cell(f, 0, "DEGRADATN"), "-0.5");
        EXPECT_EQ(Cell(f, 0, "PRODUCTN"), "n/a");
        EXPECT_EQ(Cell(f, 1, "DEGRADATN"), "undefined");
        EXPECT_EQ(dlg.pending(), 0u);
    });
}

// The worked example on a chain table of its own: the production rate, and a
// daughter using the rate stored (rounded) for the row before it.
TEST_F(SequentialTest, WorkedExampleRates)
{
    pd::ScriptedDialogs dlg;
    pd::DbfTable t;
    SetTableProperties(t, proj, "CHAIN.dbf", QString());
    using F = pd::DbfFieldDef;
    const auto C = pd::DbfFieldType::Character;
    t.createTable({F{"TYPE", C, 15}, F{"G_CHEMID", C, 5}, F{"CHEM_SNAME", C, 15}, F{"CHEM_MW", C, 15},
                   F{"CONC", C, 15}, F{"TOTAL", C, 15}, F{"DEGRADATN", C, 15}, F{"PRODUCTN", C, 15}});
    t.open();
    const char* rows[][5] = {{"00001", "131.4", "100", "-0.5"},
                             {"00002", "96.9", "50", "-0.1"},
                             {"00003", "62.5", "3", "-0.05"},
                             {"00004", "-1.0", "1", "-0.01"}};
    for (const auto& r : rows) {
        t.append();
        SetFieldText(t, "G_CHEMID", r[0]);
        SetFieldText(t, "CHEM_MW", r[1]);
        SetFieldText(t, "CONC", r[2]);
        SetFieldText(t, "TOTAL", r[3]);
        t.post();
    }
    CalculateDegradationAndProductionValues(t);
    std::vector<std::pair<QString, QString>> got;
    for (t.first(); !t.eof(); t.next())
        got.push_back({FieldTextTrimmed(t, "DEGRADATN"), FieldTextTrimmed(t, "PRODUCTN")});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_pair(QString("-0.5"), QString("n/a")));
    EXPECT_EQ(got[1], std::make_pair(QString("-0.8374429"), QString("0.7374429")));
    const double p3 = -(62.5 / 96.9) * (50.0 / 3.0) * -0.8374429;  // the stored rate
    EXPECT_EQ(got[2].second, FloatToText7(p3).trimmed());
    EXPECT_EQ(got[3], std::make_pair(QString("undefined"), QString("undefined")));
    // An unreadable total ends the calculation with its message.
    t.first();
    t.next();
    t.edit();
    SetFieldText(t, "TOTAL", "x");
    t.post();
    dlg.expectMessage("ERROR: Invalid TOTAL value in Record No. 2; "
                      "FO_Sequential.CalculateDegradationAndProductionValues.");
    CalculateDegradationAndProductionValues(t);
    t.close();
    EXPECT_EQ(dlg.pending(), 0u);
}

TEST_F(SequentialTest, ConversionDialogsOnlyClose)
{
    ModalDriver driver;
    driver.Expect("VelocityConvertForm", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    driver.Expect("RateConversionForm", [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    RunCommand("VelocityConvertForm.ShowModal");
    RunCommand("RateConversionForm.ShowModal");
}

} // namespace
