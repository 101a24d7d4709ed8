// The program's own loaders read the shipped global tables, and the shipped units convert
// by their physical factors.
#include "../../desktop/core/tests/CoreTestSupport.h"

#include "Declare.h"
#include "ProjectSchema.h"
#include "ProjectUtils.h"
#include "Units.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Points the program's loaders at a scratch program folder holding the shipped global tables, and
// at a project file in a second scratch folder. dialogs keeps the text of every message the code
// under test shows, so a test can assert that none appeared.
class GlobalArraysTest : public ::testing::Test {
protected:
    QString programFolder, projectFolder;
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};

    void SetUp() override
    {
        programFolder = MakeScratchFolder(QStringLiteral("global_arrays_bin"));
        pdtest::copyGlobalTables(programFolder.toStdString());
        // The override is set before any loader runs, so DefineUnitArrays and the other loaders
        // read the copied tables. TearDown clears it so later tests see the default folder again.
        pd::setProgramFolderOverride(programFolder);
        projectFolder = MakeScratchFolder(QStringLiteral("global_arrays_prj"));
        // Sets the project the chemical loaders read, inside the scratch project folder.
        ProjectFileName = projectFolder + QStringLiteral("/Site.prj");
    }
    void TearDown() override { pd::setProgramFolderOverride(QString()); }

    // CHEMLIST.dbf of the project with the given (CHEM_ID, G_CHEMID, CHEM_SNAME) rows.
    void makeChemList(const std::vector<std::array<const char*, 3>>& rows)
    {
        // The empty CHEMLIST.dbf is created from the new-project schema, so its fields and tags
        // match what the program itself creates.
        for (const TTableSchema& t : NewProjectTables())
            if (t.Name == QStringLiteral("CHEMLIST.dbf"))
                CreateTableFromSchema(projectFolder, t);
        pd::DbfTable t;
        t.setDatabaseName(projectFolder.toStdString());
        t.setTableName("CHEMLIST.dbf");
        t.open();
        for (const auto& r : rows) {
            t.append();
            t.setString("CHEM_ID", r[0]);
            t.setString("G_CHEMID", r[1]);
            t.setString("CHEM_SNAME", r[2]);
            // Every row gets display unit "00011" and a sort key made with the same
            // GetAlphaOrderString the program uses.
            t.setString("D_UNITID", "00011");
            t.setString("ALPH_ORD", GetAlphaOrderString(QString::fromLatin1(r[2])).toStdString());
            t.post();
        }
        t.close();
        // The global chemical count is set to the number of rows just written.
        ChemicalCount = static_cast<int>(rows.size());
    }
};

} // namespace

TEST_F(GlobalArraysTest, UnitsLoadAndConvertByPhysicalFactors)
{
    // Starts true, so the assertion proves that the loader cleared it.
    bool openError = true;
    DefineUnitArrays(openError);
    ASSERT_FALSE(openError);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    // Time units come in pairs, a TIME unit and its inverse, so their count is even.
    EXPECT_EQ(TimeUnitCount % 2, 0);

    // Each case names the id, base and factor arrays of one unit family and the factor expected
    // from `from` to `to`. Inverse-time units convert by the reciprocal: "00106" to "00105"
    // expects 12, while "00136" to "00133" expects 1/365.25.
    struct Case { const TUnitArray* ids; const TUnitArray* bases; const TUnitArray* convs; int count;
                  const char* from; const char* to; double factor; };
    const Case cases[] = {
        {&ConcUnitID, &ConcUnitBase, &ConcUnitConv, ConcUnitCount, "00010", "00011", 1000.0},   // mg/L -> ug/L
        {&ConcUnitID, &ConcUnitBase, &ConcUnitConv, ConcUnitCount, "00012", "00010", 1e-6},
        {&ConcUnitID, &ConcUnitBase, &ConcUnitConv, ConcUnitCount, "00010", "00050", 1.0},      // no common base
        {&LengthUnitID, &LengthUnitBase, &LengthUnitConv, LengthUnitCount, "00031", "00022", 0.3048},
        {&LengthUnitID, &LengthUnitBase, &LengthUnitConv, LengthUnitCount, "00033", "00023", 1.609344},
        {&LengthUnitID, &LengthUnitBase, &LengthUnitConv, LengthUnitCount, "00030", "00021", 2.54},
        {&TimeUnitID, &TimeUnitBase, &TimeUnitConv, TimeUnitCount, "00106", "00103", 365.25},
        {&TimeUnitID, &TimeUnitBase, &TimeUnitConv, TimeUnitCount, "00106", "00105", 12.0},
        {&TimeUnitID, &TimeUnitBase, &TimeUnitConv, TimeUnitCount, "00102", "00100", 3600.0},
        {&TimeUnitID, &TimeUnitBase, &TimeUnitConv, TimeUnitCount, "00136", "00133", 1.0 / 365.25},
        {&TimeUnitID, &TimeUnitBase, &TimeUnitConv, TimeUnitCount, "00130", "00133", 86400.0},
    };
    // The tolerance is relative, 1e-9 of the expected factor, so 1e-6 and 86400 are held to the
    // same precision.
    for (const Case& c : cases)
        EXPECT_NEAR(GetUnitConversionFactor(*c.ids, *c.bases, *c.convs, c.count, c.from, c.to), c.factor,
                    c.factor * 1e-9)
            << c.from << " -> " << c.to;
    // A "<" value comes back negative: <5 in "00010" becomes 5 × 1000 = 5000 in "00011", with the
    // sign flipped to -5000.
    EXPECT_DOUBLE_EQ(ConvertConcString(QStringLiteral("<5"), QStringLiteral("00010"), QStringLiteral("00011")), -5000.0);
    // The length factor 0.3048 and the inverse-time factor 1/365.25 both apply to the value
    // 365.25, leaving 0.3048.
    EXPECT_NEAR(ConvertVelocityValue(QStringLiteral("00031"), QStringLiteral("00136"), QStringLiteral("00022"),
                                     QStringLiteral("00133"), 365.25),
                0.3048, 1e-9); // 365.25 ft/yr = 0.3048 m/day
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(GlobalArraysTest, HalogenReferenceAndChemicalArraysLoad)
{
    bool openError = true;
    DefineUnitArrays(openError);
    DefineHALObaseArrays(openError);
    ASSERT_FALSE(openError);
    // Halogen arrays are 1-based, so indexes 1 to 3 hold the three ids.
    ASSERT_EQ(HalogenCount, 3);
    EXPECT_EQ(HalogenIDs[1], QStringLiteral("00052"));
    EXPECT_EQ(HalogenIDs[2], QStringLiteral("00047"));
    EXPECT_EQ(HalogenIDs[3], QStringLiteral("00053"));
    DefineREFbaseArrays(openError);
    ASSERT_FALSE(openError);
    EXPECT_EQ(RefCount, 3);

    // The rows cover organic PCE (global "00013"), chloride ("00052"), a property ("00078"), vinyl
    // chloride, and a global id "00000" that names no CHEMbase chemical.
    makeChemList({{"00001", "00013", "PCE"}, {"00002", "00052", "Chloride"}, {"00003", "00078", "pH"},
                  {"00004", "00018", "Vinyl chloride"}, {"00005", "00000", "Unlisted"}});
    DefineProjectChemicalArrays(openError);
    ASSERT_FALSE(openError);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();

    // A positive index means the project chemical was found.
    const int pce = GetProjectChemicalIndex(QStringLiteral("00001"));
    ASSERT_GT(pce, 0);
    EXPECT_EQ(ProjChemParamID[pce], QStringLiteral("00001"));
    // PCE's halogen is chloride, "00052", with 4 halogens. This matches NHALOGENS "4" for global
    // "00013" in CHB00001.
    EXPECT_EQ(ProjChemHaloID[pce], QStringLiteral("00052"));
    EXPECT_DOUBLE_EQ(ProjChemNHalogens[pce], 4.0);
    EXPECT_NEAR(ProjChemMW[pce], 165.82, 0.02);
    const int vc = GetProjectChemicalIndex(QStringLiteral("00004"));
    EXPECT_DOUBLE_EQ(ProjChemNHalogens[vc], 1.0);
    const int cl = GetProjectChemicalIndex(QStringLiteral("00002"));
    // Chloride itself is marked as a halogen, and its class id is the inorganic "00002".
    EXPECT_TRUE(ProjChemIsHalogen[cl]);
    EXPECT_EQ(ProjChemParamID[cl], QStringLiteral("00002"));
    EXPECT_NEAR(ProjChemMW[cl], 35.45, 0.001);
    EXPECT_TRUE(IsChemicalAProperty(QStringLiteral("00003")));
    // A chemical with global id "00000" still gets an index. Its class is "00000" and its
    // molecular weight is below -1e29.
    const int none = GetProjectChemicalIndex(QStringLiteral("00005"));
    EXPECT_EQ(ProjChemParamID[none], QStringLiteral("00000"));
    EXPECT_LT(ProjChemMW[none], -1e29);
}
