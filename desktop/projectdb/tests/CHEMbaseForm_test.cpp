// The CHEMbase window, its insert window and property editors, on a private
// program folder: what OK writes, what Cancel and failures leave alone.

#include "CHEMbaseForm.h"
#include "CHEMbaseProps.h"
#include "CHEMbaseUtils.h"
#include "CheckOnLeaving.h"
#include "Commands.h"
#include "DbfGrid.h"
#include "ProjDbTestSupport.h"
#include "ProjectUtils.h"

#include "../../testsupport/GridKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QToolButton>
#include "ScriptedDialogs.h"
#include <QMap>

using namespace projdb_test;

namespace {

// Builds the five global tables in the program folder that every test starts from. CHEMbase holds
// IDs 00001, 00002, 00003, 00005 and 00006, so the highest given ID is 6 and inserts get 00007,
// 00008 and so on. PARAM_ID splits the chemicals into classes: 00001 for Benzene, TCE and Toluene,
// 00002 for Chloride and Bromide. Each property table has a row for every chemical, left blank for
// chemicals of the other class.
void MakeCHEMbaseTables(const QString& prog)
{
    // CAS_ID is CAS_NO with each dash-separated group padded to seven digits: "71-43-2" gives
    // 0000071, 0000043, 0000002, joined as "000007100000430000002". Padding makes string order
    // follow numeric order on the ByCasID tag.
    MakeTable(prog, "CHEMbase.dbf",
              {Fc("G_CHEMID", 5), Fc("CAS_NO", 20), Fc("CAS_ID", 50), Fc("SHORT_NAME", 30), Fc("LONG_NAME", 75),
               Fc("D_UNITID", 5), Fc("PARAM_ID", 5), Fc("ALPH_ORD", 100), Fi("ZMR_INDEX")},
              {{"ByChemID", "G_CHEMID"}, {"ByCasID", "CAS_ID"}, {"ByChemAN", "ALPH_ORD"}, {"ByParam", "PARAM_ID"}},
              {{"00001", "71-43-2", "000007100000430000002", "Benzene", "Benzene", "00010", "00001", "BENZENE", ""},
               {"00002", "", "", "Chloride", "Chloride", "00010", "00002", "CHLORIDE", "12"},
               {"00003", "", "", "Bromide", "Bromide", "00010", "00002", "BROMIDE", "14"},
               {"00005", "79-01-6", "000007900000010000006", "TCE", "Trichloroethene", "00011", "00001",
                "TRICHLOROETHENE", ""},
               {"00006", "", "", "Toluene", "Toluene", "00010", "00001", "TOLUENE", "0"}});
    // TCE's row has HALO_ID blank and NHALOGENS 3, which the halogen test relies on. Benzene's
    // MW_REFID points at reference 00001.
    MakeTable(prog, "CHB00001.dbf",
              {Fc("G_CHEMID", 5), Fc("FORMULA", 60), Fc("FORM_REFID", 5), Fc("MW", 15), Fc("MW_REFID", 5),
               Fc("KOC", 15), Fc("KOC_REFID", 5), Fc("SOL", 15), Fc("SOL_REFID", 5), Fc("NHALOGENS", 10),
               Fc("HALO_ID", 5)},
              {{"ByChemID", "G_CHEMID"}},
              {{"00001", "C6H6", "00000", "78.11", "00001", "59", "00000", "1750", "00000", "", "00000"},
               {"00005", "C2HCl3", "00000", "131.4", "00000", "", "00000", "", "00000", "3", ""},
               {"00006", "C7H8", "00000", "92.14", "00000", "", "00000", "", "00000", "", "00000"},
               {"00002", "", "", "", "", "", "", "", "", "", ""},
               {"00003", "", "", "", "", "", "", "", "", "", ""}});
    // Values for the class 00002 chemicals. The deletion test rewrites this table with the 00006
    // row missing.
    MakeTable(prog, "CHB00002.dbf",
              {Fc("G_CHEMID", 5), Fc("FORMULA", 60), Fc("FORM_REFID", 5), Fc("MW", 15), Fc("MW_REFID", 5),
               Fc("KOC", 15), Fc("KOC_REFID", 5)},
              {{"ByChemID", "G_CHEMID"}},
              {{"00002", "Cl", "00000", "35.45", "00000", "", "00000"},
               {"00003", "Br", "00000", "79.9", "00000", "", "00000"},
               {"00001", "", "", "", "", "", ""},
               {"00005", "", "", "", "", "", ""},
               {"00006", "", "", "", "", "", ""}});
    // RDXbase gets one identical row per chemical, with both logical fields false.
    std::vector<std::vector<std::string>> rdx;
    for (const char* id : {"00001", "00002", "00003", "00005", "00006"})
        rdx.push_back({id, "F", "F", "", "", "00000", "00000"});
    MakeTable(prog, "RDXbase.dbf",
              {Fc("G_CHEMID", 5), FixtureField("RDC_VAR", pd::DbfFieldType::Logical),
               FixtureField("OXC_VAR", pd::DbfFieldType::Logical), Fc("RDC_NELEC", 15), Fc("OXC_NELEC", 15),
               Fc("RDC_REFID", 5), Fc("OXC_REFID", 5)},
              {{"ByChemID", "G_CHEMID"}}, rdx);
    // Two references, tagged by short name; no test changes this table, so its bytes serve as a
    // control.
    MakeTable(prog, "REFbase.dbf", {Fc("REF_ID", 5), Fc("SHORT_NAME", 50)}, {{"BySName", "SHORT_NAME"}},
              {{"00001", "Howard 1990"}, {"00002", "Mackay 1992"}});
}

// The tables Snapshot compares byte for byte, each together with its .pdx sidecar.
const QStringList kGlobalTables = {"CHEMbase.dbf", "CHB00001.dbf", "CHB00002.dbf", "RDXbase.dbf", "REFbase.dbf"};

// The bytes of the global tables and their sidecars.
QMap<QString, QByteArray> Snapshot(const QString& prog)
{
    QMap<QString, QByteArray> files;
    for (const QString& t : kGlobalTables)
        for (const QString& f : {t, t + ".pdx"}) {
            // A file that cannot be opened maps to "missing", so a table or sidecar that appears
            // or vanishes also changes the snapshot.
            QFile file(prog + "/" + f);
            files[f] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
        }
    return files;
}

bool WorkFolderLeft(const QString& prog)
{
    // True while any directory matching ~CHEMbase* remains in the program folder, hidden ones
    // included. Tests use it to check that OK, Cancel, the close box and a failed opening all
    // remove the window's work folder.
    return !QDir(prog).entryList({"~CHEMbase*"}, QDir::Dirs | QDir::Hidden).isEmpty();
}

// Reads one field of the row with G_CHEMID equal to id from a table in any folder, program or
// work. It returns "<no row>" when locate finds nothing, which tests use to prove a row was
// deleted.
QString Field(const QString& folder, const QString& table, const QString& id, const std::string& field)
{
    pd::DbfTable t;
    t.setDatabaseName(folder.toStdString());
    t.setTableName(table.toStdString());
    t.open();
    QString value = QStringLiteral("<no row>");
    // Every table passed here must have a G_CHEMID field, which the property, RDX and work tables
    // all do.
    if (t.locate("G_CHEMID", {id.toStdString()}))
        value = QString::fromStdString(t.getString(field));
    t.close();
    return value;
}

class CHEMbaseTest : public ProjDbTest {
protected:
    // The tables must exist before the form is built, since FormShow reads them.
    void SetUp() override
    {
        ProjDbTest::SetUp();
        MakeCHEMbaseTables(prog);
        form = std::make_unique<TCHEMbaseForm>(mainForm.get());
    }
    // Removes work tables left by tests that end without OK or Cancel
    // (ProtectedChemicalIsNotDeleted ends that way). It also clears the mid-write hook so a
    // failing hook cannot reach the next test.
    void TearDown() override
    {
        if (!CHEMbaseWorkFolder().isEmpty())
            DeleteCHEMbaseTempTables();
        form.reset();
        pd::setDbfMidWriteHook(nullptr);
        ProjDbTest::TearDown();
    }
    // Opens the property editor on a row of the class shown.
    TCHEMbasePropsForm* EditRow(int row)
    {
        EXPECT_TRUE(form->CHEMlistDBGrid->GoToRow(row));
        return form->OpenPropertyEditor();
    }
    std::unique_ptr<TCHEMbaseForm> form;
};

TEST_F(CHEMbaseTest, ClassWithoutChemicalsShowsOneEmptyRowAndStoresNothing)
{
    const auto before = Snapshot(prog);
    ASSERT_TRUE(form->FormShow());
    // Combo index i shows the class with PARAM_ID i+1. Index 2 (00003) has no chemicals yet, so
    // the grid shows one blank row and the sort choice is hidden.
    form->ListItemsComboBoxChange(2);
    EXPECT_EQ(form->CHEMlistDBGrid->RowCount(), 1);
    EXPECT_EQ(form->CHEMlistDBGrid->CellText(0, "LONG_NAME"), "");
    EXPECT_TRUE(form->SortItemsRadioGroup->isHidden());
    form->OkBtnClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // OK with nothing changed must rewrite no table, not even with identical contents, since the
    // sidecars are compared too.
    EXPECT_EQ(Snapshot(prog), before);
    EXPECT_FALSE(WorkFolderLeft(prog));
}

TEST_F(CHEMbaseTest, InsertionsTakeConsecutiveIdsAndOkWritesThemWithTags)
{
    ASSERT_TRUE(form->FormShow());
    // Xylene goes in through the insert window and takes 00007. Ethylbenzene goes through
    // InsertCHEMbaseChemical and takes 00008, in the class shown (00001). After switching to index
    // 2, Temperature takes 00009 with PARAM_ID 00003.
    TCHEMbaseInsertForm* insert = GetCHEMbaseInsertForm();
    insert->FormShow();
    insert->LongNameEditBox->setText("Xylene");
    insert->ShortNameEditBox->setText("Xyl");
    insert->CASNoEditBox->setText("1330-20-7");
    insert->OkBtnClick();
    EXPECT_EQ(insert->result(), QDialog::Accepted);
    ASSERT_TRUE(InsertCHEMbaseChemical("Ethylbenzene", "EB", ""));
    EXPECT_EQ(CurrentChemID, "00008");
    form->ListItemsComboBoxChange(2);
    ASSERT_TRUE(InsertCHEMbaseChemical("Temperature", "Temp", ""));
    form->OkBtnClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);

    EXPECT_EQ(Field(prog, "CHEMbase.dbf", "00007", "LONG_NAME"), "Xylene");
    // 1330-20-7 padded per group: 0001330, 0000020, 0000007.
    EXPECT_EQ(Field(prog, "CHEMbase.dbf", "00007", "CAS_ID"), "000133000000200000007");
    // A new chemical gets D_UNITID 00010, the same unit as most seeded rows.
    EXPECT_EQ(Field(prog, "CHEMbase.dbf", "00007", "D_UNITID"), "00010");
    EXPECT_EQ(Field(prog, "CHEMbase.dbf", "00008", "PARAM_ID"), "00001");
    EXPECT_EQ(Field(prog, "CHEMbase.dbf", "00009", "PARAM_ID"), "00003");
    // A new chemical gets a row in every property table, whatever its class.
    for (const QString t : {"CHB00001.dbf", "CHB00002.dbf", "RDXbase.dbf"})
        EXPECT_EQ(Field(prog, t, "00009", "G_CHEMID"), "00009") << t.toStdString();
    // Every rewritten table has its tags again.
    for (const auto& [table, tag] : std::vector<std::pair<QString, std::string>>{
             {"CHEMbase.dbf", "ByCasID"}, {"CHEMbase.dbf", "ByChemAN"}, {"CHEMbase.dbf", "ByParam"},
             {"CHB00001.dbf", "ByChemID"}, {"RDXbase.dbf", "ByChemID"}})
        EXPECT_NO_THROW(Rows(prog, table, tag)) << table.toStdString() << " " << tag;
    // The stored highest ID follows the three insertions.
    EXPECT_EQ(ReadCHEMbaseMax(), 9);
    EXPECT_FALSE(WorkFolderLeft(prog));
}

TEST_F(CHEMbaseTest, ProtectedChemicalIsNotDeleted)
{
    ASSERT_TRUE(form->FormShow());
    // Class 00002 sorted by ALPH_ORD, so row 0 is Bromide.
    form->ListItemsComboBoxChange(1); // Bromide, Chloride
    ASSERT_TRUE(form->CHEMlistDBGrid->GoToRow(0));
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("Bromide cannot be deleted from CHEMbase - it is required for calculations included in the "
                      "Pelk Tool Kit.");
    form->DeleteBtnClick();
    // The refusal leaves both rows in the grid.
    EXPECT_EQ(form->CHEMlistDBGrid->RowCount(), 2);
}

TEST_F(CHEMbaseTest, DeleteThenCancelLeavesTheTablesAsTheyWere)
{
    const auto before = Snapshot(prog);
    ASSERT_TRUE(form->FormShow());
    // Class 00001 sorted by name: Benzene, Toluene, Trichloroethene.
    ASSERT_TRUE(form->CHEMlistDBGrid->GoToRow(0)); // Benzene
    form->DeleteBtnClick();
    EXPECT_EQ(form->CHEMlistDBGrid->RowCount(), 2);
    // Deletion works on the copies in the work folder: the work copy of the class 00001 properties
    // has lost Benzene's row while the program folder is untouched.
    EXPECT_EQ(Field(CHEMbaseWorkFolder(), "TMP00001.dbf", "00001", "G_CHEMID"), "<no row>");
    form->CancelBtnClick();
    EXPECT_EQ(Snapshot(prog), before);
    EXPECT_FALSE(WorkFolderLeft(prog));
}

TEST_F(CHEMbaseTest, DeletionReportsAMissingPropertyRowAndGoesOn)
{
    // Rewrites the class 00002 table without a row for 00006, so deleting Toluene finds nothing to
    // remove there.
    MakeTable(prog, "CHB00002.dbf", {Fc("G_CHEMID", 5), Fc("FORMULA", 60), Fc("FORM_REFID", 5), Fc("MW", 15),
                                     Fc("MW_REFID", 5), Fc("KOC", 15), Fc("KOC_REFID", 5)},
              {{"ByChemID", "G_CHEMID"}}, {{"00002", "Cl", "00000", "35.45", "00000", "", "00000"}});
    ASSERT_TRUE(form->FormShow());
    ASSERT_TRUE(form->CHEMlistDBGrid->GoToRow(1)); // Toluene
    pd::ScriptedDialogs dlg;
    // The missing row is reported, but the deletion still removes Toluene's rows from the RDX and
    // class 00001 work copies.
    dlg.expectMessage("ERROR: ID 00006 was not found in the Inorganic chemical properties .");
    form->DeleteBtnClick();
    const QString work = CHEMbaseWorkFolder();
    EXPECT_EQ(Field(work, "TMP_RDX.dbf", "00006", "G_CHEMID"), "<no row>");
    EXPECT_EQ(Field(work, "TMP00001.dbf", "00006", "G_CHEMID"), "<no row>");
    form->CancelBtnClick();
}

TEST_F(CHEMbaseTest, SortChangeKeepsHeldEdits)
{
    ASSERT_TRUE(form->FormShow());
    ASSERT_TRUE(InsertCHEMbaseChemical("Aniline", "Ani", "62-53-3"));
    // The insertion is held and not yet in the list; changing the sort applies it and clears the
    // pending flag.
    EXPECT_TRUE(CHEMbaseListPending);
    form->SortByCasRadio->setChecked(true);
    EXPECT_EQ(CHEMbaseSortIndex, "ByCasID");
    EXPECT_FALSE(CHEMbaseListPending);
    ASSERT_EQ(form->CHEMlistDBGrid->RowCount(), 4);
    // Blank CAS numbers first, then 62-53-3, 71-43-2, 79-01-6.
    EXPECT_EQ(form->CHEMlistDBGrid->CellText(1, "LONG_NAME"), "Aniline");
    // Padded CAS_ID order puts 62-53-3 (0000062…) before 71-43-2 and 79-01-6, and Toluene's blank
    // CAS first.
    EXPECT_EQ(form->CHEMlistDBGrid->CellText(3, "LONG_NAME"), "Trichloroethene");
    form->OkBtnClick();
    EXPECT_EQ(Field(prog, "CHEMbase.dbf", "00007", "LONG_NAME"), "Aniline");
}

TEST_F(CHEMbaseTest, InorganicKocChangeReachesOnlyItsTable)
{
    const auto before = Snapshot(prog);
    ASSERT_TRUE(form->FormShow());
    form->ListItemsComboBoxChange(1);
    // Row 0 is Bromide and row 1 is Chloride.
    TCHEMbasePropsForm* editor = EditRow(1); // Chloride
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->LongNameEditBox->text(), "Chloride");
    editor->KocEditBox->setText("12.5");
    // Back stores Chloride's Koc to the work copy and shows Bromide.
    editor->BackBtnClick();
    EXPECT_EQ(editor->LongNameEditBox->text(), "Bromide");
    editor->OkBtnClick();
    form->AfterPropertyEditor();
    form->OkBtnClick();
    const auto after = Snapshot(prog);
    // Only the class 00002 table is rewritten. Its ByChemID tag must still be readable, and every
    // other global table keeps its bytes.
    EXPECT_EQ(Field(prog, "CHB00002.dbf", "00002", "KOC"), "12.5");
    EXPECT_NO_THROW(Rows(prog, "CHB00002.dbf", "ByChemID"));
    for (const QString f : {"CHEMbase.dbf", "CHB00001.dbf", "RDXbase.dbf", "REFbase.dbf"})
        EXPECT_EQ(after[f], before[f]) << f.toStdString();
}

TEST_F(CHEMbaseTest, PropertyEditorHalogensAndNumbers)
{
    ASSERT_TRUE(form->FormShow());
    // Row 2 is Trichloroethene, whose blank HALO_ID shows as "None".
    TCHEMbasePropsForm* editor = EditRow(2); // Trichloroethene: HALO_ID blank, NHALOGENS 3
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->nHalogensEditBox->isEnabled());
    EXPECT_EQ(editor->nHalogensEditBox->text(), "3");
    EXPECT_EQ(editor->HalogensComboBox->currentText(), "None");
    EXPECT_EQ(editor->HalogensComboBox->count(), 3); // Chloride, Bromide, None

    // Picking a halogen and then None again disables the count box.
    editor->HalogensComboBox->setCurrentIndex(0);
    editor->HalogensComboBox->setCurrentIndex(2);
    EXPECT_FALSE(editor->nHalogensEditBox->isEnabled());
    {
        pd::ScriptedDialogs dlg;
        // Each invalid number is refused with a message. The box returns to its stored text: 131.4
        // for MW, blank for Koc.
        dlg.expectMessage("12a is not a valid number.").expectMessage("x is not a valid number.");
        editor->MWEditBox->setText("12a");
        EXPECT_EQ(editor->MWEditBox->text(), "131.4");
        editor->KocEditBox->setText("x");
        EXPECT_EQ(editor->KocEditBox->text(), "");
    }
    EXPECT_FALSE(editor->FieldChanged("MW"));
    editor->MWEditBox->setText(""); // cleared in one step: nothing written
    editor->NextbtnClick(); // on the last chemical: the same one again
    EXPECT_EQ(editor->LongNameEditBox->text(), "Trichloroethene");
    EXPECT_FALSE(editor->NextBtn->isEnabled());
    EXPECT_FALSE(editor->BottomBtn->isEnabled());
    const QString work = CHEMbaseWorkFolder();
    // Choosing None stored HALO_ID as 00000 in place of the blank. NHALOGENS keeps 3 although its
    // box was disabled, and MW keeps 131.4 because clearing wrote nothing.
    EXPECT_EQ(Field(work, "TMP00001.dbf", "00005", "HALO_ID"), "00000");
    EXPECT_EQ(Field(work, "TMP00001.dbf", "00005", "NHALOGENS"), "3");
    EXPECT_EQ(Field(work, "TMP00001.dbf", "00005", "MW"), "131.4");
    EXPECT_EQ(Field(work, "TMP00001.dbf", "00005", "KOC"), "");
    editor->CancelBtnClick();
    form->AfterPropertyEditor();
}

TEST_F(CHEMbaseTest, PropertyEditorRefusesBlankAndDuplicateNames)
{
    ASSERT_TRUE(form->FormShow());
    TCHEMbasePropsForm* editor = EditRow(1); // Toluene
    ASSERT_NE(editor, nullptr);
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("You must enter a chemical name.")
        .expectMessage("That name is already used for another chemical in CHEMbase.  Please enter a new name.")
        .expectMessage("That name is already used for another chemical in CHEMbase.  Please enter a new name.");
    // Blank names are refused and the box returns to the stored name.
    editor->LongNameEditBox->setText("  ");
    EXPECT_FALSE(CheckEditNow(editor->LongNameEditBox));
    EXPECT_EQ(editor->LongNameEditBox->text(), "Toluene");
    // Name checks trim spaces and ignore case, so " benzene " clashes with Benzene.
    editor->LongNameEditBox->setText(" benzene ");
    EXPECT_FALSE(CheckEditNow(editor->LongNameEditBox));
    EXPECT_EQ(editor->LongNameEditBox->text(), "Toluene");
    // Short names are checked against other chemicals' short names: "tce" matches TCE.
    editor->ShortNameEditBox->setText("tce");
    EXPECT_FALSE(CheckEditNow(editor->ShortNameEditBox));
    EXPECT_EQ(editor->ShortNameEditBox->text(), "Toluene");
    // A chemical's own name in another case is accepted.
    editor->LongNameEditBox->setText("toluene"); // its own name
    EXPECT_TRUE(CheckEditNow(editor->LongNameEditBox));
    editor->CancelBtnClick();
    form->AfterPropertyEditor();
}

TEST_F(CHEMbaseTest, PropertyEditorCancelKeepsTheChemicalsLeftByAStep)
{
    ASSERT_TRUE(form->FormShow());
    TCHEMbasePropsForm* editor = EditRow(0); // Benzene, Toluene, Trichloroethene
    ASSERT_NE(editor, nullptr);
    editor->FormulaEditBox->setText("X1");
    // Next and Back store each chemical's edits as it is left, so X1, X2 and X3 reach the work
    // copy. X4, typed on a chemical not left again before Cancel, is not stored.
    editor->NextbtnClick();
    editor->FormulaEditBox->setText("X2");
    editor->NextbtnClick();
    editor->FormulaEditBox->setText("X3");
    editor->BackBtnClick();
    editor->FormulaEditBox->setText("X4");
    editor->CancelBtnClick();
    form->AfterPropertyEditor();
    const QString work = CHEMbaseWorkFolder();
    EXPECT_EQ(Field(work, "TMP00001.dbf", "00001", "FORMULA"), "X1");
    EXPECT_EQ(Field(work, "TMP00001.dbf", "00006", "FORMULA"), "X2");
    EXPECT_EQ(Field(work, "TMP00001.dbf", "00005", "FORMULA"), "X3");
    // The editor's Cancel keeps what was already stored and the flag that the class 00001
    // properties changed. Only the list window's Cancel discards them, so the program folder keeps
    // its bytes.
    EXPECT_TRUE(OrganicPropsModified);
    const auto before = Snapshot(prog);
    form->CancelBtnClick();
    EXPECT_EQ(Snapshot(prog), before);
}

TEST_F(CHEMbaseTest, ProjectTableOfTheSameNameInTheProgramFolderIsKept)
{
    // A table named TMP_CHEM.dbf placed in the program folder must come through an insert and OK
    // byte for byte.
    MakeTable(prog, "TMP_CHEM.dbf", {Fc("CHEM_ID", 5), Fc("CHEM_SNAME", 30)}, {}, {{"00001", "Mine"}});
    QFile f(prog + "/TMP_CHEM.dbf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    ASSERT_TRUE(form->FormShow());
    ASSERT_TRUE(InsertCHEMbaseChemical("Xylene", "Xyl", ""));
    form->OkBtnClick();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST_F(CHEMbaseTest, DeletedHighestIdIsNotGivenAgain)
{
    ASSERT_TRUE(form->FormShow());
    // Toluene holds 00006, the highest ID.
    ASSERT_TRUE(form->CHEMlistDBGrid->GoToRow(1)); // Toluene, 00006
    form->DeleteBtnClick();
    form->OkBtnClick();
    EXPECT_EQ(Field(prog, "CHEMbase.dbf", "00006", "G_CHEMID"), "<no row>");
    TCHEMbaseForm again(mainForm.get());
    ASSERT_TRUE(again.FormShow());
    ASSERT_TRUE(InsertCHEMbaseChemical("Styrene", "Sty", ""));
    // The next ID is not the highest remaining row plus one (that would be 00006): the deleted
    // 00006 is not given again.
    EXPECT_EQ(CurrentChemID, "00007");
    again.CancelBtnClick();
}

TEST_F(CHEMbaseTest, RenamedChemicalsNewNameIsRefusedItsOldNameAccepted)
{
    ASSERT_TRUE(form->FormShow());
    TCHEMbasePropsForm* editor = EditRow(0); // Benzene
    ASSERT_NE(editor, nullptr);
    // Next stores the new name and OK keeps it, so name checks afterwards see Benzol, matched
    // case-insensitively, and no longer Benzene.
    editor->LongNameEditBox->setText("Benzol");
    editor->NextbtnClick();
    editor->OkBtnClick();
    form->AfterPropertyEditor();
    TCHEMbaseInsertForm* insert = GetCHEMbaseInsertForm();
    insert->FormShow();
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("That name is already used for another chemical in CHEMbase.  Please enter a new name.");
    insert->LongNameEditBox->setText("BENZOL");
    EXPECT_FALSE(CheckEditNow(insert->LongNameEditBox));
    insert->LongNameEditBox->setText("Benzene");
    EXPECT_TRUE(CheckEditNow(insert->LongNameEditBox));
    form->CancelBtnClick();
}

TEST_F(CHEMbaseTest, InsertWindowRefusesDuplicateCasAndBlankNames)
{
    ASSERT_TRUE(form->FormShow());
    TCHEMbaseInsertForm* insert = GetCHEMbaseInsertForm();
    insert->FormShow();
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("That CAS No. is already used for another chemical in CHEMbase.  Please enter a unique CAS "
                      "No., or leave the field blank.")
        .expectMessage("You did not specify the short chemical name - the insert process has been aborted.");
    // "71 43 2" clashes with 71-43-2, so CAS numbers are compared without regard to the separator.
    // The refused box is cleared.
    insert->CASNoEditBox->setText("71 43 2");
    EXPECT_FALSE(CheckEditNow(insert->CASNoEditBox));
    EXPECT_EQ(insert->CASNoEditBox->text(), "");
    insert->LongNameEditBox->setText("Phenol");
    // No short name: the insert is aborted, the window rejected and the grid keeps its three rows.
    insert->OkBtnClick();
    EXPECT_EQ(insert->result(), QDialog::Rejected);
    EXPECT_EQ(form->CHEMlistDBGrid->RowCount(), 3);
    form->CancelBtnClick();
}

// A failure at any write of the commit leaves all four tables as they were.
int g_failAt = 0, g_writes = 0;
// Counts every engine write and throws at the g_failAt-th, so each pass of the loop below fails a
// later write than the one before.
void FailingHook()
{
    if (++g_writes == g_failAt)
        throw std::runtime_error("disk full");
}

TEST_F(CHEMbaseTest, FailureWhileReplacingLeavesEveryTableAndTheWindowOpen)
{
    const auto before = Snapshot(prog);
    ASSERT_TRUE(form->FormShow());
    ASSERT_TRUE(InsertCHEMbaseChemical("Xylene", "Xyl", "")); // flags all four tables
    form->ListItemsComboBoxChange(0); // held edits applied: OK writes only the global tables
    EXPECT_FALSE(CHEMbaseListPending);
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    pd::setDbfMidWriteHook(FailingHook);
    int failures = 0;
    // Each pass fails one more write, until a pass gets through with no failure and the window is
    // accepted. 50 bounds the loop.
    for (g_failAt = 1; g_failAt < 50; ++g_failAt) {
        g_writes = 0;
        dlg.clearCalls();
        form->OkBtnClick();
        if (form->result() == QDialog::Accepted)
            break;
        ++failures;
        // Each failed OK shows one message, leaves every global table's bytes as before, keeps the
        // backup table open and keeps the window with its four rows, so the next pass can press OK
        // again.
        ASSERT_EQ(dlg.texts().size(), 1);
        EXPECT_TRUE(dlg.texts()[0].startsWith("ERROR: Could not write ")) << dlg.texts()[0].toStdString();
        EXPECT_EQ(Snapshot(prog), before) << "failure at write " << g_failAt;
        EXPECT_TRUE(GlobalBaseDM->CHEMbaseBackupTable.active());
        EXPECT_EQ(form->CHEMlistDBGrid->RowCount(), 4);
    }
    pd::setDbfMidWriteHook(nullptr);
    EXPECT_GE(failures, 3); // the third table's write was among them
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The pass that got through stored the insertion in every property table.
    EXPECT_EQ(Field(prog, "CHB00002.dbf", "00007", "G_CHEMID"), "00007");
}

TEST_F(CHEMbaseTest, TableHeldByAnotherProgramLeavesEveryTableAndTheWindowOpen)
{
    const auto before = Snapshot(prog);
    ASSERT_TRUE(form->FormShow());
    ASSERT_TRUE(InsertCHEMbaseChemical("Xylene", "Xyl", ""));
    {
        // An exclusive lock on CHB00001.dbf held for this block makes the opening of that table
        // fail during OK.
        LockHolder lock(prog + "/CHB00001.dbf");
        ASSERT_TRUE(lock.locked());
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR: Could not open CHB00001.dbf - file may be missing or in use by another program.");
        form->OkBtnClick();
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_EQ(Snapshot(prog), before);
        EXPECT_TRUE(GlobalBaseDM->CHEMbaseBackupTable.active());
    }
    // With the lock released the same window's OK stores everything.
    form->OkBtnClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Field(prog, "CHB00001.dbf", "00007", "G_CHEMID"), "00007");
}

TEST_F(CHEMbaseTest, CloseBoxActsAsCancel)
{
    const auto before = Snapshot(prog);
    ASSERT_TRUE(form->FormShow());
    ASSERT_TRUE(InsertCHEMbaseChemical("Xylene", "Xyl", ""));
    EXPECT_TRUE(WorkFolderLeft(prog));
    form->show();
    // The close box must discard the work folder as Cancel does.
    form->close();
    EXPECT_FALSE(WorkFolderLeft(prog));
    EXPECT_EQ(Snapshot(prog), before);
}

TEST_F(CHEMbaseTest, UnreadableGlobalTableStopsTheOpening)
{
    // A missing global table stops FormShow before any work folder is made.
    QFile::remove(prog + "/RDXbase.dbf");
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("ERROR: Could not open RDXbase.dbf - file may be missing or in use by another program.");
    EXPECT_FALSE(form->FormShow());
    EXPECT_FALSE(WorkFolderLeft(prog));
}

// Global > CHEMbase with no project open: insert, edit, OK.
// Edit opens the chemical the user moved to by keys; Enter in the list
// presses no button.
TEST_F(CHEMbaseTest, EditActsOnTheRowChosenByKeys)
{
    using namespace gridkeys;
    // Each Expect answers the next modal window with the given name, in order. Pending counts the
    // ones not yet reached.
    ModalDriver driver;
    QString chosen;
    driver.Expect("CHEMbaseForm", [&](QWidget* w) {
        auto* f = static_cast<TCHEMbaseForm*>(w);
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        TDbfGrid* grid = f->CHEMlistDBGrid;
        ASSERT_GE(grid->RowCount(), 3);
        ASSERT_TRUE(FocusReady(grid));
        // Two Down presses from row 0 reach row 2, and Return must neither close the window nor
        // move the row.
        grid->SetCurrentCell(0, 0);
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(grid->CurrentRow(), 2);
        chosen = grid->CellText(2, "LONG_NAME").trimmed();
        // The click is queued through a zero timer, so the editor opens only after this callback
        // returns.
        QTimer::singleShot(0, f, [f] { f->EditBtn->click(); });
    });
    driver.Expect("CHEMbaseOrganicsForm", [&](QWidget* w) {
        auto* f = static_cast<TCHEMbasePropsForm*>(w);
        EXPECT_EQ(f->LongNameEditBox->text(), chosen);
        f->CancelBtn->click();
    });
    driver.Expect("CHEMbaseForm", [](QWidget* w) { static_cast<TCHEMbaseForm*>(w)->CancelBtn->click(); });
    // ShowModal returns once the last expectation has pressed Cancel.
    form->ShowModal();
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_FALSE(chosen.isEmpty());
}

TEST_F(CHEMbaseTest, GlobalMenuInsertEditOkWithoutAProject)
{
    // Registers the menu commands so that GM_CHEMbase opens the window.
    RegisterProjectDbCommands();
    ModalDriver driver;
    driver.Expect("CHEMbaseForm", [](QWidget* w) {
        auto* f = static_cast<TCHEMbaseForm*>(w);
        QTimer::singleShot(0, f, [f] { f->InsertBtn->click(); });
    });
    driver.Expect("CHEMbaseInsertForm", [](QWidget* w) {
        auto* f = static_cast<TCHEMbaseInsertForm*>(w);
        f->LongNameEditBox->setText("Zylene");
        f->ShortNameEditBox->setText("Zyl");
        f->OkBtn->click();
    });
    driver.Expect("CHEMbaseForm", [](QWidget* w) {
        auto* f = static_cast<TCHEMbaseForm*>(w);
        // Zylene sorts last by name, so the last row is the new chemical.
        f->CHEMlistDBGrid->GoToRow(f->CHEMlistDBGrid->RowCount() - 1);
        QTimer::singleShot(0, f, [f] { f->EditBtn->click(); });
    });
    driver.Expect("CHEMbaseOrganicsForm", [](QWidget* w) {
        auto* f = static_cast<TCHEMbasePropsForm*>(w);
        EXPECT_EQ(f->LongNameEditBox->text(), "Zylene");
        f->MWEditBox->setText("106.2");
        f->OkBtn->click();
    });
    driver.Expect("CHEMbaseForm", [](QWidget* w) { static_cast<TCHEMbaseForm*>(w)->OkBtn->click(); });
    ASSERT_TRUE(mainForm->GM_CHEMbase->isEnabled());
    mainForm->GM_CHEMbase->trigger();
    EXPECT_EQ(driver.Pending(), 0u);
    // The MW typed in the editor reached the class 00001 property table in the program folder.
    EXPECT_EQ(GetCHEMbasePropertyValue("00007", "00001", "MW"), 106.2);
    EXPECT_EQ(GetCHEMbaseShortName("00007"), "Zyl");
    EXPECT_FALSE(WorkFolderLeft(prog));

    // A project linking the new chemical reads its MW.
    MakeTable(proj, "CHEMLIST.dbf",
              {Fc("CHEM_ID", 5), Fc("CHEM_SNAME", 30), Fc("G_CHEMID", 5), Fc("D_UNITID", 5), Fc("ALPH_ORD", 100)},
              {{"ByChemAN", "ALPH_ORD"}}, {{"00001", "Zyl", "00007", "00010", "ZYL"}});
    // Matches the one row of CHEMLIST. The project arrays are read from index 1.
    ChemicalCount = 1;
    bool error = true;
    DefineProjectChemicalArrays(error);
    ASSERT_FALSE(error);
    EXPECT_EQ(ProjChemParamID[1], "00001");
    EXPECT_DOUBLE_EQ(ProjChemMW[1], 106.2);
}

} // namespace

namespace {

// Pictures of the windows for a look by eye (run with
// --gtest_also_run_disabled_tests and PD_SCREENSHOT_DIR set, e.g. under Xvfb).
TEST_F(CHEMbaseTest, DISABLED_Screenshots)
{
    // Falls back to the system temp folder when the variable is not set.
    const QString dir = qEnvironmentVariable("PD_SCREENSHOT_DIR", QDir::tempPath());
    ASSERT_TRUE(form->FormShow());
    form->show();
    QCoreApplication::processEvents();
    form->grab().save(dir + "/CHEMbaseForm.png");
    TCHEMbaseInsertForm* insert = GetCHEMbaseInsertForm();
    insert->FormShow();
    insert->LongNameEditBox->setText("Xylene (mixed isomers)");
    insert->ShortNameEditBox->setText("Xylenes");
    insert->CASNoEditBox->setText("1330-20-7");
    insert->show();
    QCoreApplication::processEvents();
    insert->grab().save(dir + "/CHEMbaseInsertForm.png");
    insert->hide();
    ASSERT_TRUE(form->CHEMlistDBGrid->GoToRow(2));
    TCHEMbasePropsForm* editor = form->OpenPropertyEditor();
    ASSERT_NE(editor, nullptr);
    editor->show();
    QCoreApplication::processEvents();
    editor->grab().save(dir + "/CHEMbaseOrganicsForm.png");
    editor->CancelBtnClick();
    form->AfterPropertyEditor();
    form->CancelBtnClick();
}

} // namespace

namespace {

// The project window's "Edit CHEMbase" button opens the same window.
TEST_F(CHEMbaseTest, ProjectWindowButtonOpensTheWindow)
{
    RegisterProjectDbCommands();
    {
        pd::ScriptedDialogs dlg;
        ModalDriver modal;
        // Creating a project through the menu, with each dialog answered, opens the site map and
        // its CHEMbase button.
        dlg.expectFile(proj + "/Site.prj").expectMessage("New Project created successfully!");
        modal.Expect("ProjectDescForm", DescAnswer("R-1", "Site A"));
        modal.Expect("CreateProjectForm", CreationAnswer());
        MainForm->PM_New->trigger();
    }
    ASSERT_TRUE(SiteMapFormIsOpen);
    ASSERT_TRUE(SiteMapForm->SB_CHEMbase->isEnabled());
    const auto before = Snapshot(prog);
    ModalDriver modal;
    modal.Expect("CHEMbaseForm", [](QWidget* w) {
        auto* f = static_cast<TCHEMbaseForm*>(w);
        // Class 00001 is shown first, with its three chemicals.
        EXPECT_EQ(f->CHEMlistDBGrid->RowCount(), 3);
        f->CancelBtn->click();
    });
    SiteMapForm->SB_CHEMbase->click();
    EXPECT_EQ(modal.Pending(), 0u);
    // Cancel from the project window also leaves the program folder's bytes and no work folder.
    EXPECT_EQ(Snapshot(prog), before);
    EXPECT_FALSE(WorkFolderLeft(prog));
}

} // namespace
