#pragma once
// What the chart windows compute: the defaults of a new series, the abscissa
// of a flowpath (distance along it) and of a set of events (time since the
// first), the series' concentration texts from the event tables, the reading
// of a concentration text, the log-linear regression of a series, travel
// times, the tracer dilution correction with its organic-halogen term, the
// Koc of the series' chemicals and a station combo. The routines keep no
// state: the caller owns the series list and the abscissa tables (1-based, at
// most 50 series and 201 entries). Errors are shown as messages and the
// routine goes on.

#include "ChartUtils.h"

#include <QString>

#include <functional>
#include <span>

class QComboBox;

// A value that no routine here produces for a computed quantity.
inline constexpr double TrendFailure = -1.0;

// Regression error codes.
inline constexpr int RegressionDone = 0;
inline constexpr int RegressionNoPoint = 1;
inline constexpr int RegressionFailed = 2;

// Fills series Number with its defaults; with PickSymbol also the first free
// colour and symbol slot, whose flag it sets.
void InitializeChartSeries(int Number, std::span<TgChartSeriesSpec> Series, int Kind, const QString& UnitID,
                           TSymbolsInUse& UsedSymbols, bool PickSymbol);

// The stations of flowpath template TemplateID in order (StationCount: every
// row of the template) and their cumulative distances in the chart length
// unit. Returns the number of abscissa entries (the usable stations). A
// template longer than 201 rows is cut to its first 201 with a message.
int FillCvsXAbscissaArray(int& StationCount, std::span<TCvsXAbscissaSpec> Stations,
                          std::span<TAbscissaValuesSpec> Abscissa, QString& CoordUnitID, const QString& ChartLengthUnitID,
                          const QString& TemplateID);

// The point texts of every series with a chemical and an event, at the usable
// stations, in the chart unit.
void FillCvsXSeriesValues(int SeriesCount, int StationCount, std::span<TgChartSeriesSpec> Series,
                          const QString& ChartUnitID, std::span<const TCvsXAbscissaSpec> Stations);

// The selected events as abscissa entries at their time since the first
// usable event, in the chart time unit. Returns the number of abscissa
// entries. More than 201 events are cut to the first 201 with a message.
int DefineCvsTAbscissaValues(int& EventCount, std::span<const QString> EventIDs, std::span<const QString> EventNames,
                             int LabelType, const QString& ChartTimeUnitID, std::span<TAbscissaValuesSpec> Abscissa,
                             std::span<TCvsXAbscissaSpec> Events, std::span<const QString> EventDates);

// The point texts of every series with a station and a chemical at the usable
// events.
void DefineCvsTSeriesValues(int SeriesCount, int EventCount, std::span<TgChartSeriesSpec> Series,
                            const QString& ChartUnitID, std::span<const TCvsXAbscissaSpec> Events);

// The value of a concentration text (a non-detect by the option, as a positive
// number); -1 after a message for an unreadable or empty text.
double GetConcValueFromConcString(const QString& Text, int NDOption);

// Log-linear regression ln C = ln C0 + k x of series SeriesNumber over
// distance. Outputs are changed only when a code is returned for a defined,
// shown series: 0 done (R2 -1.0 when every C is equal), 1 no usable point,
// 2 no line (a C of 0 or less, or every x equal); with 1 or 2 the outputs
// keep what the caller put in them.
void CalcRegressionCoefficients(std::span<const TgChartSeriesSpec> Series, int SeriesCount, int AbscissaCount,
                                int SeriesNumber, double& R2, double& Slope, double& Intercept,
                                std::span<const TAbscissaValuesSpec> Abscissa, int& ErrorCode);
// The same over travel time, with each series' velocity and units.
void CalcRegressionCoefficients(std::span<const TgChartSeriesSpec> Series, int SeriesCount, int AbscissaCount,
                                int SeriesNumber, double& R2, double& Slope, double& Intercept,
                                std::span<const TAbscissaValuesSpec> Abscissa, int& ErrorCode,
                                std::span<const double> Velocities, const QString& VelocityLengthUnitID,
                                const QString& VelocityTimeUnitID, const QString& ChartLengthUnitID,
                                const QString& ResultTimeUnitID);

// The plotted x of every series turned from distance into travel time; a
// series without a positive velocity loses its points.
void ConvertSeriesDistanceToTravelTime(int SeriesCount, std::span<TgChartSeriesSpec> Series,
                                       const QString& VelocityLengthUnitID, const QString& VelocityTimeUnitID,
                                       const QString& ChartLengthUnitID, const QString& ResultTimeUnitID,
                                       std::span<const double> Velocities, double& XMin, double& XMax);

// The tracer-corrected texts (SourceConcTexts) of every series with a
// chemical and an event.
void FillCorrectedDataPoints(int SeriesCount, int StationCount, std::span<TgChartSeriesSpec> Series,
                             bool OrganicHalogen, const TgChart& Chart, const QString& TracerID,
                             const QString& ChartUnitID, std::span<const TCvsXAbscissaSpec> Stations);

// The tracer-equivalent concentration released by the organic chemicals
// measured at the station in the event; 0 when none counts, -1 when a
// molecular weight is missing.
double GetOrganicHalogenContent(const QString& EventID, const QString& StationID, const QString& TracerID,
                                int NDOption, const QString& ChartUnitID);

// The Koc of each series' chemical from CHB00001.dbf; -1 when unknown.
void GetChemicalKocValues(int SeriesCount, std::span<const TgChartSeriesSpec> Series, std::span<double> Koc);

// Every project station by name (STATIONS.dbf by name), ids alongside.
void FillStationNameComboBox(QComboBox* ComboBox, std::span<QString> StationIDs);

// The text a converted concentration is shown as: general format, as many
// digits (at most 15) as fit in 15 characters with the exponent kept; a
// negative value (a non-detect) as "<" and its digits unless Property.
QString ConcValueText(double Value, bool Property);

// The items of a template over a master table, each given to `add` as (id,
// name): in the order of the template table <TemplatePrefix><TemplateID>.dbf,
// or the whole master table in its name order when no template is chosen, or
// the no-ID as "none" when the master table is empty. An id of the template
// missing from the master table is shown as MissingBefore + id + MissingAfter.
// False when the master table could not be opened.
struct TTemplateItemTables {
    QString Table, NameIndex, IDField, NameField;
    QString TemplatePrefix;
    QString MissingBefore, MissingAfter;
};
bool ListTemplateItems(const TTemplateItemTables& tables, const QString& TemplateID,
                       const std::function<void(const QString& id, const QString& name)>& add);
