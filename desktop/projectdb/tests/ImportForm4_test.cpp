// The review table of the import on a private copy of the example site:
// filling with the value rules, station matching, the before-post check and
// the import flags.
#include "EditorTestSupport.h"
#include "ImportForm4.h"

using namespace projdb_test;

class ImportReviewTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (!ExampleCopy())
            GTEST_SKIP() << "example site not built";
        bool err = false;
        DefineProjectChemicalArrays(err);
        ASSERT_FALSE(err);
        // Chemical 00019 is taken for a property.
        const int pH = GetProjectChemicalIndex("00019");
        ASSERT_GT(pH, 0);
        ProjChemParamID[size_t(pH)] = "00003";
        state = TImportWizardState{};
        state.Layout.Delimited = true;
        SetSingleDelimiterSelection(state.Layout, 3);
        state.Layout.StartRowText = "1";
        for (const char* line : {"Well,East,TCE,pH", " mw-1 ,+5,-0.02,", "MW-2,abc,0,7.2", "XX-9,.5,abc,-3"})
            state.ImportLines.push_back(line);
        state.ImportLineCount = 4;
        state.ImportFieldCount = 4;
        state.StationColumn = 1;
        SetImportColumnToSTNS(state, 1);
        SetImportColumnToCRDS(state, 2, 1, "Easting", "00022");
        SetImportColumnToCHEM(state, 3, "00002", "00001", "00011", "TCE", "ug/L", "E1");
        SetImportColumnToCHEM(state, 4, "00019", "00001", "00000", "pH", "", "E1");
        bool multiple = true;
        AssignImportTableCols(state, multiple);
        EXPECT_FALSE(multiple);
        ImportProjectStations(names, ids);
        CreateAndFillReviewTable(state, review);
        review.open();
        MarkNewStations(review, names, ids, isNew);
    }
    void TearDown() override
    {
        review.close();
        EditorTest::TearDown();
    }
    std::vector<std::string> Table()
    {
        std::vector<std::string> rows;
        for (review.first(); !review.eof(); review.next())
            rows.push_back((FieldText(review, "STN_ID") + "|" + FieldTextTrimmed(review, "STN_NAME") + "|" +
                            FieldText(review, "FIELD002") + "|" + FieldText(review, "FIELD003") + "|" +
                            FieldText(review, "FIELD004"))
                               .toStdString());
        return rows;
    }
    TImportWizardState state;
    pd::DbfTable review;
    QStringList names;
    std::vector<QString> ids;
    std::vector<bool> isNew;
};

TEST_F(ImportReviewTest, FillingKeepsValidValuesNormalisedAndMatchesStations)
{
    EXPECT_EQ(Table(), (std::vector<std::string>{"00000|Well|||", "00001|mw-1|5|<0.02|", "00002|MW-2|||7.2",
                                                 "00000|XX-9|0.5||-3"}));
    EXPECT_EQ(std::vector<bool>(isNew.begin() + 1, isNew.begin() + 5), (std::vector<bool>{true, false, false, true}));
}

TEST_F(ImportReviewTest, BeforePostRefusesTypedValuesAndAcceptsAnEmptyProperty)
{
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"FIELD002", "x1", "COLUMN 2:   x1 is not a valid coordinate value."},
        {"FIELD003", " 0 ", "COLUMN 3:   0 is not a valid concentration value."},
        {"FIELD004", "1e31", "COLUMN 4:   1e31 is not a valid concentration value."},
        // The message shows the value as typed, not as the rules would write it.
        {"FIELD002", " +x1", "COLUMN 2:   +x1 is not a valid coordinate value."},
        {"FIELD003", "-0", "COLUMN 3:   -0 is not a valid concentration value."},
        {"FIELD003", ".0", "COLUMN 3:   .0 is not a valid concentration value."},
        {"FIELD004", "", ""},
        {"FIELD003", "-4", ""},
    };
    for (const Case& c : cases) {
        review.first();
        review.next();  // mw-1, whose property cell is empty
        review.edit();
        SetFieldText(review, "STN_NAME", "MW-3");
        SetFieldText(review, c.field, c.value);
        bool rowNew = true;
        EXPECT_EQ(CheckReviewRow(state, review, names, ids, rowNew), c.message) << c.value;
        if (*c.message) {
            review.cancel();
            continue;
        }
        review.post();
        EXPECT_FALSE(rowNew);
        EXPECT_EQ(FieldText(review, "STN_ID"), "00003");
    }
    EXPECT_EQ(Table()[1], "00003|MW-3|5|<4|");
}

TEST_F(ImportReviewTest, ImportFlagsFollowTheOptions)
{
    state.NewStationOption = 2;
    TImportFlags f = SetDataImportFlags(state, review);
    EXPECT_TRUE(f.NewStations && f.Coordinates && f.Concentrations);
    state.NewStationOption = 1;
    f = SetDataImportFlags(state, review);
    EXPECT_TRUE(!f.NewStations && f.Coordinates && f.Concentrations);
    // Only unknown stations under "Ignore all": nothing to import.
    for (review.first(); !review.eof(); review.next()) {
        review.edit();
        SetFieldText(review, "STN_ID", "00000");
        review.post();
    }
    EXPECT_FALSE(SetDataImportFlags(state, review).Any());
    // "Add all" with every row known: values only.
    state.NewStationOption = 2;
    for (review.first(); !review.eof(); review.next()) {
        review.edit();
        SetFieldText(review, "STN_ID", "00001");
        review.post();
    }
    f = SetDataImportFlags(state, review);
    EXPECT_TRUE(!f.NewStations && f.Coordinates && f.Concentrations);
}

// A number wider than the 15-character field is written with fewer digits, not
// cut to another number; one that fits stays as the rules leave it.
TEST_F(ImportReviewTest, LongNumbersKeepTheirValue)
{
    struct Case {
        int column;
        const char* value;
        const char* stored;
    };
    const Case cases[] = {
        {2, "1234567.12345678", "1234567.1234568"},
        {3, "1.23456789012346E-05", "1.2345678901E-5"},
        {3, "-0.0000123456789012", "<1.23456789E-5"},
        {3, "1234567890123456789", "1.2345678901E18"},
        {4, "  7.2000000000000001  ", "7.2"},
        {3, "0.1234567890123", "0.1234567890123"},
        {3, "-0.000000000000000", ""},
    };
    for (const Case& c : cases) {
        QString v = c.value;
        const bool valid = CheckImportValue(state.ImportColumns[size_t(c.column)], v);
        EXPECT_EQ(valid, *c.stored != 0) << c.value;
        if (valid) {
            EXPECT_EQ(v.toStdString(), c.stored) << c.value;
        }
    }
}
