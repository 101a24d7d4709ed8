#pragma once
// Program-wide state of KALDORIN: globals, name lists, the colour table and
// the built-in defaults. Every variable starts zeroed; SetBuiltInDefaults()
// (run once at start-up, before any window exists) gives the defaults.
// Arrays listed as [1..N] are declared with N + 1 slots and used from 1.

#include "Registry.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

// A colour as the platform keeps it: $00BBGGRR; $80000000 + n is system colour n.
using TColor = quint32;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clBtnFace = 0x8000000F;

// The screen colour of a TColor (system colours through the application palette).
QColor TColorToQColor(TColor color);
TColor QColorToTColor(const QColor& color);
// The colour dialog at `color`; true with the new colour on OK, false (colour
// kept) when cancelled.
bool ChooseColor(TColor& color);

// A default font: name, size in points, colour.
struct TFontDefault {
    QString Name;
    int Size = 0;
    TColor Color = clBlack;
};

// One line style of a chart (colour, pen mode, pen style, show flag, width).
inline constexpr quint8 pmCopy = 4;
struct TgChartLine {
    TColor Color = clBlack;
    quint8 Mode = pmCopy;
    Qt::PenStyle Style = Qt::SolidLine;
    bool Show = true;
    qint32 Width = 1;
};

// A grid line default: the line and whether the grid is drawn.
struct TgChartGridLineDefault {
    TgChartLine Line;
    bool Show = false;
};

// ---- Project and program state --------------------------------------------
extern QString ProjectFileName;          // at most 250 characters
extern bool TableOpenError;
extern QString TempTableName;            // "TEMPTABL.dbf"
extern pd::Registry AppRegistry;         // HKEY_CURRENT_USER
extern QString RegistryKeyPath;          // "Software\Quillot\KALDORIN\V1.1"
extern int StationCount, StnTemplateCount, CoordSysCount, ChemicalCount, ChemGroupCount, ChemRoundCount,
    RegionCount, MCLGroupCount;
extern QString ProjectCoordUnitID;
extern QString GroupingsFormMode;        // "GROUPING" or "TEMPLATE"
extern bool SplashPending;

// Window-is-open flags.
extern bool PropertyFormIsOpen, SiteMapFormIsOpen, MapFormIsOpen, TrendsCvsTFormIsOpen, TrendsCvsXFormIsOpen,
    TracerFormIsOpen, BuschekFormIsOpen, ScoresheetFormIsOpen, QuorvantisInputFormIsOpen;

extern QString ModelInputFileName;

// The open radial-diagram property file and whether the set has unsaved changes.
extern QString PropertyFileName;         // at most 250 characters
extern bool PropertiesModified;

// Whether the project window shows the diagram, analyses and model menus when activated.
extern bool ProjectShowsDiagramsMenu, ProjectShowsPelkDozaRorMenu, ProjectShowsQuorvantisMenu;

// ---- Name lists ---------------------------------------------------------
inline constexpr int LineStyleCount = 4;
extern std::array<QString, LineStyleCount + 1> LineStyleNames;
extern std::array<Qt::PenStyle, LineStyleCount + 1> LineStylePenStyles;
inline constexpr int SymbolShapeCount = 4;
extern std::array<QString, SymbolShapeCount + 1> SymbolShapeNames;
inline constexpr int PointCategoryCount = 5;
extern std::array<QString, PointCategoryCount + 1> PointCategoryNames;
inline constexpr int LegendPositionCount = 5;
extern std::array<QString, LegendPositionCount + 1> LegendPositionNames;
extern std::array<int, LegendPositionCount + 1> LegendPositionValues;
inline constexpr int ColorTableCount = 10;
extern std::array<TColor, ColorTableCount + 1> ColorTable;

// ---- Built-in defaults ----------------------------------------------------
extern QString DefaultConcUnitID, DefaultLengthUnitID, DefaultDistanceUnitID, DefaultVelocityTimeUnitID,
    DefaultRateUnitID, DefaultRateTimeUnitID, DefaultTracerTimeUnitID, DefaultCvsTTimeUnitID,
    DefaultModelTimeUnitID, DefaultCoordUnitID, DefaultCHEMbaseUnitID;
extern int DefaultEventLabelType;
extern QString DefaultCoordField1Name, DefaultCoordField2Name;
extern double DefaultNMConcentration;
extern int DefaultPenID;
extern TColor DefaultColor;
extern double DefaultLineWeight;
extern int DefaultLineStyle;
extern int DefaultNumDiagramAxes;
extern double DefaultFirstAxisAngle;
extern int DefaultNDOption;
extern int DefaultAxisOption;
extern double DefaultLeadingLengthPercent;
extern int DefaultAxisIntervalCount;
extern bool DefaultAxisLogScale;
extern double DefaultAxisDirection;
extern TColor DefaultSeriesFillColor;
extern double DefaultPanOffset;
extern double RDMapStnLabelOffset, RDMapStnLabelAxisAngle, RDMapStnLabelTextAngle;
extern int DefaultRDMapStnLabelHalign;
extern bool DefaultShowRDMapStnLabel, DefaultShowRDMapAxisName, DefaultShowRDMapLabelUnits,
    DefaultShowRDMapAxisRange;
extern bool DefaultShowLegendStnLabel, DefaultShowLegendAxisName, DefaultShowLegendLabelUnits,
    DefaultShowLegendAxisRange;
extern bool DefaultShowRDMapFlag;        // the further map flag kept in the property file
extern bool DiagramHasStations, DiagramHasSeries, DiagramValuesOutdated, DiagramCoordsOutdated,
    DiagramFileDetached;
extern TgChartLine DefaultChartLine;
extern TgChartGridLineDefault DefaultGridLine;
extern int DefaultSymbolSize;
extern bool DefaultShowXAxisLabels;
extern int DefaultNDDesignation;
extern int DefaultLegendPlacement;
extern TColor DefaultLegendColor, DefaultChartColor, DefaultPointLabelColor;
extern int DefaultPointLabelSetting;
extern int LineWeightStep, MaxLineWeight;
extern TColor DefaultRegressionLineColor;
extern int DefaultRegressionLineWidth, DefaultRegressionLineStyle;
extern TColor DefaultIntervalStartColor, DefaultIntervalEndColor;
extern int DefaultContourIntervalCount;
extern int ImportColumnCount, ImportPreviewColumnWidth;
extern bool StnEditorShowGroups, StnEditorIndexOn, ChemEditorIndexOn;

// Default fonts of the charts and maps.
extern TFontDefault DefChartTitleFont, DefChartAxisTitleFont, DefChartAxisLabelFont, DefChartPointLabelFont,
    DefChartLegendFont;
extern TFontDefault SiteMapStnLabelFont, SiteMapTitleFont, RDMapTitleFont, RDMapStnLabelFont,
    RDMapAxisNameFont, RDMapAxisRangeFont, LegendTitleFont, LegendStnLabelFont, LegendAxisNameFont,
    LegendAxisRangeFont;

// ---- Dates --------------------------------------------------------------
extern QChar DateSeparator;              // '-'
extern QString ShortDateFormat;          // "yyyy-mm-dd"
// A date in the short date format, whatever the locale.
QString DateToStr(const QDate& date);
// Reads a date in the short date format (one or two digit month and day
// accepted); an invalid QDate when the text is no such date.
QDate StrToDate(const QString& text);

// ---- Transport model state shared with the diagrams --------------------
struct TModelSpeciesSpec {
    QString Title;
    QString ChemID;
    QString ChemName;
    bool Defined = false;
    double SourceConc = 0.0;
    QString ConcUnitID;
    double SourceOffTime = 0.0;
    QString SpareID;
    double MW = 0.0;
    double Koc = 0.0;
    bool Transformation = false;
    double Rate = 0.0;
    bool SorbedDegradation = false;
    QString DaughterID;
    QString DaughterName;
    bool Halogen = false;
    QString HalogenID;
    QString HalogenName;
    double NHalogens = 0.0;
};

struct TCellStnAssocSpec {
    QString StnID;
    double GridX = 0.0;
};

struct TTimeSaveListSpec {
    QString TimeText;
    int TimeSaveNo = 0;
    double Reserved = 0.0;
};

inline constexpr int MaxModelSpecies = 31;
inline constexpr int MaxCellStnAssocs = 1000;
extern std::array<TModelSpeciesSpec, MaxModelSpecies + 1> ModelSpecies;
extern std::array<int, MaxModelSpecies + 1> SpeciesIndexList;
extern int PrimarySpeciesCount, ProductSpeciesCount;
extern QString ModelConcUnitID;
extern QString ModelRunFolder;           // ends in a separator
extern std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1> CellStnAssocs;
extern std::array<int, MaxCellStnAssocs + 1> StnAssocListIndex;
extern int StnAssocCount, SelectedStnAssoc;
extern bool QuorvantisInputFormExists, QuorvantisOutputFormExists, ModelOutputsStale, ModelTimeSavesChanged;

// ---- Radial-diagram property set -------------------------------------
// One set and one open property file at a time. Arrays are used from 1.
inline constexpr int MaxDiagrams = 100;
inline constexpr int MaxDiagramSeries = 10;
inline constexpr int MaxDiagramAxes = 20;
inline constexpr int MaxRDStationIDs = 10000;
inline constexpr int MaxRDListIDs = 1000;       // groupings, regions, rounds, model save times
inline constexpr int MaxAxisChemIDs = 10000;
inline constexpr int RDStationNameLength = 25, RDSeriesNameLength = 30, RDAxisTitleLength = 25,
                     RDAxisNameLength = 15;

struct TDiagramSpec {
    QString StationID;
    QString StationName;                 // at most 25 characters
    double X = 0.0, Y = 0.0;
    std::array<std::array<double, MaxDiagramAxes + 1>, MaxDiagramSeries + 1> Values{};
};

struct TRDSymbolSpec {
    qint32 Shape = 5;                    // 1..4 a shape, 5 none
    qint32 PenID = 0;
    TColor Color = clBlack;
    bool SameAsLineColor = true;
    bool Solid = false;
};

struct TSeriesSpec {
    QString SeriesName;                  // at most 30 characters
    QString RoundID, RegionID;
    qint32 ModelTimeNo = 0;
    bool ShowLine = true;
    qint32 PenID = 0;
    TColor LineColor = clBlack;
    bool ShowFill = false;
    TColor FillColor = clBlack;
    qint32 FillOption = 1;
    double LineWeight = 0.0;
    qint32 LineStyle = 1;
    bool SeriesOption = true;
    std::array<TRDSymbolSpec, PointCategoryCount + 1> Symbols{};
};

struct TAxisSpec {
    QString AxisTitle;                   // at most 25 characters
    QString AxisName;                    // at most 15 characters
    bool ChemChanged = false;
    QString ChemID;
    qint32 ChemIndex = 0;
    qint32 AxisOption = 1;
    QString UnitID;
    qint32 NDOption = 3;
    qint32 PenID = 0;
    TColor Color = clBlack;
    double LineWeight = 0.0;
    qint32 LineStyle = 1;
    double Angle = 0.0;                  // radians, [0, 2 pi)
    double AxisScale = 1.0;
    bool LogScale = false;
    double TotalLength = 0.0, LeadLength = 0.0, StartValue = 0.0, EndValue = 0.0, MinorUnit = 0.0,
           MajorUnit = 0.0;
    bool ShowMinorTicks = false, ShowMajorTicks = false;
    double MinorTickLength = 0.0, MajorTickLength = 0.0;
    double Direction = 1.0;
};

using TDiagramSpecs = std::array<TDiagramSpec, MaxDiagrams + 1>;
using TSeriesSpecs = std::array<TSeriesSpec, MaxDiagramSeries + 1>;
using TAxisSpecs = std::array<TAxisSpec, MaxDiagramAxes + 1>;

extern TDiagramSpecs DiagramSpecs;
extern TSeriesSpecs SeriesSpecs, TempSeriesSpecs;
extern TAxisSpecs AxisSpecs, TempAxisSpecs;
extern QString PropertyFileTitle1, PropertyFileTitle2;
extern int NumDiagrams, NumDiagramSeries, NumDiagramAxes, NDflag, RefAxis, CurrentAxis, CurrentSeries;
extern std::array<QString, MaxRDStationIDs + 1> RDStationIDs;
extern std::array<QString, MaxRDListIDs + 1> RDStnGroupingIDs, RDRegionIDs, RDRoundIDs;
extern std::array<TTimeSaveListSpec, MaxRDListIDs + 1> RDModelSeriesTimes;
extern int RDStationIDCount, RDStnGroupingIDCount, RDRegionIDCount, RDRoundIDCount, RDModelSeriesCount;
extern std::array<QString, MaxAxisChemIDs + 1> AxisChemIDs;
extern bool RDCountLineFlag;
extern int StationLabelPenID, AxisChemicalLabelPenID, AxisValuePenID;
extern QString RDMapBaseMapFile, RDMapTitle, LegendMapTitle;
extern double RDMapXMin, RDMapXMax, RDMapYMin, RDMapYMax, RDMapPanOffset;
extern int RDMapTextSizeStep, RDMapSymbolSize;
extern quint8 RDMapStnLabelHalign;
extern bool ShowLegendStnLabel, ShowLegendAxisName, ShowLegendLabelUnits, ShowLegendAxisRange;
extern bool ShowRDMapStnLabel, ShowRDMapAxisName, ShowRDMapLabelUnits, ShowRDMapAxisRange;

// Sets every default, list and flag above to its start-up value (the
// start-up initialisation; tests call it to start clean).
void SetBuiltInDefaults();
