/*
 * Defines the program's shared globals declared in Declare.h: project and file names, counts,
 * open-form flags, built-in defaults for units, diagrams, maps, charts and fonts, the current
 * diagram specs and ID lists, and the lookup tables behind them. Most globals start at zero, false
 * or empty, and SetBuiltInDefaults gives them their working values, so it has to run before code
 * reads them. The colour helpers convert between the packed TColor integer and QColor. The date
 * helpers format and parse text with ShortDateFormat and DateSeparator, which only
 * SetBuiltInDefaults sets here.
 */
#include "Declare.h"

#include "DialogSeam.h"

#include <QApplication>
#include <QPalette>
#include <QRegularExpression>

QString ProjectFileName;
bool TableOpenError = false;
QString TempTableName;
pd::Registry AppRegistry;
QString RegistryKeyPath;
int StationCount = 0, StnTemplateCount = 0, CoordSysCount = 0, ChemicalCount = 0, ChemGroupCount = 0,
    ChemRoundCount = 0, RegionCount = 0, MCLGroupCount = 0;
QString ProjectCoordUnitID;
QString GroupingsFormMode;
bool SplashPending = false;

bool PropertyFormIsOpen = false, SiteMapFormIsOpen = false, MapFormIsOpen = false, TrendsCvsTFormIsOpen = false,
     TrendsCvsXFormIsOpen = false, TracerFormIsOpen = false, BuschekFormIsOpen = false,
     ScoresheetFormIsOpen = false, QuorvantisInputFormIsOpen = false;

QString ModelInputFileName;
QString PropertyFileName;
bool PropertiesModified = false;
bool ProjectShowsDiagramsMenu = false, ProjectShowsPelkDozaRorMenu = false, ProjectShowsQuorvantisMenu = false;

// Each lookup array has one slot more than its count, so real entries are indexed from 1;
// SetBuiltInDefaults puts a filler entry (empty, zero or Qt::NoPen) at index 0.
std::array<QString, LineStyleCount + 1> LineStyleNames;
std::array<Qt::PenStyle, LineStyleCount + 1> LineStylePenStyles{};
std::array<QString, SymbolShapeCount + 1> SymbolShapeNames;
std::array<QString, PointCategoryCount + 1> PointCategoryNames;
std::array<QString, LegendPositionCount + 1> LegendPositionNames;
std::array<int, LegendPositionCount + 1> LegendPositionValues{};
std::array<TColor, ColorTableCount + 1> ColorTable{};

QString DefaultConcUnitID, DefaultLengthUnitID, DefaultDistanceUnitID, DefaultVelocityTimeUnitID, DefaultRateUnitID,
    DefaultRateTimeUnitID, DefaultTracerTimeUnitID, DefaultCvsTTimeUnitID, DefaultModelTimeUnitID,
    DefaultCoordUnitID, DefaultCHEMbaseUnitID;
int DefaultEventLabelType = 0;
QString DefaultCoordField1Name, DefaultCoordField2Name;
double DefaultNMConcentration = 0.0;
int DefaultPenID = 0;
TColor DefaultColor = 0;
double DefaultLineWeight = 0.0;
int DefaultLineStyle = 0;
int DefaultNumDiagramAxes = 0;
double DefaultFirstAxisAngle = 0.0;
int DefaultNDOption = 0;
int DefaultAxisOption = 0;
double DefaultLeadingLengthPercent = 0.0;
int DefaultAxisIntervalCount = 0;
bool DefaultAxisLogScale = false;
double DefaultAxisDirection = 0.0;
TColor DefaultSeriesFillColor = 0;
double DefaultPanOffset = 0.0;
double RDMapStnLabelOffset = 0.0, RDMapStnLabelAxisAngle = 0.0, RDMapStnLabelTextAngle = 0.0;
int DefaultRDMapStnLabelHalign = 0;
bool DefaultShowRDMapStnLabel = false, DefaultShowRDMapAxisName = false, DefaultShowRDMapLabelUnits = false,
     DefaultShowRDMapAxisRange = false;
bool DefaultShowLegendStnLabel = false, DefaultShowLegendAxisName = false, DefaultShowLegendLabelUnits = false,
     DefaultShowLegendAxisRange = false;
bool DefaultShowRDMapFlag = false;
bool DiagramHasStations = false, DiagramHasSeries = false, DiagramValuesOutdated = false,
     DiagramCoordsOutdated = false, DiagramFileDetached = false;
TgChartLine DefaultChartLine;
TgChartGridLineDefault DefaultGridLine;
int DefaultSymbolSize = 0;
bool DefaultShowXAxisLabels = false;
int DefaultNDDesignation = 0;
int DefaultLegendPlacement = 0;
TColor DefaultLegendColor = 0, DefaultChartColor = 0, DefaultPointLabelColor = 0;
int DefaultPointLabelSetting = 0;
int LineWeightStep = 0, MaxLineWeight = 0;
TColor DefaultRegressionLineColor = 0;
int DefaultRegressionLineWidth = 0, DefaultRegressionLineStyle = 0;
TColor DefaultIntervalStartColor = 0, DefaultIntervalEndColor = 0;
int DefaultContourIntervalCount = 0;
int ImportColumnCount = 0, ImportPreviewColumnWidth = 0;
bool StnEditorShowGroups = false, StnEditorIndexOn = false, ChemEditorIndexOn = false;

TFontDefault DefChartTitleFont, DefChartAxisTitleFont, DefChartAxisLabelFont, DefChartPointLabelFont,
    DefChartLegendFont;
TFontDefault SiteMapStnLabelFont, SiteMapTitleFont, RDMapTitleFont, RDMapStnLabelFont, RDMapAxisNameFont,
    RDMapAxisRangeFont, LegendTitleFont, LegendStnLabelFont, LegendAxisNameFont, LegendAxisRangeFont;

QChar DateSeparator;
QString ShortDateFormat;

std::array<TModelSpeciesSpec, MaxModelSpecies + 1> ModelSpecies;
std::array<int, MaxModelSpecies + 1> SpeciesIndexList{};
int PrimarySpeciesCount = 0, ProductSpeciesCount = 0;
QString ModelConcUnitID;
QString ModelRunFolder;
std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1> CellStnAssocs;
std::array<int, MaxCellStnAssocs + 1> StnAssocListIndex{};
int StnAssocCount = 0, SelectedStnAssoc = 0;
bool QuorvantisInputFormExists = false, QuorvantisOutputFormExists = false, ModelOutputsStale = false,
     ModelTimeSavesChanged = false;

TDiagramSpecs DiagramSpecs;
TSeriesSpecs SeriesSpecs, TempSeriesSpecs;
TAxisSpecs AxisSpecs, TempAxisSpecs;
QString PropertyFileTitle1, PropertyFileTitle2;
// RefAxis starts at 1 while the other counters start at 0, and SetBuiltInDefaults resets it to 1
// as well.
int NumDiagrams = 0, NumDiagramSeries = 0, NumDiagramAxes = 0, NDflag = 0, RefAxis = 1, CurrentAxis = 0,
    CurrentSeries = 0;
std::array<QString, MaxRDStationIDs + 1> RDStationIDs;
std::array<QString, MaxRDListIDs + 1> RDStnGroupingIDs, RDRegionIDs, RDRoundIDs;
std::array<TTimeSaveListSpec, MaxRDListIDs + 1> RDModelSeriesTimes;
int RDStationIDCount = 0, RDStnGroupingIDCount = 0, RDRegionIDCount = 0, RDRoundIDCount = 0,
    RDModelSeriesCount = 0;
std::array<QString, MaxAxisChemIDs + 1> AxisChemIDs;
bool RDCountLineFlag = true;
int StationLabelPenID = 0, AxisChemicalLabelPenID = 0, AxisValuePenID = 0;
QString RDMapBaseMapFile, RDMapTitle, LegendMapTitle;
double RDMapXMin = 0.0, RDMapXMax = 0.0, RDMapYMin = 0.0, RDMapYMax = 0.0, RDMapPanOffset = 0.0;
int RDMapTextSizeStep = 0, RDMapSymbolSize = 1;
quint8 RDMapStnLabelHalign = 1;
// These start equal to the matching Default... flags set in SetBuiltInDefaults, which does not
// assign these.
bool ShowLegendStnLabel = true, ShowLegendAxisName = true, ShowLegendLabelUnits = true, ShowLegendAxisRange = true;
bool ShowRDMapStnLabel = true, ShowRDMapAxisName = false, ShowRDMapLabelUnits = false, ShowRDMapAxisRange = false;

// Reads the high bit as a system-colour marker and the low three bytes as red, green and blue.
QColor TColorToQColor(TColor color)
{
    if (color & 0x80000000u) {
        // System colours: the few the program uses, from the palette.
        QPalette pal = QApplication::palette();
        // Only the low byte picks the palette role; the other bits of a system colour are ignored.
        switch (color & 0xFF) {
        case 0x05: return pal.color(QPalette::Base);         // clWindow
        case 0x08: return pal.color(QPalette::Text);         // clWindowText
        case 0x0C: return pal.color(QPalette::Window);       // clAppWorkSpace
        case 0x0D: return pal.color(QPalette::Highlight);    // clHighlight
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x0F: return pal.color(QPalette::Button);       // clBtnFace
        case 0x10: return pal.color(QPalette::Dark);         // clBtnShadow
        case 0x11: return pal.color(QPalette::PlaceholderText); // clGrayText
        case 0x12: return pal.color(QPalette::ButtonText);   // clBtnText
        case 0x14: return pal.color(QPalette::Light);        // clBtnHighlight
        case 0x17: return pal.color(QPalette::ToolTipText);  // clInfoText
        case 0x18: return pal.color(QPalette::ToolTipBase);  // clInfoBk
        // Any system index not listed falls back to the window colour.
        default: return pal.color(QPalette::Window);
        }
    }
    // Red is the lowest byte and blue the third, and the top byte is dropped. For example,
    // 0x800000 gives QColor(0, 0, 128) and 0x00CDFFFF gives QColor(255, 255, 205).
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Always yields a plain RGB value with the top byte zero, so alpha is lost. A system colour that
// passes through TColorToQColor comes back as the palette's fixed RGB, not as the system marker.
TColor QColorToTColor(const QColor& c)
{
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

// An invalid date gives an empty string; otherwise ShortDateFormat is turned into a Qt format
// string.
QString DateToStr(const QDate& date)
{
    if (!date.isValid())
        return {};
    QString qtFormat = ShortDateFormat;
    // In ShortDateFormat "mm" means month, but Qt reads it as minutes, so it becomes "MM". Each
    // '-' becomes DateSeparator. With the defaults, "yyyy-mm-dd" becomes "yyyy-MM-dd".
    qtFormat.replace("mm", "MM").replace('-', DateSeparator);
    return date.toString(qtFormat);
}

// Accepts only year-first text, whatever ShortDateFormat says: four digits, a non-digit, one or
// two digits, a non-digit, one or two digits, with optional surrounding whitespace. Any failure
// returns a default, invalid QDate.
QDate StrToDate(const QString& text)
{
    static const QRegularExpression re(R"(^\s*(\d{4})\D(\d{1,2})\D(\d{1,2})\s*$)");
    QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    // The pattern allows any non-digit separator. After trimming, position 4 is the first
    // separator because the year has exactly four digits. Only that separator must equal
    // DateSeparator; the second is not checked.
    QString t = text.trimmed();
    QChar sep1 = t.at(4);
    if (sep1 != DateSeparator)
        return {};
    // A month or day out of range, such as month 13, makes QDate invalid, so callers still need
    // isValid.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// Puts the application-wide settings back to fixed values and marks the splash as pending.
// Assignments that copy another global must come after that global is set.
void SetBuiltInDefaults()
{
    SplashPending = true;
    PropertyFormIsOpen = SiteMapFormIsOpen = MapFormIsOpen = TrendsCvsTFormIsOpen = TrendsCvsXFormIsOpen =
        TracerFormIsOpen = BuschekFormIsOpen = ScoresheetFormIsOpen = QuorvantisInputFormIsOpen = false;

    RegistryKeyPath = "Software\\Quillot\\KALDORIN\\V1.1";
    AppRegistry.CloseKey();

    DefaultConcUnitID = "00010";
    DefaultLengthUnitID = "00022";
    DefaultDistanceUnitID = "00022";
    DefaultVelocityTimeUnitID = "00133";
    DefaultRateUnitID = "00136";
    DefaultRateTimeUnitID = "00106";
    DefaultTracerTimeUnitID = "00106";
    DefaultCvsTTimeUnitID = "00106";
    DefaultEventLabelType = 2;
    DefaultModelTimeUnitID = "00103";
    DefaultCoordUnitID = "00022";
    DefaultCoordField1Name = "Easting";
    DefaultCoordField2Name = "Northing";
    DefaultCHEMbaseUnitID = "00010";
    DefaultNMConcentration = -999.0;
    DefaultPenID = 0;
    DefaultColor = clBlack;
    DefaultLineWeight = 0.0;
    DefaultLineStyle = 1;
    DefaultNumDiagramAxes = 4;
    // The angle is in radians: π here, and π/2 for RDMapStnLabelAxisAngle.
    DefaultFirstAxisAngle = 3.14159265358;
    DefaultNDOption = 3;
    DefaultAxisOption = 1;
    DefaultLeadingLengthPercent = 20.0;
    DefaultAxisIntervalCount = 2;
    DefaultAxisLogScale = false;
    DefaultAxisDirection = 1.0;
    // TColor constants use TColorToQColor's byte order: 0x00DADADA is a light grey with equal red,
    // green and blue.
    DefaultSeriesFillColor = 0x00DADADA;
    DefaultPanOffset = 10.0;
    RDMapStnLabelOffset = 20.0;
    RDMapStnLabelAxisAngle = 1.57079632679;
    RDMapStnLabelTextAngle = 0.0;
    DefaultRDMapStnLabelHalign = 1;
    DefaultShowRDMapStnLabel = true;
    DefaultShowRDMapAxisName = false;
    DefaultShowRDMapLabelUnits = false;
    DefaultShowRDMapAxisRange = false;
    DefaultShowLegendStnLabel = true;
    DefaultShowLegendAxisName = true;
    DefaultShowLegendLabelUnits = true;
    DefaultShowLegendAxisRange = true;
    DefaultShowRDMapFlag = true;
    DiagramHasStations = false;
    DiagramHasSeries = false;
    DiagramValuesOutdated = true;
    DiagramCoordsOutdated = true;
    DiagramFileDetached = false;
    NumDiagrams = NumDiagramSeries = NumDiagramAxes = 0;
    RDStationIDCount = RDStnGroupingIDCount = RDRegionIDCount = RDRoundIDCount = RDModelSeriesCount = 0;
    // NDflag copies DefaultNDOption, so this line must stay after it is set.
    NDflag = DefaultNDOption;
    RefAxis = 1;
    CurrentAxis = CurrentSeries = 0;
    RDCountLineFlag = true;
    DefaultChartLine = {clBlack, pmCopy, Qt::SolidLine, true, 1};
    DefaultGridLine = {DefaultChartLine, false};
    DefaultSymbolSize = 4;
    DefaultShowXAxisLabels = true;
    DefaultNDDesignation = 3;
    DefaultLegendPlacement = 3;
    DefaultLegendColor = 0xFFFFFF;
    DefaultChartColor = clBtnFace;
    DefaultPointLabelColor = 0x00CDFFFF;
    DefaultPointLabelSetting = 20;
    LineWeightStep = 2;
    MaxLineWeight = 10;
    // In TColor byte order, 0x800000 is dark blue and 0x00FFFF is yellow (red and green full), not
    // the colours the hex reads as in RGB order.
    DefaultRegressionLineColor = 0x800000;
    DefaultRegressionLineWidth = 2;
    DefaultRegressionLineStyle = 1;
    DefaultIntervalStartColor = 0x00FFFF;
    DefaultIntervalEndColor = 0x000080;
    DefaultContourIntervalCount = 5;
    ImportColumnCount = 100;
    ImportPreviewColumnWidth = 10;
    StnEditorShowGroups = false;
    StnEditorIndexOn = true;
    ChemEditorIndexOn = true;

    // Each list starts with a filler for index 0, so "Solid" is style 1, which matches
    // DefaultLineStyle = 1.
    LineStyleNames = {"", "Solid", "Dash", "Dot", "None"};
    // LineStylePenStyles runs parallel to LineStyleNames, so entry n of one goes with entry n of
    // the other; "None" maps to Qt::NoPen.
    LineStylePenStyles = {Qt::NoPen, Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::NoPen};
    SymbolShapeNames = {"", "Circle", "Diamond", "Square", "Triangle"};
    PointCategoryNames = {"", "Measured", "Non-Detect", "Exceedance (Measured)", "Exceedance (Non-Detect)",
                          "Non-Exceedance"};
    LegendPositionNames = {"", "Bottom", "Left", "Right", "Top", "None"};
    // Parallel to LegendPositionNames: "Bottom" (index 1) maps to 3 and "Left" (index 2) maps to
    // 0.
    LegendPositionValues = {0, 3, 0, 1, 2, 4};
    // Entries are TColor values, so 0xFF0000 (index 2) shows as blue and 0x0000FF (index 3) as
    // red.
    ColorTable = {0, 0x000000, 0xFF0000, 0x0000FF, 0x008000, 0x00FFFF, 0x800080, 0xFFFF00, 0x800000, 0x000080,
                  0x008080};

    DefChartTitleFont = {"Arial", 12, clBlack};
    DefChartAxisTitleFont = {"Arial", 8, clBlack};
    DefChartAxisLabelFont = {"Arial", 8, clBlack};
    DefChartPointLabelFont = {"Arial", 8, clBlack};
    DefChartLegendFont = {"Arial", 8, clBlack};
    SiteMapStnLabelFont = {"Arial", 8, clBlack};
    SiteMapTitleFont = {"Arial", 14, clBlack};
    RDMapTitleFont = {"Arial", 14, clBlack};
    // Copies the site-map label font assigned above, so this must stay after that assignment.
    RDMapStnLabelFont = SiteMapStnLabelFont;
    RDMapAxisNameFont = {"Arial", 7, clBlack};
    RDMapAxisRangeFont = {"Arial", 6, clBlack};
    LegendTitleFont = {"Arial", 14, clBlack};
    LegendStnLabelFont = {"Arial", 14, clBlack};
    LegendAxisNameFont = {"Arial", 8, clBlack};
    LegendAxisRangeFont = {"Arial", 7, clBlack};

    TempTableName = "TEMPTABL.dbf";
    ProjectShowsDiagramsMenu = ProjectShowsPelkDozaRorMenu = ProjectShowsQuorvantisMenu = true;

    // DateToStr and StrToDate both rely on these two. With the defaults, StrToDate needs a '-' as
    // the fifth character of the trimmed text.
    DateSeparator = '-';
    ShortDateFormat = "yyyy-mm-dd";
}

// Runs the colour dialog on the colour converted to QColor and writes the result back only when
// pd::colorDialog returns true; otherwise color is left unchanged and false is returned. An
// accepted system colour comes back as plain RGB.
bool ChooseColor(TColor& color)
{
    QColor c = TColorToQColor(color);
    if (!pd::colorDialog(c))
        return false;
    color = QColorToTColor(c);
    return true;
}
