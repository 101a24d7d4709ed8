/*
 * Checks the defaults that SetBuiltInDefaults installs in shared globals. It also checks that date
 * conversion ignores the locale, and that the refresh-flag grid is marked by SetRefreshFlags and
 * emptied by ClearRefreshFlags. Each test calls SetBuiltInDefaults first because the values under
 * test are globals that another test may have changed, as setOpen does. SetRefreshFlags reads the
 * window-open flags at the moment it is called, so the refresh test sets those flags through
 * setOpen before each call. The grid is indexed from 1: categories 1 to 13 and window kinds 1 to
 * 7.
 */
#include "Declare.h"
#include "RefreshFlags.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

TEST(Declare, BuiltInDefaults)
{
    // Resetting first keeps this test independent of test order and of window flags left set by
    // the refresh test.
    SetBuiltInDefaults();
    EXPECT_EQ(RegistryKeyPath, "Software\\Quillot\\KALDORIN\\V1.1");
    EXPECT_EQ(DefaultConcUnitID, "00010");
    EXPECT_EQ(DefaultLengthUnitID, "00022");
    EXPECT_EQ(DefaultModelTimeUnitID, "00103");
    EXPECT_EQ(DefaultRateTimeUnitID, "00106");
    EXPECT_EQ(DefaultVelocityTimeUnitID, "00133");
    EXPECT_EQ(DefaultRateUnitID, "00136");
    EXPECT_DOUBLE_EQ(DefaultNMConcentration, -999.0);
    EXPECT_EQ(TempTableName, "TEMPTABL.dbf");
    EXPECT_EQ(DefaultCoordField1Name, "Easting");
    EXPECT_EQ(DefaultCoordField2Name, "Northing");
    EXPECT_TRUE(SplashPending);
    // All nine open flags must start false; one EXPECT over their OR reports that some flag was
    // set, not which one.
    EXPECT_FALSE(PropertyFormIsOpen || SiteMapFormIsOpen || MapFormIsOpen || TrendsCvsTFormIsOpen ||
                 TrendsCvsXFormIsOpen || TracerFormIsOpen || BuschekFormIsOpen || ScoresheetFormIsOpen ||
                 QuorvantisInputFormIsOpen);
    // The model windows' pair of existence flags starts cleared.
    EXPECT_FALSE(QuorvantisInputFormExists || QuorvantisOutputFormExists);
    EXPECT_TRUE(ProjectShowsDiagramsMenu && ProjectShowsPelkDozaRorMenu && ProjectShowsQuorvantisMenu);
    EXPECT_TRUE(DiagramValuesOutdated && DiagramCoordsOutdated);
    EXPECT_EQ(DefaultChartColor, 0x8000000Fu);
    // Lines of new charts: black, copy mode, solid, shown, width 1; grids the same line, not drawn.
    EXPECT_EQ(DefaultChartLine.Color, clBlack);
    EXPECT_EQ(DefaultChartLine.Mode, 4);
    EXPECT_EQ(DefaultChartLine.Style, Qt::SolidLine);
    EXPECT_TRUE(DefaultChartLine.Show);
    EXPECT_EQ(DefaultChartLine.Width, 1);
    EXPECT_EQ(DefaultGridLine.Line.Width, 1);
    EXPECT_EQ(DefaultGridLine.Line.Style, Qt::SolidLine);
    EXPECT_FALSE(DefaultGridLine.Show);
    EXPECT_EQ(DefaultPointLabelColor, 0x00CDFFFFu);

    // The series colour table in the platform's BGR order.
    const TColor colours[] = {0x000000, 0xFF0000, 0x0000FF, 0x008000, 0x00FFFF,
                              0x800080, 0xFFFF00, 0x800000, 0x000080, 0x008080};
    // The table is indexed from 1 to ColorTableCount, so entry i is compared with colours[i - 1],
    // which holds ten entries.
    for (int i = 1; i <= ColorTableCount; ++i)
        EXPECT_EQ(ColorTable[i], colours[i - 1]) << "entry " << i;
    // TColor keeps red in the low byte, so entry 2, 0xFF0000, converts to blue and entry 3,
    // 0x0000FF, converts to red.
    EXPECT_EQ(TColorToQColor(ColorTable[2]), QColor(Qt::blue));
    EXPECT_EQ(TColorToQColor(ColorTable[3]), QColor(Qt::red));

    EXPECT_EQ(LineStyleNames[1], "Solid");
    EXPECT_EQ(LineStylePenStyles[4], Qt::NoPen);
    EXPECT_EQ(SymbolShapeNames[4], "Triangle");
    EXPECT_EQ(PointCategoryNames[5], "Non-Exceedance");
    EXPECT_EQ(LegendPositionNames[1], "Bottom");
    // The stored legend value differs from the 1-based position index: position 1 gives 3,
    // position 5 gives 4.
    EXPECT_EQ(LegendPositionValues[1], 3);
    EXPECT_EQ(LegendPositionValues[5], 4);

    EXPECT_EQ(DefChartTitleFont.Name, "Arial");
    EXPECT_EQ(DefChartTitleFont.Size, 12);
    EXPECT_EQ(RDMapAxisRangeFont.Size, 6);
    // RD map station labels take the site map's label size instead of a literal of their own.
    EXPECT_EQ(RDMapStnLabelFont.Size, SiteMapStnLabelFont.Size);
    EXPECT_EQ(LegendStnLabelFont.Size, 14);
}

TEST(Declare, DatesAreYearMonthDayWhateverTheLocale)
{
    SetBuiltInDefaults();
    // A German default locale would normally write day.month.year, so passing under it shows
    // DateToStr and StrToDate ignore the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DateToStr(QDate(2024, 3, 7)), "2024-03-07");
    EXPECT_EQ(StrToDate("2024-03-07"), QDate(2024, 3, 7));
    // Surrounding spaces are trimmed and a one-digit day is accepted.
    EXPECT_EQ(StrToDate(" 1999-12-1 "), QDate(1999, 12, 1));
    EXPECT_FALSE(StrToDate("07.03.2024").isValid());
    // A well-formed but impossible day gives an invalid QDate instead of rolling over into March.
    EXPECT_FALSE(StrToDate("2024-02-30").isValid());
    EXPECT_FALSE(StrToDate("").isValid());
    EXPECT_EQ(DateToStr(QDate()), "");
    // Restores the C locale so later tests in the process do not run under German formatting;
    // failed EXPECTs above do not skip this line.
    QLocale::setDefault(QLocale::c());
}

// Seven of the window-open flags, in the order setOpen writes them; the site map and map flags are
// left as they are.
struct OpenWindows {
    bool cvsx, cvst, tracer, buschek, score, props, model;
};

void setOpen(const OpenWindows& w)
{
    TrendsCvsXFormIsOpen = w.cvsx;
    TrendsCvsTFormIsOpen = w.cvst;
    TracerFormIsOpen = w.tracer;
    BuschekFormIsOpen = w.buschek;
    ScoresheetFormIsOpen = w.score;
    PropertyFormIsOpen = w.props;
    QuorvantisInputFormIsOpen = w.model;
}

TEST(RefreshFlags, SetMarksOnlyOpenWindowKindsAndClearEmptiesAll)
{
    SetBuiltInDefaults();
    ClearRefreshFlags();
    // No window open: nothing is marked.
    setOpen({false, false, false, false, false, false, false});
    // With every window closed, marking each of the 13 categories must leave all cells false, so
    // marks go only to open window kinds.
    for (int c = 1; c <= 13; ++c)
        SetRefreshFlags(c);
    for (int c = 1; c <= 13; ++c)
        for (int k = 1; k <= 7; ++k)
            EXPECT_FALSE(RefreshFlags[c][k]);

    // expected is indexed by window kind 1 to 7, so element 0 is unused and false in every case.
    struct Case {
        OpenWindows open;
        int category;
        bool expected[8];
    } cases[] = {
        {{true, false, false, false, false, false, false}, rcStations, {false, true, false, false, false, false, false, false}},
        {{false, true, false, true, false, false, true}, rcChemicals, {false, false, true, false, true, false, false, true}},
        {{true, true, true, true, true, true, true}, rcGWElevData, {false, true, true, true, true, true, true, true}},
        {{false, false, false, false, true, true, false}, rcMCLs, {false, false, false, false, false, true, true, false}},
    };
    // In the second case CvsT, Buschek and the model window are open, and kinds 2, 4 and 7 are
    // expected in the rcChemicals row: in these cases window kind is the OpenWindows field
    // position plus one.
    for (const Case& tc : cases) {
        // Clearing before each case means only this case's marks are seen.
        ClearRefreshFlags();
        setOpen(tc.open);
        SetRefreshFlags(tc.category);
        // Every cell outside the chosen category's row must stay false, so a call marks one row
        // only.
        for (int c = 1; c <= 13; ++c)
            for (int k = 1; k <= 7; ++k)
                EXPECT_EQ(RefreshFlags[c][k], c == tc.category && tc.expected[k])
                    << "category " << tc.category << " cell " << c << "," << k;
    }

    // Out of range categories are ignored; a mark stays until cleared.
    setOpen({true, true, true, true, true, true, true});
    ClearRefreshFlags();
    // 0 and 14 lie outside 1 to 13 and must mark nothing.
    SetRefreshFlags(0);
    SetRefreshFlags(14);
    SetRefreshFlags(rcEventData);
    setOpen({false, false, false, false, false, false, false});
    // A second call with all windows closed adds nothing and does not remove the marks already
    // set.
    SetRefreshFlags(rcEventData);
    EXPECT_TRUE(RefreshFlags[rcEventData][rwModelInput]);
    int marked = 0;
    for (auto& row : RefreshFlags)
        for (bool cell : row)
            marked += cell;
    // Seven marks are the rcEventData row; the range-for covers the whole array, index 0 included,
    // so any stray write from 0 or 14 would raise the count.
    EXPECT_EQ(marked, 7);
    ClearRefreshFlags();
    for (auto& row : RefreshFlags)
        for (bool cell : row)
            EXPECT_FALSE(cell);
}

} // namespace
