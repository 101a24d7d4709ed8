// The seed tool on small sources: rows that fit are written as given; a text
// or number too wide for its field stops the tool with the file and line named,
// and no table is written.
#include <DbfTable.h>
#include <Scratch.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* kSchema =
    "table UNITS.dbf UNITS.csv\n"
    "field ORDER_FLD N 5 0\n"
    "field UNIT_ID C 5\n"
    "field UNIT_NAME C 30\n";

struct SeedRun {
    int status = -1;
    std::string err;
};

SeedRun seed(const fs::path& data, const fs::path& program)
{
    const fs::path errFile = data / "stderr.txt";
    const std::string cmd = "'" + std::string(PD_SEED_TOOL) + "' '" + data.string() + "' '" + program.string() +
                            "' >/dev/null 2>'" + errFile.string() + "'";
    const int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, pdtest::readFile(errFile)};
}

} // namespace

TEST(SeedTables, OverlongFieldsStopTheToolNamingTheLine)
{
    const std::string name30(30, 'n'), name300(300, 'n');
    struct Case {
        const char* what;
        std::string row;  // the third line of the source, after a comment and the header
        std::string message;  // empty: the row fits
    };
    std::vector<Case> cases = {
        {"fits exactly", "99999,12345," + name30, ""},
        {"9-character id", "1,123456789,mg/L", "UNITS.csv:3: UNIT_ID is 9 characters long, its field holds 5"},
        {"300-character name", "1,00010," + name300, "UNITS.csv:3: UNIT_NAME is 300 characters long, its field holds 30"},
        {"number wider than its field", "123456,00010,mg/L", "UNITS.csv:3: "},
    };
    for (const Case& c : cases) {
        const fs::path data = pdtest::scratchFolder("seed_data"), program = pdtest::scratchFolder("seed_program");
        pdtest::writeFile(data / "schema.txt", kSchema);
        pdtest::writeFile(data / "UNITS.csv", "# units\nORDER_FLD,UNIT_ID,UNIT_NAME\n" + c.row + "\n2,00011,ug/L\n");
        const SeedRun r = seed(data, program);
        if (c.message.empty()) {
            ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
            pd::DbfTable t;
            t.setDatabaseName(program.string());
            t.setTableName("UNITS.dbf");
            t.open();
            ASSERT_EQ(t.recordCount(), 2) << c.what;
            t.first();
            EXPECT_EQ(t.getString("ORDER_FLD"), "99999") << c.what;
            EXPECT_EQ(t.getString("UNIT_ID"), "12345") << c.what;
            EXPECT_EQ(t.getString("UNIT_NAME"), name30) << c.what;
            continue;
        }
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_TRUE(fs::is_empty(program)) << c.what << ": a table was written";
    }
}
