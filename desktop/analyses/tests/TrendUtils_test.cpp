// The trend routines over fixture projects: series defaults, flowpath and
// event abscissas, series texts from the event tables, the regression,
// travel times, the tracer correction and the lookups.
#include "TrendUtils.h"

#include "AnalysesTestSupport.h"
#include "ProgramFolder.h"

#include <QComboBox>

#include <cmath>
#include <vector>

using analyses_test::SetTestUnits;

namespace {

// Holds the three arrays a chart window hands to the trend routines, each one longer than its
// maximum so that entries run from 1 to the maximum and index 0 stays unused, as every test here
// reads them.
struct TWindow {
    std::vector<TgChartSeriesSpec> Series = std::vector<TgChartSeriesSpec>(MaxChartSeries + 1);
    std::vector<TAbscissaValuesSpec> Abscissa = std::vector<TAbscissaValuesSpec>(MaxAbscissaValues + 1);
    std::vector<TCvsXAbscissaSpec> Stations = std::vector<TCvsXAbscissaSpec>(MaxAbscissaValues + 1);
};

// The layout of every RNC event table made below: the concentration is stored as text 15
// characters wide, so a value can be empty or unreadable.
const std::vector<pd::DbfFieldDef> kEventFields = {C("STN_ID", 5), C("CHEM_ID", 5), C("CONC", 15), C("UNIT_ID", 5)};
const std::vector<pd::DbfIndexDef> kEventTags = {{"ByStnID", "STN_ID"}, {"ByChemID", "CHEM_ID"}};

// Chemicals: 00001 PCE (organic, 4 Cl), 00002 pH (a property), 00003 TCE
// (organic, 3 Cl, no molecular weight), 00004 Chloride (the tracer).
class TrendProjectTest : public ::testing::Test {
protected:
    // Each test starts from the built-in defaults and a scratch folder of its own, named after the
    // test. The program folder override points the routines at that folder, and the four chemicals
    // go into the global arrays the routines read.
    void SetUp() override
    {
        SetBuiltInDefaults();
        SetTestUnits();
        const QString name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder per test name keeps the tables of one test from being seen by another.
        folder = MakeScratchFolder(QStringLiteral("trends_") + name);
        ProjectFileName = folder + "/Site.prj";
        // Reset to an empty text in TearDown, because the override is global and would outlive the
        // test.
        pd::setProgramFolderOverride(folder);
        ProjectCoordUnitID = "00022";
        // Chemical id, its global id, name, parameter id, halogen id, number of halogens and
        // molecular weight; the halogen count and weight feed GetOrganicHalogenContent in
        // OrganicHalogen.
        struct Chem {
            const char *id, *global, *name, *param, *halo;
            double n, mw;
        } chems[] = {{"00001", "00100", "PCE", "00001", "00500", 4, 165.83},
                     {"00002", "00000", "pH", "00003", "", 0, MissingProperty},
                     {"00003", "00101", "TCE", "00001", "00500", 3, MissingProperty},
                     {"00004", "00500", "Chloride", "00002", "", 0, 35.45}};
        // Must match the slots filled below: the arrays run from 1 to ChemicalCount, and index 0
        // is unused.
        ChemicalCount = 4;
        ChemicalListComboBox()->clear();
        for (int i = 1; i <= 4; ++i) {
            const Chem& c = chems[i - 1];
            ProjChemID[i] = c.id;
            ProjChemGlobalID[i] = c.global;
            ProjChemName[i] = c.name;
            ProjChemUnitID[i] = "00010";
            ProjChemParamID[i] = c.param;
            ProjChemHaloID[i] = c.halo;
            ProjChemNHalogens[i] = c.n;
            ProjChemMW[i] = c.mw;
            // The combo items follow the order of the arrays, so item i-1 belongs to chemical i.
            ChemicalListComboBox()->addItem(c.name);
        }
        // " MW-3 " is stored with blanks so that the trimming of the routines can be checked.
        // ALPH_ORD gives the name order, with "AB-0005" sorting Ab-5 before the MW stations.
        MakeTable(folder, "STATIONS.dbf", {C("STN_ID", 5), C("STN_NAME", 30), C("ALPH_ORD", 100)},
                  {{"ByStnID", "STN_ID"}, {"ByStnAN", "ALPH_ORD"}},
                  {{"00001", "MW-1", "MW-0001"},
                   {"00002", "MW-2", "MW-0002"},
                   {"00003", " MW-3 ", "MW-0003"},
                   {"00004", "MW-4", "MW-0004"},
                   {"00005", "Ab-5", "AB-0005"}});
        // MW-2 has an empty easting and MW-4 has no row at all, which lets FlowpathAbscissa see
        // both kinds of unusable coordinates.
        MakeTable(folder, "CRD00001.dbf", {C("STN_ID", 5), C("CRD_FIELD1", 15), C("CRD_FIELD2", 15)},
                  {{"ByStnID", "STN_ID"}},
                  {{"00001", "100", "200"}, {"00002", "", "5"}, {"00003", "130", "240"}, {"00005", "130", "340"}});
    }
    // The combo box and the folder override are global, so they are cleared for the next test.
    void TearDown() override
    {
        ChemicalListComboBox()->clear();
        pd::setProgramFolderOverride(QString());
    }
    // Writes flowpath template TMF00001 with ORDER_FLD 1, 2, 3… in the order given. The tests then
    // pass "00001" as the template id to FillCvsXAbscissaArray.
    void Template(std::initializer_list<const char*> ids)
    {
        std::vector<std::vector<std::string>> rows;
        int order = 0;
        for (const char* id : ids)
            rows.push_back({id, std::to_string(++order)});
        MakeTable(folder, "TMF00001.dbf", {C("STN_ID", 5), I("ORDER_FLD")}, {{"ByOrder", "ORDER_FLD"}}, rows);
    }
    QString folder;
    TWindow w;
};

} // namespace

// Nine symbol slots per colour, read from the expected table: shapes 1–4 hollow, then shapes 1–4
// solid, then shape 5 hollow. Slot 10 is therefore colour 2, shape 1, and slot 90 is colour 10,
// shape 5.
TEST(TrendSeries, DefaultsAndSymbolSlots)
{
    SetBuiltInDefaults();
    std::vector<TgChartSeriesSpec> series(MaxChartSeries + 1);
    // One flag per slot; InitializeChartSeries takes the first free slot and marks it.
    TSymbolsInUse used{};
    struct Expect {
        int colour, shape;
        bool solid;
    } expected[] = {{1, 1, false}, {1, 2, false}, {1, 3, false}, {1, 4, false}, {1, 1, true},
                    {1, 2, true},  {1, 3, true},  {1, 4, true},  {1, 5, false}, {2, 1, false}};
    // With no flags set at the start, series n lands on slot n, which is why used[n] is true after
    // each call.
    for (int n = 1; n <= 10; ++n) {
        InitializeChartSeries(n, series, 1, "00010", used, true);
        const TgChartSeriesSpec& s = series[n];
        EXPECT_EQ(s.LineColor, ColorTable[expected[n - 1].colour]) << n;
        EXPECT_EQ(s.SymbolColor, ColorTable[expected[n - 1].colour]) << n;
        EXPECT_EQ(s.SymbolShape, expected[n - 1].shape) << n;
        EXPECT_EQ(s.SymbolSolid, expected[n - 1].solid) << n;
        EXPECT_TRUE(used[n]);
    }
    // A series that is not defined gets the "undefined" title with its number in front, no station
    // or event ("00000"), and the unit passed in.
    const TgChartSeriesSpec& s = series[3];
    EXPECT_EQ(s.Title, "3.  undefined");
    EXPECT_EQ(s.LegendTitle, "undefined");
    EXPECT_EQ(s.StationID, "00000");
    EXPECT_EQ(s.EventID, "00000");
    EXPECT_EQ(s.Reserved, -1);
    EXPECT_EQ(s.Number, 3);
    EXPECT_FALSE(s.Defined);
    EXPECT_EQ(s.UnitID, "00010");
    EXPECT_EQ(s.MCLLine.Style, Qt::DashLine);
    EXPECT_FALSE(s.ShowMCL);
    EXPECT_EQ(s.NDOption, 3);
    EXPECT_EQ(s.SymbolSize, 4);

    // Series 2 takes another symbol; the recomputed flags give its slot to the next series.
    TgChart chart;
    // Once series 2 has moved to colour 3, DefineSymbolsInUse rebuilds the flags from series 1–10,
    // and slot 2 (colour 1, shape 2, hollow) is free again. Series 11 takes it.
    series[2].SymbolColor = ColorTable[3];
    DefineSymbolsInUse(series, 10, chart, used);
    InitializeChartSeries(11, series, 1, "00010", used, true);
    EXPECT_EQ(series[11].SymbolColor, ColorTable[1]);
    EXPECT_EQ(series[11].SymbolShape, 2);
    EXPECT_FALSE(series[11].SymbolSolid);

    // Every slot up to 89 taken: slot 90, the tenth colour without a symbol, no flag set.
    used.fill(false);
    for (int k = 1; k <= 89; ++k)
        used[k] = true;
    // Passing 0 instead of 1 as the third argument is what the Kind check below expects back.
    InitializeChartSeries(12, series, 0, "00011", used, true);
    EXPECT_EQ(series[12].LineColor, ColorTable[10]);
    EXPECT_EQ(series[12].SymbolShape, 5);
    EXPECT_FALSE(used[90]);
    EXPECT_EQ(series[12].Kind, 0);

    // Without the pick: black, no symbol, the flags untouched.
    used.fill(false);
    // The last argument false skips the slot search: the series is black with shape 5, and no flag
    // changes.
    InitializeChartSeries(13, series, 1, "00010", used, false);
    EXPECT_EQ(series[13].LineColor, clBlack);
    EXPECT_EQ(series[13].SymbolShape, 5);
    EXPECT_EQ(std::count(used.begin(), used.end(), true), 0);
}

// A negative value that is not a property stands for a non-detect and is shown with "<" and its
// magnitude, while a property keeps its minus sign. Long values move to an exponent form with
// fewer digits.
TEST(TrendSeries, ConcValueTexts)
{
    struct Case {
        double value;
        bool property;
        const char* text;
    } cases[] = {
        {12.5, false, "12.5"},
        {-0.5, false, "<0.5"},
        {-0.5, true, "-0.5"},
        {0.00014, false, "0.00014"},
        {1.23456789012345e-7, false, "1.2345678901E-7"},       // exponent kept, digits dropped
        {-1.23456789012345e-100, false, "<1.2345679E-100"},
        {123456789012345.0, false, "123456789012345"},
        {1234567890123456.0, false, "1.2345678901E15"},
    };
    // Every text must fit the 15-character CONC field of the event tables.
    for (const Case& c : cases) {
        const QString t = ConcValueText(c.value, c.property);
        EXPECT_EQ(t, c.text) << c.value;
        EXPECT_LE(t.size(), 15);
    }
}

// The second argument decides how "<" is read. With 3 the text "<2" gives 2.0, and with 2 it gives
// 1.0. A leading minus is read as a non-detect and gives 0.5.
TEST(TrendSeries, ConcValueFromText)
{
    pd::ScriptedDialogs dlg;
    EXPECT_DOUBLE_EQ(GetConcValueFromConcString(" 3.5 ", 3), 3.5);
    EXPECT_DOUBLE_EQ(GetConcValueFromConcString("<2", 3), 2.0);
    EXPECT_DOUBLE_EQ(GetConcValueFromConcString("<2", 2), 1.0);
    EXPECT_DOUBLE_EQ(GetConcValueFromConcString("-0.5", 3), 0.5);
    // An empty or unreadable text, including a decimal comma, shows this message and returns -1.
    dlg.expectMessage("ERROR: Invalid concentration value (); TrendUtils.GetConcValueFromConcString.");
    EXPECT_EQ(GetConcValueFromConcString("", 3), -1.0);
    dlg.expectMessage("ERROR: Invalid concentration value (1,5); TrendUtils.GetConcValueFromConcString.");
    EXPECT_EQ(GetConcValueFromConcString("1,5", 3), -1.0);
}

// Of six template rows only MW-1, MW-3 and Ab-5 are usable. MW-1 (100,200) to MW-3 (130,240) is 50
// (a 30-40-50 triangle), and MW-3 to Ab-5 (130,340) is 100 more. The X values are cumulative, 0,
// 50 and 150, not distances from MW-1.
TEST_F(TrendProjectTest, FlowpathAbscissa)
{
    // 00009 is no station, 00002 has no easting, 00004 no coordinates row.
    Template({"00009", "00001", "00002", "00003", "00004", "00005"});
    pd::ScriptedDialogs dlg;
    // The messages are expected in this order: the station missing from STATIONS first, then the
    // one without a coordinates row.
    dlg.expectMessage("ERROR: Station ID 00009 was not found in STATIONS.dbf: TrendUtils.FillCvsXAbscissaArray");
    dlg.expectMessage("ERROR: Station ID 00004 was not found in COORDSYS.dbf: TrendUtils.FillCvsXAbscissaArray");
    int stationCount = 0;
    QString coordUnit;
    // "00031" is the unit asked for. coordUnit comes back as the project's coordinate unit, set in
    // SetUp.
    const int n = FillCvsXAbscissaArray(stationCount, w.Stations, w.Abscissa, coordUnit, "00031", "00001");
    // stationCount counts every template row, while the return value counts only the usable ones
    // that became abscissa entries.
    EXPECT_EQ(stationCount, 6);
    EXPECT_EQ(coordUnit, "00022");
    ASSERT_EQ(n, 3);
    const char* labels[] = {"MW-1", "MW-3", "Ab-5"};
    const double metres[] = {0, 50, 150};
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(w.Abscissa[j].Label, labels[j - 1]);
        EXPECT_DOUBLE_EQ(w.Abscissa[j].X, metres[j - 1] / 0.3048) << j;  // full precision, in feet
        // MaxY starts at -1e30, so that any plotted value can raise it.
        EXPECT_EQ(w.Abscissa[j].MaxY, -1e30);
    }
    // Stations keeps one entry per template row. An unusable row gets ID "00000", so the series
    // routines skip it while its name stays.
    const char* ids[] = {"00000", "00001", "00000", "00003", "00000", "00005"};
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(w.Stations[k].ID, ids[k - 1]) << k;
    EXPECT_EQ(w.Stations[1].Name, "undefined");
    EXPECT_EQ(w.Stations[3].Name, "MW-2");  // the row stays in the grid

    // No usable station: no entry.
    Template({"00002"});
    EXPECT_EQ(FillCvsXAbscissaArray(stationCount, w.Stations, w.Abscissa, coordUnit, "00022", "00001"), 0);
    EXPECT_EQ(stationCount, 1);
}

// 205 template rows exceed the arrays: the message is shown once, and both the return value and
// stationCount stop at 201.
TEST_F(TrendProjectTest, FlowpathLongerThanTheTablesIsCut)
{
    std::vector<std::vector<std::string>> rows;
    for (int k = 1; k <= 205; ++k)
        rows.push_back({"00001", std::to_string(k)});
    MakeTable(folder, "TMF00002.dbf", {C("STN_ID", 5), I("ORDER_FLD")}, {{"ByOrder", "ORDER_FLD"}}, rows);
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("The flowpath template holds 205 stations; only the first 201 are used.");
    int stationCount = 0;
    QString coordUnit;
    EXPECT_EQ(FillCvsXAbscissaArray(stationCount, w.Stations, w.Abscissa, coordUnit, "00022", "00002"), 201);
    EXPECT_EQ(stationCount, 201);
}

// Series texts are read from RNC00001.dbf for event "00001", one per usable station (MW-1, MW-3,
// Ab-5). MW-2 is skipped because its Stations ID is "00000".
TEST_F(TrendProjectTest, SeriesTextsAlongTheFlowpath)
{
    MakeTable(folder, "RNC00001.dbf", kEventFields, kEventTags,
              {{"00001", "00001", "12.5", "00010"},
               {"00003", "00001", "-0.5", "00010"},
               {"00005", "00001", "", "00010"},        // not measured
               {"00001", "00002", "-0.5", "00010"},    // a property keeps its sign
               {"00003", "00002", "7.1", "00010"},
               {"00005", "00003", "9.87654321012345", "00011"}});
    Template({"00001", "00002", "00003", "00005"});
    int stationCount = 0;
    QString coordUnit;
    ASSERT_EQ(FillCvsXAbscissaArray(stationCount, w.Stations, w.Abscissa, coordUnit, "00022", "00001"), 3);
    const char* chems[] = {"00001", "00002", "00003", "00001"};
    for (int i = 1; i <= 4; ++i) {
        w.Series[i].ChemicalID = chems[i - 1];
        // Series 4 has no event ("00000"), so all its texts come out empty.
        w.Series[i].EventID = i == 4 ? "00000" : "00001";
        // Index 4 lies past the three stations. Its "old" text must be cleared, which shows that
        // entries beyond the count are reset.
        w.Series[i].ConcTexts[4] = "old";
    }
    // The target unit differs from the TCE row's unit, so 9.87654321012345 comes out as
    // 0.0098765432101: scaled by 1/1000 and cut to fit the text.
    FillCvsXSeriesValues(4, stationCount, w.Series, "00010", w.Stations);
    const std::vector<std::vector<QString>> expected = {
        {"12.5", "<0.5", ""}, {"-0.5", "7.1", ""}, {"", "", "0.0098765432101"}, {"", "", ""}};
    for (int i = 1; i <= 4; ++i) {
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(w.Series[i].ConcTexts[k], expected[i - 1][k - 1]) << i << " " << k;
        EXPECT_EQ(w.Series[i].ConcTexts[4], "") << i;
    }
}

// Events serve as the abscissa. Event 00009 ("lost", with date "undefined ") is dropped, which
// leaves three. X counts years from the first date: Jan 15 to Apr 15 2019 is 31+28+31 = 90 days,
// and Jan 15 2019 to Jan 15 2020 is 365 days, both divided by 365.25.
TEST_F(TrendProjectTest, EventsAsAbscissaAndSeriesTexts)
{
    MakeTable(folder, "RNC00001.dbf", kEventFields, kEventTags, {{"00001", "00001", "10", "00010"}});
    MakeTable(folder, "RNC00002.dbf", kEventFields, kEventTags, {{"00001", "00001", "", "00010"}});
    MakeTable(folder, "RNC00003.dbf", kEventFields, kEventTags,
              {{"00001", "00001", "-2", "00010"}, {"00003", "00001", "4", "00010"}});
    const QString ids[] = {"", "00001", "00009", "00002", "00003"};
    // The arrays start with an empty entry at index 0, the same 1-based layout the routines use.
    const QString names[] = {"", " 2019 Q1 ", "lost", "2019 Q2", "2020 Q1"};
    const QString dates[] = {"", "2019-01-15", "undefined ", "2019-04-15", "2020-01-15"};
    int count = 4;
    for (int type = 1; type <= 3; ++type) {
        const int n = DefineCvsTAbscissaValues(count, ids, names, type, "00106", w.Abscissa, w.Stations, dates);
        ASSERT_EQ(n, 3);
        EXPECT_DOUBLE_EQ(w.Abscissa[1].X, 0.0);
        EXPECT_DOUBLE_EQ(w.Abscissa[2].X, 90 / 365.25);
        EXPECT_DOUBLE_EQ(w.Abscissa[3].X, 365 / 365.25);
        // The type picks the label: 1 is the event name, trimmed; 2 is its date; 3 is no label.
        const QString label = type == 1 ? "2019 Q1" : type == 2 ? "2019-01-15" : "";
        EXPECT_EQ(w.Abscissa[1].Label, label) << type;
    }
    w.Series[1].StationID = "00001";
    w.Series[1].ChemicalID = "00001";
    w.Series[2].StationID = "00003";
    w.Series[2].ChemicalID = "00001";
    // DefineCvsTSeriesValues reads the event of each abscissa entry from Stations, as filled
    // above, and the table RNC<event>.dbf. With this unit "10" becomes "10000" and the non-detect
    // "-2" becomes "<2000", while the empty text in RNC00002 stays empty.
    DefineCvsTSeriesValues(2, count, w.Series, "00011", w.Stations);
    const QString first[] = {"10000", "", "<2000"};
    const QString second[] = {"", "", "4000"};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(w.Series[1].ConcTexts[k], first[k - 1]) << k;
        EXPECT_EQ(w.Series[2].ConcTexts[k], second[k - 1]) << k;
    }
}

// 205 selected events are cut to 201, and count is rewritten to the number kept.
TEST_F(TrendProjectTest, MoreEventsThanTheTablesAreCut)
{
    std::vector<QString> ids(206, "00001"), names(206, "e"), dates(206, "2019-01-01");
    int count = 205;
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("205 events are selected; only the first 201 are used.");
    EXPECT_EQ(DefineCvsTAbscissaValues(count, ids, names, 1, "00103", w.Abscissa, w.Stations, dates), 201);
    EXPECT_EQ(count, 201);
}

namespace {

// A defined series with the texts at abscissa 0, 40, 80, 130.
TgChartSeriesSpec& RegressionSeries(TWindow& w, std::initializer_list<const char*> texts)
{
    TgChartSeriesSpec& s = w.Series[1];
    s = TgChartSeriesSpec{};
    s.Defined = true;
    s.Title = "1.  PCE";
    int j = 0;
    for (const char* t : texts)
        s.ConcTexts[++j] = t;
    const double xs[] = {0, 40, 80, 130};
    for (int k = 1; k <= 4; ++k)
        w.Abscissa[k].X = xs[k - 1];
    return s;
}

} // namespace

TEST(TrendRegression, ExponentialDataAndFailures)
{
    TWindow w;
    // The texts are made by ConcValueText, so the fit sees the same rounding a stored value would
    // have.
    auto text = [](double x) { return ConcValueText(100 * std::exp(-0.02 * x), false); };
    const std::string a = text(0).toStdString(), b = text(40).toStdString(), c = text(80).toStdString(),
                      d = text(130).toStdString();
    RegressionSeries(w, {a.c_str(), b.c_str(), c.c_str(), d.c_str()});
    // The outputs start at 7 and the code at 9, so a routine that writes nothing can be told apart
    // from one that writes.
    double r2 = 7, k = 7, c0 = 7;
    int code = 9;
    // The fit is ln C = ln c0 + k·x. For C = 100·e^(-0.02x) this gives k = -0.02, c0 = 100 and R²
    // = 1 exactly.
    CalcRegressionCoefficients(w.Series, 1, 4, 1, r2, k, c0, w.Abscissa, code);
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(k, -0.02, 1e-12);
    EXPECT_NEAR(c0, 100, 1e-9);
    EXPECT_NEAR(r2, 1.0, 1e-12);

    // Over travel time: 10 m/yr gives the slope per year.
    const double velocity[] = {0, 10};
    CalcRegressionCoefficients(w.Series, 1, 4, 1, r2, k, c0, w.Abscissa, code, velocity, "00022", "00136", "00022",
                               "00106");
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(k, -0.2, 1e-10);

    // A non-detect by the series' option; an empty text is no point.
    RegressionSeries(w, {"<100", "", "44.9328964117", ""}).NDOption = 3;
    CalcRegressionCoefficients(w.Series, 1, 4, 1, r2, k, c0, w.Abscissa, code);
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(k, -0.01, 1e-12);

    // Code 1 means no point. Code 2 means a single point, or a zero or minus value anywhere. In
    // both failures r2, k and c0 stay untouched.
    struct Case {
        const char* what;
        std::vector<const char*> texts;
        int code;
    } cases[] = {
        {"no point", {"", "", "", ""}, 1},
        {"one point", {"5", "", "", ""}, 2},
        {"a zero", {"5", "0", "3", "1"}, 2},
        {"a negative property", {"5", "3", "2", "-0"}, 2},
    };
    for (const Case& cs : cases) {
        TgChartSeriesSpec& s = RegressionSeries(w, {});
        for (std::size_t j = 0; j < cs.texts.size(); ++j)
            s.ConcTexts[j + 1] = cs.texts[j];
        r2 = 7, k = 7, c0 = 7, code = 9;
        CalcRegressionCoefficients(w.Series, 1, 4, 1, r2, k, c0, w.Abscissa, code);
        EXPECT_EQ(code, cs.code) << cs.what;
        EXPECT_EQ(r2, 7) << cs.what;
        EXPECT_EQ(k, 7) << cs.what;
        EXPECT_EQ(c0, 7) << cs.what;
    }

    // Every C equal: a flat line, R2 undefined.
    RegressionSeries(w, {"5", "5", "", "5"});
    CalcRegressionCoefficients(w.Series, 1, 4, 1, r2, k, c0, w.Abscissa, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(k, 0.0);
    EXPECT_DOUBLE_EQ(c0, 5.0);
    EXPECT_EQ(r2, -1.0);

    // An unreadable text is skipped after its message.
    {
        // The unreadable "x" at X = 40 is reported with the series title and passed over. The
        // other points still give -0.01.
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("ERROR: Invalid concentration value for Series: 1.  PCE, X = 40; "
                          "TrendUtils.CalcRegressionCoefficients");
        RegressionSeries(w, {"100", "x", "44.9328964117", ""});
        CalcRegressionCoefficients(w.Series, 1, 4, 1, r2, k, c0, w.Abscissa, code);
        EXPECT_EQ(code, 0);
        EXPECT_NEAR(k, -0.01, 1e-12);
    }

    // Not defined or not shown: nothing computed, the code untouched too.
    RegressionSeries(w, {"5", "4", "3", "2"}).Show = false;
    r2 = 7, k = 7, c0 = 7, code = 9;
    CalcRegressionCoefficients(w.Series, 1, 4, 1, r2, k, c0, w.Abscissa, code);
    EXPECT_EQ(code, 9);
    EXPECT_EQ(k, 7);
}

// Each X is divided by the series' velocity, 10/0.1 = 100 and 30/0.1 = 300. A series with zero
// velocity loses its points.
TEST(TrendRegression, DistanceToTravelTime)
{
    SetTestUnits();
    TWindow w;
    w.Series[1].PointCount = 2;
    w.Series[1].Points[1].X = 10;
    w.Series[1].Points[2].X = 30;
    w.Series[2].PointCount = 2;
    const double velocity[] = {0, 0.1, 0};  // m/d
    double xmin = 0, xmax = 0;
    ConvertSeriesDistanceToTravelTime(2, w.Series, "00022", "00133", "00022", "00103", velocity, xmin, xmax);
    EXPECT_NEAR(w.Series[1].Points[1].X, 100, 1e-9);
    EXPECT_NEAR(w.Series[1].Points[2].X, 300, 1e-9);
    EXPECT_EQ(w.Series[2].PointCount, 0);
    // xmin and xmax are the extremes over all converted points.
    EXPECT_NEAR(xmin, 100, 1e-9);
    EXPECT_NEAR(xmax, 300, 1e-9);
    // Nothing drawn: the extremes stay at their starting values.
    ConvertSeriesDistanceToTravelTime(2, w.Series, "00022", "00133", "00022", "00103", std::vector<double>(3, 0.0),
                                      xmin, xmax);
    // With every velocity at zero nothing is converted, and the extremes keep their starting
    // values, 1e30 and 1e-30.
    EXPECT_EQ(xmin, 1e30);
    EXPECT_EQ(xmax, 1e-30);
}

// The tracer is corrected against the first station's tracer (100 at MW-1). The factors are 100/50
// = 2 at MW-3 and 100/25 = 4 at Ab-5, so "2" becomes "4" and "0.5" becomes "2".
TEST_F(TrendProjectTest, TracerCorrection)
{
    // Chloride falls 100, 50, 25 along MW-1, MW-3, Ab-5; nothing at MW-4.
    MakeTable(folder, "RNC00001.dbf", kEventFields, kEventTags,
              {{"00001", "00004", "100", "00010"},
               {"00003", "00004", "50", "00010"},
               {"00005", "00004", "25", "00010"},
               {"00001", "00001", "8", "00010"}});
    Template({"00001", "00003", "00005"});
    int stationCount = 0;
    QString coordUnit;
    ASSERT_EQ(FillCvsXAbscissaArray(stationCount, w.Stations, w.Abscissa, coordUnit, "00022", "00001"), 3);
    TgChart chart;
    struct Case {
        const char* what;
        std::vector<QString> points, corrected;
        int messages;
    } cases[] = {
        {"plain", {"8", "2", "0.5"}, {"8", "4", "2"}, 0},
        {"small values keep their digits", {"8", "0.00007", "<0.5"}, {"8", "0.00014", "2"}, 0},
        {"never measured", {"8", "", "1"}, {"8", "", "4"}, 0},
        {"unreadable", {"8", "x", "1"}, {"8", "", "4"}, 1},
    };
    for (const Case& c : cases) {
        w.Series[1].ChemicalID = "00001";
        w.Series[1].EventID = "00001";
        for (int k = 1; k <= 3; ++k)
            w.Series[1].ConcTexts[k] = c.points[k - 1];
        // Recording mode counts the messages instead of expecting them, which lets each case state
        // how many it causes.
        pd::ScriptedDialogs dlg{pd::ScriptedDialogs::Unscripted::Record};
        // false leaves out the organic-halogen term that OrganicHalogen turns on with true.
        FillCorrectedDataPoints(1, stationCount, w.Series, false, chart, "00004", "00010", w.Stations);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(w.Series[1].SourceConcTexts[k], c.corrected[k - 1]) << c.what << " " << k;
        EXPECT_EQ(dlg.texts().size(), c.messages) << c.what;
    }

    // No tracer at the reference station: nothing corrected.
    Template({"00004", "00003", "00005"});
    MakeTable(folder, "CRD00001.dbf", {C("STN_ID", 5), C("CRD_FIELD1", 15), C("CRD_FIELD2", 15)},
              {{"ByStnID", "STN_ID"}}, {{"00004", "0", "0"}, {"00003", "1", "0"}, {"00005", "2", "0"}});
    ASSERT_EQ(FillCvsXAbscissaArray(stationCount, w.Stations, w.Abscissa, coordUnit, "00022", "00001"), 3);
    FillCorrectedDataPoints(1, stationCount, w.Series, false, chart, "00004", "00010", w.Stations);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(w.Series[1].SourceConcTexts[k], "") << k;
}

// The PCE at MW-1 is 16.583/165.83 = 0.1, times 4 chlorines times 35.45, which is 14.18. The empty
// PCE text at MW-3 gives 0. The TCE at Ab-5 has no molecular weight, which gives -1.
TEST_F(TrendProjectTest, OrganicHalogen)
{
    MakeTable(folder, "RNC00001.dbf", kEventFields, kEventTags,
              {{"00001", "00004", "100", "00010"},
               {"00001", "00001", "16.583", "00010"},   // 16.583 mg/L PCE: 0.4 x 35.45 chloride
               {"00001", "00002", "7", "00010"},
               {"00003", "00004", "50", "00010"},
               {"00003", "00001", "", "00010"},        // never measured: passed over
               {"00005", "00004", "25", "00010"},
               {"00005", "00003", "5", "00010"}});     // TCE without a molecular weight
    EXPECT_NEAR(GetOrganicHalogenContent("00001", "00001", "00004", 3, "00010"), 4 * 0.1 * 35.45, 1e-9);
    EXPECT_EQ(GetOrganicHalogenContent("00001", "00003", "00004", 3, "00010"), 0.0);
    EXPECT_EQ(GetOrganicHalogenContent("00001", "00005", "00004", 3, "00010"), -1.0);

    Template({"00001", "00003"});
    int stationCount = 0;
    QString coordUnit;
    ASSERT_EQ(FillCvsXAbscissaArray(stationCount, w.Stations, w.Abscissa, coordUnit, "00022", "00001"), 2);
    w.Series[1].ChemicalID = "00001";
    w.Series[1].EventID = "00001";
    w.Series[1].ConcTexts[1] = "16.583";
    w.Series[1].ConcTexts[2] = "1";
    TgChart chart;
    pd::ScriptedDialogs dlg;
    // MW-3 releases no chloride: the message, and its tracer value as measured.
    dlg.expectMessage("ERROR: Invalid organic halogen content; TrendUtils.FillCorrectedDataPoints.");
    FillCorrectedDataPoints(1, stationCount, w.Series, true, chart, "00004", "00010", w.Stations);
    // MW-3 is expected at (100 + 14.18)/50 times its value 1: the reference chloride plus the
    // halogen released at MW-1, over MW-3's chloride. The text is made with the property flag
    // true.
    EXPECT_EQ(w.Series[1].SourceConcTexts[2], ConcValueText((100 + 14.18) / 50, true));
}

// Each series' chemical is mapped through its global id to the KOC field of CHB00001. Only PCE
// gives 155. Unreadable, empty, missing and no-chemical cases all give -1, and only the unreadable
// one shows a message.
TEST_F(TrendProjectTest, KocAndStationCombo)
{
    MakeTable(folder, "CHB00001.dbf", {C("G_CHEMID", 5), C("KOC", 15)}, {{"ByChemID", "G_CHEMID"}},
              {{"00100", "155"}, {"00101", "abc"}, {"00500", ""}});
    for (int i = 1; i <= 5; ++i)
        w.Series[i].ChemicalID = QStringList({"00001", "00003", "00004", "00002", "00000"})[i - 1];
    // Filled with 7, so that every one of the five entries is checked as written.
    std::vector<double> koc(MaxChartSeries + 1, 7.0);
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("ERROR: Invalid numerical value in KOC field for G_CHEMID 00101: TrendUtils.GetChemicalKocValues");
    GetChemicalKocValues(5, w.Series, koc);
    const double expected[] = {155, -1, -1, -1, -1};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(koc[i], expected[i - 1]) << i;

    // The stale item is removed. Items follow ALPH_ORD, and ids run parallel from index 1: item 0
    // (Ab-5) is ids[1].
    QComboBox combo;
    combo.addItem("stale");
    std::vector<QString> ids(10);
    FillStationNameComboBox(&combo, ids);
    ASSERT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.itemText(0), "Ab-5");
    EXPECT_EQ(ids[1], "00005");
    // Only the trailing blank of " MW-3 " is gone; the leading blank is kept.
    EXPECT_EQ(combo.itemText(3), " MW-3");  // as stored
    EXPECT_EQ(ids[4], "00003");
}

TEST_F(TrendProjectTest, TemplateItems)
{
    MakeTable(folder, "TMS00002.dbf", {C("STN_ID", 5), I("ORDER_FLD")}, {{"ByOrder", "ORDER_FLD"}},
              {{"00003", "1"}, {"00009", "2"}, {"00001", "3"}});
    MakeTable(folder, "NOSTN.dbf", {C("STN_ID", 5), C("STN_NAME", 30), C("ALPH_ORD", 100)},
              {{"ByStnAN", "ALPH_ORD"}}, {});
    // The template table name is the prefix "TMS" plus the template id. The message for a missing
    // id is the two texts around that id.
    const TTemplateItemTables tables{"STATIONS.dbf", "ByStnAN", "STN_ID", "STN_NAME", "TMS", "missing ", " here"};
    auto list = [&](const TTemplateItemTables& s, const QString& templateID) {
        QStringList items;
        EXPECT_TRUE(ListTemplateItems(s, templateID, [&](const QString& id, const QString& name) {
            items << id + "=" + name;
        }));
        return items.join(",");
    };
    pd::ScriptedDialogs dlg;
    // No template: the whole table in name order.
    EXPECT_EQ(list(tables, "00000"), "00005=Ab-5,00001=MW-1,00002=MW-2,00003=MW-3,00004=MW-4");
    // "00000" and a blank id both mean no template, so the whole table is listed in name order
    // with trimmed names.
    EXPECT_EQ(list(tables, " "), "00005=Ab-5,00001=MW-1,00002=MW-2,00003=MW-3,00004=MW-4");
    // A template: its order, an id not in the table reported and passed over.
    dlg.expectMessage("missing 00009 here");
    EXPECT_EQ(list(tables, "00002"), "00003=MW-3,00001=MW-1");
    // An empty table: the no-ID as "none", template or not.
    TTemplateItemTables empty = tables;
    empty.Table = "NOSTN.dbf";
    // An empty station table yields only the no-ID entry "00000=none", whether a template is given
    // or not.
    EXPECT_EQ(list(empty, "00002"), "00000=none");
    // Confirms the expected "missing 00009 here" message was actually shown.
    EXPECT_EQ(dlg.pending(), 0u);
}
