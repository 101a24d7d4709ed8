/*
 * Exercises DbfTable against real files, each test in its own scratch folder: tables are created,
 * reopened, walked in stored or tag order, searched, limited by ranges, edited directly or through
 * cached updates, and copied with dbfBatchMove. Results are checked through the DbfTable API,
 * through libshp as an independent reader, and byte by byte. The Dbf fixture supplies the folder
 * and the helpers makeEvents and point, so a test names a table and an optional tag and then calls
 * open or a table operation. Several tests fork children that hold a table open, are killed
 * through the mid-write hook or at random moments, or exit with posts still deferred; the parent
 * then checks that each table on disk is the old or the new one, whole. Process-wide settings are
 * changed only inside children or are reset by the test that changes them: the mid-write hook, the
 * work-table rule and the locale.
 */
#include "DbfTable.h"

#include <Child.h>
#include <Scratch.h>

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <typeinfo>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pd;

namespace {

// Each call takes the next number from a process-wide atomic counter, so two fixtures in one run
// ask for different folder names even if tests run on several threads.
std::string makeTempDir()
{
    static std::atomic<int> counter{0};
    return pdtest::scratchFolder("dbf_" + std::to_string(counter++)).string();
}

using pdtest::readFile;
using pdtest::writeFile;

// The rows of a table as libshp reads them: one vector of trimmed texts per row.
std::vector<std::vector<std::string>> shpRows(const std::string& path)
{
    std::vector<std::vector<std::string>> out;
    // Returns an empty list when libshp cannot open the file, so a missing table and an empty one
    // look alike to callers.
    DBFHandle h = DBFOpen(path.c_str(), "rb");
    if (!h)
        return out;
    int n = DBFGetRecordCount(h), nf = DBFGetFieldCount(h);
    for (int r = 0; r < n; ++r) {
        // Rows flagged deleted are skipped, so only live rows are counted and compared.
        if (DBFIsRecordDeleted(h, r))
            continue;
        std::vector<std::string> row;
        // Every field is read as text, whatever its type, so numbers come back as their stored
        // digits: CONC 1.5 in a field with 3 decimals reads as 1.500.
        for (int f = 0; f < nf; ++f)
            row.push_back(DBFReadStringAttribute(h, r, f));
        out.push_back(row);
    }
    DBFClose(h);
    return out;
}

// The seven fields of the events layout used by most tests. The fifth member marks RNC_ID and
// RNC_DESC required. Date, Logical and Integer pass width 0, and the stored widths come from the
// engine; libshp later reads ORDER_FLD as an N field of width 11.
std::vector<DbfFieldDef> eventFields()
{
    return {
        {"RNC_ID", DbfFieldType::Character, 5, 0, true},
        {"RNC_SDATE", DbfFieldType::Date, 0, 0, false},
        {"RNC_FDATE", DbfFieldType::Date, 0, 0, false},
        {"RNC_DESC", DbfFieldType::Character, 40, 0, true},
        {"DEFAULT", DbfFieldType::Logical, 0, 0, false},
        {"ORDER_FLD", DbfFieldType::Integer, 0, 0, false},
        {"CONC", DbfFieldType::Numeric, 10, 3, false},
    };
}

// Tags are name and expression pairs. An expression joins field names with ';', so ByRncSFD orders
// by start date and then by finish date.
std::vector<DbfIndexDef> eventTags()
{
    return {{"ByRncID", "RNC_ID"}, {"ByRncSD", "RNC_SDATE"}, {"ByRncSFD", "RNC_SDATE;RNC_FDATE"},
            {"ByRncDsc", "RNC_DESC"}, {"ByOrder", "ORDER_FLD"}};
}

// One row of the events table, given as text except DEFAULT and ORDER_FLD. An empty text stands
// for a blank value; a blank CONC, for example, later reads as null.
struct EventRow {
    const char *id, *start, *finish, *desc;
    bool def;
    int order;
    const char* conc;
};

// Appends and posts each row in turn. The finish date is set through the lowercase name rnc_fdate,
// so every row added here also checks that field names match without regard to case.
void addRows(DbfTable& t, const std::vector<EventRow>& rows)
{
    for (const auto& r : rows) {
        t.append();
        t.setString("RNC_ID", r.id);
        t.setString("RNC_SDATE", r.start);
        t.setString("rnc_fdate", r.finish);
        t.setString("RNC_DESC", r.desc);
        t.setBool("DEFAULT", r.def);
        t.setInt("ORDER_FLD", r.order);
        t.setString("CONC", r.conc);
        t.post();
    }
}

// Stored in this order: ids 3, 1, 2, 7. Rows 00003 and 00002 share a start date, so ties in a tag
// can be seen. 00001 and 00007 have blank dates. ORDER_FLD holds -4, 0, 7 and 30, so numeric order
// differs from text order.
const std::vector<EventRow> kEvents = {
    {"00003", "2001-05-02", "2001-05-09", "Spring 2001", false, 30, "1.5"},
    {"00001", "1999-11-20", "", "fall 1999", true, -4, ""},
    {"00002", "2001-05-02", "2001-05-03", "Spring 2001b", false, 7, "0.125"},
    {"00007", "", "", "undated", false, 0, "-12.25"},
};

// Moves to the first row of the current view and reads the field until eof, so the result follows
// the active tag, range and update-kind filter. The cursor is left at eof.
std::vector<std::string> walk(DbfTable& t, const std::string& field)
{
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.getString(field));
    return out;
}

// Each test gets a fresh folder in dir when the fixture is built. The read-only test points dir at
// a folder of its own before it creates any table.
class Dbf : public ::testing::Test {
protected:
    std::string dir = makeTempDir();

    // Creates the events table with its tags, fills it with kEvents and closes it, so both the
    // table and its sidecar are on disk before a test opens its own DbfTable.
    void makeEvents(const std::string& name = "RND_CHEM.dbf")
    {
        DbfTable t;
        t.setDatabaseName(dir);
        t.setTableName(name);
        t.createTable(eventFields(), eventTags());
        t.open();
        addRows(t, kEvents);
        t.close();
    }
    // Sets folder, table name and tag without opening anything. An empty tag means stored order.
    // Callers then call open or a table operation.
    void point(DbfTable& t, const std::string& name, const std::string& tag = "")
    {
        t.setDatabaseName(dir);
        t.setTableName(name);
        t.setIndexName(tag);
    }
};

} // namespace

TEST_F(Dbf, CreateWithTagsReopenAndReadWithLibshp)
{
    makeEvents();

    // Reopen through another spelling of the name: structure, flags and tags are kept.
    DbfTable t;
    point(t, "rnd_chem.DBF");
    t.open();
    // Fields come back as created, including the required flags and the Integer type. The plain
    // header cannot hold these, since libshp below sees ORDER_FLD as a native 'N', so they come
    // from the sidecar.
    ASSERT_EQ(t.fieldCount(), 7);
    const auto& f = t.fields();
    EXPECT_EQ(f[0].name, "RNC_ID");
    EXPECT_EQ(f[0].type, DbfFieldType::Character);
    EXPECT_EQ(f[0].width, 5);
    EXPECT_TRUE(f[0].required);
    EXPECT_FALSE(f[1].required);
    EXPECT_EQ(f[1].type, DbfFieldType::Date);
    EXPECT_EQ(f[4].type, DbfFieldType::Logical);
    EXPECT_EQ(f[5].type, DbfFieldType::Integer);
    EXPECT_EQ(f[6].type, DbfFieldType::Numeric);
    EXPECT_EQ(f[6].width, 10);
    EXPECT_EQ(f[6].decimals, 3);
    // Tags are listed in creation order, so entry 2 is ByRncSFD with its ';'-joined expression.
    ASSERT_EQ(t.indexDefs().size(), 5u);
    EXPECT_EQ(t.indexDefs()[2].name, "ByRncSFD");
    EXPECT_EQ(t.indexDefs()[2].expression, "RNC_SDATE;RNC_FDATE");
    EXPECT_EQ(t.recordCount(), 4);

    t.first();
    EXPECT_EQ(t.getString("rnc_id"), "00003");
    EXPECT_EQ(t.getString("RNC_SDATE"), "2001-05-02");
    // DbfDate compares year, month and day. The stored text 20010502 is shown by getString as
    // 2001-05-02.
    EXPECT_EQ(t.getDate("RNC_SDATE"), (DbfDate{2001, 5, 2}));
    // A logical field reads as the word True or False. libshp sees the stored letter, F.
    EXPECT_EQ(t.getString("DEFAULT"), "False");
    EXPECT_EQ(t.getInt("ORDER_FLD"), 30);
    EXPECT_DOUBLE_EQ(t.getDouble("CONC"), 1.5);
    // The stored text of CONC is 1.500, with 3 decimals, yet getString gives 1.5 and getDouble
    // gives the number.
    EXPECT_EQ(t.getString("CONC"), "1.5");
    t.next();
    // Row 00001 has a blank finish date and a blank CONC. Both report null, and getString of the
    // null number gives an empty text.
    EXPECT_TRUE(t.isNull("RNC_FDATE"));
    EXPECT_TRUE(t.getDate("RNC_FDATE").isNull());
    EXPECT_TRUE(t.getBool("DEFAULT"));
    EXPECT_TRUE(t.isNull("CONC"));
    EXPECT_EQ(t.getString("CONC"), "");
    t.close();

    // The file is plain dBASE III: version 0x03, EOF mark, and libshp reads it.
    std::string bytes = readFile(dir + "/RND_CHEM.dbf");
    // The dBASE file header is 32 bytes. Byte 0 holds the version, and 0x1A is the end-of-file
    // mark after the last record.
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ(uint8_t(bytes[0]), 0x03);
    EXPECT_EQ(bytes.back(), '\x1A');
    DBFHandle h = DBFOpen((dir + "/RND_CHEM.dbf").c_str(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetFieldCount(h), 7);
    char name[12];
    int width = 0, dec = 0;
    // Field 5 is ORDER_FLD, declared Integer. On disk it is a native N field of width 11 with 0
    // decimals, so other readers see a plain number.
    DBFGetFieldInfo(h, 5, name, &width, &dec);
    EXPECT_STREQ(name, "ORDER_FLD");
    EXPECT_EQ(DBFGetNativeFieldType(h, 5), 'N');
    EXPECT_EQ(width, 11);
    EXPECT_EQ(dec, 0);
    EXPECT_EQ(DBFGetNativeFieldType(h, 1), 'D');
    EXPECT_EQ(DBFGetNativeFieldType(h, 4), 'L');
    // libshp reports CONC as FTDouble with its 3 decimals kept.
    EXPECT_EQ(DBFGetFieldInfo(h, 6, name, &width, &dec), FTDouble);
    EXPECT_EQ(dec, 3);
    DBFClose(h);
    auto rows = shpRows(dir + "/RND_CHEM.dbf");
    ASSERT_EQ(rows.size(), 4u);
    // libshp gives the raw texts: dates as YYYYMMDD, the logical as F, and numbers padded to their
    // decimals.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"00003", "20010502", "20010509", "Spring 2001", "F", "30", "1.500"}));
    // Row 00007 holds ORDER_FLD 0 and CONC -12.25. As raw text these read 0 and -12.250.
    EXPECT_EQ(rows[3][5], "0");
    EXPECT_EQ(rows[3][6], "-12.250");

    // The sidecar is found whatever the case of its name.
    fs::rename(dir + "/RND_CHEM.dbf.pdx", dir + "/RND_CHEM.DBF.PDX");
    // The sidecar has just been renamed to upper case, and the tag is given in lower case. Open
    // must still find both, so tag names also match without regard to case.
    DbfTable again;
    point(again, "RND_CHEM.dbf", "byrncdsc");
    again.open();
    EXPECT_EQ(again.indexDefs().size(), 5u);
    // ByRncDsc compares bytes: capital S sorts before lowercase f, so 'fall 1999' comes after both
    // Spring rows.
    EXPECT_EQ(walk(again, "RNC_DESC"),
              (std::vector<std::string>{"Spring 2001", "Spring 2001b", "fall 1999", "undated"}));
}

TEST_F(Dbf, ReadsATableWrittenByLibshp)
{
    std::string path = dir + "/FOREIGN.dbf";
    // libshp writes a table with no sidecar and no stamp, as another program would. VALUE gets 4
    // decimals.
    DBFHandle h = DBFCreate(path.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 12, 0);
    DBFAddField(h, "VALUE", FTDouble, 12, 4);
    DBFWriteStringAttribute(h, 0, 0, "Benzene");
    DBFWriteDoubleAttribute(h, 0, 1, 78.1118);
    DBFWriteStringAttribute(h, 1, 0, "Toluene");
    // A NULL written by libshp must read as null through the engine.
    DBFWriteNULLAttribute(h, 1, 1);
    DBFClose(h);

    DbfTable t;
    point(t, "foreign.DBF");
    t.open();
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.getString("NAME"), "Benzene");
    EXPECT_DOUBLE_EQ(t.getDouble("VALUE"), 78.1118);
    t.next();
    EXPECT_TRUE(t.isNull("VALUE"));
    // No sidecar: no tags, and an unknown tag is refused at open.
    EXPECT_TRUE(t.indexDefs().empty());
    t.close();
    // On a closed table, a tag that no sidecar defines makes open throw DbfError rather than fall
    // back to stored order.
    t.setIndexName("ByName");
    EXPECT_THROW(t.open(), DbfError);
    t.setIndexName("");
    // addIndex on a closed table defines ByName, so the next open with that tag succeeds. Benzene
    // already sorts before Toluene.
    t.addIndex("ByName", "NAME");
    t.setIndexName("ByName");
    t.open();
    EXPECT_EQ(walk(t, "NAME"), (std::vector<std::string>{"Benzene", "Toluene"}));
    t.close();

    // A float (F) field reads as a number and keeps its type letter when rewritten.
    std::string bytes = readFile(path);
    // The byte offset is built as follows: 32 skips the file header, another 32 skips the NAME
    // descriptor, and 11 is the type byte within the VALUE descriptor. The test turns N into F by
    // hand.
    ASSERT_EQ(bytes[32 + 32 + 11], 'N');
    bytes[32 + 32 + 11] = 'F';
    writeFile(path, bytes);
    t.open();
    t.first();
    // Editing and posting rewrites the table. The checks below show that the header keeps the
    // letter F and that 2.5 is written with the field's 4 decimals.
    t.edit();
    t.setDouble("VALUE", 2.5);
    t.post();
    t.close();
    bytes = readFile(path);
    EXPECT_EQ(bytes[32 + 32 + 11], 'F');
    EXPECT_EQ(shpRows(path)[0][1], "2.5000");
}

TEST_F(Dbf, WalksInTagOrderSingleAndExpressionTags)
{
    makeEvents();
    DbfTable t;
    point(t, "RND_CHEM.dbf");
    t.open();
    EXPECT_EQ(walk(t, "RNC_ID"), (std::vector<std::string>{"00003", "00001", "00002", "00007"})); // natural

    struct Case {
        const char* tag;
        std::vector<std::string> ids;
    } cases[] = {
        {"ByRncID", {"00001", "00002", "00003", "00007"}},
        {"ByRncSD", {"00007", "00001", "00003", "00002"}},  // blank date first; ties in stored order
        {"ByRncSFD", {"00007", "00001", "00002", "00003"}}, // then by finish date
        {"ByOrder", {"00001", "00007", "00002", "00003"}},  // numbers: -4, 0, 7, 30
    };
    // Setting the tag on an open table changes the walk order at once, with no close and reopen.
    for (const auto& c : cases) {
        t.setIndexName(c.tag);
        EXPECT_EQ(walk(t, "RNC_ID"), c.ids) << c.tag;
    }

    // Cursor flags as the desktop's walks expect them.
    t.setIndexName("ByRncID");
    // After first, bof is set. It stays set when prior is called at the first row, and the cursor
    // stays on that row.
    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.getString("RNC_ID"), "00001");
    // After last, eof is set while the last row can still be read.
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.getString("RNC_ID"), "00007");
    // prior from the last row clears eof and moves one row back.
    t.prior();
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.getString("RNC_ID"), "00003");

    // An edit that changes the key moves the record to its place; the cursor follows it.
    t.setIndexName("ByOrder");
    // locate searches by field value whatever the active tag; RNC_ID is not ByOrder's field.
    ASSERT_TRUE(t.locate("RNC_ID", {"00003"}));
    t.edit();
    t.setInt("ORDER_FLD", -100);
    // Posting ORDER_FLD -100 moves 00003 to the front of ByOrder, and the cursor stays on that
    // record.
    t.post();
    EXPECT_EQ(t.getString("RNC_ID"), "00003");
    EXPECT_EQ(walk(t, "RNC_ID"), (std::vector<std::string>{"00003", "00001", "00007", "00002"}));

    // An empty view has both flags set.
    t.setRange({"500"}, {"600"});
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recordCount(), 0);
}

TEST_F(Dbf, NearestAndExactKeySearch)
{
    makeEvents();
    DbfTable t;
    point(t, "RND_CHEM.dbf", "ByRncID");
    t.open();
    // findNearest goes to the first key at or after the given one. 00004 is absent, so the cursor
    // lands on 00007.
    t.findNearest({"00004"});
    EXPECT_EQ(t.getString("RNC_ID"), "00007");
    t.findNearest({"99999"}); // past the last key: the last record (the max-id lookup)
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.getString("RNC_ID"), "00007");
    // '0' sorts before every id, so the first row in tag order is found.
    t.findNearest({"0"});
    EXPECT_EQ(t.getString("RNC_ID"), "00001");

    // findKey needs an exact match and moves the cursor only on a hit.
    EXPECT_TRUE(t.findKey({"00002"}));
    EXPECT_EQ(t.getString("RNC_DESC"), "Spring 2001b");
    EXPECT_FALSE(t.findKey({"00004"}));
    EXPECT_EQ(t.getString("RNC_ID"), "00002"); // unchanged after a miss
    EXPECT_FALSE(t.findKey({"0000"}));         // exact: a shorter text is not a hit

    // Expression tag: both fields, or the leading one only.
    t.setIndexName("ByRncSFD");
    // One value is given per tag field. The start date is given as 2001-05-02 and the finish date
    // as its stored text 20010509; both forms are accepted.
    EXPECT_TRUE(t.findKey({"2001-05-02", "20010509"}));
    EXPECT_EQ(t.getString("RNC_ID"), "00003");
    // With only the start date given, the first of the two tied rows is found. ByRncSFD puts 00002
    // (finish 05-03) before 00003 (finish 05-09).
    EXPECT_TRUE(t.findKey({"2001-05-02"}));
    EXPECT_EQ(t.getString("RNC_ID"), "00002");
    // 2000-01-01 lies between 1999-11-20 and 2001-05-02, so nearest lands on the first 2001-05-02
    // row in this tag.
    t.findNearest({"2000-01-01"});
    EXPECT_EQ(t.getString("RNC_ID"), "00002");

    // Numeric tag.
    t.setIndexName("ByOrder");
    // A numeric tag compares numbers: 1 falls between 0 and 7, so the row with 7 is found.
    t.findNearest({"1"});
    EXPECT_EQ(t.getInt("ORDER_FLD"), 7);
    EXPECT_TRUE(t.findKey({"-4"}));
    EXPECT_EQ(t.getString("RNC_ID"), "00001");

    // No tag: a search is refused.
    t.setIndexName("");
    EXPECT_THROW(t.findNearest({"1"}), DbfError);

    // Empty table: nearest leaves an empty view.
    DbfTable e;
    point(e, "EMPTY.dbf", "ById");
    // The tag was named in point before the table existed. createTable makes the table and its
    // tag, and nearest on zero rows leaves eof set.
    e.createTable({{"ID", DbfFieldType::Character, 5}}, {{"ById", "ID"}});
    e.open();
    e.findNearest({"99999"});
    EXPECT_TRUE(e.eof());
}

TEST_F(Dbf, RangesRestrictWalksCountsAndLocate)
{
    DbfTable t;
    point(t, "RNC00001.dbf");
    // Four text fields with a single-field tag on each of three of them; every row gets the same
    // UNIT_ID.
    t.createTable({{"STN_ID", DbfFieldType::Character, 5, 0, true},
                   {"CHEM_ID", DbfFieldType::Character, 5, 0, true},
                   {"CONC", DbfFieldType::Character, 15},
                   {"UNIT_ID", DbfFieldType::Character, 5}},
                  {{"ByStnID", "STN_ID"}, {"ByChemID", "CHEM_ID"}, {"ByUnitID", "UNIT_ID"}});
    t.open();
    const char* data[][3] = {{"00001", "00010", "1.2"}, {"00002", "00010", "<0.5"}, {"00001", "00011", "7"},
                             {"00003", "00012", "3"},   {"00003", "00010", "9"}};
    for (auto& r : data) {
        t.append();
        t.setString("STN_ID", r[0]);
        t.setString("CHEM_ID", r[1]);
        t.setString("CONC", r[2]);
        t.setString("UNIT_ID", "00010");
        t.post();
    }
    t.setIndexName("ByChemID");
    // Equal bounds of 00010 give an exact range: the three of the five rows with CHEM_ID 00010.
    t.setRange({"00010"}, {"00010"});
    EXPECT_TRUE(t.rangeActive());
    EXPECT_EQ(t.recordCount(), 3);
    // Inside the range, ties in the tag keep stored order, so STN_ID reads 00001, 00002, 00003.
    EXPECT_EQ(walk(t, "STN_ID"), (std::vector<std::string>{"00001", "00002", "00003"}));
    // locate searches only the rows in the view. It finds 00003 here, but not a CHEM_ID outside
    // the range.
    EXPECT_TRUE(t.locate("STN_ID", {"00003"}));
    EXPECT_EQ(t.getString("CONC"), "9");
    EXPECT_FALSE(t.locate("CHEM_ID", {"00011"})); // outside the range
    t.findNearest({"00011"});                        // past the range: its last record
    EXPECT_EQ(t.getString("STN_ID"), "00003");
    EXPECT_EQ(t.getString("CHEM_ID"), "00010");

    // A row posted outside the range leaves the view.
    t.append();
    t.setString("STN_ID", "00004");
    t.setString("CHEM_ID", "00013");
    t.post();
    EXPECT_EQ(t.recordCount(), 3);

    // A new range replaces the old one. 00011 and 00012 have one row each.
    t.setRange({"00011"}, {"00012"});
    EXPECT_EQ(walk(t, "CHEM_ID"), (std::vector<std::string>{"00011", "00012"}));
    t.cancelRange();
    EXPECT_FALSE(t.rangeActive());
    EXPECT_EQ(t.recordCount(), 6);
}

TEST_F(Dbf, LocateCaseInsensitivePartialAndTyped)
{
    makeEvents();
    DbfTable t;
    point(t, "RND_CHEM.dbf", "ByRncID");
    t.open();
    t.first();
    // A case gives ';'-joined field names, one value per field, the options and the expected id.
    // As the cases show, the first option ignores case and the second lets the value match a
    // leading part. With default options trailing blanks are ignored and an empty value matches a
    // null field. A value that cannot be a number simply finds nothing.
    struct Case {
        const char* fields;
        std::vector<std::string> values;
        DbfLocateOptions opt;
        const char* expect; // id found, or nullptr
    } cases[] = {
        {"RNC_DESC", {"SPRING 2001"}, {true, false}, "00003"},
        {"RNC_DESC", {"SPRING 2001"}, {false, false}, nullptr},
        {"RNC_DESC", {"Spring 2001  "}, {}, "00003"},
        {"rnc_desc", {"spring"}, {true, true}, "00002"},
        {"RNC_DESC", {"Spring"}, {false, false}, nullptr},
        {"ORDER_FLD", {"7"}, {}, "00002"},
        {"CONC", {"-12.25"}, {}, "00007"},
        {"CONC", {""}, {}, "00001"},
        {"RNC_SDATE", {"2001-05-02"}, {}, "00002"},
        {"DEFAULT", {"True"}, {}, "00001"},
        {"RNC_SDATE;RNC_FDATE", {"2001-05-02", "2001-05-09"}, {}, "00003"},
        {"ORDER_FLD", {"abc"}, {}, nullptr},
    };
    // Matches are found in the active tag's order from its first row. So a partial 'spring' finds
    // 00002 ('Spring 2001b' sorts first by id), while the exact text finds 00003.
    for (const auto& c : cases) {
        // Each case starts from 00007, so a miss shows: locate returns false and the cursor stays
        // on 00007.
        t.findKey({"00007"});
        bool found = t.locate(c.fields, c.values, c.opt);
        EXPECT_EQ(found, c.expect != nullptr) << c.fields << " " << c.values[0];
        EXPECT_EQ(t.getString("RNC_ID"), c.expect ? c.expect : "00007") << c.fields << " " << c.values[0];
    }
    // An unknown field name throws, unlike a value that does not parse, which only misses.
    EXPECT_THROW(t.locate("NO_FIELD", {"x"}), DbfError);
}

// Several tables stored together: all written, or (when one new file cannot be
// written) none changed and no new file left behind.
TEST_F(Dbf, ApplyUpdatesTogetherStoresAllOrNone)
{
    namespace fs = std::filesystem;
    // C lives in a subfolder so that the folder can be renamed away later, while A and B stay in
    // place.
    const std::string sub = dir + "/other";
    fs::create_directories(sub);
    makeEvents("A.dbf");
    makeEvents("B.dbf");
    {
        DbfTable c;
        c.setDatabaseName(sub);
        c.setTableName("C.dbf");
        // createTable works without open. The block ends this DbfTable before another is opened on
        // C.
        c.createTable(eventFields(), eventTags());
    }
    // Sorted file names of a folder, used to compare the whole folder before and after a failed
    // commit.
    const auto files = [](const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // A failed ASSERT in this lambda returns from the lambda only; the test goes on.
    const auto change = [](DbfTable& t, const std::string& desc) {
        ASSERT_TRUE(t.findKey({"00002"}));
        t.edit();
        t.setString("RNC_DESC", desc);
        t.post();
    };
    // A fresh DbfTable reads the file itself, after a, b and c are closed, so it sees only what
    // the commits wrote.
    const auto stored = [](const std::string& folder, const std::string& name) {
        DbfTable t;
        t.setDatabaseName(folder);
        t.setTableName(name);
        t.setIndexName("ByRncID");
        t.open();
        EXPECT_TRUE(t.findKey({"00002"}));
        return t.getString("RNC_DESC");
    };

    DbfTable a, b, c;
    point(a, "A.dbf", "ByRncID");
    point(b, "B.dbf", "ByRncID");
    c.setDatabaseName(sub);
    c.setTableName("C.dbf");
    // All three use cached updates, so their posts stay in memory until applyUpdatesTogether
    // writes them.
    for (DbfTable* t : {&a, &b, &c}) {
        t->setCachedUpdates(true);
        t->open();
    }
    change(a, "first A");
    change(b, "first B");
    // Writes A and B in one commit and clears their pending flags. The open tables keep showing
    // the written values.
    DbfTable::applyUpdatesTogether({&a, &b});
    EXPECT_FALSE(a.updatesPending());
    EXPECT_FALSE(b.updatesPending());
    EXPECT_EQ(a.getString("RNC_DESC"), "first A");

    // C's folder goes away: its new file cannot be written, so A and B keep their rows.
    c.append();
    c.setString("RNC_ID", "00002");
    c.setString("RNC_DESC", "in C");
    c.post();
    change(a, "second A");
    change(b, "second B");
    const std::string gone = dir + "/gone";
    // After the rename, sub no longer exists, so C's new file cannot be written there.
    fs::rename(sub, gone);
    const std::vector<std::string> before = files(dir);
    // The failing commit throws DbfError and leaves dir exactly as it was listed before: no new or
    // temporary files beside A and B.
    EXPECT_THROW(DbfTable::applyUpdatesTogether({&a, &b, &c}), DbfError);
    EXPECT_EQ(files(dir), before);
    for (const std::string& f : files(gone))
        EXPECT_EQ(f.find(".pdtmp-"), std::string::npos) << f;
    // Closing with cached changes still pending discards them, so the reads below see only the
    // first commit.
    a.close();
    b.close();
    c.close();
    EXPECT_EQ(stored(dir, "A.dbf"), "first A");
    EXPECT_EQ(stored(dir, "B.dbf"), "first B");
}

// Tables made by a commit are the tables createTable makes (stamps aside), a
// sidecar left without its table replaced or removed; a table that cannot be
// made (open here, a value too wide) stops the commit before anything changes.
TEST_F(Dbf, ApplyUpdatesTogetherMakesTablesAsCreateTableDoes)
{
    // The same defs and tags make REF.dbf through createTable and MADE.dbf through a commit, so
    // the two files can be compared.
    const std::vector<DbfFieldDef> defs = {{"ID", DbfFieldType::Character, 5, 0, true},
                                           {"N", DbfFieldType::Numeric, 8, 2},
                                           {"K", DbfFieldType::Integer}};
    const std::vector<DbfIndexDef> tags = {{"ById", "ID"}};
    // The second row gives only ID; its other values stay blank.
    const std::vector<std::vector<std::string>> rows = {{"A1", "3.14159", "42"}, {"B"}};
    const std::vector<DbfFieldDef> plainDefs = {{"X", DbfFieldType::Character, 3}}; // no sidecar lines
    DbfTable ref, plainRef;
    point(ref, "REF.dbf");
    ref.createTable(defs, tags, rows);
    point(plainRef, "PLAINREF.dbf");
    plainRef.createTable(plainDefs, {}, {{"abc"}});
    // A sidecar with its own stamp and a tag Old, left without its table. The commit has to
    // replace it for MADE and remove it for PLAIN, whose layout needs no sidecar.
    const std::string stray = "PDDBF-SIDECAR 1\r\nSTAMP 0000000000000001\r\nTAG Old ID\r\n";
    writeFile(dir + "/MADE.dbf.pdx", stray);
    writeFile(dir + "/PLAIN.dbf.pdx", stray);
    makeEvents("A.dbf");
    DbfTable a;
    point(a, "A.dbf", "ByRncID");
    a.setCachedUpdates(true);
    a.open();
    ASSERT_TRUE(a.findKey({"00002"}));
    a.edit();
    a.setString("RNC_DESC", "with the made ones");
    a.post();
    // DbfNewTable gives the folder, name, fields, tags and first rows of a table that the commit
    // creates.
    const DbfNewTable made{dir, "MADE.dbf", defs, tags, rows};
    const DbfNewTable plain{dir, "PLAIN.dbf", plainDefs, {}, {{"abc"}}};

    const auto names = [&] {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir))
            n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    };
    const std::vector<std::string> before = names();
    {
        // busy keeps REF.dbf open for the block. Making REF.dbf in the commit is then refused, and
        // the whole commit throws, MADE included.
        DbfTable busy;
        point(busy, "REF.dbf");
        busy.open();
        EXPECT_THROW(DbfTable::applyUpdatesTogether({&a}, {made, {dir, "REF.dbf", defs, tags, {}}}), DbfError);
    }
    // plain is valid, but MADE gets the value 123456789, which does not fit N(8,2). So nothing of
    // plain may be written either.
    EXPECT_THROW(DbfTable::applyUpdatesTogether({&a}, {plain, {dir, "MADE.dbf", defs, tags, {{"X", "123456789"}}}}),
                 DbfError);
    // Neither failed commit changed the folder, the stray sidecar or A's cache.
    EXPECT_EQ(names(), before);
    EXPECT_EQ(readFile(dir + "/MADE.dbf.pdx"), stray);
    EXPECT_TRUE(a.updatesPending());

    // This commit writes A's change and both new tables.
    DbfTable::applyUpdatesTogether({&a}, {made, plain});
    EXPECT_FALSE(a.updatesPending());
    a.close();
    // Header bytes 16 to 23 hold the stamp, which differs between two tables. replace(16, 8, 8,
    // '.') masks exactly those 8 bytes before the files are compared.
    const auto unstamped = [](std::string bytes) { return bytes.replace(16, 8, 8, '.'); };
    // Drops the sidecar's STAMP line, the one line expected to differ. rfind at position 0 tests
    // for a prefix.
    const auto stampless = [](const std::string& text) {
        std::string out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("STAMP ", 0) != 0)
                out += line + "\n";
        return out;
    };
    EXPECT_EQ(unstamped(readFile(dir + "/MADE.dbf")), unstamped(readFile(dir + "/REF.dbf")));
    EXPECT_EQ(stampless(readFile(dir + "/MADE.dbf.pdx")), stampless(readFile(dir + "/REF.dbf.pdx")));
    EXPECT_EQ(unstamped(readFile(dir + "/PLAIN.dbf")), unstamped(readFile(dir + "/PLAINREF.dbf")));
    // PLAIN has no tags, required flags or Integer fields, so its stray sidecar is removed rather
    // than rewritten.
    EXPECT_FALSE(fs::exists(dir + "/PLAIN.dbf.pdx"));
    for (const std::string& n : names())
        EXPECT_NE(n[0], '.') << n; // no temporary file, journal or backup left
    DbfTable check;
    point(check, "MADE.dbf", "ById");
    check.open();
    EXPECT_EQ(walk(check, "ID"), (std::vector<std::string>{"A1", "B"}));
    EXPECT_TRUE(check.fields()[0].required);
    check.first();
    EXPECT_EQ(check.getInt("K"), 42);
    // Re-pointing the closed table and opening it again reads A back from disk.
    point(a, "A.dbf", "ByRncID");
    a.open();
    ASSERT_TRUE(a.findKey({"00002"}));
    EXPECT_EQ(a.getString("RNC_DESC"), "with the made ones");
}

TEST_F(Dbf, CachedUpdatesApplyCancelRevertAndKindFilter)
{
    makeEvents();
    std::string path = dir + "/RND_CHEM.dbf";
    DbfTable t;
    point(t, "RND_CHEM.dbf", "ByRncID");
    // With cached updates, posts change only the view in memory. The file changes on applyUpdates.
    t.setCachedUpdates(true);
    t.open();

    ASSERT_TRUE(t.findKey({"00002"}));
    t.edit();
    t.setString("RNC_DESC", "changed");
    t.post();
    ASSERT_TRUE(t.findKey({"00003"}));
    t.deleteRecord();
    t.append();
    t.setString("RNC_ID", "00008");
    t.setString("RNC_DESC", "new");
    t.post();
    // updateStatus gives the kind of change of the current row. After 00008 is appended the cursor
    // is on it, an insert.
    EXPECT_EQ(t.updateStatus(), DbfInserted);
    EXPECT_TRUE(t.updatesPending());
    // The deleted 00003 is gone from the walk, while the edit and the insert show.
    EXPECT_EQ(walk(t, "RNC_ID"), (std::vector<std::string>{"00001", "00002", "00007", "00008"}));
    t.flush(); // writes nothing of the cache
    // libshp still sees four rows, and 00002 (stored third) still has its old description.
    EXPECT_EQ(shpRows(path).size(), 4u);
    EXPECT_EQ(shpRows(path)[2][3], "Spring 2001b");

    // The kind filter shows the deleted row only; reverting it brings it back.
    t.setUpdateRecordTypes(DbfDeleted);
    EXPECT_EQ(walk(t, "RNC_ID"), (std::vector<std::string>{"00003"}));
    // Kinds combine as bit flags. The modified and inserted rows walk in tag order.
    t.setUpdateRecordTypes(DbfModified | DbfInserted);
    EXPECT_EQ(walk(t, "RNC_ID"), (std::vector<std::string>{"00002", "00008"}));
    t.setUpdateRecordTypes(DbfDeleted);
    t.first();
    EXPECT_EQ(t.updateStatus(), DbfDeleted);
    // revertRecord undoes the delete. Under the deleted-only filter the view then becomes empty.
    t.revertRecord();
    EXPECT_EQ(t.recordCount(), 0);
    // Adding unmodified rows to the filter shows the whole table again, with 00003 back.
    t.setUpdateRecordTypes(DbfUnmodified | DbfModified | DbfInserted);
    EXPECT_EQ(walk(t, "RNC_ID"), (std::vector<std::string>{"00001", "00002", "00003", "00007", "00008"}));

    // Revert one modified record only.
    ASSERT_TRUE(t.findKey({"00002"}));
    t.revertRecord();
    EXPECT_EQ(t.getString("RNC_DESC"), "Spring 2001b");
    EXPECT_EQ(t.updateStatus(), DbfUnmodified);
    EXPECT_TRUE(t.updatesPending()); // the insert is still cached

    // Apply writes the cache to the file (commit has nothing left).
    ASSERT_TRUE(t.findKey({"00001"}));
    // The edit is still open when applyUpdates runs. The row checked below shows it was posted and
    // written.
    t.edit();
    t.setString("RNC_DESC", "applied");
    t.applyUpdates();
    // commitUpdates after applyUpdates finds nothing left and does not throw.
    t.commitUpdates();
    EXPECT_FALSE(t.updatesPending());
    auto rows = shpRows(path);
    // Five rows are on disk: 00001 keeps its second place and the appended 00008 comes fifth.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1][3], "applied");
    EXPECT_EQ(rows[4][0], "00008");

    // Cancel drops every change since the apply.
    t.first();
    t.deleteRecord();
    t.append();
    t.setString("RNC_ID", "00009");
    t.post();
    // cancelUpdates drops both the delete of 00001 and the insert of 00009.
    t.cancelUpdates();
    EXPECT_EQ(walk(t, "RNC_ID"), (std::vector<std::string>{"00001", "00002", "00003", "00007", "00008"}));

    // Closing with cached changes pending discards them.
    t.first();
    t.deleteRecord();
    t.close();
    EXPECT_EQ(shpRows(path).size(), 5u);
}

TEST_F(Dbf, BatchMoveCopyAndAppend)
{
    makeEvents();
    DbfTable src, tmp;
    point(src, "RND_CHEM.dbf", "ByRncDsc");
    point(tmp, "TEMPTABL.dbf");
    // A one-field table that Copy replaces: copy mode gives the destination the source's layout.
    tmp.createTable({{"TEMP_FLD", DbfFieldType::Character, 1}}); // the empty scratch layout
    src.open();
    // The range S to Sz on ByRncDsc takes both Spring rows. 'fall 1999' starts with a lowercase f
    // and falls outside it.
    src.setRange({"S"}, {"Sz"});
    // dbfBatchMove returns the number of rows moved.
    EXPECT_EQ(dbfBatchMove(src, tmp, DbfBatchMode::Copy), 2);
    src.close();

    // Copy: the source's fields (required flags too), the view's rows in view order, no tags.
    tmp.open();
    ASSERT_EQ(tmp.fieldCount(), 7);
    EXPECT_TRUE(tmp.fields()[0].required);
    EXPECT_EQ(tmp.fields()[5].type, DbfFieldType::Integer);
    EXPECT_TRUE(tmp.indexDefs().empty());
    // Rows arrive in the source view's order, by description here: Spring 2001 (00003) before
    // Spring 2001b (00002).
    EXPECT_EQ(walk(tmp, "RNC_ID"), (std::vector<std::string>{"00003", "00002"}));
    tmp.close();
    tmp.addIndex("ByRncID", "RNC_ID"); // callers add their tags again
    tmp.setIndexName("ByRncID");
    tmp.open();
    EXPECT_EQ(walk(tmp, "RNC_ID"), (std::vector<std::string>{"00002", "00003"}));
    tmp.close();

    // Append by position into other names, widths and types.
    DbfTable dst;
    point(dst, "OTHER.dbf");
    // The seven destination fields match the seven source fields by position only; names, widths
    // and types all differ.
    dst.createTable({{"A", DbfFieldType::Character, 3},
                     {"B", DbfFieldType::Character, 10},
                     {"C", DbfFieldType::Date},
                     {"D", DbfFieldType::Character, 5},
                     {"E", DbfFieldType::Character, 1},
                     {"F", DbfFieldType::Numeric, 6, 1},
                     {"G", DbfFieldType::Character, 8}});
    dst.open();
    // The existing row stays, and Append adds after it.
    dst.append();
    dst.setString("A", "old");
    dst.post();
    dst.close();
    src.setIndexName("ByRncID");
    // src was closed with the tag ByRncID set. The move reads it in that order and leaves it
    // inactive.
    EXPECT_EQ(dbfBatchMove(src, dst, DbfBatchMode::Append), 4);
    EXPECT_FALSE(src.active());
    auto rows = shpRows(dir + "/OTHER.dbf");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0], "old");
    // 00001 moved across: the ID is cut to '000', the start date goes into text B, the blank
    // finish date goes into date C, the description is cut to 'fall', true becomes T, -4 becomes
    // -4.0 in N(6,1), and the blank CONC goes into G.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"000", "1999-11-20", "", "fall", "T", "-4.0", ""}));
    // 00002's CONC 0.125 goes unchanged into the 8-character text G.
    EXPECT_EQ(rows[2][6], "0.125");

    // A number that does not fit the destination stops the move before any row is added.
    DbfTable small;
    point(small, "SMALL.dbf");
    small.createTable({{"X", DbfFieldType::Character, 5}, {"Y", DbfFieldType::Character, 1},
                       {"Z", DbfFieldType::Character, 1}, {"W", DbfFieldType::Character, 1},
                       {"V", DbfFieldType::Character, 1}, {"U", DbfFieldType::Numeric, 1}});
    // U is N with width 1. ORDER_FLD -4 and 30 cannot fit, so the move throws before writing any
    // row, and SMALL stays empty.
    EXPECT_THROW(dbfBatchMove(src, small, DbfBatchMode::Append), DbfError);
    EXPECT_TRUE(shpRows(dir + "/SMALL.dbf").empty());
}

TEST_F(Dbf, NumbersThatDoNotFitAreRefusedTextIsCut)
{
    DbfTable t;
    point(t, "NUMS.dbf");
    t.createTable({{"N8", DbfFieldType::Numeric, 8, 0},
                   {"N52", DbfFieldType::Numeric, 5, 2},
                   {"I", DbfFieldType::Integer},
                   {"C4", DbfFieldType::Character, 4},
                   {"D", DbfFieldType::Date},
                   {"L", DbfFieldType::Logical}});
    t.open();
    t.append();
    // 12345678 fills N8 exactly. -9.99 fills N(5,2) with its sign.
    t.setDouble("N8", 12345678);
    t.setDouble("N52", -9.99);
    // -2147483647 has 11 characters, the whole width of an Integer field.
    t.setInt("I", -2147483647);
    // Each text must be refused. 100 and -10 would need 6 characters with 2 decimals, 3.5 is a
    // fraction for I, and 2147483648 is one past the int range. 12abc has trailing letters, 1e400
    // is beyond a double, 2023-02-30 does not exist, yesterday is a word, and maybe is no logical.
    struct Bad {
        const char* field;
        const char* text;
    } bad[] = {{"N8", "123456789"}, {"N52", "100"}, {"N52", "-10"}, {"I", "3.5"}, {"I", "2147483648"},
               {"N8", "12abc"},     {"N8", "1e400"}, {"D", "2023-02-30"}, {"D", "yesterday"}, {"L", "maybe"}};
    for (const auto& b : bad) {
        try {
            t.setString(b.field, b.text);
            ADD_FAILURE() << b.field << " took " << b.text;
        } catch (const DbfError& e) {
            // The error carries the table name both in table() and in its message.
            EXPECT_EQ(e.table(), "NUMS.dbf");
            EXPECT_NE(std::string(e.what()).find("NUMS.dbf"), std::string::npos);
        }
    }
    // 1e300 cannot be written in 8 characters, nor can a nine-digit int, and NaN is no number at
    // all.
    EXPECT_THROW(t.setDouble("N8", 1e300), DbfError);
    EXPECT_THROW(t.setInt("N8", 123456789), DbfError);
    EXPECT_THROW(t.setDouble("N8", std::nan("")), DbfError);
    t.setString("C4", "\xE9\xB0" "DEFG"); // bytes, cut to the width as the dBASE driver does
    EXPECT_EQ(t.getString("C4"), "\xE9\xB0" "DE");
    t.setString("C4", "ABCDEFG");
    // A date may also be given as YYYYMMDD; 2024-02-29 exists in that leap year. 'y' is taken as
    // true and stored as T.
    t.setString("D", "20240229");
    t.setString("L", "y");
    t.post();

    // Numbers keep '.' whatever the locale.
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
    // Tries locales that use a comma as the decimal mark. The loop stops at the first one the
    // system has; if there is none, the current locale stays.
    for (const char* loc : locales)
        if (std::setlocale(LC_ALL, loc))
            break;
    t.edit();
    // The double nearest 1.255 lies just below it, so two decimals give 1.25, written with a point
    // as the row below shows.
    t.setString("N52", "1.255");
    t.post();
    // Restores the C locale for the tests that follow.
    std::setlocale(LC_ALL, "C");
    t.close();
    auto rows = shpRows(dir + "/NUMS.dbf");
    ASSERT_EQ(rows.size(), 1u);
    // C4 was set last to ABCDEFG, which is cut to ABCD.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"12345678", "1.25", "-2147483647", "ABCD", "20240229", "T"}));
}

TEST_F(Dbf, RequiredFlagsAreKeptNotEnforced)
{
    makeEvents();
    DbfTable t;
    point(t, "RND_CHEM.dbf");
    t.open();
    t.append();
    t.post(); // a row with blank required fields stays storable
    EXPECT_EQ(t.recordCount(), 5);
    // The appended row's required RNC_ID is blank and reads as null.
    EXPECT_TRUE(t.isNull("RNC_ID"));
}

TEST_F(Dbf, EditOnAnEmptyTableInsertsAndMovingPostsAPendingEdit)
{
    DbfTable t;
    point(t, "TMP.dbf");
    t.createTable({{"A", DbfFieldType::Character, 5}});
    t.open();
    // edit on a table with no rows switches to insert instead of failing.
    t.edit();
    EXPECT_EQ(t.state(), DbfState::Insert);
    t.setString("A", "one");
    t.first(); // posts
    EXPECT_EQ(t.state(), DbfState::Browse);
    EXPECT_EQ(t.recordCount(), 1);
    t.edit();
    t.setString("A", "two");
    // cancel drops the edit buffer, and the stored value reads back.
    t.cancel();
    EXPECT_EQ(t.getString("A"), "one");
    EXPECT_THROW(t.setString("A", "x"), DbfError); // not in edit mode
    t.edit();
    t.setString("A", "three");
    t.close(); // a pending edit is dropped
    // Only the posted 'one' reached the file.
    EXPECT_EQ(shpRows(dir + "/TMP.dbf"), (std::vector<std::vector<std::string>>{{"one"}}));
}

TEST_F(Dbf, SecondProcessCannotOpenAnOpenTable)
{
    makeEvents();
    DbfTable t;
    point(t, "RND_CHEM.dbf");
    t.open();

    // A forked child opens the same table under another case while the parent holds it. Its exit
    // code reports the result: 0 for a DbfError saying 'in use', 2 for any other DbfError, 1 when
    // open succeeded.
    pid_t child = pdtest::forkChild([&] {
        DbfTable other;
        other.setDatabaseName(dir);
        other.setTableName("rnd_chem.dbf");
        int code = 1;
        try {
            other.open();
        } catch (const DbfError& e) {
            code = std::string(e.what()).find("in use") != std::string::npos ? 0 : 2;
        }
        ::_exit(code);
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child could open a table that is open here";

    // The other way round: a child holds the table, this process is refused.
    t.close();
    // The child writes to ready once the table is open. release holds the child until the parent
    // has tried its own operations.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    child = pdtest::forkChild([&] {
        DbfTable holder;
        holder.setDatabaseName(dir);
        holder.setTableName("RND_CHEM.dbf");
        holder.open();
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        holder.close();
        ::_exit(0);
    });
    ASSERT_GE(child, 0);
    // The child's end: a child that ends before it writes ends the read.
    ::close(ready[1]);
    char c;
    // Waits for the child's byte. If the read fails, waitChild in the message tells how the child
    // ended.
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the holder ended before it opened the table: "
                                          << pdtest::waitChild(child);
    DbfTable mine;
    point(mine, "RND_CHEM.dbf");
    // While another process holds the table, open, createTable and deleteTable all throw.
    EXPECT_THROW(mine.open(), DbfError);
    EXPECT_THROW(mine.createTable(eventFields()), DbfError);
    EXPECT_THROW(mine.deleteTable(), DbfError);
    // Releases the child, which closes the table and exits 0. Afterwards this process can open the
    // table.
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    EXPECT_EQ(pdtest::waitChild(child), "exit 0");
    mine.open();
    EXPECT_EQ(mine.recordCount(), 4);
}

TEST_F(Dbf, SecondOpenInOneProcessSharesTheTable)
{
    makeEvents();
    // TableHasRecords leaves a table open ...
    DbfTable general;
    point(general, "RND_CHEM.dbf");
    general.open();
    EXPECT_GT(general.recordCount(), 0);

    // ... and another component opens the same file: both work on one table.
    DbfTable other;
    point(other, "rnd_chem.dbf", "ByRncID");
    // A second DbfTable in the same process shares the open table, so the row appended here shows
    // in general's count at once.
    other.open();
    other.append();
    other.setString("RNC_ID", "00000");
    other.post();
    EXPECT_EQ(general.recordCount(), 5);
    // general walks in stored order, where the new 00000 comes last.
    general.last();
    EXPECT_EQ(general.getString("RNC_ID"), "00000");
    general.edit();
    general.setString("RNC_DESC", "from general");
    general.post();
    other.first();
    EXPECT_EQ(other.getString("RNC_DESC"), "from general");

    // Table operations and cached updates refuse a shared file.
    DbfTable third;
    point(third, "RND_CHEM.dbf");
    // deleteTable and an open with cached updates throw while the file is shared, and so does
    // turning on cached updates for an open sharer.
    EXPECT_THROW(third.deleteTable(), DbfError);
    third.setCachedUpdates(true);
    EXPECT_THROW(third.open(), DbfError);
    EXPECT_THROW(other.setCachedUpdates(true), DbfError);

    // Once other closes, general holds the table alone, and its posts are in the file by close.
    other.close();
    general.first();
    general.edit();
    general.setString("RNC_DESC", "last one");
    general.post();
    general.close();
    auto rows = shpRows(dir + "/RND_CHEM.dbf");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][3], "last one");
    // rows[4] is the appended 00000, as edited through general.
    EXPECT_EQ(rows[4][3], "from general");

    // The usual pattern: re-pointing the same component closes it first.
    general.open();
    // Setting a new table name on an open table closes it. third can then open RND_CHEM.dbf with
    // cached updates, alone.
    general.setTableName("OTHER.dbf");
    EXPECT_FALSE(general.active());
    third.setCachedUpdates(true);
    third.open();
    EXPECT_TRUE(third.active());
}

TEST_F(Dbf, MovingOnFromAnEditSeesWhatASharerChanged)
{
    makeEvents();
    DbfTable a, b;
    point(a, "RND_CHEM.dbf");
    point(b, "RND_CHEM.dbf");
    a.open();
    b.open();
    // a holds an edit of the first stored row while b changes the table.
    a.first();
    a.edit();
    a.setString("RNC_DESC", "edited");
    // Meanwhile the other user deletes a row and adds one.
    b.last();
    b.deleteRecord();
    addRows(b, {{"00009", "", "", "added", false, 1, ""}});
    a.next(); // posts the edit, then moves on
    EXPECT_EQ(a.recordCount(), 4);
    // b's delete of 00007 and its added row show, together with a's edit, in stored order with the
    // added row last.
    EXPECT_EQ(walk(a, "RNC_DESC"), (std::vector<std::string>{"edited", "fall 1999", "Spring 2001b", "added"}));
}

TEST_F(Dbf, SharedTableEmptiedUnderAnEditIsReported)
{
    makeEvents();
    DbfTable a, b;
    point(a, "RND_CHEM.dbf", "ByRncID");
    point(b, "RND_CHEM.dbf");
    a.open();
    b.open();
    a.last();
    a.edit();
    a.setString("RNC_DESC", "lost in the emptying");
    // b removes every row while a's edit is pending.
    b.emptyTable();
    // The post cannot find its row. It throws, a returns to browse, and its view shows the empty
    // table.
    EXPECT_THROW(a.post(), DbfError);
    EXPECT_EQ(a.state(), DbfState::Browse);
    EXPECT_EQ(a.recordCount(), 0);
    EXPECT_TRUE(a.eof());
    a.close();
    b.close();
    EXPECT_TRUE(shpRows(dir + "/RND_CHEM.dbf").empty());
}

TEST_F(Dbf, EditOfARowEmptiedAndRefilledByASharerIsRefused)
{
    makeEvents();
    DbfTable a, b;
    point(a, "RND_CHEM.dbf");
    point(b, "RND_CHEM.dbf");
    a.open();
    b.open();
    a.last();
    a.edit();
    a.setString("RNC_DESC", "stale edit");
    // The other user empties the table and fills it again: the new rows take
    // the places the old ones had, but they are other records.
    b.emptyTable();
    addRows(b, kEvents);
    // Row 4 exists again but is a different record, so the stale post is refused. The file keeps
    // b's rows, with 'undated' fourth.
    EXPECT_THROW(a.post(), DbfError);
    EXPECT_EQ(a.state(), DbfState::Browse);
    a.close();
    b.close();
    auto rows = shpRows(dir + "/RND_CHEM.dbf");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][3], "undated");
}

namespace {
// Serves as the mid-write hook. SIGKILL cannot be caught, so the process ends exactly where the
// engine calls the hook, with no destructors or exit handlers run.
void killNow() { ::raise(SIGKILL); }
} // namespace

TEST_F(Dbf, KilledWhileRewritingLeavesTheOldTableWhole)
{
    makeEvents();
    std::string before = readFile(dir + "/RND_CHEM.dbf");
    pid_t child = pdtest::forkChild([&] {
        DbfTable t;
        t.setDatabaseName(dir);
        t.setTableName("RND_CHEM.dbf");
        t.open();
        // The hook is set after open, so the open does not meet it and the post's rewrite does.
        setDbfMidWriteHook(killNow);
        t.append();
        t.setString("RNC_ID", "91000");
        t.setString("RNC_DESC", "row that never lands");
        t.post(); // rewrites the table at once, and dies half-way
        t.close();
        ::_exit(3);
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must die by the signal. An exit with code 3 would mean post returned without
    // calling the hook.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // The table file is byte for byte what it was before the child started.
    EXPECT_EQ(readFile(dir + "/RND_CHEM.dbf"), before);
    EXPECT_EQ(shpRows(dir + "/RND_CHEM.dbf").size(), 4u);
    DbfTable t;
    point(t, "RND_CHEM.dbf");
    t.open();
    EXPECT_EQ(t.recordCount(), 4);
    t.close();
    // The half-written file is gone once the table has been opened again.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".pdtmp-"), std::string::npos) << e.path();
}

TEST_F(Dbf, DamagedFilesGiveAClearError)
{
    makeEvents("GOOD.dbf");
    std::string good = readFile(dir + "/GOOD.dbf");
    // Header bytes 8 and 9 hold the header length, and 10 and 11 the record length, both
    // little-endian.
    size_t hdr = uint8_t(good[8]) | (uint8_t(good[9]) << 8);
    size_t rlen = uint8_t(good[10]) | (uint8_t(good[11]) << 8);
    // A copy of the good file with one byte changed.
    auto with = [&](size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    // Each damaged copy comes with a word its error message must contain. MEMO and DB7 change the
    // version byte. TRUNC keeps the header and just over two records, and HDRLEN sets the high
    // byte of the header length. RECLEN adds one to the record length, NOEND overwrites the
    // header's last byte, and TYPE makes the first field M. FLAG puts Q where the first record's
    // deleted flag is, and NAME empties the first field name.
    struct Case {
        const char* name;
        std::string bytes;
        const char* words;
    } cases[] = {
        {"EMPTY.dbf", "", "too short"},
        {"TEXT.dbf", "STN_ID,STN_NAME\r\n00001,MW-1\r\n" + std::string(80, ' '), "not a dBASE table"},
        {"MEMO.dbf", with(0, char(0x8B)), "level"},
        {"DB7.dbf", with(0, char(0x04)), "level"},
        {"TRUNC.dbf", good.substr(0, hdr + 2 * rlen + 3), "truncated"},
        {"HDRLEN.dbf", with(9, char(0x7F)), "damaged header"},
        {"RECLEN.dbf", with(10, char(good[10] + 1)), "damaged header"},
        {"NOEND.dbf", with(hdr - 1, 'X'), "damaged header"},
        {"TYPE.dbf", with(32 + 11, 'M'), "type"},
        {"FLAG.dbf", with(hdr, 'Q'), "damaged record"},
        {"NAME.dbf", with(32, '\0'), "damaged header"},
    };
    // Each open must throw, name the file, say why, and leave the table inactive.
    for (const auto& c : cases) {
        writeFile(dir + "/" + c.name, c.bytes);
        DbfTable t;
        point(t, c.name);
        try {
            t.open();
            ADD_FAILURE() << c.name << " opened";
        } catch (const DbfError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find(c.name), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.words), std::string::npos) << c.name << ": " << msg;
        }
        EXPECT_FALSE(t.active());
    }

    // A number field holding text is reported when read.
    std::string bad = good;
    // The offset of CONC within a record: the deleted flag 1, RNC_ID 5, two dates of 8, RNC_DESC
    // 40, DEFAULT 1 and ORDER_FLD 11, which makes 74.
    size_t concOffset = 1 + 5 + 8 + 8 + 40 + 1 + 11;
    // A comma and letters in CONC's 10 bytes. Open still works; only reading that field as a
    // number fails, while other fields read fine.
    bad.replace(hdr + concOffset, 10, "   12,5abc");
    writeFile(dir + "/BADNUM.dbf", bad);
    DbfTable t;
    point(t, "BADNUM.dbf");
    t.open();
    EXPECT_THROW(t.getDouble("CONC"), DbfError);
    EXPECT_EQ(t.getString("RNC_ID"), "00003");

    // A missing table names itself too.
    DbfTable missing;
    point(missing, "NOWHERE.dbf");
    try {
        missing.open();
        ADD_FAILURE();
    } catch (const DbfError& e) {
        EXPECT_EQ(e.table(), "NOWHERE.dbf");
        EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos);
    }
}

TEST_F(Dbf, PostsReachTheDiskAndTightLoopsAreKeptOnClose)
{
    makeEvents();
    std::string path = dir + "/RND_CHEM.dbf";
    DbfTable t;
    point(t, "RND_CHEM.dbf");
    t.open();
    t.first();
    t.edit();
    t.setString("RNC_DESC", "interactive");
    t.post(); // a single post after a quiet spell is written at once
    EXPECT_EQ(shpRows(path)[0][3], "interactive");

    // Two thousand posts in a row. Whatever the engine holds back, close must write it, so libshp
    // sees 2004 rows with 1999 last.
    for (int i = 0; i < 2000; ++i) {
        t.append();
        t.setInt("ORDER_FLD", i);
        t.post();
    }
    t.close();
    auto rows = shpRows(path);
    ASSERT_EQ(rows.size(), 2004u);
    EXPECT_EQ(rows.back()[5], "1999");
}

TEST_F(Dbf, EmptyDeleteRenameAndPrjTables)
{
    DbfTable t;
    // A name with another extension works like .dbf, and the sidecar takes the full name plus
    // .pdx.
    point(t, "Site.prj");
    t.createTable({{"PRJ_ID", DbfFieldType::Character, 5}, {"DMS_VERNO", DbfFieldType::Character, 10, 0, true}});
    t.open();
    t.append();
    t.setString("DMS_VERNO", "2.1");
    t.post();
    t.close();
    EXPECT_TRUE(fs::exists(dir + "/Site.prj"));
    EXPECT_TRUE(fs::exists(dir + "/Site.prj.pdx"));

    // renameTable moves both files and changes the table's own name.
    t.renameTable("Moved.prj");
    EXPECT_EQ(t.tableName(), "Moved.prj");
    EXPECT_FALSE(fs::exists(dir + "/Site.prj"));
    EXPECT_TRUE(fs::exists(dir + "/Moved.prj.pdx"));
    t.open();
    EXPECT_TRUE(t.fields()[1].required);
    EXPECT_EQ(t.getString("DMS_VERNO"), "2.1");
    // emptyTable on the open table removes every row. The file stays a readable table, as libshp
    // reading a copy named .dbf shows.
    t.emptyTable();
    EXPECT_EQ(t.recordCount(), 0);
    t.close();
    fs::copy_file(dir + "/Moved.prj", dir + "/check.dbf");
    EXPECT_TRUE(shpRows(dir + "/check.dbf").empty());

    t.deleteTable();
    EXPECT_FALSE(fs::exists(dir + "/Moved.prj"));
    EXPECT_FALSE(fs::exists(dir + "/Moved.prj.pdx"));
    // A second delete and an open of the deleted table both throw.
    EXPECT_THROW(t.deleteTable(), DbfError);
    EXPECT_THROW(t.open(), DbfError);

    // Bad structures are refused before anything is written.
    DbfTable bad;
    point(bad, "BAD.dbf");
    // Refused in turn: a name that is too long, a width of 300, a duplicate name differing only in
    // case, and a tag on a field that does not exist. BAD.dbf is never created.
    EXPECT_THROW(bad.createTable({{"TOO_LONG_NAME", DbfFieldType::Character, 5}}), DbfError);
    EXPECT_THROW(bad.createTable({{"A", DbfFieldType::Character, 300}}), DbfError);
    EXPECT_THROW(bad.createTable({{"A", DbfFieldType::Character, 5}, {"a", DbfFieldType::Character, 5}}), DbfError);
    EXPECT_THROW(bad.createTable({{"A", DbfFieldType::Character, 5}}, {{"ByB", "B"}}), DbfError);
    EXPECT_FALSE(fs::exists(dir + "/BAD.dbf"));
}

// A required ID and an Integer N, both of which come back only through the sidecar, so they show
// whether the sidecar survived.
const std::vector<DbfFieldDef> kOldShapeForWork = {{"ID", DbfFieldType::Character, 5, 0, true}, {"N", DbfFieldType::Integer}};

// A table made with its first rows equals one made empty and then filled
// (stamps aside), and a row that does not fit stops it before anything is written.
TEST_F(Dbf, CreateWithFirstRowsEqualsCreateThenFill)
{
    const std::vector<DbfFieldDef> defs = {{"ID", DbfFieldType::Character, 5, 0, true},
                                           {"N", DbfFieldType::Numeric, 8, 2},
                                           {"D", DbfFieldType::Date},
                                           {"K", DbfFieldType::Integer}};
    const std::vector<DbfIndexDef> tags = {{"ById", "ID"}};
    // The rows cover the edge cases. LONGER is cut to LONGE and 3.14159 to 3.14. Missing values
    // stay blank, 20200101 is taken as a date, and the extra fifth value is left out.
    const std::vector<std::vector<std::string>> rows = {
        {"A1", "3.14159", "2019-03-07", "42"}, {"LONGER", "-2", "", ""}, {"B"}, {"C", "", "20200101", "7", "extra"}};
    DbfTable filled;
    point(filled, "FILLED.dbf");
    filled.createTable(defs, tags);
    filled.open();
    for (const auto& row : rows) {
        filled.append();
        // Filling by hand sets values by position and stops at the field count, so the extra value
        // is dropped here too.
        for (size_t i = 0; i < row.size() && i < defs.size(); ++i)
            filled.setString(defs[i].name, row[i]);
        filled.post();
    }
    filled.close();
    DbfTable made;
    point(made, "MADE.dbf");
    made.createTable(defs, tags, rows);
    // The stamp (header bytes 16..23) differs; so do its lines in the sidecar.
    auto unstamped = [](std::string bytes) { return bytes.replace(16, 8, 8, '.'); };
    EXPECT_EQ(unstamped(readFile(dir + "/MADE.dbf")), unstamped(readFile(dir + "/FILLED.dbf")));
    made.setIndexName("ById");
    made.open();
    EXPECT_EQ(made.recordCount(), 4);
    EXPECT_EQ(made.getString("ID"), "A1");
    EXPECT_EQ(made.getString("N"), "3.14");
    EXPECT_EQ(made.getInt("K"), 42);
    EXPECT_TRUE(made.fields()[0].required);
    made.last();
    EXPECT_EQ(made.getString("ID"), "LONGE");
    made.close();

    DbfTable bad;
    point(bad, "BAD.dbf");
    // A nine-digit value in N(8,2) stops createTable before either file exists.
    EXPECT_THROW(bad.createTable(defs, tags, {{"X", "123456789"}}), DbfError);
    EXPECT_FALSE(fs::exists(dir + "/BAD.dbf"));
    EXPECT_FALSE(fs::exists(dir + "/BAD.dbf.pdx"));
}

// Work tables and sync batches change when a file reaches the disk, never what
// is written: a work table renamed to a kept name keeps its rows, tags and flags.
TEST_F(Dbf, WorkTablesAndSyncBatchesWriteTheSameTables)
{
    // The rule marks WORK.dbf as a work table. It is reset to none after the block.
    setDbfWorkTableRule([](const std::string& name) { return name == "WORK.dbf"; });
    {
        // Two nested batches, both ending at the close of the block, before the checks below.
        DbfSyncBatch outer;
        DbfSyncBatch inner;
        DbfTable t;
        point(t, "WORK.dbf");
        t.createTable(kOldShapeForWork, {{"ById", "ID"}}, {{"A", "1"}, {"B", "2"}});
        t.open();
        t.append();
        t.setString("ID", "C");
        t.post();
        t.close();
        // Renamed while it still counts as a work table and inside the batches. Rows, tag,
        // required flag and Integer type must come through under KEPT.dbf.
        t.renameTable("KEPT.dbf");
    }
    setDbfWorkTableRule(nullptr);
    DbfTable kept;
    point(kept, "KEPT.dbf", "ById");
    kept.open();
    EXPECT_EQ(kept.recordCount(), 3);
    EXPECT_TRUE(kept.fields()[0].required);
    EXPECT_EQ(kept.fields()[1].type, DbfFieldType::Integer);
    kept.last();
    EXPECT_EQ(kept.getString("ID"), "C");
    kept.close();
    EXPECT_FALSE(fs::exists(dir + "/WORK.dbf"));
    EXPECT_FALSE(fs::exists(dir + "/WORK.dbf.pdx"));
}

TEST_F(Dbf, RenamedTableKeepsOnlyItsOwnTagsAndFlags)
{
    DbfTable t;
    point(t, "PLAIN.dbf");
    t.createTable({{"ID", DbfFieldType::Character, 5}, {"N", DbfFieldType::Numeric, 11}});
    EXPECT_FALSE(fs::exists(dir + "/PLAIN.dbf.pdx"));
    // A sidecar left behind by a table of the new name that is gone.
    writeFile(dir + "/NEW.dbf.pdx", "PDDBF-SIDECAR 1\r\nI N\r\nREQUIRED ID\r\nTAG ById ID\r\n");
    // PLAIN has no sidecar of its own, so renaming it removes the stray one instead of adopting
    // its tag, flag and type.
    t.renameTable("NEW.dbf");
    EXPECT_FALSE(fs::exists(dir + "/NEW.dbf.pdx"));
    t.open();
    EXPECT_TRUE(t.indexDefs().empty());
    EXPECT_FALSE(t.fields()[0].required);
    EXPECT_EQ(t.fields()[1].type, DbfFieldType::Numeric);
    t.close();

    // A change of case only keeps the table's own sidecar.
    t.addIndex("ById", "ID");
    t.renameTable("New.dbf");
    EXPECT_TRUE(fs::exists(dir + "/New.dbf.pdx"));
    t.open();
    EXPECT_EQ(t.indexDefs().size(), 1u);
}

// Random edits against a plain model: tag order, counts, cached apply and cancel.
TEST_F(Dbf, RandomEditsMatchAModel)
{
    DbfTable t;
    point(t, "RAND.dbf", "ByKey");
    // ByKey orders by KEY and then by ID, so rows with equal KEY walk by id.
    t.createTable({{"ID", DbfFieldType::Integer}, {"KEY", DbfFieldType::Character, 3}},
                  {{"ByKey", "KEY;ID"}});
    // A fixed seed makes every run take the same steps.
    std::mt19937 rng(12345);
    // stored is the model as last written to the file; model follows every post, cached or not.
    std::map<int, std::string> stored, model; // id -> key
    int nextId = 1;
    // Ids in ByKey order from a model, obtained by sorting (key, id) pairs with id compared as a
    // number.
    auto expected = [&](const std::map<int, std::string>& m) {
        std::vector<std::pair<std::string, int>> v;
        for (auto& [id, key] : m)
            v.emplace_back(key, id);
        std::sort(v.begin(), v.end());
        std::vector<std::string> ids;
        for (auto& p : v)
            ids.push_back(std::to_string(p.second));
        return ids;
    };
    for (int round = 0; round < 6; ++round) {
        // Odd rounds use cached updates. Round 3 cancels them, and rounds 1 and 5 apply them.
        bool cached = round % 2 == 1;
        t.setCachedUpdates(cached);
        t.open();
        for (int step = 0; step < 150; ++step) {
            // op 0 appends, 1 edits KEY and 2 deletes. An empty model always appends.
            int op = int(rng() % 3);
            std::string key(1, char('A' + rng() % 5));
            if (op == 0 || model.empty()) {
                t.append();
                t.setInt("ID", nextId);
                t.setString("KEY", key);
                t.post();
                model[nextId++] = key;
            } else {
                auto it = model.begin();
                std::advance(it, rng() % model.size());
                // Key plus id is an exact ByKey key, so findKey must find the row.
                ASSERT_TRUE(t.findKey({it->second, std::to_string(it->first)}));
                if (op == 1) {
                    t.edit();
                    t.setString("KEY", key);
                    t.post();
                    it->second = key;
                } else {
                    t.deleteRecord();
                    model.erase(it);
                }
            }
            // After every step the view's count equals the model's.
            ASSERT_EQ(t.recordCount(), int(model.size()));
        }
        ASSERT_EQ(walk(t, "ID"), expected(model));
        if (cached && round == 3) {
            t.cancelUpdates();
            model = stored;
            ASSERT_EQ(walk(t, "ID"), expected(model));
        } else if (cached) {
            t.applyUpdates();
        }
        // Nothing is pending at close: uncached posts are on disk, and cached ones were applied or
        // cancelled above.
        t.close();
        stored = model;
        // What reached the file, read back independently.
        std::map<int, std::string> onDisk;
        // libshp reads ID and KEY as text and skips deleted rows.
        for (auto& row : shpRows(dir + "/RAND.dbf"))
            onDisk[std::stoi(row[0])] = row[1];
        ASSERT_EQ(onDisk, stored) << "round " << round;
    }
}

TEST_F(Dbf, TagFieldsReadInTagOrderFollowEveryChange)
{
    // A walk in tag order reads the tag's C and D fields (and other fields)
    // after posts, deletes, edits of a sharer, cached changes cancelled or
    // reverted, and while an edit is pending: always the row's current bytes.
    DbfTable t, other;
    point(t, "TAGREAD.dbf", "ByKeyDay");
    // ByKeyDay keys on a text and a date, and ByIdKey on an Integer and a text, so the walks cover
    // both kinds of key.
    t.createTable({{"ID", DbfFieldType::Integer},
                   {"KEY", DbfFieldType::Character, 4},
                   {"DAY", DbfFieldType::Date},
                   {"NAME", DbfFieldType::Character, 20}},
                  {{"ByKeyDay", "KEY;DAY"}, {"ByIdKey", "ID;KEY"}});
    // other points at the same table with no tag. It is opened only in uncached rounds, since a
    // shared open is refused with cached updates.
    point(other, "TAGREAD.dbf");
    struct Values {
        std::string key, day, name;
        bool operator==(const Values&) const = default;
    };
    std::map<int, Values> model, stored;
    std::mt19937 rng(99);
    // A key is one of A to D, sometimes followed by x, so ties and prefixes occur.
    auto anyKey = [&] { return std::string(1, char('A' + rng() % 4)) + (rng() % 2 ? "x" : ""); };
    // A quarter of days are blank. The rest fall in 2024, months 1 to 9 and days 10 to 19, so each
    // one exists.
    auto anyDay = [&] { return rng() % 4 == 0 ? std::string() : "2024-0" + std::to_string(1 + rng() % 9) + "-1" + std::to_string(rng() % 10); };
    // Walks forwards, checks each row's fields against the model, and checks that the walk is
    // sorted by the active tag with ties by id. It then walks backwards and expects the same rows
    // reversed.
    auto check = [&](const std::string& when) {
        // Forwards and backwards, in the active tag's order.
        std::vector<std::pair<std::vector<std::string>, int>> seen;
        for (t.first(); !t.eof(); t.next()) {
            const int id = t.getInt("ID");
            ASSERT_TRUE(model.count(id)) << when;
            const Values v{t.getString("KEY"), t.getString("DAY"), t.getString("NAME")};
            ASSERT_EQ(v, model[id]) << when << ", row " << id;
            ASSERT_EQ(t.isNull("DAY"), v.day.empty()) << when;
            seen.push_back({t.indexName() == "ByKeyDay" ? std::vector<std::string>{v.key, v.day}
                                                        : std::vector<std::string>{std::to_string(id)},
                            id});
        }
        ASSERT_EQ(seen.size(), model.size()) << when;
        // For ByKeyDay the key is the pair of KEY and DAY texts, where a blank day sorts first.
        // For ByIdKey it is the id alone, compared as a number so that 10 follows 9.
        ASSERT_TRUE(std::is_sorted(seen.begin(), seen.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? (a.first.size() == 1 ? std::stoi(a.first[0]) < std::stoi(b.first[0])
                                                             : a.first < b.first)
                                      : a.second < b.second;
        })) << when;
        size_t back = seen.size();
        // Backwards from last until bof must meet the forward walk's rows in reverse.
        for (t.last(); !t.bof(); t.prior())
            ASSERT_EQ(t.getString("KEY"), model[seen[--back].second].key) << when;
    };
    // Finds a row by ID with locate, which works whatever tag is active.
    auto find = [&](int id) {
        const auto at = model.find(id);
        ASSERT_TRUE(t.locate("ID", {std::to_string(at->first)}));
    };
    int nextId = 1;
    for (int round = 0; round < 4; ++round) {
        const bool cached = round % 2 == 1;
        // Round 2 walks by ByIdKey. Rounds 1 and 3 cache, and round 1 is cancelled at its end.
        t.setIndexName(round == 2 ? "ByIdKey" : "ByKeyDay");
        t.setCachedUpdates(cached);
        t.open();
        if (!cached)
            other.open();
        for (int step = 0; step < 60; ++step) {
            // op 0 appends, 1 edits KEY and clears DAY, and 3 deletes. op 2 is a sharer's edit of
            // DAY in uncached rounds and a revert in cached rounds, and op 4 reverts in cached
            // rounds and does nothing otherwise.
            const int op = model.empty() ? 0 : int(rng() % 5);
            auto it = model.begin();
            std::advance(it, model.empty() ? 0 : long(rng() % model.size()));
            const std::string when = "round " + std::to_string(round) + ", step " + std::to_string(step);
            if (op == 0) {
                const Values v{anyKey(), anyDay(), "n" + std::to_string(nextId)};
                t.append();
                t.setInt("ID", nextId);
                t.setString("KEY", v.key);
                t.setString("DAY", v.day);
                t.setString("NAME", v.name);
                t.post();
                model[nextId++] = v;
            } else if (op == 1) {
                find(it->first);
                t.edit();
                const std::string key = anyKey();
                t.setString("KEY", key);
                t.setString("DAY", "");
                ASSERT_EQ(t.getString("KEY"), key) << when; // the edit buffer
                ASSERT_EQ(t.getString("DAY"), "") << when;
                // A quarter of the edits are cancelled, after which the stored key reads back.
                if (rng() % 4 == 0) {
                    t.cancel();
                    ASSERT_EQ(t.getString("KEY"), it->second.key) << when;
                } else {
                    t.post();
                    it->second.key = key;
                    it->second.day.clear();
                }
            } else if (op == 2 && !cached) {
                // A sharer in stored order changes the row under the walk.
                ASSERT_TRUE(other.locate("ID", {std::to_string(it->first)}));
                other.edit();
                // The model takes the new day before the sharer posts it, so the next check
                // expects that day.
                it->second.day = anyDay();
                other.setString("DAY", it->second.day);
                other.post();
            } else if (op == 3) {
                find(it->first);
                t.deleteRecord();
                model.erase(it);
            } else if (cached) {
                find(it->first);
                // revertRecord restores the last stored row. A row appended during this cached
                // round has nothing stored, so it leaves the model.
                t.revertRecord();
                if (stored.count(it->first))
                    it->second = stored[it->first];
                else
                    model.erase(it);
            }
            check(when);
        }
        // Round 1 cancels, so the model returns to the last stored state. Round 3 applies.
        if (round == 1) {
            t.cancelUpdates();
            model = stored;
            check("cancelled");
        } else if (cached)
            t.applyUpdates();
        other.close();
        t.close();
        // stored follows the file after each round.
        stored = model;
    }
}

// ---------- faults found from outside ----------

namespace {

// Runs fn; any exception but DbfError is a failure.
template <class Fn>
void onlyDbfError(const std::string& what, Fn fn)
{
    try {
        fn();
    } catch (const DbfError&) {
    } catch (const std::exception& e) {
        // typeid names the dynamic type of the exception that escaped, to show which kind it was.
        ADD_FAILURE() << what << ": " << typeid(e).name() << ": " << e.what();
    }
}

} // namespace

TEST_F(Dbf, OddBytesInFieldsGiveDbfErrorsOnly)
{
    // Fixed cases first (a date of a tab and blanks was once std::invalid_argument),
    // then random bytes from an alphabet that makes near-values.
    std::vector<std::string> dates = {"\t       ", "  \t\t    ", "2001\t0 1", "20010231", "0000000 ", "\t2001012"};
    std::vector<std::string> numbers = {"\t         ", "  1e999999", "      -   ", " 1.2.3    ", "**********", "-0000000.0"};
    std::mt19937 rng(7);
    // An alphabet of digits, blanks, tabs, signs, points, exponent and logical letters and NUL
    // bytes, so random texts come close to real dates, numbers and logicals.
    const std::string alphabet = std::string("0123456789 \t-.e+*TtFf?", 23) + std::string(1, '\0');
    // 300 random 8-byte dates and 10-byte numbers join the fixed cases; the seed makes them repeat
    // from run to run.
    for (int i = 0; i < 300; ++i) {
        std::string d(8, ' '), n(10, ' ');
        for (char& c : d)
            c = alphabet[rng() % alphabet.size()];
        for (char& c : n)
            c = alphabet[rng() % alphabet.size()];
        dates.push_back(d);
        numbers.push_back(n);
    }
    {
        DbfTable t;
        point(t, "ODD.dbf");
        // Tags on the date, on N then I, and on the logical, so building each tag must also read
        // the odd bytes.
        t.createTable({{"ID", DbfFieldType::Character, 5}, {"D", DbfFieldType::Date}, {"N", DbfFieldType::Numeric, 10, 2},
                       {"I", DbfFieldType::Integer}, {"L", DbfFieldType::Logical}},
                      {{"ByD", "D"}, {"ByN", "N;I"}, {"ByL", "L"}});
        t.open();
        for (size_t i = 0; i < dates.size(); ++i) {
            t.append();
            t.setInt("I", int(i));
            t.post();
        }
        t.close();
    }
    // Patch the bytes in: ID(5) D(8) N(10) I(11) L(1).
    std::string bytes = readFile(dir + "/ODD.dbf");
    size_t hdr = uint8_t(bytes[8]) | (uint8_t(bytes[9]) << 8);
    // Record length: the deleted flag plus 5, 8, 10, 11 and 1 makes 36. The offsets 6, 14, 24 and
    // 35 used below follow from it.
    const size_t rlen = 1 + 5 + 8 + 10 + 11 + 1;
    for (size_t i = 0; i < dates.size(); ++i) {
        size_t at = hdr + i * rlen;
        bytes.replace(at + 6, 8, dates[i]);
        bytes.replace(at + 14, 10, numbers[i]);
        bytes.replace(at + 24, 11, numbers[i] + numbers[(i + 1) % numbers.size()].substr(0, 1));
        bytes[at + 35] = alphabet[i % alphabet.size()];
    }
    writeFile(dir + "/ODD.dbf", bytes);

    // Opening with each tag builds its order over the odd bytes. Every getter on every field may
    // throw DbfError but nothing else.
    for (const char* tag : {"", "ByD", "ByN", "ByL"}) {
        DbfTable t;
        point(t, "ODD.dbf", tag);
        t.open();
        int rows = 0;
        for (t.first(); !t.eof(); t.next(), ++rows)
            for (const char* f : {"ID", "D", "N", "I", "L"}) {
                std::string what = std::string(tag) + " row " + std::to_string(rows) + " field " + f;
                onlyDbfError(what + " getString", [&] { t.getString(f); });
                onlyDbfError(what + " getDate", [&] { t.getDate(f); });
                onlyDbfError(what + " getDouble", [&] { t.getDouble(f); });
                onlyDbfError(what + " getInt", [&] { t.getInt(f); });
                onlyDbfError(what + " getBool", [&] { t.getBool(f); });
                onlyDbfError(what + " isNull", [&] { t.isNull(f); });
            }
        EXPECT_EQ(rows, int(dates.size()));
        // A locate on both odd fields must also fail only with DbfError.
        onlyDbfError("locate", [&] { t.locate("D;N", {"2001-01-01", "1"}); });
        t.close();
    }
    // A date of blanks and tabs reads as no date.
    DbfTable t;
    point(t, "ODD.dbf");
    t.open();
    // The first row in stored order got the first fixed date, a tab and blanks.
    t.first();
    EXPECT_TRUE(t.getDate("D").isNull());
    EXPECT_EQ(t.getString("D"), "");
    // Copying every row through text reports bad values as DbfError too.
    DbfTable copy;
    point(copy, "COPY.dbf");
    // The copy's fields are wide texts or a wide number, so only bad source values can stop the
    // move.
    copy.createTable({{"ID", DbfFieldType::Character, 5}, {"D", DbfFieldType::Character, 10},
                      {"N", DbfFieldType::Numeric, 12, 3}, {"I", DbfFieldType::Character, 11},
                      {"L", DbfFieldType::Character, 1}});
    onlyDbfError("batch move", [&] { dbfBatchMove(t, copy, DbfBatchMode::Append); });
}

TEST_F(Dbf, ElevenByteFieldNamesAreWrittenBackAsRead)
{
    {
        DbfTable t;
        point(t, "LONG.dbf");
        // Ten-character names, which createTable accepts, unlike the 11-character one refused
        // below.
        t.createTable({{"NAME_OF_AB", DbfFieldType::Character, 4}, {"NAME_OF_AC", DbfFieldType::Character, 4}});
    }
    // Another writer used all 11 name bytes: NAME_OF_AB1 and NAME_OF_AB2.
    std::string bytes = readFile(dir + "/LONG.dbf");
    // Descriptors start at 32 and 64 and hold the name in bytes 0 to 10, so byte 10 is the 11th
    // name byte. The second name becomes NAME_OF_AB2.
    bytes[32 + 10] = '1';
    bytes[64 + 9] = 'B';
    bytes[64 + 10] = '2';
    writeFile(dir + "/LONG.dbf", bytes);

    for (int round = 0; round < 2; ++round) {
        DbfTable t;
        point(t, "LONG.dbf");
        t.open();
        ASSERT_EQ(t.fieldCount(), 2);
        EXPECT_EQ(t.fields()[0].name, "NAME_OF_AB1");
        EXPECT_EQ(t.fields()[1].name, "NAME_OF_AB2");
        t.append();
        t.setString("NAME_OF_AB2", "r" + std::to_string(round));
        t.post();
        t.close(); // the table is rewritten
    }
    DBFHandle h = DBFOpen((dir + "/LONG.dbf").c_str(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 2);
    // Record 1 is round 1's row. The value set through the 11-byte name is in the second field, so
    // that name was read and written back intact.
    EXPECT_STREQ(DBFReadStringAttribute(h, 1, 1), "r1");
    DBFClose(h);

    // A new field name of 11 characters is refused.
    DbfTable t;
    point(t, "NEW11.dbf");
    EXPECT_THROW(t.createTable({{"ELEVEN_CHAR", DbfFieldType::Character, 4}}), DbfError);
    EXPECT_FALSE(fs::exists(dir + "/NEW11.dbf"));
}

namespace {

// Counts the hook's calls in a child; killAtCall raises SIGKILL on call number g_killAtCall.
std::atomic<int> g_hookCalls{0};
int g_killAtCall = 0;
void killAtCall()
{
    if (++g_hookCalls == g_killAtCall)
        ::raise(SIGKILL);
}

// The old and new layouts differ in fields, required flags, the Integer type and tags, so shapeOf
// can tell which one a file holds.
const std::vector<DbfFieldDef> kOldShape = {{"ID", DbfFieldType::Character, 5, 0, true}, {"N", DbfFieldType::Integer}};
const std::vector<DbfIndexDef> kOldTags = {{"ById", "ID"}};
const std::vector<DbfFieldDef> kNewShape = {{"ID", DbfFieldType::Character, 5}, {"NAME", DbfFieldType::Character, 10, 0, true}};
const std::vector<DbfIndexDef> kNewTags = {{"ByName", "NAME"}};

// "old", "new" or "absent" when the table is whole with its own tags and flags.
std::string shapeOf(const std::string& dir, const std::string& name)
{
    // Opens the table fresh and classifies it. A failed open, or anything other than exactly one
    // of the two layouts with its own tag, gives a text saying what was seen, which then shows in
    // the failure message.
    DbfTable t;
    t.setDatabaseName(dir);
    t.setTableName(name);
    if (!t.exists())
        return "absent";
    try {
        t.open();
    } catch (const DbfError& e) {
        return std::string("unreadable: ") + e.what();
    }
    auto tags = t.indexDefs();
    auto& f = t.fields();
    std::string shape = "broken";
    if (f.size() == 2 && f[0].name == "ID" && f[1].name == "N" && f[0].required && f[1].type == DbfFieldType::Integer &&
        tags.size() == 1 && tags[0].name == "ById")
        shape = "old";
    if (f.size() == 2 && f[0].name == "ID" && f[1].name == "NAME" && !f[0].required && f[1].required &&
        tags.size() == 1 && tags[0].name == "ByName")
        shape = "new";
    t.close();
    if (shape == "broken")
        return "broken (" + std::to_string(f.size()) + " fields, " + std::to_string(tags.size()) + " tags)";
    return shape;
}

// Calls createTable on a name that may already exist, as the kill loops rely on.
void make(const std::string& dir, const std::string& name, bool newShape)
{
    DbfTable t;
    t.setDatabaseName(dir);
    t.setTableName(name);
    t.createTable(newShape ? kNewShape : kOldShape, newShape ? kNewTags : kOldTags);
}

// Runs body in a child that is killed at the hook's nth call; true when it was.
bool killedAtCall(int n, const std::function<void()>& body)
{
    // The child resets the counter, installs the hook and runs body. It exits with 4 on an
    // exception and 3 when body ends before the nth hook call, so only death by SIGKILL counts as
    // true.
    pid_t child = pdtest::forkChild([&] {
        g_hookCalls = 0;
        g_killAtCall = n;
        setDbfMidWriteHook(killAtCall);
        try {
            body();
        } catch (...) {
            ::_exit(4);
        }
        ::_exit(3);
    });
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

TEST_F(Dbf, KilledBetweenTheStepsOfATableOperationLeavesOldOrNewWhole)
{
    struct Case {
        const char* op;
        int killAt;
        const char* a; // the shape of A.dbf afterwards
        const char* b; // the shape of B.dbf afterwards
    } cases[] = {
        {"create", 1, "old", "absent"}, // new table half written, both sections in the sidecar
        {"create", 2, "new", "absent"}, // new table in place, old section not yet dropped
        {"rename", 1, "old", "absent"}, // sidecar copied, table not yet renamed
        {"rename", 2, "absent", "old"}, // table renamed, old sidecar still there
        {"delete", 1, "absent", "absent"},
    };
    // Each case plainly, within a sync batch, and with A and B named work tables.
    for (int mode = 0; mode < 3; ++mode)
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " killed at step " + std::to_string(c.killAt) + " in mode " +
                     std::to_string(mode));
        // Each case starts clean: no A or B files, then an old-layout A.
        dbfRemoveTableFiles(dir + "/A.dbf");
        dbfRemoveTableFiles(dir + "/B.dbf");
        make(dir, "A.dbf", false);
        // The rule and the batch are set in the child only, so the parent's checks run without
        // them.
        ASSERT_TRUE(killedAtCall(c.killAt, [&] {
            if (mode == 2)
                setDbfWorkTableRule([](const std::string& name) { return name == "A.dbf" || name == "B.dbf"; });
            std::optional<DbfSyncBatch> batch;
            if (mode == 1)
                batch.emplace();
            DbfTable t;
            point(t, "A.dbf");
            if (std::string(c.op) == "create")
                t.createTable(kNewShape, kNewTags);
            else if (std::string(c.op) == "rename")
                t.renameTable("B.dbf");
            else
                t.deleteTable();
        }));
        EXPECT_EQ(shapeOf(dir, "A.dbf"), c.a);
        EXPECT_EQ(shapeOf(dir, "B.dbf"), c.b);
        // Whatever sidecar was left over, a table made afresh has only its own tags.
        for (const char* name : {"A.dbf", "B.dbf"})
            if (shapeOf(dir, name) == "absent") {
                DbfTable t;
                point(t, name);
                t.createTable({{"ID", DbfFieldType::Character, 5}, {"N", DbfFieldType::Integer}});
                t.open();
                EXPECT_TRUE(t.indexDefs().empty()) << name;
                EXPECT_FALSE(t.fields()[0].required) << name;
                EXPECT_EQ(t.fields()[1].type, DbfFieldType::Integer) << name;
                t.close();
                t.deleteTable();
            }
    }
}

// Children create, rename and delete tables in a loop and are killed at random
// moments: afterwards the table is always the old or the new one, whole.
TEST_F(Dbf, RandomKillsDuringTableOperationsLeaveOldOrNewWhole)
{
    std::mt19937 rng(2024);
    // Runs 200 rounds. In each, a child loops forever, the parent kills it within 2.5 ms and
    // checks the files; the first failing round ends the loop.
    auto killLoop = [&](const std::function<void()>& loop, const std::function<void()>& check) {
        for (int kill = 0; kill < 200; ++kill) {
            pid_t child = pdtest::forkChild([&] {
                try {
                    loop();
                } catch (...) {
                    ::_exit(4);
                }
                ::_exit(3);
            });
            ASSERT_GE(child, 0);
            ::usleep(useconds_t(rng() % 2500));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            // A child that stopped by itself either threw (4) or left its loop (3), and the
            // endless loops should do neither.
            ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);
            check();
            if (HasFailure())
                return;
        }
    };
    make(dir, "T.dbf", false);
    killLoop(
        [&] {
            // Alternates the new and old layouts over T.dbf, so each kill lands somewhere in a
            // createTable.
            for (bool fresh = true;; fresh = !fresh)
                make(dir, "T.dbf", fresh);
        },
        [&] {
            std::string s = shapeOf(dir, "T.dbf");
            EXPECT_TRUE(s == "old" || s == "new") << "createTable: " << s;
        });

    dbfRemoveTableFiles(dir + "/T.dbf");
    make(dir, "A.dbf", false);
    killLoop(
        [&] {
            DbfTable t;
            // Each child starts from whichever name the previous child left.
            point(t, fs::exists(dir + "/A.dbf") ? "A.dbf" : "B.dbf");
            for (;;)
                t.renameTable(t.tableName() == "A.dbf" ? "B.dbf" : "A.dbf");
        },
        [&] {
            std::string a = shapeOf(dir, "A.dbf"), b = shapeOf(dir, "B.dbf");
            EXPECT_TRUE((a == "old" && b == "absent") || (a == "absent" && b == "old"))
                << "renameTable: A " << a << ", B " << b;
        });

    killLoop(
        [&] {
            for (;;) {
                // Each pass makes D in the new layout and deletes it, so D is always new or
                // absent.
                make(dir, "D.dbf", true);
                DbfTable t;
                point(t, "D.dbf");
                t.deleteTable();
            }
        },
        [&] {
            std::string s = shapeOf(dir, "D.dbf");
            EXPECT_TRUE(s == "absent" || s == "new") << "deleteTable: " << s;
        });
}

// A post the engine defers reaches the disk within a second without a further call.
TEST_F(Dbf, DeferredPostReachesTheDiskWithoutAnotherCall)
{
    makeEvents();
    const std::string marker = dir + "/deferred";
    // The child posts 50 rows quickly, writes the marker if some are held back, waits 1.2 s and
    // then dies by SIGKILL, with no close and no exit handlers.
    pid_t child = pdtest::forkChild([&] {
        DbfTable t;
        point(t, "RND_CHEM.dbf");
        t.open();
        for (int i = 0; i < 50; ++i) {
            t.append();
            t.setInt("ORDER_FLD", 1000 + i);
            t.post();
        }
        // libshp sees fewer than 4 + 50 rows while posts are waiting.
        if (shpRows(dir + "/RND_CHEM.dbf").size() < 54u)
            writeFile(marker, "yes"); // some posts are waiting
        ::usleep(1200 * 1000);
        ::raise(SIGKILL);
        ::_exit(3);
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(fs::exists(marker)) << "no post was deferred: the test shows nothing";
    DbfTable t;
    point(t, "RND_CHEM.dbf", "ByOrder");
    t.open();
    // All 54 rows reached the file during the child's wait, and 1049 is last in ByOrder.
    EXPECT_EQ(t.recordCount(), 54);
    t.last();
    EXPECT_EQ(t.getInt("ORDER_FLD"), 1049);
}

// Deferred posts are written at a normal exit, with the table still open.
TEST_F(Dbf, DeferredPostsReachTheDiskAtExitWithTheTableOpen)
{
    for (bool leaked : {false, true}) {
        SCOPED_TRACE(leaked ? "table never deleted" : "static table, closed by static destruction");
        makeEvents();
        const std::string marker = dir + "/deferred";
        fs::remove(marker);
        pid_t child = pdtest::forkChild([&] {
            // Two statics in the child: kept is never deleted, and asStatic is destroyed at exit.
            // Each pass uses one of them.
            static DbfTable* kept = new DbfTable;
            static DbfTable asStatic;
            DbfTable& t = leaked ? *kept : asStatic;
            point(t, "RND_CHEM.dbf");
            t.open();
            for (int i = 0; i < 50; ++i) {
                t.append();
                t.setInt("ORDER_FLD", 1000 + i);
                t.post();
            }
            if (shpRows(dir + "/RND_CHEM.dbf").size() < 54u)
                writeFile(marker, "yes"); // some posts are waiting
            // std::exit runs static destructors and exit handlers, unlike _exit. The deferred rows
            // must be on disk afterwards.
            std::exit(0);
        });
        ASSERT_GE(child, 0);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(fs::exists(marker)) << "no post was deferred: the test shows nothing";
        DbfTable t;
        point(t, "RND_CHEM.dbf", "ByOrder");
        t.open();
        EXPECT_EQ(t.recordCount(), 54);
        t.last();
        EXPECT_EQ(t.getInt("ORDER_FLD"), 1049);
        t.close();
    }
}

TEST_F(Dbf, TableFilesByPathTheirRemovalAndUse)
{
    makeEvents("EVENTS.dbf");
    const std::string path = dir + "/events.DBF"; // asked in another case
    // dbfTableFiles takes a path in any case and lists the table and its sidecar under their names
    // on disk.
    auto files = dbfTableFiles(path);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(fs::path(files[0]).filename(), "EVENTS.dbf");
    EXPECT_EQ(fs::path(files[1]).filename(), "EVENTS.dbf.pdx");
    // Only an open table counts as in use; files that are merely present do not.
    EXPECT_FALSE(dbfTableInUse(path));

    DbfTable t;
    point(t, "EVENTS.dbf");
    t.open();
    EXPECT_TRUE(dbfTableInUse(path)); // open here
    t.close();

    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t child = pdtest::forkChild([&] {
        DbfTable holder;
        point(holder, "EVENTS.dbf");
        holder.open();
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    });
    ASSERT_GE(child, 0);
    // The child's end: a child that ends before it writes ends the read.
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the holder ended before it opened the table: "
                                          << pdtest::waitChild(child);
    EXPECT_TRUE(dbfTableInUse(path)); // open in another program
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    EXPECT_EQ(pdtest::waitChild(child), "exit 0");
    // After the holder exits, and for a table that does not exist, the answer is false.
    EXPECT_FALSE(dbfTableInUse(path));
    EXPECT_FALSE(dbfTableInUse(dir + "/NOTHERE.dbf"));

    // Removes both files, found regardless of case, and leaves the folder empty.
    EXPECT_TRUE(dbfRemoveTableFiles(path));
    EXPECT_TRUE(dbfTableFiles(path).empty());
    EXPECT_TRUE(fs::is_empty(dir));
    // A sidecar alone goes too.
    writeFile(dir + "/LEFT.dbf.PDX", "PDDBF-SIDECAR 1\r\n");
    EXPECT_TRUE(dbfRemoveTableFiles(dir + "/LEFT.dbf"));
    EXPECT_TRUE(fs::is_empty(dir));
}

// Tables without a stamp (written by other programs, or before stamps) keep
// the sidecar lines that name no stamp.
TEST_F(Dbf, UnstampedTableReadsAnUnstampedSidecar)
{
    // libshp writes no stamp, and the sidecar has no STAMP line. Its I, REQUIRED and TAG lines
    // must still apply.
    DBFHandle h = DBFCreate((dir + "/OLD.dbf").c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "ID", FTString, 5, 0);
    DBFAddField(h, "N", FTInteger, 11, 0);
    DBFWriteStringAttribute(h, 0, 0, "00002");
    DBFWriteIntegerAttribute(h, 0, 1, 7);
    DBFClose(h);
    writeFile(dir + "/OLD.dbf.pdx", "PDDBF-SIDECAR 1\r\nI N\r\nREQUIRED ID\r\nTAG ById ID\r\n");
    DbfTable t;
    point(t, "OLD.dbf", "ById");
    t.open();
    EXPECT_TRUE(t.fields()[0].required);
    EXPECT_EQ(t.fields()[1].type, DbfFieldType::Integer);
    EXPECT_EQ(t.indexDefs().size(), 1u);
    EXPECT_EQ(t.getInt("N"), 7);
    t.close();
    t.addIndex("ByN", "N"); // rewrites the sidecar, still for this table
    t.open();
    EXPECT_EQ(t.indexDefs().size(), 2u);
    EXPECT_TRUE(t.fields()[0].required);
}

// A table made read-only (mode 444) after it was opened is never renamed
// over: its applied changes and a new table of its name are refused with
// "the table is read-only", and the file stays as it was. As nobody in a
// child when run as root (root ignores file modes), in a 0755 folder of its
// own; skipped where privileges cannot be dropped.
TEST_F(Dbf, ATableMadeReadOnlyAfterItWasOpenedIsNeverReplaced)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && !nobody)
        GTEST_SKIP() << "no user to run as";
    // mkdtemp makes a private folder, and mode 0755 then lets nobody enter it. The Remove guard
    // deletes the folder however the test ends.
    char base[] = "/tmp/pd-dbf-readonly-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    struct Remove {
        std::string at;
        ~Remove() { fs::remove_all(at); }
    } remove{base};
    ASSERT_EQ(::chmod(base, 0755), 0);
    // dir now points into that folder, so makeEvents writes its table there.
    dir = std::string(base) + "/tables";
    fs::create_directory(dir);
    makeEvents();
    if (::geteuid() == 0) {
        // As root, the folder and both files are handed to nobody, so that the child, once dropped
        // to nobody, may write them before the mode change.
        for (const std::string& p : {dir, dir + "/RND_CHEM.dbf", dir + "/RND_CHEM.dbf.pdx"}) {
            ASSERT_EQ(::chown(p.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
    }
    const std::string path = dir + "/RND_CHEM.dbf";
    // A plain fork, so that the child can drop root before any table is opened.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        try {
            // setgroups, setgid and setuid go in that order, because groups can be changed only
            // while still root. Exit 10 tells the parent to skip.
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
                ::_exit(10);
            const std::string before = readFile(path);
            // True only for the exact read-only message together with an unchanged file; any other
            // result, including no throw at all, is false.
            const auto refused = [&](const std::function<void()>& write) {
                try {
                    write();
                } catch (const DbfError& e) {
                    return std::string(e.what()) == "RND_CHEM.dbf: the table is read-only" && readFile(path) == before;
                }
                return false;
            };
            DbfTable t;
            point(t, "RND_CHEM.dbf");
            t.setCachedUpdates(true);
            t.open();
            t.append();
            t.setString("RNC_ID", "00009");
            t.post();
            ::chmod(path.c_str(), 0444);
            // The file was made 0444 after it was opened, and applyUpdates must refuse to replace
            // it.
            if (!refused([&] { t.applyUpdates(); }))
                code = 11;
            t.close();
            // createTable over the read-only file must be refused the same way.
            if (!refused([&] { t.createTable(eventFields(), eventTags()); }))
                code = 12;
        } catch (...) {
            code = 13;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit 10 means privileges could not be dropped; any other non-zero code names the check that
    // failed.
    if (WEXITSTATUS(status) == 10)
        GTEST_SKIP() << "privileges cannot be dropped here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
