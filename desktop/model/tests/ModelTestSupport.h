#pragma once
// Test helpers of the model: a scratch folder, streamtube data files, the
// project chemicals, solutes and time unit a model test starts from, the
// model globals as text for comparison, and line edits of a model file's text.

#include "GeneralUtils.h"
#include "ProjectUtils.h"
#include "QuorvantisDialogChecks.h"
#include "QuorvantisGlobals.h"
#include "Units.h"

#include <Scratch.h>

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace model_test {

inline QString ScratchFolder(const QString& name)
{
    return QString::fromStdString(pdtest::scratchFolder("model_" + name.toStdString()).string()) + QLatin1Char('/');
}

// The scratch folder of the running test, named as the test.
inline QString TestScratchFolder()
{
    return ScratchFolder(QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name()));
}

// Throws when the file cannot be written whole: a test that cannot make its
// files stops there, with the cause.
inline void WriteText(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
}

// A streamtube data file: a line per cell with its x (from `x0`, `dx` apart),
// y 0, the concentration and the electron-acceptor note.
inline QByteArray StreamtubeDataFile(std::initializer_list<double> concs, double x0, double dx)
{
    QByteArray b;
    double x = x0;
    for (double c : concs) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "%10.2f%10.2f%15.6E    Insufficient EAs\r\n", x, 0.0, c);
        b += buf;
        x += dx;
    }
    return b;
}

// The project chemicals as the project arrays hold them ({ID, name} in
// order, none halogenated), with `unitID` as their unit unless it is empty.
inline void SetProjectChemicals(const std::vector<std::pair<QString, QString>>& chems, const QString& unitID = {})
{
    ChemicalCount = static_cast<int>(chems.size());
    ChemicalListComboBox()->clear();
    for (int i = 1; i <= ChemicalCount; ++i) {
        ProjChemID[i] = chems[i - 1].first;
        ProjChemName[i] = chems[i - 1].second;
        if (!unitID.isEmpty())
            ProjChemUnitID[i] = unitID;
        ProjChemHaloID[i] = "00000";
        ChemicalListComboBox()->addItem(chems[i - 1].second);
    }
}

// The model's solutes, all primary and defined: {chemical ID, name} in order.
inline void DefinePrimarySpecies(const std::vector<std::pair<QString, QString>>& chems)
{
    const int count = static_cast<int>(chems.size());
    ModelSpeciesCount = PrimarySpeciesCount = count;
    ProductSpeciesCount = 0;
    for (int k = 1; k <= count; ++k) {
        SpeciesIndexList[k] = k;
        ModelSpecies[k].ChemID = chems[k - 1].first;
        ModelSpecies[k].ChemName = chems[k - 1].second;
        ModelSpecies[k].Defined = true;
    }
}

// One time unit, days ("00103"), the model's too.
inline void SetDaysTimeUnit()
{
    TimeUnitCount = 1;
    TimeUnitID[1] = "00103";
    TimeUnitName[1] = "days";
    ModelTimeUnitID = "00103";
}

inline std::string Real(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Every value the model file holds, one "name=value" per entry.
inline std::vector<std::string> ModelSnapshot()
{
    std::vector<std::string> s;
    auto add = [&](const char* name, const std::string& v) { s.push_back(std::string(name) + "=" + v); };
    auto str = [](const QString& t) { return t.toStdString(); };
    add("ConcUnit", str(ModelConcUnitID));
    add("LengthUnit", str(ModelLengthUnitID));
    add("TimeUnit", str(ModelTimeUnitID));
    add("ChemTemplate", str(ModelChemTemplateID));
    add("VelLength", str(VelocityLengthUnitID));
    add("VelTime", str(VelocityTimeUnitID));
    add("Cells", std::to_string(GridCellCount));
    add("Grid", Real(GridLength) + " " + Real(GridWidth) + " " + Real(GridHeight));
    add("Species", std::to_string(ModelSpeciesCount));
    for (int n = 1; n <= ModelSpeciesCount; ++n) {
        const TModelSpeciesSpec& p = ModelSpecies[n];
        add("Sp", str(p.Title) + "|" + str(p.ChemID) + "|" + str(p.DaughterID) + "|" + Real(p.SourceConc) + "|"
                      + Real(p.SourceOffTime) + "|" + Real(p.MW) + "|" + Real(p.Koc) + "|" + Real(p.Rate) + "|"
                      + std::to_string(p.Transformation) + std::to_string(p.Halogen)
                      + std::to_string(p.SorbedDegradation));
    }
    add("Source", Real(SourceX) + " " + Real(SourceY));
    add("StnAssocCount", std::to_string(StnAssocCount));
    add("ObsNodeCount", std::to_string(ObsNodeCount));
    for (int b = 1; b <= MaxCellStnAssocs; ++b) {
        if (CellStnAssocs[b].StnID != "00000" || CellStnAssocs[b].GridX != UndefinedReal)
            add("SA", std::to_string(b) + " " + str(CellStnAssocs[b].StnID) + " " + Real(CellStnAssocs[b].GridX));
        if (ObsNodes[b].StnID != "00000" || ObsNodes[b].GridX != UndefinedReal)
            add("ON", std::to_string(b) + " " + str(ObsNodes[b].StnID) + " " + Real(ObsNodes[b].GridX));
    }
    add("Retardation", std::to_string(RetardationIncluded));
    add("Velocity", Real(Diffusion) + " " + Real(Velocity) + " " + std::to_string(VelocityInputMode) + " "
                        + Real(Conductivity) + " " + Real(Gradient) + " " + Real(EffectivePorosity) + " "
                        + Real(SpecificDischarge));
    add("Soil", Real(Foc) + " " + Real(BulkDensity) + " " + Real(TotalPorosity) + " " + Real(Dispersivity));
    add("Time", Real(SimulationTime) + " " + Real(TimeStep));
    add("MapFlags", std::to_string(ModelBaseMapDefined) + std::to_string(ShowGWContours)
                        + std::to_string(ShowStnLabels) + std::to_string(ShowStnSymbols)
                        + std::to_string(BaseMapChanged) + std::to_string(ContourGridChanged)
                        + std::to_string(FlowpathGridChanged));
    add("MapTexts", str(ModelBaseMapFile) + "|" + str(ContourGridFile) + "|" + str(FlowpathGridFile) + "|"
                        + str(ModelMapSpareText) + "|" + str(ModelMapTitle));
    add("Contours", Real(ContourMin) + " " + Real(ContourMax) + " " + Real(ContourInterval));
    add("MapView", Real(ModelMapPanOffset) + " " + Real(ModelMapXMin) + " " + Real(ModelMapXMax) + " "
                       + Real(ModelMapYMin) + " " + Real(ModelMapYMax) + " " + Real(FlowpathAngle));
    add("MapOptions", str(ModelMapStnTemplateID) + " " + std::to_string(FlowpathOption) + " "
                          + std::to_string(DomainDisplayOption));
    return s;
}

// A model file's lines (CR LF cut).
inline QStringList Lines(const QByteArray& text)
{
    QStringList l = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

inline QByteArray JoinCRLF(const QStringList& lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

// A fresh new model with the built-in defaults.
inline void ResetModel()
{
    SetBuiltInDefaults();
    ProjectCoordUnitID = QStringLiteral("00021");
    InitializeModelGlobals(QString());
    for (TModelSpeciesSpec& s : ModelSpecies)
        s = TModelSpeciesSpec{};
}

// Shows the dialog (which runs its show handling) as the active window.
inline void Show(QDialog& dialog)
{
    if (dialog.isVisible()) {
        const TModelEditChecks::TQuiet quiet;
        dialog.hide();
    }
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog)) << "the dialog never became active";
    QApplication::processEvents();
}

} // namespace model_test
