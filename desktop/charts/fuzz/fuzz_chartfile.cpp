// Fuzz target of the chart settings files and the radial-diagram property
// file. The first byte picks the reader, the second the size of the series
// array a chart reader gets (at times smaller than the file's count), the rest
// is the file:
//   0  a C vs X chart file (.cx)
//   1  a C vs T chart file (.ct)
//   2  a C vs X chart file followed by tracer settings (.fot)
//   3  a C vs X chart file followed by Buschek settings (.fob)
//   4  a radial-diagram property file (.krd)
// A file read without error is written and read again. Messages go to a
// silent dialog seam.
#include "ChartFiles.h"
#include "DiagramProperties.h"
#include "ReadTXT.h"
#include "Units.h"

#include <SilentDialogs.h>

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_chartfile: %s\n", what);
        std::abort();
    }
}

pd::SilentDialogs* Dialogs = nullptr;

// A chart window's file contents.
struct TFileChart {
    TgChart Chart;
    TgChartLegend Legend;
    std::vector<TgChartSeriesSpec> Series;
    int Count = 0;
    QString IDs[4];
    int EventCount = 0;
    std::vector<QString> EventIDs = std::vector<QString>(MaxAbscissaValues + 1);

    explicit TFileChart(std::size_t seriesSize) : Series(seriesSize) { InitializeChartSettings(Chart, Legend); }
};

// The settings of a first-order rate window.
struct TRateSettings {
    int Mode = 0, RegressionSeries = 1, RegressionWidth = 2, RegressionStyle = 2, ConcOption = 2;
    double Foc = 0, BulkDensity = 0, TotalPorosity = 0, Dispersivity = 0, SeepageVelocity = 0, Conductivity = 0,
           Gradient = 0, Porosity = 0, Discharge = 0;
    bool Retardation = false, ReservedFlag = false, OrganicHalogen = false;
    QString Units[6];
    TColor RegressionColor = clBlack;
};

void ReadChart(TTextReader& F, TFileChart& c, bool cvsT)
{
    if (cvsT)
        ReadCvsTChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3],
                          c.EventCount, c.EventIDs);
    else
        ReadCvsXChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
}

void WriteChart(TTextWriter& F, const TFileChart& c, bool cvsT)
{
    if (cvsT) {
        std::vector<TCvsXAbscissaSpec> events(MaxAbscissaValues + 1);
        for (int k = 1; k <= c.EventCount; ++k)
            events[static_cast<std::size_t>(k)].ID = c.EventIDs[static_cast<std::size_t>(k)];
        WriteCvsTChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3],
                           c.EventCount, events);
    } else {
        WriteCvsXChartFile(F, c.Chart, c.Legend, c.Series, c.Count, c.IDs[0], c.IDs[1], c.IDs[2], c.IDs[3]);
    }
}

void ReadRate(TTextReader& F, TRateSettings& t, bool tracer)
{
    if (tracer)
        ReadTracerSettings(F, t.Foc, t.BulkDensity, t.TotalPorosity, t.SeepageVelocity, t.Conductivity, t.Gradient,
                           t.Porosity, t.Discharge, t.Mode, t.RegressionSeries, t.RegressionWidth, t.RegressionStyle,
                           t.Retardation, t.ReservedFlag, t.OrganicHalogen, t.Units[0], t.Units[1], t.Units[2],
                           t.Units[3], t.Units[4], t.Units[5], t.RegressionColor, t.ConcOption);
    else
        ReadBuschekSettings(F, t.Foc, t.BulkDensity, t.TotalPorosity, t.Dispersivity, t.SeepageVelocity,
                            t.Conductivity, t.Gradient, t.Porosity, t.Discharge, t.Mode, t.RegressionSeries,
                            t.RegressionWidth, t.RegressionStyle, t.Retardation, t.Units[0], t.Units[1], t.Units[2],
                            t.Units[3], t.RegressionColor);
}

void WriteRate(TTextWriter& F, const TRateSettings& t, bool tracer)
{
    if (tracer)
        WriteTracerSettings(F, t.Mode, t.RegressionSeries, t.Foc, t.BulkDensity, t.TotalPorosity, t.SeepageVelocity,
                            t.Conductivity, t.Gradient, t.Porosity, t.Discharge, t.RegressionWidth,
                            t.RegressionStyle, t.Retardation, t.ReservedFlag, t.OrganicHalogen, t.Units[0],
                            t.Units[1], t.Units[2], t.Units[3], t.Units[4], t.Units[5], t.RegressionColor,
                            t.ConcOption);
    else
        WriteBuschekSettings(F, t.Mode, t.RegressionSeries, t.Foc, t.BulkDensity, t.TotalPorosity, t.Dispersivity,
                             t.SeepageVelocity, t.Conductivity, t.Gradient, t.Porosity, t.Discharge,
                             t.RegressionWidth, t.RegressionStyle, t.Retardation, t.Units[0], t.Units[1],
                             t.Units[2], t.Units[3], t.RegressionColor);
}

// Reads a chart file (and its rate settings for kind 2 and 3); true when it
// read without error. `text` gets what the writers make of it.
bool ReadChartKind(const QByteArray& bytes, int kind, std::size_t seriesSize, QByteArray& text)
{
    const bool cvsT = kind == 1;
    TFileChart c(seriesSize);
    TRateSettings t;
    TTextReader F(bytes);
    const int before = Dialogs->Messages;
    ReadChart(F, c, cvsT);
    if (kind >= 2)
        ReadRate(F, t, kind == 2);
    // A refused format is told, and so may be the record that follows it.
    Check(TableOpenError == (Dialogs->Messages > before), "an error without a message, or a message without one");
    if (TableOpenError)
        return false;
    Check(c.Count >= 0 && c.Count <= MaxChartSeries && c.Count < static_cast<int>(seriesSize), "series count");
    Check(c.EventCount >= 0 && c.EventCount <= MaxAbscissaValues, "event count");
    TTextWriter W;
    WriteChart(W, c, cvsT);
    if (kind >= 2)
        WriteRate(W, t, kind == 2);
    text = W.Bytes();
    return true;
}

void ChartFile(const QByteArray& bytes, int kind, int parameter)
{
    const std::size_t seriesSize = parameter < 64 ? static_cast<std::size_t>(parameter % 8 + 1) : MaxChartSeries + 1;
    QByteArray first;
    if (!ReadChartKind(bytes, kind, seriesSize, first))
        return;
    // Read again, but not compared: a value that fills its fixed field runs
    // into the field before it, and the file then reads otherwise.
    QByteArray second;
    ReadChartKind(first, kind, seriesSize, second);
}

bool ReadKrd(const QByteArray& bytes, QByteArray& text)
{
    SetBuiltInDefaults();
    ResetRadialDiagramProperties();
    RDModelSeriesCount = 0;
    TTextReader F(bytes);
    bool error = false;
    const int before = Dialogs->Messages;
    ReadPropertyFile(F, PropertyFileTitle1, PropertyFileTitle2, DiagramSpecs, SeriesSpecs, AxisSpecs, NumDiagrams,
                     NumDiagramSeries, NumDiagramAxes, NDflag, error, NMConcValue);
    Check(error == (Dialogs->Messages == before + 1), "an error without its one message");
    if (error)
        return false;
    Check(NumDiagrams >= 0 && NumDiagrams <= MaxDiagrams, "diagram count");
    Check(NumDiagramSeries >= 0 && NumDiagramSeries <= MaxDiagramSeries, "series count");
    Check(NumDiagramAxes >= 0 && NumDiagramAxes <= MaxDiagramAxes, "axis count");
    TTextWriter W;
    WritePropertyFile(W, PropertyFileTitle1, PropertyFileTitle2, DiagramSpecs, SeriesSpecs, AxisSpecs, NumDiagrams,
                      NumDiagramSeries, NumDiagramAxes, NDflag, false, NMConcValue);
    text = W.Bytes();
    return true;
}

void PropertyFile(const QByteArray& bytes)
{
    QByteArray first;
    if (!ReadKrd(bytes, first))
        return;
    // Read again, but not compared: a value wider than its fixed field runs
    // into the next one, and the file then reads otherwise.
    QByteArray second;
    ReadKrd(first, second);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_chartfile";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the process
    Dialogs = new pd::SilentDialogs;
    pd::installDialogs(Dialogs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    const int kind = data[0] % 5;
    if (kind == 4)
        PropertyFile(bytes);
    else
        ChartFile(bytes, kind, data[1]);
    return 0;
}
