#pragma once
// Test helpers of the chart engine: a private project with chemicals, units
// and MCLs, series and abscissa arrays of a chart window, and a fixture chart.

#include "ChartUtils.h"
#include "Declare.h"
#include "ProjectUtils.h"
#include "Units.h"

#include "../../core/tests/CoreTestSupport.h"

#include <QComboBox>

#include <memory>
#include <vector>

namespace charts_test {

// What one chart window owns.
struct TChartWindowData {
    TgChart Chart;
    TgChartLegend Legend;
    std::vector<TgChartSeriesSpec> Series = std::vector<TgChartSeriesSpec>(MaxChartSeries + 1);
    std::vector<TAbscissaValuesSpec> Abscissa = std::vector<TAbscissaValuesSpec>(MaxAbscissaValues + 1);
    int SeriesCount = 0;
    int AbscissaCount = 0;

    TChartWindowData()
    {
        InitializeChartSettings(Chart, Legend);
        Chart.LeftAxis.Angle = 1.57079632679;
        Chart.LeftAxis.Title.Angle = 1.57079632679;
        Chart.LeftAxis.NonDetectValues = true;
    }
    // Abscissa entries at the given X values.
    void SetAbscissa(std::initializer_list<double> xs)
    {
        AbscissaCount = 0;
        for (double x : xs) {
            ++AbscissaCount;
            Abscissa[AbscissaCount].X = x;
            Abscissa[AbscissaCount].Label = QStringLiteral("Stn") + QString::number(AbscissaCount);
        }
    }
    // A defined measured series of chemical `chem` with these texts.
    TgChartSeriesSpec& AddSeries(const QString& chem, std::initializer_list<const char*> texts)
    {
        TgChartSeriesSpec& s = Series[++SeriesCount];
        s.Number = SeriesCount;
        s.Title = QString::number(SeriesCount) + QStringLiteral(".  ") + GetChemShortNameFromID(chem) + QStringLiteral(": MW-1");
        s.ChemicalID = chem;
        s.Defined = true;
        s.Kind = 1;
        s.UnitID = QStringLiteral("00001");
        s.LegendTitle = QStringLiteral("Series title ") + QString::number(SeriesCount);
        s.SymbolShape = 1;
        int j = 0;
        for (const char* t : texts)
            s.ConcTexts[++j] = QString::fromUtf8(t);
        return s;
    }
    void Define(double& XMin, double& YMin, double& XMax, double& YMax)
    {
        DefineChartSeriesValues(SeriesCount, AbscissaCount, Chart, Series, QStringLiteral("00001"), Abscissa, XMin,
                                YMin, XMax, YMax, Chart);
    }
};

// A project with three chemicals (00001 TCE with MCL 5 ug/L, 00002 pH a
// property without MCL, 00003 Benzene with a broken MCL text) and the units
// mg/L (00001), ug/L (00002), both of base 00001, and percent (00005).
class ChartProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetBuiltInDefaults();
        const QString name = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder = MakeScratchFolder(QStringLiteral("charts_") + name);
        ProjectFileName = folder + "/Site.prj";
        ConcUnitCount = 3;
        const char* units[][4] = {{"00001", "mg/L", "00001", "1"}, {"00002", "ug/L", "00001", "0.001"},
                                  {"00005", "%", "00005", "1"}};
        for (int i = 1; i <= 3; ++i) {
            ConcUnitID[i] = units[i - 1][0];
            ConcUnitName[i] = units[i - 1][1];
            ConcUnitBase[i] = units[i - 1][2];
            ConcUnitConv[i] = units[i - 1][3];
        }
        const char* chems[][4] = {{"00001", "TCE", "00002", "00001"}, {"00002", "pH", "00005", "00003"},
                                  {"00003", "Benzene", "00001", "00001"}};
        ChemicalListComboBox()->clear();
        ChemicalCount = 3;
        for (int i = 1; i <= 3; ++i) {
            ProjChemID[i] = chems[i - 1][0];
            ProjChemName[i] = chems[i - 1][1];
            ProjChemUnitID[i] = chems[i - 1][2];
            ProjChemParamID[i] = chems[i - 1][3];
            ChemicalListComboBox()->addItem(ProjChemName[i]);
        }
        MakeTable(folder, "MCL00001.dbf", {C("CHEM_ID", 5), C("CONC", 15), C("UNIT_ID", 5)}, {{"ByChemID", "CHEM_ID"}},
                  {{"00001", "5", "00002"}, {"00003", "five", "00001"}});
    }
    void TearDown() override { ChemicalListComboBox()->clear(); }
    QString folder;
};

} // namespace charts_test
