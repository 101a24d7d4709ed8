// The review table of the import on a private copy of the example site:
// filling with the value rules, station matching, the before-post check and
// the import flags; the notes of values the import does not store as read.
#include "EditorTestSupport.h"
#include "ImportForm4.h"
#include "../../testsupport/GridKeys.h"  // readable QStringList failures

using namespace projdb_test;

// Each test starts from a fresh copy of the example site and a review table built from four
// comma-separated lines. Because the start row is 1, the header line is kept as the first row. The
// columns are the station, an easting coordinate, TCE and the pH property, and the members receive
// the project's station names, IDs and new-station marks.
class ImportReviewTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Without the built example there is no site to copy, so the whole test is skipped rather
        // than failed.
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "example site not built";
        ASSERT_NO_FATAL_FAILURE(ExampleCopy());
        // The chemical arrays must be defined before GetProjectChemicalIndex can find 00019; err
        // reports a failed definition.
        bool err = false;
        DefineProjectChemicalArrays(err);
        ASSERT_FALSE(err);
        // Chemical 00019 is taken for a property.
        const int pH = GetProjectChemicalIndex("00019");
        // A positive index shows the chemical is in the copy. The parameter ID set next shows its
        // effect later: a negative pH stays -3 while a negative TCE becomes a '<' value, and an
        // empty pH passes the check.
        ASSERT_GT(pH, 0);
        ProjChemParamID[size_t(pH)] = "00003";
        state = TImportWizardState{};
        state.Layout.Delimited = true;
        // Selection 3 leaves the comma as the only delimiter, matching the lines below.
        SetSingleDelimiterSelection(state.Layout, 3);
        // With the start row at 1 the header line is read as data: its non-numeric cells are
        // dropped, and its name, Well, is an unknown station.
        state.Layout.StartRowText = "1";
        // The rows exercise the value rules: a padded name and signed numbers, an unreadable
        // easting, then an unknown station with a leading-dot number and an unreadable TCE.
        for (const char* line : {"Well,East,TCE,pH", " mw-1 ,+5,-0.02,", "MW-2,abc,0,7.2", "XX-9,.5,abc,-3"})
            state.ImportLines.push_back(line);
        state.ImportLineCount = 4;
        state.ImportFieldCount = 4;
        state.StationColumn = 1;
        SetImportColumnToSTNS(state, 1);
        // The coordinate number 1 becomes the column's item ID with unit 00022; the TCE column
        // below sits in event 00001 with unit 00011.
        SetImportColumnToCRDS(state, 2, 1, "Easting", "00022");
        SetImportColumnToCHEM(state, 3, "00002", "00001", "00011", "TCE", "ug/L", "E1");
        SetImportColumnToCHEM(state, 4, "00019", "00001", "00000", "pH", "", "E1");
        bool multiple = true;
        AssignImportTableCols(state, multiple);
        EXPECT_FALSE(multiple);
        // names and ids are read before the table is filled; MarkNewStations matches each row's
        // name against them and fills isNew for rows from index 1. The table must be open before
        // its rows are marked.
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
    // One string per row, in table order: ID, trimmed name and the three value fields joined by
    // '|', so a whole table is compared in one expectation.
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
    // Traced: ' mw-1 ' matches 00001 and keeps its own case. '+5' is stored as 5 and '-0.02' as
    // <0.02. 'abc' and a TCE of 0 are left empty, and '.5' becomes 0.5.
    EXPECT_EQ(Table(), (std::vector<std::string>{"00000|Well|||", "00001|mw-1|5|<0.02|", "00002|MW-2|||7.2",
                                                 "00000|XX-9|0.5||-3"}));
    // isNew is indexed by row from 1, so the slice covers the four rows; Well and XX-9 match no
    // station.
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
    // Every case edits the same row. A refused edit is cancelled, so the next case starts from the
    // filled values; an accepted one is posted.
    for (const Case& c : cases) {
        review.first();
        review.next();  // mw-1, whose property cell is empty
        review.edit();
        // MW-3 is a known station, so an accepted row takes its ID and is no longer new.
        SetFieldText(review, "STN_NAME", "MW-3");
        SetFieldText(review, c.field, c.value);
        // rowNew starts true, so the false expected after a post shows that the check cleared it.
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
    // Only accepted cases are stored: the easting stays 5 from the filling, and the last case, -4
    // in the TCE column, is written as <4.
    EXPECT_EQ(Table()[1], "00003|MW-3|5|<4|");
}

TEST_F(ImportReviewTest, ImportFlagsFollowTheOptions)
{
    // Option 2 is the 'Add all' of the comments below and 1 is 'Ignore all'; with unknown rows
    // present, only the new-station flag depends on it.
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
    // With every row unknown and ignored, no row has a station, so no flag is set, values
    // included.
    EXPECT_FALSE(SetDataImportFlags(state, review).Any());
    // "Add all" with every row known: values only.
    state.NewStationOption = 2;
    for (review.first(); !review.eof(); review.next()) {
        review.edit();
        SetFieldText(review, "STN_ID", "00001");
        review.post();
    }
    // No row is unknown, so there is no station to add even under 'Add all'.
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
    // Traced: a 16-character easting is rounded to 15 characters. An exponent loses its leading
    // zero and plus sign. A negative TCE is stored as a '<' value with fewer digits, and a
    // negative zero is refused.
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
        // CheckImportValue rewrites v in place and returns whether it is valid; an empty expected
        // text marks a case that must be refused.
        const bool valid = CheckImportValue(state.ImportColumns[size_t(c.column)], v);
        EXPECT_EQ(valid, *c.stored != 0) << c.value;
        if (valid) {
            EXPECT_EQ(v.toStdString(), c.stored) << c.value;
        }
    }
}

// Values the import would not store as read: cells that could not be read
// and clashes of one station's values, with what is stored in their place.
TEST_F(ImportReviewTest, NotesNameUnreadableCellsAndClashesWithWhatIsStored)
{
    // A TCE value the example holds in event 00001, and its station's name.
    QString heldStation, held;
    // Rows come as 'station|chemical|value|unit' strings. The first held TCE value of a station in
    // ids gives a stored value that a clash can meet.
    for (const std::string& r : Rows(proj, "RNC00001.dbf")) {
        const QStringList f = QString::fromStdString(r).split('|');
        const auto at = std::find(ids.begin(), ids.end(), f[0]);
        if (f[1] == "00002" && !f[2].isEmpty() && at != ids.end()) {
            heldStation = names[int(at - ids.begin())];
            held = f[2];
            break;
        }
    }
    ASSERT_FALSE(held.isEmpty());
    const QString overwrites = " is stored (a later value overwrites an earlier one).";
    const QString keeps = " is stored (an earlier value is not overwritten).";
    struct Case {
        const char* what;
        std::vector<QStringList> rows;  // name, easting, TCE, fourth column
        std::map<int, QString> unreadable;  // of the first row
        int newStations, duplicate;
        bool tceInColumn4;  // the fourth column TCE of the same event
        QStringList notes;
    };
    const Case cases[] = {
        {"equal values", {{"MW-1", "5", "3", ""}, {"mw-1 ", "5", "3", ""}}, {}, 1, 2, false, {}},
        {"coordinate", {{"MW-1", "5", "", ""}, {"MW-1", "6", "", ""}}, {}, 1, 2, false,
         {"LINES 1 and 2, COLUMN 2:   MW-1 has the values 5 and 6 for one coordinate; 6" + overwrites}},
        {"new well, first kept",
         {{"XX-9", "", "1", ""}, {"MW-2", "", "2", ""}, {"xx-9", "", "3", ""}, {"XX-9", "", "1", ""}}, {}, 2, 1,
         false,
         {"LINES 1, 3 and 4, COLUMN 3:   XX-9 has the values 1, 3 and 1 for one chemical and event; 1" + keeps}},
        {"new well left out", {{"XX-9", "", "1", ""}, {"XX-9", "", "3", ""}}, {{3, "ND"}}, 1, 2, false, {}},
        {"two columns of one line", {{"MW-3", "", "3", "4"}}, {}, 1, 2, true,
         {"LINE 1, COLUMNS 3 and 4:   MW-3 has the values 3 and 4 for one chemical and event; 4" + overwrites}},
        {"stored value kept", {{heldStation, "", "1", ""}, {heldStation, "", "2", ""}}, {}, 1, 1, false,
         {"LINES 1 and 2, COLUMN 3:   " + heldStation + " has the values 1 and 2 for one chemical and event; " +
          held + ", stored before, is kept (existing data is not overwritten)."}},
        {"unreadable, then typed", {{"MW-1", "", "", ""}, {"MW-2", "", "", ""}}, {{3, "ND<7"}, {2, "x"}}, 1, 2,
         false,
         {"LINE 1, COLUMN 2:   x is not a valid coordinate value; nothing is stored.",
          "LINE 1, COLUMN 3:   ND<7 is not a valid concentration value; nothing is stored."}},
        {"typed over", {{"MW-1", "7", "", ""}}, {{2, "x"}}, 1, 2, false, {}},
    };
    for (const Case& c : cases) {
        state.NewStationOption = c.newStations;
        state.DuplicateOption = c.duplicate;
        // Column 4 is set on every pass because the cases share the state: TCE of the same event
        // makes two columns of one line clash, and pH is used otherwise.
        if (c.tceInColumn4)
            SetImportColumnToCHEM(state, 4, "00002", "00001", "00011", "TCE", "ug/L", "E1");
        else
            SetImportColumnToCHEM(state, 4, "00019", "00001", "00000", "pH", "", "E1");
        // Lines are numbered from 1 in row order; only the first row carries unreadable cells,
        // keyed by column.
        std::vector<TReviewRowSource> sources(c.rows.size());
        for (size_t r = 0; r < sources.size(); ++r)
            sources[r].Line = int(r) + 1;
        sources[0].Unreadable = c.unreadable;
        // The cell reader answers from the case's rows: the name comes from the first entry and
        // FIELDnnn from entry nnn-1, so FIELD002 reads the easting.
        const auto cell = [&c](int row, const QString& field) {
            const QStringList& r = c.rows[size_t(row)];
            return field == "STN_NAME" ? r[0] : r[field.right(3).toInt() - 1];
        };
        QStringList lines;
        for (const TImportNote& n : FindImportNotes(state, int(c.rows.size()), cell, names, ids, sources))
            lines << n.Line();
        EXPECT_EQ(lines, c.notes) << c.what;
    }
}
