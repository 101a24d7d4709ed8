// The import run on a private copy of the example site: new stations (one
// per name), coordinates, staged concentrations, Accept with either duplicate
// option, Cancel and the close box after Start.
#include "EditorTestSupport.h"
#include "ImportStatus.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace projdb_test;

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ImportRunTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "example site not built";
        ASSERT_NO_FATAL_FAILURE(ExampleCopy());
        // RNC00002 is missing: the import creates it.
        DeleteTableFiles(proj, "RNC00002.dbf");
        state = TwoEventImportState();
        MakeTable(proj, "TEMPTABL.dbf",
                  {Fc("STN_ID", 5), Fc("STN_NAME", 30), Fc("FIELD002", 15), Fc("FIELD003", 15), Fc("FIELD004", 15),
                   Fc("FIELD005", 15)},
                  {},
                  {{"00001", "mw-1 ", "999", "<0.02", "", "7"},
                   {"00000", "NEW-A", "100", "5", "6", "8"},
                   {"00000", " new-a", "", "", "9", ""},
                   {"00000", "NEW-B", "200", "3", "", ""},
                   {"00000", "", "1", "1", "1", "1"}});
        SetTableProperties(review, proj, "TEMPTABL.dbf", QString());
        review.open();
        flags = {true, true, true};
    }
    void TearDown() override
    {
        review.close();
        EditorTest::TearDown();
    }
    std::vector<std::string> ReviewIDs()
    {
        std::vector<std::string> ids;
        for (review.first(); !review.eof(); review.next())
            ids.push_back(review.getString("STN_ID"));
        return ids;
    }
    // The rows of an event table for one station and chemical.
    std::vector<std::string> Values(const QString& table, const std::string& stn, const std::string& chem)
    {
        std::vector<std::string> out;
        for (const std::string& r : Stored(table))
            if (r.rfind(stn + "|" + chem + "|", 0) == 0)
                out.push_back(r);
        return out;
    }
    std::string Assoc(const QString& table, const std::string& id)
    {
        for (const std::string& r : Stored(table))
            if (r.rfind(id + "|", 0) == 0)
                return r.substr(6);
        return "<none>";
    }
    bool StagingLeft()
    {
        return TableFileExists(WorkTableFolder(), "PNC00001.dbf") || TableFileExists(WorkTableFolder(), "PNC00002.dbf");
    }

    TImportWizardState state;
    pd::DbfTable review;
    TImportFlags flags;
};

TEST_F(ImportRunTest, AcceptStoresStationsCoordinatesAndValues)
{
    const std::string mw1Before = Values("RNC00001.dbf", "00001", "00002").at(0);
    ASSERT_NE(mw1Before, "00001|00002|<0.02|00011");
    const QByteArray stationsBefore = Bytes(proj + "/STATIONS.dbf");
    {
        TImportRun run(state, review, flags);
        run.Start();
        // Staged only: nothing stored yet, one staging table per event.
        EXPECT_EQ(Bytes(proj + "/STATIONS.dbf"), stationsBefore);
        EXPECT_TRUE(TableFileExists(WorkTableFolder(), "PNC00001.dbf"));
        EXPECT_TRUE(TableFileExists(WorkTableFolder(), "PNC00002.dbf"));
        EXPECT_EQ(WorkRows("PNC00001.dbf"),
                  (std::vector<std::string>{"00001|00002|<0.02|00011", "00021|00002|5|00011", "00021|00003|6|00011",
                                            "00021|00003|9|00011", "00022|00002|3|00011"}));
        EXPECT_EQ(run.StagedCount(), 7);
        ASSERT_TRUE(run.Accept());
    }
    // A name in two rows (any case, blanks) is one station.
    EXPECT_EQ(ReviewIDs(), (std::vector<std::string>{"00001", "00021", "00021", "00022", "00000"}));
    const auto stations = Stored("STATIONS.dbf");
    ASSERT_EQ(stations.size(), 22u);
    EXPECT_EQ(stations[20].substr(0, 17), "00021|NEW-A|NEWA|");
    EXPECT_EQ(stations[21].substr(0, 12), "00022|NEW-B|");
    EXPECT_EQ(StationCount, 22);
    const auto crd = Stored("CRD00001.dbf");
    EXPECT_EQ(crd[0], "00001|999|279.5");
    EXPECT_EQ(crd[20], "00021|100|");
    EXPECT_EQ(crd[21], "00022|200|");
    for (const char* t : {"StnA_TMS.dbf", "StnA_GRS.dbf", "StnA_RNG.dbf", "StnA_TMF.dbf"}) {
        EXPECT_EQ(Assoc(t, "00021"), "") << t;
        EXPECT_EQ(Assoc(t, "00022"), "") << t;
    }
    EXPECT_EQ(Assoc("StnA_RNC.dbf", "00021"), ".1.2.");
    EXPECT_EQ(Assoc("StnA_RNC.dbf", "00022"), ".1.");
    // Overwrite replaces the stored value and its unit.
    EXPECT_EQ(Values("RNC00001.dbf", "00001", "00002"), (std::vector<std::string>{"00001|00002|<0.02|00011"}));
    EXPECT_EQ(Values("RNC00001.dbf", "00021", "00003"), (std::vector<std::string>{"00021|00003|9|00011"}));
    // The missing event table is made.
    EXPECT_EQ(Stored("RNC00002.dbf"),
              (std::vector<std::string>{"00001|00002|7|00011", "00021|00002|8|00011"}));
    EXPECT_FALSE(StagingLeft());
}

TEST_F(ImportRunTest, KeepOptionFillsOnlyEmptyValues)
{
    state.DuplicateOption = 1;
    // MW-1's value of chemical 00002 in event 2 emptied; that of event 1 kept.
    CreateTableFromSchema(proj, PerIDTableSchema("RNC", "00002"));
    AddRow("RNC00002.dbf", {{"STN_ID", "00001"}, {"CHEM_ID", "00002"}, {"CONC", ""}, {"UNIT_ID", "00010"}});
    const auto before = Stored("RNC00001.dbf");
    {
        TImportRun run(state, review, flags);
        run.Start();
        ASSERT_TRUE(run.Accept());
    }
    EXPECT_EQ(Stored("CRD00001.dbf")[0], "00001|443.6|279.5");
    const auto after = Stored("RNC00001.dbf");
    ASSERT_EQ(after.size(), before.size() + 3);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(Stored("RNC00002.dbf"), (std::vector<std::string>{"00001|00002|7|00011", "00021|00002|8|00011"}));
}

// A station and chemical twice in a missing event table: its one row takes the
// later value under Overwrite and keeps the first under Keep, as in a stored table.
TEST_F(ImportRunTest, RepeatedPairInAMissingEventTable)
{
    for (auto [option, conc] : {std::pair{2, "11"}, {1, "8"}}) {
        SCOPED_TRACE(option);
        if (option == 1) {
            TearDown();
            SetUp();
        }
        state.DuplicateOption = option;
        review.first();
        review.next();
        review.next();
        review.edit();
        review.setString("FIELD005", "11");
        review.post();
        {
            TImportRun run(state, review, flags);
            run.Start();
            ASSERT_TRUE(run.Accept());
        }
        EXPECT_EQ(Stored("RNC00002.dbf"),
                  (std::vector<std::string>{"00001|00002|7|00011", std::string("00021|00002|") + conc + "|00011"}));
        EXPECT_EQ(Assoc("StnA_RNC.dbf", "00021"), ".1.2.");
    }
}

TEST_F(ImportRunTest, CancelAndCloseBoxAfterStartLeaveTheProjectAsItWas)
{
    QStringList files = {"STATIONS.dbf", "CRD00001.dbf", "StnA_RNC.dbf", "ChmA_RNC.dbf", "StnA_TMS.dbf"};
    for (int i = 1; i <= 10; ++i)
        if (i != 2)
            files << QStringLiteral("RNC%1.dbf").arg(i, 5, 10, QLatin1Char('0'));
    std::map<QString, QByteArray> before;
    for (const QString& f : files)
        before[f] = Bytes(proj + "/" + f);
    for (bool closeBox : {false, true}) {
        dlg->expectMessage("The table was not imported to the project database.");
        {
            TImportRun run(state, review, flags);
            run.Start();
            EXPECT_EQ(ReviewIDs()[1], "00021");
            if (closeBox)
                run.Close();
            else
                run.Cancel();
        }
        dlg->verifyAndClear();
        EXPECT_EQ(ReviewIDs(), (std::vector<std::string>{"00001", "00000", "00000", "00000", "00000"})) << closeBox;
        for (const QString& f : files)
            EXPECT_EQ(Bytes(proj + "/" + f), before[f]) << f.toStdString() << closeBox;
        EXPECT_FALSE(TableFileExists(proj, "RNC00002.dbf"));
        EXPECT_FALSE(StagingLeft());
    }
    // Before Start the close box just closes.
    dlg->clearCalls();
    TImportRun run(state, review, flags);
    run.Close();
    EXPECT_TRUE(dlg->calls().empty());
}

// Each bar moves with the rows it works on: bar 1 over the unmatched rows,
// bar 2 over the rows of known or added stations, bar 3 over the staged values.
TEST_F(ImportRunTest, ProgressBarsFollowTheRows)
{
    std::map<int, std::vector<int>> seen;
    {
        TImportRun run(state, review, flags);
        run.Progress = [&seen](int bar, int percent) { seen[bar].push_back(percent); };
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(seen[3], std::vector<int>{});
        ASSERT_TRUE(run.Accept());
    }
    EXPECT_EQ(seen[1], (std::vector<int>{40, 60, 80}));
    EXPECT_EQ(seen[2], (std::vector<int>{20, 40, 60, 80}));
    EXPECT_EQ(seen[3], (std::vector<int>{14, 29, 43, 57, 71, 86, 100}));
}

// A staging table that cannot be made: the failure is reported, nothing can
// be accepted, Cancel drops the run and the project stays as it was.
TEST_F(ImportRunTest, StartFailureLeavesOnlyCancel)
{
    const QByteArray stations = Bytes(proj + "/STATIONS.dbf"), coords = Bytes(proj + "/CRD00001.dbf");
    QDir(WorkTableFolder()).mkpath("PNC00001.dbf/x");
    dlg->expectMessage();
    TImportStatusForm form(state, review, flags);
    form.StartBtnClick();
    dlg->verifyAndClear();
    EXPECT_FALSE(form.AcceptBtn->isEnabled());
    EXPECT_TRUE(form.CancelBtn->isEnabled());
    EXPECT_TRUE(form.AcceptLabel1->isHidden());
    EXPECT_FALSE(form.Run().Accept());
    dlg->expectMessage("The table was not imported to the project database.");
    form.CancelBtnClick();
    dlg->verifyAndClear();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(Bytes(proj + "/STATIONS.dbf"), stations);
    EXPECT_EQ(Bytes(proj + "/CRD00001.dbf"), coords);
    EXPECT_EQ(ReviewIDs(), (std::vector<std::string>{"00001", "00000", "00000", "00000", "00000"}));
    EXPECT_FALSE(TableFileExists(WorkTableFolder(), "PNC00002.dbf"));
}
