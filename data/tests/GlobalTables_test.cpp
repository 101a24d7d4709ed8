// The shipped global tables: layouts, tags, the ids the program names, the class rules.
#include "GlobalSchema.h"

#include <CaseFile.h>
#include <DbfTable.h>
#include <Scratch.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Returns the variable's value, or an empty std::string when it is unset.
std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A private copy of the program folder's tables: opening locks them.
class GlobalTablesTest : public ::testing::Test {
protected:
    // Static members, shared by every test of the suite and filled once in SetUpTestSuite.
    static fs::path folder;
    static std::vector<pd::GlobalTableSchema> schema;

    // Runs once before the first test. The tables are copied once; the tests only read them
    // afterwards.
    static void SetUpTestSuite()
    {
        folder = pdtest::scratchFolder("global_tables");
        pdtest::copyGlobalTables(folder);
        schema = pd::readGlobalSchema(env("PD_SOURCE_DIR") + "/data/schema.txt");
    }

    // All rows of one table as maps from field name to text, kept in the order they were read.
    struct Rows {
        std::vector<std::map<std::string, std::string>> rows;
        // Linear search that returns the first row whose field equals value, or nullptr. at()
        // throws std::out_of_range for a field the table lacks.
        const std::map<std::string, std::string>* find(const std::string& field, const std::string& value) const
        {
            for (const auto& r : rows)
                if (r.at(field) == value)
                    return &r;
            return nullptr;
        }
    };

    // Reads every record of the file as text, in the order of the given tag.
    static Rows read(const std::string& file, const std::string& tag = "")
    {
        pd::DbfTable t;
        t.setDatabaseName(folder.string());
        t.setTableName(file);
        t.setIndexName(tag);
        t.open();
        Rows out;
        // Each field is read through getString, numbers included, so the checks below compare
        // texts such as "4" or "00022".
        for (t.first(); !t.eof(); t.next()) {
            std::map<std::string, std::string> row;
            for (const pd::DbfFieldDef& f : t.fields())
                row[f.name] = t.getString(f.name);
            out.rows.push_back(row);
        }
        return out;
    }
};
fs::path GlobalTablesTest::folder;
std::vector<pd::GlobalTableSchema> GlobalTablesTest::schema;

} // namespace

TEST_F(GlobalTablesTest, EveryTableHasItsLayoutAndTags)
{
    // schema.txt describes nine tables.
    ASSERT_EQ(schema.size(), 9u);
    for (const pd::GlobalTableSchema& s : schema) {
        SCOPED_TRACE(s.file);
        pd::DbfTable t;
        t.setDatabaseName(folder.string());
        t.setTableName(s.file);
        ASSERT_NO_THROW(t.open());
        // Field count, names and types must match in order. Widths are compared only for character
        // fields.
        ASSERT_EQ(t.fields().size(), s.fields.size());
        for (size_t i = 0; i < s.fields.size(); ++i) {
            EXPECT_EQ(t.fields()[i].name, s.fields[i].name);
            EXPECT_EQ(t.fields()[i].type, s.fields[i].type);
            if (s.fields[i].type == pd::DbfFieldType::Character) {
                EXPECT_EQ(t.fields()[i].width, s.fields[i].width) << s.fields[i].name;
            }
        }
        std::set<std::string> tags;
        // Tags are compared as a set, so a table may carry tags beyond those in the schema.
        for (const auto& d : t.indexDefs())
            tags.insert(d.name);
        for (const auto& d : s.tags)
            EXPECT_TRUE(tags.count(d.name)) << d.name;
        // Every table has at least one record.
        EXPECT_GT(t.recordCount(), 0);
    }
}

TEST_F(GlobalTablesTest, UnitTablesKeepTheirIdsFamiliesAndOrder)
{
    // ByOrdFld orders rows by ORDER_FLD. The check at the end of this test relies on that order to
    // expect 1, 2, 3 and so on.
    Rows ln = read("LN_UNITS.dbf", "ByOrdFld");
    // All eight length ids share the base "00022".
    for (const char* id : {"00020", "00021", "00022", "00023", "00030", "00031", "00032", "00033"}) {
        auto r = ln.find("UNIT_ID", id);
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(r->at("UNIT_BASE"), "00022") << id;
    }
    Rows tm = read("TM_UNITS.dbf", "ByOrdFld");
    std::vector<std::string> times, inverse;
    // Rows must be all TIME first, then all INVERSE TIME. A TIME row after an inverse row fails,
    // because inverse is no longer empty.
    for (const auto& r : tm.rows) {
        if (r.at("UNIT_TYPE") == "TIME") {
            EXPECT_TRUE(inverse.empty()) << "TIME rows come first";
            EXPECT_EQ(r.at("UNIT_BASE"), "00103");
            times.push_back(r.at("UNIT_ID"));
        } else {
            EXPECT_EQ(r.at("UNIT_TYPE"), "INVERSE TIME");
            EXPECT_EQ(r.at("UNIT_BASE"), "00133");
            inverse.push_back(r.at("UNIT_ID"));
        }
    }
    ASSERT_EQ(times, (std::vector<std::string>{"00100", "00101", "00102", "00103", "00104", "00105", "00106"}));
    ASSERT_EQ(inverse.size(), times.size());
    // Inverse ids are the time ids plus 30, in the same order: "00100" pairs with "00130" and
    // "00106" with "00136".
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(std::stoi(inverse[i]), std::stoi(times[i]) + 30);

    Rows cn = read("CN_UNITS.dbf", "ByOrdFld");
    ASSERT_GE(cn.rows.size(), 3u);
    // The first three rows in ORDER_FLD order share base "00010", and the first row is "00010",
    // mg/L, itself.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cn.rows[i].at("UNIT_BASE"), "00010") << "row " << i + 1 << " is a mass concentration";
    EXPECT_EQ(cn.rows[0].at("UNIT_ID"), "00010");
    EXPECT_EQ(cn.rows[0].at("UNIT_NAME"), "mg/L");
    for (const char* id : {"00043", "00050", "00051", "00053"})
        EXPECT_TRUE(cn.find("UNIT_ID", id)) << id;
    // In each of the three tables ORDER_FLD runs 1..n with no gap, and every unit's base is a unit
    // of the same table with factor exactly 1.
    for (const Rows* table : {&ln, &tm, &cn})
        for (size_t i = 0; i < table->rows.size(); ++i) {
            EXPECT_EQ(table->rows[i].at("ORDER_FLD"), std::to_string(i + 1));
            auto base = table->find("UNIT_ID", table->rows[i].at("UNIT_BASE"));
            ASSERT_TRUE(base) << "the base of " << table->rows[i].at("UNIT_ID") << " is a unit of its table";
            EXPECT_EQ(std::stod(base->at("UNIT_CONV")), 1.0);
        }
}

TEST_F(GlobalTablesTest, ChemicalsFollowTheirClassRules)
{
    // Read through ByChemID. The unordered read at the end compares counts, so the tag must cover
    // every record.
    Rows chem = read("CHEMbase.dbf", "ByChemID");
    Rows org = read("CHB00001.dbf");
    Rows ino = read("CHB00002.dbf");
    Rows rdx = read("RDXbase.dbf");
    Rows cn = read("CN_UNITS.dbf");
    // For each chemical: class "00001" exactly when it is in CHB00001, "00002" exactly when it is
    // in CHB00002, otherwise "00003". It must also appear in RDXbase, have a short name of at most
    // 15 characters, have CAS_ID and CAS_NO blank together, and have a display unit that exists in
    // CN_UNITS.
    for (const auto& c : chem.rows) {
        const std::string& id = c.at("G_CHEMID");
        SCOPED_TRACE(id + " " + c.at("LONG_NAME"));
        const std::string& param = c.at("PARAM_ID");
        EXPECT_EQ(org.find("G_CHEMID", id) != nullptr, param == "00001");
        EXPECT_EQ(ino.find("G_CHEMID", id) != nullptr, param == "00002");
        EXPECT_TRUE(param == "00001" || param == "00002" || param == "00003");
        EXPECT_TRUE(rdx.find("G_CHEMID", id));
        EXPECT_LE(c.at("SHORT_NAME").size(), 15u);
        EXPECT_FALSE(c.at("ALPH_ORD").empty());
        EXPECT_EQ(c.at("CAS_ID").empty(), c.at("CAS_NO").empty());
        EXPECT_TRUE(cn.find("UNIT_ID", c.at("D_UNITID"))) << "display unit " << c.at("D_UNITID");
    }
    EXPECT_EQ(read("CHEMbase.dbf").rows.size(), chem.rows.size());

    // The chemicals the scoresheet names, with the unit family it searches them in.
    const std::map<std::string, std::string> searched = {
        {"00008", "00010"}, {"00019", "00010"}, {"00025", "00010"}, {"00034", "00010"}, {"00035", "00010"},
        {"00036", "00010"}, {"00039", "00010"}, {"00040", "00010"}, {"00045", "00010"}, {"00048", "00010"},
        {"00049", "00010"}, {"00050", "00010"}, {"00051", "00010"}, {"00052", "00010"}, {"00086", "00010"},
        {"00077", "00043"}, {"00078", "00053"}, {"00079", "00050"}, {"00080", "00051"}};
    // Each listed chemical needs a non-blank ZMR_INDEX, and its display unit must share a base
    // with the listed unit. For example, "00078" must display in a unit whose base equals that of
    // "00053".
    for (const auto& [id, unit] : searched) {
        auto c = chem.find("G_CHEMID", id);
        ASSERT_TRUE(c) << id;
        EXPECT_NE(c->at("ZMR_INDEX"), "") << id << " cannot be deleted";
        EXPECT_EQ(cn.find("UNIT_ID", c->at("D_UNITID"))->at("UNIT_BASE"), cn.find("UNIT_ID", unit)->at("UNIT_BASE")) << id;
    }
    for (const char* id : {"00078", "00079", "00080"})
        EXPECT_EQ(chem.find("G_CHEMID", id)->at("PARAM_ID"), "00003") << id << " is a property";

    // Halogens: three inorganic halides marked 12, 13, 14, chloride among them; each
    // halogenated organic names one of them.
    std::set<std::string> halides;
    // Each mark must sit on exactly one chemical, an inorganic one. The three ids collected here
    // become the only allowed HALO_ID values.
    for (const char* mark : {"12", "13", "14"}) {
        int n = 0;
        for (const auto& c : chem.rows)
            if (c.at("ZMR_INDEX") == mark) {
                ++n;
                EXPECT_EQ(c.at("PARAM_ID"), "00002");
                halides.insert(c.at("G_CHEMID"));
            }
        EXPECT_EQ(n, 1) << "ZMR_INDEX " << mark;
    }
    EXPECT_TRUE(halides.count("00052"));
    EXPECT_EQ(chem.find("G_CHEMID", "00052")->at("ZMR_INDEX"), "12");
    int halogenated = 0;
    // HALO_ID "00000" marks an organic with no halide. Any other value must be one of the three
    // halides and must come with a positive NHALOGENS.
    for (const auto& o : org.rows) {
        if (o.at("HALO_ID") == "00000")
            continue;
        ++halogenated;
        EXPECT_TRUE(halides.count(o.at("HALO_ID"))) << o.at("G_CHEMID");
        EXPECT_GT(std::stod(o.at("NHALOGENS")), 0) << o.at("G_CHEMID");
    }
    EXPECT_GE(halogenated, 10);
    EXPECT_EQ(org.find("G_CHEMID", "00013")->at("NHALOGENS"), "4"); // tetrachloroethene
}

TEST_F(GlobalTablesTest, ReferencesAndScoresheetRows)
{
    Rows refs = read("REFbase.dbf", "BySName");
    // "00000" is accepted as a reference id besides the ids REFbase holds.
    std::set<std::string> refIds = {"00000"};
    for (const auto& r : refs.rows)
        refIds.insert(r.at("REF_ID"));
    for (const char* table : {"CHB00001.dbf", "CHB00002.dbf"})
        for (const auto& r : read(table).rows)
            for (const char* f : {"FORM_REFID", "MW_REFID", "KOC_REFID"})
                EXPECT_TRUE(refIds.count(r.at(f))) << table << " " << r.at("G_CHEMID") << " " << f;

    Rows score = read("EPAscore.dbf");
    std::map<int, int> maxByClass;
    // Items "00001" to "00021" must exist with PASS "no". Class is 1 for items 1–10, 2 for 11–13,
    // 3 for 14–16 and 4 for 17–21.
    for (int item = 1; item <= 21; ++item) {
        char id[6];
        // Five-digit zero-padded id: 7 gives "00007". The buffer of 6 holds the five digits and
        // the terminator.
        std::snprintf(id, sizeof id, "%05d", item);
        auto r = score.find("ITEM_ID", id);
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(r->at("PASS"), "no");
        int cls = std::stoi(r->at("CLASS_ID"));
        EXPECT_EQ(cls, item <= 10 ? 1 : item <= 13 ? 2 : item <= 16 ? 3 : 4) << id;
        int max = std::stoi(r->at("MAX_SCORE"));
        // Only positive maxima are added, so class 1 must total 21 over items 1–10.
        if (max > 0)
            maxByClass[cls] += max;
    }
    EXPECT_EQ(maxByClass, (std::map<int, int>{{1, 21}, {2, 1}, {3, 6}, {4, 7}}));
    const std::vector<std::string> fields = {"CLASS", "CHEMICAL", "PARAMETER", "CONC", "UNIT_NAME",
                                             "CRITERIA", "PASS", "SCORE", "COMMENT"};
    pd::DbfTable t;
    t.setDatabaseName(folder.string());
    t.setTableName("EPAscore.dbf");
    t.open();
    // Only the first nine fields are checked, in order; any later fields are free.
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(t.fields()[i].name, fields[i]);
    int daughters = 0;
    for (const auto& r : score.rows)
        daughters += r.at("CLASS_ID") == "5";
    EXPECT_GT(daughters, 0);
}
