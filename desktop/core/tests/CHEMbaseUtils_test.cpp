// The CHEMbase lookups, name lists and combos on a private program folder.

#include "CHEMbaseUtils.h"
#include "CoreTestSupport.h"
#include "DataModules.h"
#include "ProjectUtils.h"
#include "WorkTables.h"

#include <QComboBox>

#include <cerrno>
#include <initializer_list>

namespace {

class CHEMbaseUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        prog = MakeScratchFolder(QStringLiteral("chembase_") + info->name());
        pd::setProgramFolderOverride(prog);
        MakeTable(prog, "CHEMbase.dbf",
                  {C("G_CHEMID", 5), C("CAS_NO", 20), C("CAS_ID", 50), C("SHORT_NAME", 30), C("LONG_NAME", 75),
                   C("D_UNITID", 5), C("PARAM_ID", 5), C("ALPH_ORD", 100), I("ZMR_INDEX")},
                  {{"ByChemID", "G_CHEMID"}},
                  {{"00001", "71-43-2", "000007100000430000002", "Benzene", "BENZENE", "00010", "00001", "BENZENE",
                    ""},
                   {"00002", "", "", "Cl", "Chloride", "00010", "00002", "CHLORIDE", "12"},
                   {"00004", "", "", "Br", "Bromide", "00010", "00002", "BROMIDE", "14"},
                   {"00003", "", "", "Toluene", "Toluene", "00010", "00001", "TOLUENE", "0"}});
        MakeTable(prog, "CHB00001.dbf", {C("G_CHEMID", 5), C("MW", 15), C("KOC", 15)}, {{"ByChemID", "G_CHEMID"}},
                  {{"00001", "1.5e2", ""}, {"00003", "n/a", " 59 "}});
        MakeTable(prog, "REFbase.dbf", {C("REF_ID", 5), C("SHORT_NAME", 50)}, {{"BySName", "SHORT_NAME"}}, {});
    }
    void TearDown() override { pd::setProgramFolderOverride({}); }
    // The chemical ids of a global table, in the order of its tag ByChemID.
    std::vector<std::string> Ids(const char* table) const
    {
        pd::DbfTable t;
        t.setDatabaseName(prog.toStdString());
        t.setTableName(table);
        t.setIndexName("ByChemID"); // the sidecar is the table's own
        t.open();
        std::vector<std::string> found;
        for (t.first(); !t.eof(); t.next())
            found.push_back(t.getString("G_CHEMID"));
        return found;
    }
    // Working copies of CHEMbase and CHB00001 with a chemical added, ready to
    // be swapped in; the names `blocked` in the work folder are taken by
    // folders, so the old tables cannot be moved there.
    void MakeWorkCopies(std::initializer_list<const char*> blocked)
    {
        ASSERT_TRUE(CreateCHEMbaseWorkFolder());
        const QString work = CHEMbaseWorkFolder();
        MakeTable(work, TmpChemName,
                  {C("G_CHEMID", 5), C("CAS_ID", 50), C("LONG_NAME", 75), C("PARAM_ID", 5), C("ALPH_ORD", 100)}, {},
                  {{"00009", "", "New", "00001", "NEW"}});
        MakeTable(work, TmpOrganicName, {C("G_CHEMID", 5), C("MW", 15)}, {}, {{"00009", "1"}});
        for (const QString blocked : blocked) {
            ASSERT_TRUE(QDir(work).mkpath(blocked));
            QFile(work + "/" + blocked + "/x").open(QIODevice::WriteOnly);
        }
        CHEMbaseModified = OrganicPropsModified = true;
    }
    QString prog;
};

TEST_F(CHEMbaseUtilsTest, PropertyValues)
{
    pd::ScriptedDialogs dlg; // none of these shows a message
    const struct {
        const char *id, *param, *field;
        double expected;
    } cases[] = {
        {"00001", "00001", "MW", 150.0},      {"00003", "00001", "KOC", 59.0},
        {" 00001 ", "00001 ", "MW", 150.0},   {"00001", "00001", "KOC", -1e31}, // blank
        {"00003", "00001", "MW", -1e31},      // n/a
        {"00009", "00001", "MW", -1e31},      // no row
        {"00001", "1", "MW", -1e31},          {"00001", "0001a", "MW", -1e31},
        {"00001", "../CHEMbase", "MW", -1e31}, {"00001", "000001", "MW", -1e31},
        {"00001", "00001", "NOFIELD", -1e31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCHEMbasePropertyValue(c.id, c.param, c.field), c.expected)
            << c.id << " " << c.param << " " << c.field;
    EXPECT_EQ(GetCHEMbaseShortName("00003"), "Toluene");
    EXPECT_EQ(GetCHEMbaseShortName("00009"), "undefined");
}

TEST_F(CHEMbaseUtilsTest, MissingPropertyTableShowsTheOpenMessage)
{
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("ERROR: Could not open CHB00002.dbf - file may be missing or in use by another program.");
    EXPECT_EQ(GetCHEMbasePropertyValue("00002", "00002", "MW"), -1e31);
}

TEST_F(CHEMbaseUtilsTest, HalogenAndReferenceCombos)
{
    bool error = false;
    DefineHALObaseArrays(error);
    ASSERT_FALSE(error);
    QComboBox halo;
    FillHalogenComboBox(&halo);
    ASSERT_EQ(halo.count(), 3);
    EXPECT_EQ(halo.itemText(0), "Cl");
    EXPECT_EQ(halo.itemText(1), "Br");
    EXPECT_EQ(halo.itemText(2), "None");
    SetItemIndexForHalogenComboBox(&halo, "00004");
    EXPECT_EQ(halo.currentIndex(), 1);
    for (const char* id : {"00000", "", "00001"}) {
        SetItemIndexForHalogenComboBox(&halo, id);
        EXPECT_EQ(halo.currentIndex(), 2) << id;
    }
    EXPECT_EQ(HalogenIDOfItem(0), "00002");
    EXPECT_EQ(HalogenIDOfItem(2), "00000");
    EXPECT_EQ(HalogenIDOfItem(-1), "00000");

    DefineREFbaseArrays(error);
    ASSERT_FALSE(error);
    QComboBox refs;
    FillRefComboBox(&refs);
    ASSERT_EQ(refs.count(), 1);
    EXPECT_EQ(refs.itemText(0), "None");
    SetItemIndexForRefComboBox(&refs, "00001");
    EXPECT_EQ(refs.currentIndex(), 0);
    EXPECT_EQ(RefIDOfItem(0), "00000");
}

TEST_F(CHEMbaseUtilsTest, UniquenessIgnoresCaseAndBlanksAndTheChemicalItself)
{
    bool error = false;
    DefineCHEMbaseArrays(error);
    ASSERT_FALSE(error);
    ASSERT_EQ(CHEMbaseCount, 4);
    EXPECT_EQ(EditListIDs[3], "00004"); // physical order
    EXPECT_TRUE(LongNameExistsInCHEMbase("00000", " benzene ", CHEMbaseCount));
    EXPECT_FALSE(LongNameExistsInCHEMbase("00001", "Benzene", CHEMbaseCount));
    EXPECT_FALSE(LongNameExistsInCHEMbase(" 00001", "benzene", CHEMbaseCount));
    EXPECT_TRUE(ShortNameExistsInCHEMbase("00003", "cl", CHEMbaseCount));
    EXPECT_FALSE(ShortNameExistsInCHEMbase("00000", "Chloride", CHEMbaseCount));
    for (const char* cas : {"71 43 2", " 71-43-2", "71/43/2"})
        EXPECT_TRUE(CasIDExistsInCHEMbase("00000", GetAlphaOrderString(cas), CHEMbaseCount)) << cas;
    EXPECT_FALSE(CasIDExistsInCHEMbase("00001", GetAlphaOrderString("71 43 2"), CHEMbaseCount));
    EXPECT_FALSE(CasIDExistsInCHEMbase("00000", GetAlphaOrderString("71-43-3"), CHEMbaseCount));

    // A posted rename moves the entry: the new name is taken, the old one free.
    const QString renamed = QStringLiteral("Benzol");
    UpdateCHEMbaseListEntry("00001", &renamed, nullptr, nullptr);
    EXPECT_TRUE(LongNameExistsInCHEMbase("00000", "BENZOL", CHEMbaseCount));
    EXPECT_FALSE(LongNameExistsInCHEMbase("00000", "Benzene", CHEMbaseCount));
}

TEST_F(CHEMbaseUtilsTest, MaxIdIsTheLargerOfTheKeptAndTheStored)
{
    const struct {
        const char* file; // nullptr: no CHEMbase.max
        int expected;
    } cases[] = {{nullptr, 4}, {"9\r\n", 9}, {"2\n", 4}, {"abc", 4}, {"-7", 4}, {"", 4}};
    for (const auto& c : cases) {
        QFile::remove(prog + "/CHEMbase.max");
        if (c.file) {
            QFile f(prog + "/CHEMbase.max");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        bool error = true;
        EXPECT_EQ(GetCHEMbaseMaxChemID(error), c.expected) << (c.file ? c.file : "none");
        EXPECT_FALSE(error);
    }
}

TEST_F(CHEMbaseUtilsTest, TooManyChemicalsRefuseTheLoad)
{
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= MaxCHEMbaseChemicals + 1; ++i)
        rows.push_back({IntToIDString(i).toStdString(), "Name" + std::to_string(i)});
    MakeTable(prog, "CHEMbase.dbf", {C("G_CHEMID", 5), C("LONG_NAME", 75)}, {}, rows);
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("ERROR - CHEMbase holds 10001 chemicals; at most 10000 can be loaded; "
                      "CHEMbaseUtils.DefineCHEMbaseArrays.");
    bool error = false;
    DefineCHEMbaseArrays(error);
    EXPECT_TRUE(error);
    EXPECT_EQ(CHEMbaseCount, 0);
}

// The swap of the working copies into the global tables: when a table cannot
// be moved aside (here CHEMbase's sidecar, then CHB00001 itself), the commit
// journal puts every table back with its tags, one message says so, and no
// journal or old file is left.
TEST_F(CHEMbaseUtilsTest, ASwapThatCannotMoveATablePutsEveryTableBack)
{
    if (!GlobalBaseDM)
        GlobalBaseDM = new TGlobalBaseDM;
    const auto chem = Ids("CHEMbase.dbf"), organic = Ids("CHB00001.dbf");
    ASSERT_NO_FATAL_FAILURE(MakeWorkCopies({"OLD_CHEMbase.dbf.pdx", "OLD_CHB00001.dbf"}));
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR: Could not write CHB00001.dbf - CHEMbase was not changed.");
        EXPECT_FALSE(CopyTempTablesToCHEMbase());
    }
    CHEMbaseModified = OrganicPropsModified = false;
    DeleteCHEMbaseTempTables();
    EXPECT_EQ(Ids("CHEMbase.dbf"), chem);
    EXPECT_EQ(Ids("CHB00001.dbf"), organic);
    EXPECT_EQ(QDir(prog).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

// A swap whose undo fails as well: its message, and that of a save refused
// over it, say that only a new start puts the program's tables back (the
// recovery a start runs does).
TEST_F(CHEMbaseUtilsTest, ASwapWhoseUndoFailsSaysToStartTheProgramAgain)
{
    if (!GlobalBaseDM)
        GlobalBaseDM = new TGlobalBaseDM;
    const auto chem = Ids("CHEMbase.dbf"), organic = Ids("CHB00001.dbf");
    // The swap: CHB00001 cannot be moved aside, then CHEMbase cannot be put back.
    const auto swapFails = [&] {
        pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
        MakeWorkCopies({"OLD_CHB00001.dbf"});
        EXPECT_FALSE(CopyTempTablesToCHEMbase());
        CHEMbaseModified = OrganicPropsModified = false;
        DeleteCHEMbaseTempTables();
        EXPECT_EQ(dlg.texts().size(), 1) << dlg.texts().join(" | ").toStdString();
        return dlg.texts().value(0);
    };
    pd::setDbfWriteFaultHook([](pd::DbfWriteStep step, const std::string& path) {
        return step == pd::DbfWriteStep::Rename && QString::fromStdString(path).endsWith("/CHEMbase.dbf") ? EIO : 0;
    });
    const QString failed = swapFails();
    EXPECT_TRUE(failed.contains("the save could not be undone (cannot put back CHEMbase.dbf: Input/output error)"))
        << failed.toStdString();
    EXPECT_TRUE(failed.endsWith("): start the program again")) << failed.toStdString();
    const QString refused = swapFails();
    EXPECT_TRUE(refused.contains("the earlier save could not be undone (")) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith("): start the program again")) << refused.toStdString();
    pd::setDbfWriteFaultHook(nullptr);
    EXPECT_NO_THROW(pd::dbfRecoverFolder(prog.toStdString()));
    EXPECT_EQ(Ids("CHEMbase.dbf"), chem);
    EXPECT_EQ(Ids("CHB00001.dbf"), organic);
    // Any other folder keeps the project's advice.
    EXPECT_EQ(ProgramFolderUndoAdvice(prog.toStdString()), "start the program again");
    EXPECT_EQ(ProgramFolderUndoAdvice(QDir::tempPath().toStdString()), "");
}

} // namespace
