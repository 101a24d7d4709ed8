#pragma once
// Chart settings files: a chart window's whole chart (chart, legend, series
// and the ids that define its data) as text. The C vs X file (.cx), the C vs T
// file (.ct), and the C vs X file followed by the tracer (.fot) or Buscheck
// (.fob) settings.
//
// Writers add lines to a TTextWriter; the caller saves it (the file replaced
// whole). Readers take lines from a TTextReader. The chart readers clear
// TableOpenError first; on a bad record they show "ERROR IN <section>:
// Record <tag>." in a warning box, set TableOpenError, keep what was read
// before and skip the remaining sections. Series arrays are 1-based.

#include "ChartUtils.h"
#include "ReadTXT.h"

#include <QString>

#include <span>

void WriteCvsXChartFile(TTextWriter& F, const TgChart& Chart, const TgChartLegend& Legend,
                        std::span<const TgChartSeriesSpec> Series, int Count, const QString& FlowpathTemplateID,
                        const QString& ChemTemplateID, const QString& ConcUnitID, const QString& LengthUnitID);
// Count and the four ids are set as soon as the head is read. A series
// count outside 0..50 (or beyond the array) is refused as a bad record.
void ReadCvsXChartFile(TTextReader& F, TgChart& Chart, TgChartLegend& Legend, std::span<TgChartSeriesSpec> Series,
                       int& Count, QString& FlowpathTemplateID, QString& ChemTemplateID, QString& ConcUnitID,
                       QString& LengthUnitID);

// The event ids are the ID fields of Events[1..EventCount].
void WriteCvsTChartFile(TTextWriter& F, const TgChart& Chart, const TgChartLegend& Legend,
                        std::span<const TgChartSeriesSpec> Series, int Count, const QString& StnTemplateID,
                        const QString& ChemTemplateID, const QString& ConcUnitID, const QString& TimeUnitID,
                        int EventCount, std::span<const TCvsXAbscissaSpec> Events);
// The event ids go to EventIDs[1..EventCount]; an event count outside
// 0..201 (or beyond the array) is refused as a bad record.
void ReadCvsTChartFile(TTextReader& F, TgChart& Chart, TgChartLegend& Legend, std::span<TgChartSeriesSpec> Series,
                       int& Count, QString& StnTemplateID, QString& ChemTemplateID, QString& ConcUnitID,
                       QString& TimeUnitID, int& EventCount, std::span<QString> EventIDs);

// Tracer settings after a C vs X part. Velocity mode 0 "K, i, n" writes
// conductivity, gradient and porosity, mode 1 "q, n" discharge and porosity,
// mode 2 "V" nothing more.
void WriteTracerSettings(TTextWriter& F, int Mode, int RegressionSeries, double Foc, double BulkDensity,
                         double TotalPorosity, double SeepageVelocity, double Conductivity, double Gradient,
                         double Porosity, double Discharge, int RegressionWidth, int RegressionStyle,
                         bool Retardation, bool ReservedFlag, bool OrganicHalogen, const QString& DistanceUnitID,
                         const QString& VelocityUnitID, const QString& RateUnitID, const QString& TimeUnitID,
                         const QString& TravelTimeUnitID, const QString& TracerChemicalID, TColor RegressionColor,
                         int ConcOption);
// Values the file does not hold keep theirs. A bad line shows "ERROR IN
// TRACER SETTINGS: Record T-<line>." and sets TableOpenError. Nothing is read
// while TableOpenError is set (the chart part before failed).
void ReadTracerSettings(TTextReader& F, double& Foc, double& BulkDensity, double& TotalPorosity,
                        double& SeepageVelocity, double& Conductivity, double& Gradient, double& Porosity,
                        double& Discharge, int& Mode, int& RegressionSeries, int& RegressionWidth,
                        int& RegressionStyle, bool& Retardation, bool& ReservedFlag, bool& OrganicHalogen,
                        QString& DistanceUnitID, QString& VelocityUnitID, QString& RateUnitID, QString& TimeUnitID,
                        QString& TravelTimeUnitID, QString& TracerChemicalID, TColor& RegressionColor,
                        int& ConcOption);

void WriteBuschekSettings(TTextWriter& F, int Mode, int RegressionSeries, double Foc, double BulkDensity,
                          double TotalPorosity, double Dispersivity, double SeepageVelocity, double Conductivity,
                          double Gradient, double Porosity, double Discharge, int RegressionWidth,
                          int RegressionStyle, bool Retardation, const QString& DistanceUnitID,
                          const QString& VelocityUnitID, const QString& RateUnitID, const QString& TimeUnitID,
                          TColor RegressionColor);
// As the tracer reader; a bad line shows "ERROR IN BUSCHEK SETTINGS: Record
// B-<line>.".
void ReadBuschekSettings(TTextReader& F, double& Foc, double& BulkDensity, double& TotalPorosity,
                         double& Dispersivity, double& SeepageVelocity, double& Conductivity, double& Gradient,
                         double& Porosity, double& Discharge, int& Mode, int& RegressionSeries,
                         int& RegressionWidth, int& RegressionStyle, bool& Retardation, QString& DistanceUnitID,
                         QString& VelocityUnitID, QString& RateUnitID, QString& TimeUnitID,
                         TColor& RegressionColor);
