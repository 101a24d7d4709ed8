// The screening scoresheet: the search, the items' criteria, the totals and the
// export on a fixture event added to a private copy of the example site; then
// the window through the analyses menu and the scripted dialog seam on the
// whole example site.
#include "EPAscoresheetForm.h"

#include "CheckOnLeaving.h"
#include "Commands.h"
#include "DbfGrid.h"
#include "ProjectSchema.h"
#include "ReadTXT.h"
#include "ScriptedDialogs.h"
#include "TwoListChooser.h"

#include "../../projectdb/tests/EditorTestSupport.h"
#include "../../testsupport/FailOnQtWarnings.h"
#include "../../testsupport/GridKeys.h"
#include "../../testsupport/TabWalk.h"
#include "ExampleSiteTestSupport.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <map>

using namespace projdb_test;

namespace {

// One scoresheet row as Rows() reads it back, each field trimmed. The map Rows() returns is keyed
// by ITEM_ID, so a test can look up any item such as "00001" directly.
struct TRow {
    QString Conc, Pass, Score, Comment;
};

// One measured value for Event(). The station is given by name and resolved through StationID().
// The chemical is given by its CHEMbase id and resolved, or added, through Chem(). Conc is stored
// as raw text, so non-detects like "<0.8", empty texts and unreadable texts like "abc" can all be
// written.
struct TValue {
    const char* Station;
    const char* GChemID;
    const char* Conc;
};

// ---------------------------------------------------------------- the routines

class ScoreLogic : public EditorTest {
protected:
    // The copy is reloaded so the chemical arrays match its CHEMLIST. The old recorder is
    // destroyed before the new one is made, so only one is alive at a time. In Record mode,
    // messages nobody scripted are kept and read back with dlg->texts().
    void SetUp() override
    {
        EditorTest::SetUp();
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "the build has not written the example site";
        ASSERT_NO_FATAL_FAILURE(ExampleCopy());
        Reload();
        dlg.reset();
        dlg = std::make_unique<pd::ScriptedDialogs>(pd::ScriptedDialogs::Unscripted::Record);
    }
    void TearDown() override
    {
        // The scoresheet table opened by OpenSheet() is closed before the base fixture ends.
        sheet.close();
        EditorTest::TearDown();
    }
    void Reload()
    {
        bool err = false;
        // ChemicalCount must equal the stored CHEMLIST row count before the arrays are defined.
        // Any failure is reported through err, which is asserted false.
        ChemicalCount = int(Stored("CHEMLIST.dbf").size()); // as opening the project sets it
        DefineProjectChemicalArrays(err);
        ASSERT_FALSE(err);
    }
    // A project chemical of a CHEMbase id, added when the project lacks it.
    QString Chem(const QString& gid, const QString& name = {})
    {
        // A project that already has the CHEMbase id returns its existing project id, and nothing
        // is added.
        QString id = GetProjectChemIDFromGlobalID(gid);
        if (!IsNoID(id))
            return id;
        // The new id is one past the highest id taken from the first five characters of each
        // stored CHEMLIST record, zero-padded to five digits. For example, a highest 00042 gives
        // 00043.
        int last = 0;
        for (const std::string& r : Stored("CHEMLIST.dbf"))
            last = std::max(last, QString::fromStdString(r.substr(0, 5)).toInt());
        id = QString("%1").arg(last + 1, 5, 10, QChar('0'));
        AddRow("CHEMLIST.dbf", {{"CHEM_ID", id}, {"CHEM_SNAME", name}, {"G_CHEMID", gid}, {"D_UNITID", "00010"},
                                {"ALPH_ORD", name.toLower()}});
        // Reload() is needed so that GetProjectChemIDFromGlobalID finds the new chemical on later
        // calls.
        Reload();
        return id;
    }
    QString StationID(const QString& name)
    {
        // The scan stops at the first station whose trimmed STN_NAME matches. An unknown name
        // returns an empty id.
        pd::DbfTable t;
        SetTableProperties(t, proj, "STATIONS.dbf", QString());
        t.open();
        QString id;
        for (t.first(); !t.eof() && id.isEmpty(); t.next())
            if (FieldTextTrimmed(t, "STN_NAME") == name)
                id = FieldTextTrimmed(t, "STN_ID");
        t.close();
        return id;
    }
    // A new event holding only the given values (mg/L unless the chemical's
    // CHEMbase id is a property); its id.
    QString Event(const QString& desc, const std::vector<TValue>& values)
    {
        // The new event id is one past the highest RNC_ID in RND_CHEM.dbf, padded to five digits
        // the same way as in Chem().
        int last = 0;
        {
            pd::DbfTable t;
            SetTableProperties(t, proj, "RND_CHEM.dbf", QString());
            t.open();
            for (t.first(); !t.eof(); t.next())
                last = std::max(last, FieldTextTrimmed(t, "RNC_ID").toInt());
            t.close();
        }
        const QString id = QString("%1").arg(last + 1, 5, 10, QChar('0'));
        // Each event needs both a header row in RND_CHEM.dbf and its own RNC<id>.dbf value table,
        // created from the per-id schema before any value rows go in. A chemical missing from the
        // project is added named by its CHEMbase id.
        AddRow("RND_CHEM.dbf", {{"RNC_ID", id}, {"RNC_DESC", desc}, {"RNC_SDATE", "2030-01-01"}});
        CreateTableFromSchema(proj, PerIDTableSchema("RNC", id));
        for (const TValue& v : values)
            AddRow("RNC" + id + ".dbf", {{"STN_ID", StationID(v.Station)},
                                         {"CHEM_ID", Chem(v.GChemID, v.GChemID)},
                                         {"CONC", v.Conc},
                                         {"UNIT_ID", "00010"}});
        return id;
    }
    // The sheet computed on the events.
    std::map<QString, TRow> Compute(TScoresheetCriteria& c, const std::vector<QString>& events)
    {
        // Every event gets the same description, "event". The progress callback is ignored.
        c.EventIDs = events;
        c.EventDescs.assign(events.size(), "event");
        OpenSheet();
        ComputeScoresheet(c, sheet, [](int) {});
        return Rows();
    }
    void OpenSheet()
    {
        // An already open sheet is reused as it is, so ResetScoresheetTable runs only when a test
        // first opens the table. Later Compute calls work on the same table.
        if (sheet.active())
            return;
        SetTableProperties(sheet, prog, "EPAscore.dbf", QString(), pd::DbfTableType::DBase, true);
        sheet.open();
        ResetScoresheetTable(sheet);
    }
    // The rows as stored (the computation applies its changes to the file).
    std::map<QString, TRow> Rows()
    {
        // The computation must leave nothing unposted, because the rows are checked as stored in
        // the file.
        EXPECT_FALSE(sheet.updatesPending());
        std::map<QString, TRow> rows;
        for (sheet.first(); !sheet.eof(); sheet.next())
            rows[FieldTextTrimmed(sheet, "ITEM_ID")] = {FieldTextTrimmed(sheet, "CONC"), FieldTextTrimmed(sheet, "PASS"),
                                                       FieldTextTrimmed(sheet, "SCORE"),
                                                       FieldTextTrimmed(sheet, "COMMENT")};
        return rows;
    }
    pd::DbfTable sheet;
};

// A non-detect "<0.8" gives 0 under NDZero, the detection limit 0.8 under NDMDL, and half of it,
// 0.4, under NDHalfMDL. Surrounding spaces in " < 2 " and a negative value are read without
// complaint. Only the unreadable "abc" clears ok and records one error text.
TEST_F(ScoreLogic, TargetValueOfNonDetectsAndUnreadableTexts)
{
    struct Case {
        const char* text;
        int nd;
        double value;
    } cases[] = {{"<0.8", NDZero, 0.0}, {"<0.8", NDMDL, 0.8}, {"<0.8", NDHalfMDL, 0.4},
                 {"12.5", NDZero, 12.5}, {"-170", NDZero, -170}, {" < 2 ", NDMDL, 2}};
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_DOUBLE_EQ(GetTargetConcValue(c.text, c.nd, ok), c.value) << c.text << " " << c.nd;
        EXPECT_TRUE(ok);
    }
    EXPECT_TRUE(dlg->texts().isEmpty());
    bool ok = true;
    GetTargetConcValue("abc", NDZero, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(dlg->texts(), QStringList{"ERROR: Concentration of \"abc\" is not a valid value: "
                                        "EPAscoresheetForm.GetTargetConcValue."});
}

// Item 00001 is the "< 0.5 mg/L" oxygen criterion. "<0.8" becomes 0 under NDZero (pass, score 3),
// 0.8 under NDMDL (fail, score 0) and 0.4 under NDHalfMDL (pass, score 3).
TEST_F(ScoreLogic, OxygenNonDetectUnderEachOption)
{
    const QString ev = Event("ND oxygen", {{"MW-3", "00039", "<0.8"}, {"MW-4", "00039", "2.5"}});
    // Each non-detect option is paired with the pass it should give item 00001.
    for (auto [nd, pass] : std::vector<std::pair<int, const char*>>{{NDZero, "yes"}, {NDMDL, "no"}, {NDHalfMDL, "yes"}}) {
        TScoresheetCriteria c;
        c.NDOption = nd;
        const auto rows = Compute(c, {ev});
        EXPECT_EQ(rows.at("00001").Conc, "<0.8");
        EXPECT_EQ(rows.at("00001").Pass, pass) << nd;
        EXPECT_EQ(rows.at("00001").Score, QString(pass) == "yes" ? "3" : "0");
        // The highest oxygen is the other well's 2.5: item 00002 (above 5) fails.
        EXPECT_EQ(rows.at("00002").Pass, "no");
    }
    // Without the chemical in the events the item is not measured and fails.
    TScoresheetCriteria c;
    // This event holds only the nitrate chemical, 00040 at 0.2. Item 00003 passes on it while both
    // oxygen items fail.
    const auto rows = Compute(c, {Event("no oxygen", {{"MW-3", "00040", "0.2"}})});
    EXPECT_EQ(rows.at("00001").Conc, "not measured");
    EXPECT_EQ(rows.at("00001").Pass, "no");
    EXPECT_EQ(rows.at("00003").Pass, "yes");
    EXPECT_EQ(rows.at("00010").Conc, "not measured"); // hydrogen: not in the project
}

TEST_F(ScoreLogic, EmptyAndUnreadableValuesArePassedOver)
{
    // MW-3's oxygen is empty, MW-4's is unreadable and MW-5's is 3, so 3 is the only oxygen value
    // the items can use. The nitrate value is unreadable too.
    const QString ev = Event("gaps", {{"MW-3", "00039", ""}, {"MW-4", "00039", "abc"}, {"MW-5", "00039", "3"},
                                      {"MW-3", "00040", "abc"}});
    TScoresheetCriteria c;
    const auto rows = Compute(c, {ev});
    // The empty CONC is no value (never "<999"); the unreadable one is reported.
    EXPECT_EQ(rows.at("00001").Conc, "3");
    EXPECT_EQ(rows.at("00003").Conc, "not measured");
    EXPECT_EQ(rows.at("00003").Pass, "no");
    // The oxygen "abc" is reported once for each of the two oxygen items, plus once for nitrate,
    // making three.
    EXPECT_EQ(dlg->texts().count("ERROR - \"abc\" is not a valid concentration: "
                                 "EPAscoresheet.CheckForTargetConcentration"),
              3); // both oxygen items and the nitrate item
}

// The arguments after the chemical are the unit id, the target, whether non-detects count, the
// events, their descriptions and a station template, where "00000" means all stations. Events are
// searched in the order given, and a value equal to the best so far does not replace it.
TEST_F(ScoreLogic, SearchFollowsTheTemplateAndKeepsTheFirstOfEqualValues)
{
    const QString a = Event("first", {{"MW-7", "00039", "0.3"}, {"MW-3", "00039", "0.3"}, {"MW-1", "00039", "0.1"}});
    const QString b = Event("second", {{"MW-4", "00039", "0.3"}});
    const QString o2 = Chem("00039");
    // Over all stations, the minimum is MW-1's 0.1 in event a, even though b is searched first.
    auto r = SearchForChemTargetConcentration(o2, "00010", "CMIN", true, {b, a}, {"second", "first"}, "00000");
    EXPECT_EQ(r.Conc, "0.1");
    EXPECT_EQ(r.Station, "MW-1");
    EXPECT_EQ(r.Event, "first");
    // A template of MW-3, MW-7 and MW-4: MW-1 is not searched; the earlier event wins a tie.
    const QString tms = "09001";
    // Template 09001 is made here with a header row in TMP_STN.dbf and a TMS09001.dbf list of
    // three stations. It leaves out MW-1, so every candidate equals 0.3.
    AddRow("TMP_STN.dbf", {{"TMS_ID", tms}, {"TMS_DESC", "Source"}});
    CreateTableFromSchema(proj, PerIDTableSchema("TMS", tms));
    for (const char* s : {"MW-7", "MW-3", "MW-4"})
        AddRow("TMS" + tms + ".dbf", {{"STN_ID", StationID(s)}});
    // Event b is listed first, so its MW-4 value is found first. Event a's equal 0.3 values at
    // MW-7 and MW-3 do not replace it.
    r = SearchForChemTargetConcentration(o2, "00010", "CMIN", true, {b, a}, {"second", "first"}, tms);
    EXPECT_EQ(r.Conc, "0.3");
    EXPECT_EQ(r.Station, "MW-4");
    EXPECT_EQ(r.Event, "second");
    // Unresolved events are skipped; non-detects may be left out.
    const QString c = Event("nd", {{"MW-2", "00039", "<0.05"}, {"MW-5", "00039", "0.7"}});
    // The "00000" event is skipped. With non-detects left out, MW-2's "<0.05" is ignored and the
    // minimum is 0.7.
    r = SearchForChemTargetConcentration(o2, "00010", "CMIN", false, {"00000", c}, {"undefined", "nd"}, "00000");
    EXPECT_EQ(r.Conc, "0.7");
    // Unit 00011 is ug/L, as in the background test. The non-detect limit 0.05 mg/L is converted
    // to 50 and keeps its "<" mark.
    r = SearchForChemTargetConcentration(o2, "00011", "CMIN", true, {c}, {"nd"}, "00000");
    EXPECT_EQ(r.Conc, "<50");
    EXPECT_EQ(r.Station, "MW-2");
}

// Items 00020 and 00021 share one concentration and comment built from ethane (00025) and ethene
// (00019). When both are present, the text reads "ethane + ethene", as in "0.005 + 0.006". Only
// the pass results differ between the two items.
TEST_F(ScoreLogic, EthaneAndEthene)
{
    struct Case {
        std::vector<TValue> values;
        const char *conc, *comment, *pass20, *pass21;
    } cases[] = {
        {{{"MW-5", "00025", "0.005"}, {"MW-5", "00019", "0.006"}}, "0.005 + 0.006", "", "yes", "no"},
        {{{"MW-5", "00019", "0.2"}}, "0.2", "Ethane not measured", "yes", "yes"},
        {{{"MW-5", "00025", "0.008"}}, "0.008", "Ethene not measured", "no", "no"},
        {{{"MW-5", "00039", "1"}}, "not measured", "Ethane/Ethene not measured", "no", "no"},
    };
    // Ethane is added under its name before any event is built, so Event()'s Chem call finds it
    // instead of adding it named by its id.
    Chem("00025", "Ethane");
    // n makes each event's description distinct and labels failure messages with the case number.
    int n = 0;
    for (const Case& k : cases) {
        TScoresheetCriteria c;
        const auto rows = Compute(c, {Event(QString("ethenes %1").arg(++n), k.values)});
        for (const char* item : {"00020", "00021"}) {
            EXPECT_EQ(rows.at(item).Conc, k.conc) << n;
            EXPECT_EQ(rows.at(item).Comment, k.comment) << n;
        }
        EXPECT_EQ(rows.at("00020").Pass, k.pass20) << n;
        EXPECT_EQ(rows.at("00021").Pass, k.pass21) << n;
    }
}

// Item 00014 takes TOC (00034) when it is present, even alongside DOC (00035), and falls back to
// DOC otherwise. When neither is measured the comment is empty and the item fails.
TEST_F(ScoreLogic, TocOrDoc)
{
    const QString both = Event("both", {{"MW-3", "00034", "25"}, {"MW-3", "00035", "30"}});
    const QString doc = Event("doc", {{"MW-3", "00035", "30"}});
    const QString none = Event("none", {{"MW-3", "00039", "1"}});
    Chem("00035", "DOC");
    TScoresheetCriteria c;
    auto rows = Compute(c, {both});
    EXPECT_EQ(rows.at("00014").Conc, "25");
    EXPECT_EQ(rows.at("00014").Comment, "TOC concentration");
    EXPECT_EQ(rows.at("00014").Pass, "yes");
    rows = Compute(c, {doc});
    EXPECT_EQ(rows.at("00014").Conc, "30");
    EXPECT_EQ(rows.at("00014").Comment, "DOC concentration");
    rows = Compute(c, {none});
    EXPECT_EQ(rows.at("00014").Conc, "not measured");
    EXPECT_EQ(rows.at("00014").Comment, "");
    EXPECT_EQ(rows.at("00014").Pass, "no");
}

TEST_F(ScoreLogic, BackgroundsTypedOrFromTheSeries)
{
    const QString ev = Event("evidence", {{"MW-3", "00051", "30"}, {"MW-3", "00086", "400"}, {"MW-3", "00052", "17"}});
    TScoresheetCriteria c;
    // BckSource 2 selects typed backgrounds. Backgrounds[0], [1] and [2] feed items 00017, 00018
    // and 00019, each as a text plus a unit id. 8000 in ug/L (00011) is reported as 8 mg/L.
    c.BckSource = 2;
    c.Backgrounds[0] = {"10", "00010"};
    c.Backgrounds[1] = {"abc", "00010"}; // unreadable: no background
    c.Backgrounds[2] = {"8000", "00011"}; // ug/L
    auto rows = Compute(c, {ev});
    EXPECT_EQ(rows.at("00017").Comment, "Background = 10 mg/L");
    EXPECT_EQ(rows.at("00017").Pass, "yes");
    EXPECT_EQ(rows.at("00018").Comment, "Background not specified");
    EXPECT_EQ(rows.at("00018").Pass, "no");
    EXPECT_EQ(rows.at("00019").Comment, "Background = 8 mg/L");
    EXPECT_EQ(rows.at("00019").Pass, "yes");
    // A background of 15 is not exceeded twice by 30.
    c.Backgrounds[0].Text = "15";
    rows = Compute(c, {ev});
    EXPECT_EQ(rows.at("00017").Comment, "Background = 15 mg/L");
    EXPECT_EQ(rows.at("00017").Pass, "no");
    // The regional series: none chosen leaves all three unspecified.
    TScoresheetCriteria r;
    // Default criteria use the regional series source with no series chosen, so no background
    // reaches any of the three items.
    rows = Compute(r, {ev});
    for (const char* item : {"00017", "00018", "00019"})
        EXPECT_EQ(rows.at(item).Comment, "Background not specified");
}

TEST_F(ScoreLogic, TotalsCountEveryRowAndClassesOneToFive)
{
    // A row of an unknown class counts in the total only; an unreadable score is reported and skipped.
    OpenSheet();
    // The last argument of SetScoreSheetDatabase is the pass result, which sets the item's score.
    // Item 00001 passing adds 3 to class 1, and item 00014 passing adds 2 to class 3.
    ASSERT_TRUE(SetScoreSheetDatabase(sheet, "00001", "0.1", "", true));
    ASSERT_TRUE(SetScoreSheetDatabase(sheet, "00014", "25", "TOC concentration", true));
    ASSERT_TRUE(LocateField(sheet, "ITEM_ID", "00022", false));
    sheet.edit();
    // Class 7 is outside 1 to 5, so this score of 2 counts in the total only, making it 3 + 2 + 2
    // = 7.
    SetFieldText(sheet, "CLASS_ID", "7");
    SetFieldText(sheet, "SCORE", "2");
    sheet.post();
    ASSERT_TRUE(LocateField(sheet, "ITEM_ID", "00023", false));
    sheet.edit();
    SetFieldText(sheet, "SCORE", "x");
    sheet.post();
    // An unknown item id returns false and records an error instead of writing any row.
    EXPECT_FALSE(SetScoreSheetDatabase(sheet, "00099", "1", "", true));
    // The array is indexed by class number, so slot 0 is unused and stays 0 here.
    std::array<int, ScoreClassCount + 1> classes{};
    int total = 0;
    CalculateScoreSummary(sheet, classes, total);
    EXPECT_EQ(classes, (std::array<int, 6>{0, 3, 0, 2, 0, 0}));
    EXPECT_EQ(total, 7);
    EXPECT_EQ(dlg->texts(), (QStringList{"ERROR - Item ID 00099 not found: EPAscoresheetForm.SetScoreSheetDatabase.",
                                         "ERROR - Invalid score value: EPAscoresheetForm.CalculateScoreSummary"}));
}

TEST_F(ScoreLogic, PassPostedByHand)
{
    OpenSheet();
    // Item 00011 is stored as failed, which makes it the locked case below.
    ASSERT_TRUE(SetScoreSheetDatabase(sheet, "00011", "6.4", "", false));
    // Each case types one PASS text on an item. It gives the expected verdict, the change to the
    // total, and the score left in the row afterwards.
    struct Case {
        const char* item;
        const char* pass;
        TPassPost result;
        int change;
        const char* score;
    } cases[] = {
        {"00022", "Yes", TPassPost::Accepted, 2, "2"},  {"00022", "yes", TPassPost::Accepted, 0, "2"},
        {"00022", "NO", TPassPost::Accepted, -2, "0"},  {"00022", "no", TPassPost::Accepted, 0, "0"},
        {"00022", "maybe", TPassPost::NotYesNo, 0, "0"}, {"00011", "no", TPassPost::Accepted, 0, "0"},
        {"00011", "yes", TPassPost::Locked, 0, "0"},
    };
    // The cases run in order on the same rows. A second "yes" changes nothing because the row
    // already passes, and "NO" takes back the 2 that "Yes" added. Matching is case-blind.
    for (const Case& k : cases) {
        ASSERT_TRUE(LocateField(sheet, "ITEM_ID", k.item, false));
        sheet.edit();
        SetFieldText(sheet, "PASS", k.pass);
        // change starts at 99 to show that CheckPassPost writes 0 even when it refuses the text.
        int change = 99;
        EXPECT_EQ(CheckPassPost(sheet, change), k.result) << k.item << " " << k.pass;
        EXPECT_EQ(change, k.change) << k.item << " " << k.pass;
        // Only accepted edits are posted. A refused edit is cancelled, so the row keeps its
        // previous PASS and score.
        if (k.result == TPassPost::Accepted)
            sheet.post();
        else
            sheet.cancel();
        EXPECT_EQ(FieldTextTrimmed(sheet, "SCORE"), k.score) << k.item << " " << k.pass;
        // PASS_BOOL is expected to be true exactly when the score is non-zero.
        EXPECT_EQ(sheet.getBool("PASS_BOOL"), QString(k.score) != "0");
    }
}

TEST_F(ScoreLogic, ExportWritesATabAfterEveryField)
{
    OpenSheet();
    ASSERT_TRUE(SetScoreSheetDatabase(sheet, "00001", "0.1", "", true));
    ASSERT_TRUE(SetScoreSheetDatabase(sheet, "00017", "40", "Background = 10 mg/L", true));
    const QString file = root + "/sheet.txt";
    ASSERT_TRUE(CreateTextFileFromScoreSheet(sheet, file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Split on '\n', the file gives the heading, 29 item rows, and an empty piece after the final
    // line break.
    ASSERT_EQ(lines.size(), 31); // heading, 29 rows, the end
    // Every line ends with a tab after its last field, followed by "\r" before the '\n'.
    EXPECT_EQ(lines[0], "Class\tParameter\tTarget\tConcentration\tUnits\tCriteria\tPass\tScore\tComment\t\r");
    EXPECT_EQ(lines[1], "Redox Indicators\tOxygen\tCmin\t0.1\tmg/L\t< 0.5 mg/L\tyes\t3\t\t\r");
    // Item 00002 was never set, so its concentration field is empty. It keeps pass "no" and score
    // 0.
    EXPECT_EQ(lines[2], "Redox Indicators\tOxygen\tCmin\t\tmg/L\t> 5 mg/L\tno\t0\t\t\r");
    EXPECT_EQ(lines[17], "Evidence of Degradation\tCarbon dioxide\tCmax\t40\tmg/L\t> 2 x background\tyes\t1\t"
                         "Background = 10 mg/L\t\r");
    // The daughter-product rows have no target, concentration or units.
    EXPECT_EQ(lines[29], "Daughter Products\tDichloromethane\t\t\t\tFormed from chloroform\tno\t0\t\t\r");
    EXPECT_EQ(lines[30], "");
}

TEST_F(ScoreLogic, EventsResolvedByTheirIds)
{
    // Both events share one description. Only the id each list item carries in Qt::UserRole can
    // tell them apart, and the identical display texts play no part.
    const QString a = Event("same name", {});
    const QString b = Event("same name", {});
    QListWidget list;
    for (const QString& id : {b, a, QString("09999")}) {
        auto* item = new QListWidgetItem("2030-01-01: same name", &list);
        item->setData(Qt::UserRole, id);
    }
    std::vector<QString> ids, descs;
    CreateEventIDlist(&list, ids, descs);
    // The ids keep the list's order, b before a. An id missing from RND_CHEM.dbf becomes "00000"
    // with the description "undefined", and one error is recorded.
    EXPECT_EQ(ids, (std::vector<QString>{b, a, "00000"}));
    EXPECT_EQ(descs, (std::vector<QString>{"same name", "same name", "undefined"}));
    EXPECT_EQ(dlg->texts(),
              QStringList{"ERROR - Event same name was not found in RND_CHEM.dbf: EPAscoresheet.CreateEventIDlist"});
}

// ---------------------------------------------------------------- the window

class ScoreWindow : public ProjDbTest {
protected:
    void SetUp() override
    {
        ProjDbTest::SetUp();
        // The commands are registered before the skip check, so TearDown's unregistering has
        // something to undo even when the test is skipped.
        RegisterProjectDbCommands();
        RegisterEPAscoresheetCommands();
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "the build has not written the example site";
        // Both the project and the program folders are filled from the example site before the
        // project is opened.
        ASSERT_NO_FATAL_FAILURE(analyses_test::CopyExampleSite(proj, prog));
        ASSERT_NO_FATAL_FAILURE(analyses_test::OpenExampleProject(proj));
    }
    void TearDown() override
    {
        if (EPAscoresheetForm)
            MainForm->CloseChild(TChildKind::Scoresheet);
        // Deferred deletes are flushed so the closed form is destroyed before its command is
        // unregistered and the base fixture tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UnregisterCommand("EPAscoresheetFormOpen");
        ProjDbTest::TearDown();
    }
    TEPAscoresheetForm* Open()
    {
        // The menu action opens the window and sets the global EPAscoresheetForm pointer that is
        // returned, which the tests check for null.
        MainForm->MM_Score->trigger();
        return EPAscoresheetForm;
    }
    // The Scoresheet page shown, the main window active for the keys.
    static void ShowScoresheetPage(TEPAscoresheetForm* w)
    {
        // Simulated keys reach the focused widget only while the main window is active. The wait
        // fails the test if activation never happens.
        w->PageControl->setCurrentWidget(w->Pg_Scoresheet);
        QApplication::setActiveWindow(MainForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    }
    static void Select(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
    static int Row(TEPAscoresheetForm* w, const QString& item)
    {
        // This moves the form's own table cursor. The row index it returns assumes grid rows
        // follow table order, and an item that is absent gives -1.
        pd::DbfTable& t = w->Table();
        int row = 0;
        for (t.first(); !t.eof(); t.next(), ++row)
            if (FieldTextTrimmed(t, "ITEM_ID") == item)
                return row;
        return -1;
    }
    static QString Cell(TEPAscoresheetForm* w, const QString& item, const QString& field)
    {
        // The grid's displayed text is read, not the table field, so the test sees what the user
        // sees.
        return w->DBGrid->CellText(Row(w, item), field).trimmed();
    }
    static QString Summary(TEPAscoresheetForm* w, int row, int col)
    {
        // An empty cell gives an empty string instead of dereferencing a null item.
        const QTableWidgetItem* it = w->SummaryGrid->item(row, col);
        return it ? it->text() : QString();
    }
};

TEST_F(ScoreWindow, ExampleSiteUnderEachNonDetectOption)
{
    TEPAscoresheetForm* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "EPA Scoresheet");
    EXPECT_EQ(w->PageControl->currentWidget(), w->Pg_Criteria);
    // By default every event is included, all stations are searched, no regional series is chosen,
    // and NDZero is checked.
    EXPECT_EQ(w->RndSrcList->count(), 0);
    EXPECT_GT(w->RndDestList->count(), 0);
    EXPECT_EQ(w->StnTemplateComboBox->currentText(), "All stations");
    EXPECT_EQ(w->RegionalSeriesComboBox->currentText(), "none");
    EXPECT_TRUE(w->NDRadioGroup->button(NDZero)->isChecked());
    Select(w->RegionalSeriesComboBox, "Upgradient Background");
    pd::ScriptedDialogs quiet(pd::ScriptedDialogs::Unscripted::Record);
    // Clicking an option and then showing the Scoresheet page recomputes the sheet. The same
    // passes and totals are expected under all three options, because no tested item changes with
    // the non-detect handling on this site.
    for (int nd : {NDZero, NDMDL, NDHalfMDL}) {
        w->NDRadioGroup->button(nd)->click();
        w->PageControl->setCurrentWidget(w->Pg_Scoresheet);
        EXPECT_TRUE(w->SheetComputed);
        for (const char* item : {"00001", "00003", "00004", "00005", "00006", "00007", "00008", "00009", "00014",
                                 "00017", "00018", "00019", "00020", "00021"})
            EXPECT_EQ(Cell(w, item, "PASS"), "yes") << item << " " << nd;
        for (const char* item : {"00002", "00011", "00012", "00013"})
            EXPECT_EQ(Cell(w, item, "PASS"), "no") << item << " " << nd;
        for (const char* item : {"00010", "00015", "00016"}) {
            EXPECT_EQ(Cell(w, item, "CONC"), "not measured") << item;
            EXPECT_EQ(Cell(w, item, "PASS"), "no") << item;
        }
        EXPECT_EQ(Cell(w, "00017", "COMMENT"), "Background = 22 mg/L");
        EXPECT_EQ(w->TotalScoreEdit->text(), "27");
        w->PageControl->setCurrentWidget(w->Pg_Summary);
        // Summary rows 1 to 5 are the classes and row 6 is the total: 18 + 0 + 2 + 7 + 0 = 27.
        const QStringList expected = {"18", "0", "2", "7", "0", "27"};
        for (int r = 1; r <= 6; ++r)
            EXPECT_EQ(Summary(w, r, 1), expected[r - 1]) << r;
        w->PageControl->setCurrentWidget(w->Pg_Criteria);
    }
    EXPECT_EQ(Summary(w, 0, 2), "Max. Possible");
    EXPECT_EQ(Summary(w, 4, 0), "Evidence of Degradation");
    EXPECT_EQ(Summary(w, 4, 2), "7");
    EXPECT_EQ(Summary(w, 5, 2), "n/a");
    EXPECT_EQ(Summary(w, 6, 0), "TOTAL:");
    // quiet records any unscripted message, so an empty list shows the three computations raised
    // none.
    EXPECT_TRUE(quiet.texts().isEmpty()) << quiet.texts().join("\n").toStdString();
    // Screenshots are saved only when PD_SCREENSHOT_DIR is set. Otherwise this block does nothing.
    if (const char* dir = getenv("PD_SCREENSHOT_DIR")) {
        w->PageControl->setCurrentWidget(w->Pg_Scoresheet);
        w->resize(1300, 800);
        w->grab().save(QString::fromLocal8Bit(dir) + "/scoresheet.png");
        w->PageControl->setCurrentWidget(w->Pg_Summary);
        w->grab().save(QString::fromLocal8Bit(dir) + "/scoresheet_summary.png");
        w->PageControl->setCurrentWidget(w->Pg_Criteria);
        w->grab().save(QString::fromLocal8Bit(dir) + "/scoresheet_criteria.png");
    }
}

TEST_F(ScoreWindow, PassEditedInTheGrid)
{
    TEPAscoresheetForm* w = Open();
    ASSERT_NE(w, nullptr);
    // Each expectMessage is queued before the call that should raise it, and verifyAndClear checks
    // them all at the end.
    pd::ScriptedDialogs dlg;
    w->PageControl->setCurrentWidget(w->Pg_Scoresheet);
    const int before = w->TotalScoreEdit->text().toInt();
    // "yes" twice on a class-5 row counts once; "no" takes it back.
    EXPECT_TRUE(w->DBGrid->SetCell(Row(w, "00022"), "PASS", "Yes"));
    EXPECT_TRUE(w->DBGrid->SetCell(Row(w, "00022"), "PASS", "yes"));
    EXPECT_EQ(w->TotalScoreEdit->text().toInt(), before + 2);
    EXPECT_EQ(Cell(w, "00022", "SCORE"), "2");
    w->PageControl->setCurrentWidget(w->Pg_Summary);
    EXPECT_EQ(Summary(w, 5, 1), "2");
    EXPECT_EQ(Summary(w, 6, 1), QString::number(before + 2));
    w->PageControl->setCurrentWidget(w->Pg_Scoresheet);
    // Stored in the program folder's sheet at once.
    EXPECT_FALSE(w->Table().updatesPending());
    // "no" on a failed class-2 row changes nothing; "yes" and other words are refused.
    EXPECT_TRUE(w->DBGrid->SetCell(Row(w, "00011"), "PASS", "no"));
    dlg.expectMessage("Warning - you can only change the PASS field for the DAUGHTER PRODUCT indicators.");
    EXPECT_FALSE(w->DBGrid->SetCell(Row(w, "00011"), "PASS", "yes"));
    dlg.expectMessage("Warning - please enter a Yes or No answer.");
    EXPECT_FALSE(w->DBGrid->SetCell(Row(w, "00022"), "PASS", "maybe"));
    EXPECT_EQ(Cell(w, "00022", "PASS"), "yes");
    EXPECT_EQ(Cell(w, "00011", "PASS"), "no");
    EXPECT_TRUE(w->DBGrid->SetCell(Row(w, "00022"), "PASS", "no"));
    EXPECT_EQ(w->TotalScoreEdit->text().toInt(), before);
    // The sheet's 29 rows are fixed. Both inserting and deleting are refused with a message, and
    // the row count is checked afterwards.
    dlg.expectMessage("You cannot insert records into this table.");
    EXPECT_FALSE(w->DBGrid->InsertRow());
    dlg.expectMessage("You cannot delete records into this table.");
    EXPECT_FALSE(w->DBGrid->DeleteRow());
    EXPECT_EQ(w->DBGrid->RowCount(), 29);
    dlg.verifyAndClear();
}

// The PASS column typed by keys alone: a refused answer keeps its cell with
// the typed text, Enter and Tab move down, Shift+Tab up.
TEST_F(ScoreWindow, PassTypedByKeys)
{
    using namespace gridkeys;
    TEPAscoresheetForm* w = Open();
    ASSERT_NE(w, nullptr);
    pd::ScriptedDialogs dlg;
    ASSERT_NO_FATAL_FAILURE(ShowScoresheetPage(w));
    const int before = w->TotalScoreEdit->text().toInt();
    const int row = Row(w, "00022");
    TDbfGrid* grid = w->DBGrid;
    ASSERT_TRUE(FocusReady(grid));
    // Column 6 is the PASS column of the grid.
    grid->SetCurrentCell(row, 6);
    Enter("yes");
    EXPECT_EQ(grid->currentIndex().row(), row + 1);
    EXPECT_EQ(grid->currentIndex().column(), 6);
    EXPECT_EQ(Cell(w, "00022", "PASS"), "yes");
    EXPECT_EQ(w->TotalScoreEdit->text().toInt(), before + 2);
    // Shift+Tab moves back up to row 00022 to retype it.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentIndex().row(), row);
    dlg.expectMessage("Warning - please enter a Yes or No answer.");
    // The refused "maybe" leaves the editor open on the same row, still holding the typed text.
    Enter("maybe");
    dlg.verifyAndClear();
    EXPECT_EQ(grid->currentIndex().row(), row);
    ASSERT_TRUE(grid->Editing());
    // Ctrl+A selects the refused text so that "no" replaces it. Tab commits the edit and moves
    // down, and the total drops back by 2.
    Press(Qt::Key_A, Qt::ControlModifier);
    Enter("no", Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex().row(), row + 1);
    EXPECT_EQ(Cell(w, "00022", "PASS"), "no");
    EXPECT_EQ(w->TotalScoreEdit->text().toInt(), before);
    EXPECT_TRUE(grid->hasFocus());
}

// Ctrl+Tab and Ctrl+Shift+Tab leave the grid for its next or previous
// control, an open cell confirmed, inside the MDI area too: the scoresheet
// stays the active window.
TEST_F(ScoreWindow, CtrlTabLeavesTheGridInsideTheMdiArea)
{
    using namespace gridkeys;
    TEPAscoresheetForm* w = Open();
    ASSERT_NE(w, nullptr);
    pd::ScriptedDialogs dlg;
    ASSERT_NO_FATAL_FAILURE(ShowScoresheetPage(w));
    QMdiSubWindow* sheet = MainForm->FindChild(TChildKind::Scoresheet);
    ASSERT_EQ(MainForm->MdiArea->activeSubWindow(), sheet);
    TDbfGrid* grid = w->DBGrid;
    const int row = Row(w, "00022");
    const struct {
        Qt::KeyboardModifiers Modifiers;
        bool Typed;
    } cases[] = {{Qt::ControlModifier, false},
                 {Qt::ControlModifier | Qt::ShiftModifier, false},
                 {Qt::ControlModifier, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Modifiers));
        grid->setFocus();
        // Focus is restored to the grid before each case, because the previous case moved it away.
        ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->hasFocus(); }));
        grid->SetCurrentCell(row, 6);
        if (c.Typed)
            Type("yes");
        Press(Qt::Key_Tab, c.Modifiers);
        QWidget* focus = QApplication::focusWidget();
        // Focus must end on a control of the scoresheet outside the grid, while the same MDI
        // subwindow stays active.
        EXPECT_TRUE(focus && focus != grid && !grid->isAncestorOf(focus));
        EXPECT_TRUE(focus && w->isAncestorOf(focus));
        EXPECT_EQ(MainForm->MdiArea->activeSubWindow(), sheet);
        EXPECT_FALSE(grid->Editing());
    }
    EXPECT_EQ(Cell(w, "00022", "PASS"), "yes");
    EXPECT_TRUE(dlg.texts().isEmpty());
}

// Tab from the summary's last cell goes on to the search beside it, Shift+Tab
// from its first cell back to the page's tab.
TEST_F(ScoreWindow, TabLeavesTheSummaryGrid)
{
    // Any Qt warning raised during the walk fails the test.
    FailOnQtWarnings warnings;
    TEPAscoresheetForm* w = Open();
    ASSERT_NE(w, nullptr);
    pd::ScriptedDialogs dlg;
    w->PageControl->setCurrentWidget(w->Pg_Summary);
    // The summary has a heading row, five class rows and the total row, making seven.
    ASSERT_EQ(w->SummaryGrid->rowCount(), 7);
    tabwalk::TGridExits exits;
    // LeaveGrid reports where Tab from the last cell and Shift+Tab from the first cell send focus.
    ASSERT_TRUE(tabwalk::LeaveGrid(w->SummaryGrid, exits));
    EXPECT_EQ(exits.after, w->ParameterComboBox) << tabwalk::ControlName(exits.after).toStdString();
    EXPECT_EQ(exits.before, w->PageControl->tabBar()) << tabwalk::ControlName(exits.before).toStdString();
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join("; ").toStdString();
}

TEST_F(ScoreWindow, ActivationExportSearchAndAFreshSheet)
{
    TEPAscoresheetForm* w = Open();
    ASSERT_NE(w, nullptr);
    pd::ScriptedDialogs dlg;
    w->PageControl->setCurrentWidget(w->Pg_Scoresheet);
    // With no background series chosen, the example site totals 23. The other test chooses
    // "Upgradient Background" and gets 27.
    EXPECT_EQ(w->TotalScoreEdit->text(), "23"); // no background series
    // An input changed elsewhere: activating the window shows the page again.
    w->SheetComputed = w->SummaryComputed = false;
    MainForm->MdiArea->setActiveSubWindow(MainForm->FindChild(TChildKind::SiteMap));
    MainForm->MdiArea->setActiveSubWindow(MainForm->FindChild(TChildKind::Scoresheet));
    EXPECT_TRUE(w->SheetComputed);
    // Leaving out every event: nothing is measured.
    w->PageControl->setCurrentWidget(w->Pg_Criteria);
    // Excluding every event marks the sheet stale again, without computing it.
    w->EventChooser->ExcAllBtn->click();
    EXPECT_FALSE(w->SheetComputed);
    // The export computes what is not computed.
    const QString file = root + "/export.txt";
    // The scripted file dialog answers the export with this path.
    dlg.expectFile(file);
    w->RM_Export->trigger();
    TTextReader r;
    ASSERT_TRUE(r.LoadFromFile(file));
    QString line;
    // Unlike the raw bytes checked earlier, TTextReader returns each line without its trailing
    // "\r".
    r.ReadLine(line);
    EXPECT_EQ(line, "Class\tParameter\tTarget\tConcentration\tUnits\tCriteria\tPass\tScore\tComment\t");
    r.ReadLine(line);
    EXPECT_EQ(line, "Redox Indicators\tOxygen\tCmin\tnot measured\tmg/L\t< 0.5 mg/L\tno\t0\t\t");
    EXPECT_EQ(w->TotalScoreEdit->text(), "0");
    EXPECT_EQ(dlg.calls().back().file.title, "Export EPA Scoresheet");
    // The free search.
    w->EventChooser->IncAllBtn->click();
    w->PageControl->setCurrentWidget(w->Pg_Summary);
    EXPECT_EQ(w->ParameterComboBox->currentText(), "none");
    // The units box stays disabled until a parameter is chosen. Searching with "none" selected
    // raises the queued message.
    EXPECT_FALSE(w->ParamUnitsComboBox->isEnabled());
    dlg.expectMessage("Please specify the chemical parameter.");
    w->SearchBtn->click();
    Select(w->ParameterComboBox, "Oxygen");
    EXPECT_TRUE(w->ParamUnitsComboBox->isEnabled());
    Select(w->TargetComboBox, "Cmin");
    w->SearchBtn->click();
    EXPECT_FALSE(w->ConcResultEdit->text().isEmpty());
    EXPECT_NE(w->StationResultEdit->text(), "n/a");
    Select(w->TargetComboBox, "Cmax");
    // Changing the target clears the previous result, so no stale value is shown.
    EXPECT_TRUE(w->ConcResultEdit->text().isEmpty());
    dlg.verifyAndClear();
    // The menu item again: a fresh sheet, reset in the program folder.
    EXPECT_TRUE(w->DBGrid->SetCell(Row(w, "00022"), "PASS", "yes"));
    // Triggering the menu while the window is open replaces it with a new form. The old one is
    // deleted on the flushed deferred deletes, and the new form's sheet is reset in the program
    // folder.
    MainForm->MM_Score->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(EPAscoresheetForm, nullptr);
    EXPECT_NE(EPAscoresheetForm, w);
    pd::DbfTable& t = EPAscoresheetForm->Table();
    EXPECT_FALSE(t.updatesPending());
    for (t.first(); !t.eof(); t.next()) {
        EXPECT_EQ(FieldTextTrimmed(t, "CONC"), "");
        EXPECT_EQ(FieldTextTrimmed(t, "PASS"), "no");
        EXPECT_EQ(FieldTextTrimmed(t, "SCORE"), "0");
    }
    dlg.verifyAndClear();
}

} // namespace

namespace {

TEST_F(ScoreWindow, TypedBackgrounds)
{
    TEPAscoresheetForm* w = Open();
    ASSERT_NE(w, nullptr);
    pd::ScriptedDialogs dlg;
    // Button 2 selects typed backgrounds. It hides the regional series box and shows the
    // per-chemical boxes.
    w->BckConcRadioGroup->button(2)->click();
    EXPECT_FALSE(w->RegSeriesGroupBox->isVisibleTo(w));
    EXPECT_TRUE(w->BckGroupBoxes[0]->isVisibleTo(w));
    QLineEdit* co2 = w->BckConcEdits[0];
    // A background edit stays read-only until its check box is ticked.
    EXPECT_TRUE(co2->isReadOnly());
    w->BckConcCheckBoxes[0]->click();
    EXPECT_FALSE(co2->isReadOnly());
    // Refused texts go back to what the box held.
    for (const auto& [text, message] : std::vector<std::pair<QString, QString>>{
             {"-1", "This property must be assigned a positive number."}, {"x1", "x1 is not a valid number."}}) {
        co2->setText(text);
        dlg.expectMessage(message);
        EXPECT_FALSE(CheckEditNow(co2)) << text.toStdString();
        EXPECT_EQ(co2->text(), "");
    }
    // Zero is accepted here even though -1 was refused.
    co2->setText("0");
    EXPECT_TRUE(CheckEditNow(co2));
    w->PageControl->setCurrentWidget(w->Pg_Scoresheet);
    EXPECT_EQ(Cell(w, "00017", "COMMENT"), "Background =  0 mg/L"); // FloatToText4 writes zero as " 0"
    EXPECT_EQ(Cell(w, "00018", "COMMENT"), "Background not specified");
    w->PageControl->setCurrentWidget(w->Pg_Criteria);
    co2->setFocus();
    co2->setText("100");
    EXPECT_TRUE(CheckEditNow(co2));
    EXPECT_FALSE(w->SheetComputed);
    w->PageControl->setCurrentWidget(w->Pg_Scoresheet);
    EXPECT_EQ(Cell(w, "00017", "COMMENT"), "Background = 100 mg/L");
    EXPECT_EQ(Cell(w, "00017", "PASS"), "no"); // 137 is not above 200
    // Unchecking clears the background; checking again brings the text back.
    w->PageControl->setCurrentWidget(w->Pg_Criteria);
    // Unticking empties the box and drops the background from the sheet. Ticking again brings back
    // the last accepted text, "100".
    w->BckConcCheckBoxes[0]->click();
    EXPECT_EQ(co2->text(), "");
    w->PageControl->setCurrentWidget(w->Pg_Scoresheet);
    EXPECT_EQ(Cell(w, "00017", "COMMENT"), "Background not specified");
    w->PageControl->setCurrentWidget(w->Pg_Criteria);
    w->BckConcCheckBoxes[0]->click();
    EXPECT_EQ(co2->text(), "100");
    dlg.verifyAndClear();
}

} // namespace
