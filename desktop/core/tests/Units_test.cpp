// Unit lists from fixture tables, conversions and their failures, unit combo boxes.
#include "CoreTestSupport.h"
#include "Declare.h"
#include "Units.h"

#include <QComboBox>

namespace {

// Field layout shared by every fixture unit table, so each row lists the order, id, type, name,
// base id and conversion text in that order.
const std::vector<pd::DbfFieldDef> kUnitFields = {I("ORDER_FLD"), C("UNIT_ID", 5), C("UNIT_TYPE", 30),
                                                  C("UNIT_NAME", 30), C("UNIT_BASE", 5), C("UNIT_CONV", 15)};
// A single tag on ORDER_FLD; LoadsInOrderField shows that the loaded lists follow this field, not
// the stored row order.
const std::vector<pd::DbfIndexDef> kUnitTags = {{"ByOrdFld", "ORDER_FLD"}};

// Two mass units share base 00010, the molar unit is its own base, and the last row's conversion
// text is not a number, which gives the silent case in ConversionFactorsAndFailures.
void makeConcUnits(const QString& folder)
{
    // Stored out of order: ORDER_FLD decides the list order.
    MakeTable(folder, "CN_UNITS.dbf", kUnitFields, kUnitTags,
              {{"2", "00011", "MASS CONCENTRATION", "ug/L", "00010", "1.0E-03"},
               {"1", "00010", "MASS CONCENTRATION", "mg/L", "00010", "1.0"},
               {"3", "00040", "MOLAR CONCENTRATION", "mol/L", "00040", "1.0"},
               {"4", "00099", "BROKEN", "bad", "00010", "abc"}});
}

void makeLengthUnits(const QString& folder)
{
    MakeTable(folder, "LN_UNITS.dbf", kUnitFields, kUnitTags,
              {{"1", "00022", "LENGTH", "m", "00022", "1.0"}, {"2", "00031", "LENGTH", "ft", "00022", "0.3048"}});
}

// Two unit types, each with its own base unit, so a time can be converted between days and years,
// and a rate between per day and per year.
void makeTimeUnits(const QString& folder)
{
    MakeTable(folder, "TM_UNITS.dbf", kUnitFields, kUnitTags,
              {{"1", "00103", "TIME", "days", "00103", "1.0"},
               {"2", "00106", "TIME", "years", "00103", "365.25"},
               {"3", "00133", "INVERSE TIME", "per day", "00133", "1.0"},
               {"4", "00136", "INVERSE TIME", "per year", "00133", "2.737850787E-03"}});
}

// Each test writes its tables into a scratch folder named after the test and points the program
// folder there, so DefineUnitArrays reads only those tables; TearDown clears the override for the
// tests that follow.
class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetBuiltInDefaults();
        folder = MakeScratchFolder(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        pd::setProgramFolderOverride(folder);
    }
    void TearDown() override { pd::setProgramFolderOverride(QString()); }
    void loadAll()
    {
        makeConcUnits(folder);
        makeLengthUnits(folder);
        makeTimeUnits(folder);
        // Starts true, so the assertion proves that DefineUnitArrays cleared the flag rather than
        // leaving it alone.
        bool error = true;
        DefineUnitArrays(error);
        ASSERT_FALSE(error);
    }
    QString folder;
};

TEST_F(UnitsTest, LoadsInOrderField)
{
    loadAll();
    ASSERT_EQ(ConcUnitCount, 4);
    // The lists start at index 1 and follow ORDER_FLD: mg/L is stored second but has order 1, so
    // it is slot 1, and ug/L (order 2) is slot 2.
    EXPECT_EQ(ConcUnitID[1], "00010");
    EXPECT_EQ(ConcUnitName[2], "ug/L");
    EXPECT_EQ(ConcUnitType[3], "MOLAR CONCENTRATION");
    EXPECT_EQ(ConcUnitConv[2], "1.0E-03");
    EXPECT_EQ(LengthUnitCount, 2);
    EXPECT_EQ(TimeUnitCount, 4);
    EXPECT_EQ(TimeUnitBase[4], "00133");
}

TEST_F(UnitsTest, ConversionFactorsAndFailures)
{
    loadAll();
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    const QString message = "ERROR in GeneralUtils.GetUnitConversionFactor - units were not converted.";
    auto factor = [](const char* from, const char* to) {
        return GetUnitConversionFactor(ConcUnitID, ConcUnitBase, ConcUnitConv, ConcUnitCount, from, to);
    };
    // mg/L has factor 1.0 and ug/L has 1.0E-03 against the same base, so the factor is 1.0 /
    // 1.0E-03 = 1000; reversed it is 0.001, and the spaces around the id are ignored.
    EXPECT_DOUBLE_EQ(factor("00010", "00011"), 1000.0);
    EXPECT_DOUBLE_EQ(factor(" 00011 ", "00010"), 0.001);
    EXPECT_DOUBLE_EQ(factor("00010", "00040"), 1.0); // other base unit: no message
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_DOUBLE_EQ(factor("00010", "00099"), 1.0); // unreadable conversion text: silent
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // An id missing from the lists gives 1.0 and one message for each unknown id.
    EXPECT_DOUBLE_EQ(factor("00077", "00010"), 1.0);
    EXPECT_EQ(dialogs.texts(), QStringList({message}));
    dialogs.clearCalls();
    EXPECT_DOUBLE_EQ(factor("00077", "00078"), 1.0); // two unknown ids: the message twice
    EXPECT_EQ(dialogs.texts(), QStringList({message, message}));
}

TEST_F(UnitsTest, ConcentrationTexts)
{
    loadAll();
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    // Empty or blank text returns this marker, so the test sets it to a value it can recognise.
    NMConcValue = -999.0;
    // A leading "<" gives a negative value that is still converted: <5 mg/L becomes -5, and in
    // ug/L it becomes -5 × 1000 = -5000.
    EXPECT_DOUBLE_EQ(ConvertConcString("<5", "00010", "00010"), -5.0);
    EXPECT_DOUBLE_EQ(ConvertConcString("<5", "00010", "00011"), -5000.0);
    EXPECT_DOUBLE_EQ(ConvertConcString("  2.5  ", "00010", "00011"), 2500.0);
    EXPECT_DOUBLE_EQ(ConvertConcString("", "00010", "00011"), -999.0);
    // Blank text returns the marker before any lookup, so these unknown ids add no message, as the
    // check below confirms.
    EXPECT_DOUBLE_EQ(ConvertConcString("   ", "00077", "00078"), -999.0);
    EXPECT_TRUE(IsNotMeasuredConc(ConvertConcString("", "00010", "00011")));
    // "<999" becomes -999 × 1000 = -999000, which is not the marker.
    EXPECT_FALSE(IsNotMeasuredConc(ConvertConcString("<999", "00010", "00011")));
    // Equal ids: no lookup, so an id unknown to the lists gives no message.
    EXPECT_DOUBLE_EQ(ConvertConcString(" 7.25 ", "00077", " 00077"), 7.25);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // Text that is not a number, or a bare "<", raises EConvertError instead of giving a value.
    EXPECT_THROW(ConvertConcString("abc", "00010", "00010"), EConvertError);
    EXPECT_THROW(ConvertConcString("<", "00010", "00010"), EConvertError);

    // 10 ft × 0.3048 = 3.048 m. Empty length text gives 0 rather than the marker, and "<" is
    // refused for lengths.
    EXPECT_DOUBLE_EQ(ConvertLengthString("10", "00031", "00022"), 3.048);
    EXPECT_DOUBLE_EQ(ConvertLengthString("", "00031", "00022"), 0.0);
    EXPECT_THROW(ConvertLengthString("<10", "00031", "00022"), EConvertError);
}

TEST_F(UnitsTest, TimeVelocityTravelTime)
{
    loadAll();
    // 2 years × 365.25 = 730.5 days; when both ids are equal after trimming, the value comes back
    // unchanged.
    EXPECT_DOUBLE_EQ(ConvertTimeValue("00106", "00103", 2.0), 730.5);
    EXPECT_DOUBLE_EQ(ConvertTimeValue("00106", " 00106 ", 2.0), 2.0);
    // 1 ft/day in m/yr
    EXPECT_NEAR(ConvertVelocityValue("00031", "00133", "00022", "00136", 1.0), 0.3048 / 2.737850787E-03, 1e-9);
    // 100 m at 1 ft/day, in years
    EXPECT_NEAR(GetTravelTime("00031", "00133", "00022", 1.0, 100.0, "00106"), 100.0 / 0.3048 / 365.25, 1e-6);
    // A velocity of zero or less gives -1 in place of a travel time.
    EXPECT_DOUBLE_EQ(GetTravelTime("00031", "00133", "00022", 0.0, 100.0, "00106"), -1.0);
    EXPECT_DOUBLE_EQ(GetTravelTime("00031", "00133", "00022", -2.0, 100.0, "00106"), -1.0);
}

TEST_F(UnitsTest, NamesIdsAndCombos)
{
    loadAll();
    EXPECT_EQ(GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, " 00011"), "ug/L");
    EXPECT_EQ(GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, "00012"), "");
    // Name lookup ignores case and surrounding spaces; an unknown name gives "00000", and an
    // unknown id gives index 0.
    EXPECT_EQ(GetUnitIDFromName(ConcUnitName, ConcUnitID, ConcUnitCount, " UG/l "), "00011");
    EXPECT_EQ(GetUnitIDFromName(ConcUnitName, ConcUnitID, ConcUnitCount, "g/L"), "00000");
    EXPECT_EQ(GetUnitIndexFromID(TimeUnitID, TimeUnitCount, "00136"), 4);
    EXPECT_EQ(GetUnitIndexFromID(TimeUnitID, TimeUnitCount, "00137"), 0);

    QComboBox box;
    FillConcUnitComboBox(&box);
    ASSERT_EQ(box.count(), 4);
    // The combo lists the names in list order, so slot 3 (00040) is item 2; an unknown id selects
    // item 0.
    SetItemIndexForConcUnitComboBox(&box, " 00040");
    EXPECT_EQ(box.currentIndex(), 2);
    SetItemIndexForConcUnitComboBox(&box, "00077");
    EXPECT_EQ(box.currentIndex(), 0);

    FillLengthUnitComboBox(&box);
    SetItemIndexForLengthUnitComboBox(&box, "00031");
    EXPECT_EQ(box.currentIndex(), 1);
    // Unlike the concentration setter, this one does not trim the id, so the padded id matches
    // nothing and item 0 is selected.
    SetItemIndexForLengthUnitComboBox(&box, " 00031"); // exact comparison
    EXPECT_EQ(box.currentIndex(), 0);

    // The type filter ignores case and keeps only the two inverse-time units.
    FillTimeUnitComboBox(&box, "inverse time");
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(1), "per year");
    SetItemIndexForTimeUnitComboBox(&box, "00136", "INVERSE TIME");
    EXPECT_EQ(box.currentIndex(), 1);
    FillTimeUnitComboBox(&box, "TIME");
    SetItemIndexForTimeUnitComboBox(&box, "00106", "TIME");
    EXPECT_EQ(box.currentIndex(), 1);
    FillTimeUnitComboBox(&box, "FORTNIGHTS");
    EXPECT_EQ(box.count(), 0); // a type no unit has: empty, not "None"

    // Neither 00105 nor 00023 is in any fixture table, so these abbreviations do not come from the
    // loaded lists.
    EXPECT_EQ(GetTimeUnitAbbrev(" 00105 "), "mo");
    EXPECT_EQ(GetTimeUnitAbbrev("00107"), "");
    EXPECT_EQ(GetLengthUnitAbbrev("00023"), "km");
    EXPECT_EQ(GetLengthUnitAbbrev("00032"), "yd");
    EXPECT_EQ(GetLengthUnitAbbrev("00024"), "");
}

TEST_F(UnitsTest, FailedOpenIsRemembered)
{
    loadAll(); // a previous project's lists
    makeConcUnits(folder);
    // The table is removed together with its index file, so the load cannot find either.
    QFile::remove(folder + "/LN_UNITS.dbf");
    QFile::remove(folder + "/LN_UNITS.dbf.pdx");
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    bool error = false;
    DefineUnitArrays(error);
    // The time table opened last, yet the failed length table is reported.
    EXPECT_TRUE(error);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"ERROR: Could not open LN_UNITS.dbf - file may be missing or in use by another program."}));
    // The failed load leaves the earlier length and time lists in place.
    EXPECT_EQ(LengthUnitCount, 2); // previous lists kept
    EXPECT_EQ(TimeUnitCount, 4);
}

TEST_F(UnitsTest, GapsAndEmptyTables)
{
    // ORDER_FLD jumps from 1 to 3. That gives the corruption message but leaves the error flag
    // false, and both rows still load.
    MakeTable(folder, "CN_UNITS.dbf", kUnitFields, kUnitTags,
              {{"1", "00010", "MASS CONCENTRATION", "mg/L", "00010", "1.0"},
               {"3", "00011", "MASS CONCENTRATION", "ug/L", "00010", "1.0E-03"}});
    MakeTable(folder, "LN_UNITS.dbf", kUnitFields, kUnitTags, {});
    makeTimeUnits(folder);
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    bool error = true;
    DefineUnitArrays(error);
    EXPECT_FALSE(error);
    EXPECT_EQ(ConcUnitCount, 2);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"ERROR:  Concentration Units Database may be corrupt or missing data.  Contact programmer "
                           "for further instructions."}));
    EXPECT_EQ(LengthUnitCount, 0);
    // With an empty table the count is 0, and slot 1 reads "00000".
    EXPECT_EQ(LengthUnitID[1], "00000");
    QComboBox box;
    FillLengthUnitComboBox(&box);
    // An empty unit list gives a single "None" item, unlike the type filter above, which leaves
    // the box empty; setting any id then selects that item.
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.itemText(0), "None");
    SetItemIndexForLengthUnitComboBox(&box, "00022");
    EXPECT_EQ(box.currentIndex(), 0);
}

} // namespace

namespace {

TEST_F(UnitsTest, MoreUnitsThanTheListsHoldAreRefused)
{
    loadAll();
    std::vector<std::vector<std::string>> rows;
    // MaxUnits + 1 rows, the 201 of the expected message, one more than the lists hold.
    for (int k = 1; k <= MaxUnits + 1; ++k)
        rows.push_back({std::to_string(k), IntToIDString(k).toStdString(), "LENGTH", "u", "00001", "1.0"});
    MakeTable(folder, "LN_UNITS.dbf", kUnitFields, kUnitTags, rows);
    pd::ScriptedDialogs dialogs{pd::ScriptedDialogs::Unscripted::Record};
    bool error = false;
    DefineUnitArrays(error);
    EXPECT_TRUE(error);
    // The refused table leaves the lists from loadAll as they were, and the concentration list
    // still loads.
    EXPECT_EQ(LengthUnitCount, 2); // previous lists kept, nothing written past them
    EXPECT_EQ(LengthUnitID[1], "00022");
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("ERROR:  Length Units Database holds 201 units"));
    EXPECT_EQ(ConcUnitCount, 4);
}

} // namespace
