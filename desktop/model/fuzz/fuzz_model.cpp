// Fuzz target of the model's file readers. The first byte picks the reader,
// the second is a parameter (a cell count or block, species counts), the rest
// is the file:
//   0  the model file (*.QV); a file read without error is written again and
//      must read back to the same text
//   1  a simulated data file S01_0001.DAT through its three readers
//   2  the flowpath track VESK.bln
//   3  the contour lines CONTOUR.bln
//   4  the header of an ASCII grid file
//   5  the last line of FENMAR.MAS as the mass-balance grid parses it
// Messages go to a silent dialog seam.
#include "QuorvantisFileUtils.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisMapUtils.h"
#include "QuorvantisUtils.h"

#include <SilentDialogs.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_model: %s\n", what);
        std::abort();
    }
}

pd::SilentDialogs* Dialogs = nullptr;
QString Folder; // scratch folder, ends in a separator

QString WriteScratch(const char* name, const QByteArray& bytes)
{
    const QString path = Folder + QLatin1String(name);
    QFile f(path);
    Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), "scratch file");
    f.close();
    return path;
}

void ModelFile(const QByteArray& bytes)
{
    TableOpenError = false;
    const int before = Dialogs->Messages;
    std::vector<double> times;
    ReadModelFileText(bytes, times);
    Check(TableOpenError == (Dialogs->Messages == before + 1), "an error without its one message");
    Check(GridCellCount >= 0 && GridCellCount <= MaxCellStnAssocs, "cell count");
    Check(ModelSpeciesCount >= 0 && ModelSpeciesCount <= MaxModelSpecies, "species count");
    Check(StnAssocCount >= 0 && StnAssocCount <= MaxCellStnAssocs, "association count");
    Check(ObsNodeCount >= 0 && ObsNodeCount <= MaxCellStnAssocs, "observation node count");
    Check(times.size() <= static_cast<std::size_t>(MaxTimeSaves), "save time count");
    if (TableOpenError)
        return;
    // What was read writes a file that reads back to itself.
    const QByteArray first = ModelFileText(times);
    std::vector<double> again;
    ReadModelFileText(first, again);
    Check(!TableOpenError, "a written file does not read back");
    Check(ModelFileText(again) == first, "a written file reads back otherwise");
}

void DataFile(const QByteArray& bytes, int parameter)
{
    WriteScratch("S01_0001.DAT", bytes);
    TDataFileReport report;
    const double cmax = GetSimulatedCmax(1, 1, Folder, report);
    Check(!report.Missing && cmax >= 0, "Cmax");
    Check(report.Messages.size() == (report.Corrupt ? 1 : 0), "Cmax messages");
    const int lines = report.LineCount;

    std::vector<double> concs(64, -7.0);
    const int cellCount = parameter % 80; // also beyond the array
    GetStreamtubeCellConcs(1, 1, Folder, concs, cellCount, report);
    Check(report.LineCount == lines, "another line count");
    const int n = std::min<int>(cellCount, static_cast<int>(concs.size()));
    for (int k = n; k < static_cast<int>(concs.size()); ++k)
        Check(concs[static_cast<std::size_t>(k)] == -7.0, "a cell written beyond the count");
    for (int k = lines; k < n; ++k)
        Check(concs[static_cast<std::size_t>(k)] == UndefinedReal, "a cell the file does not reach");

    QString text;
    GetAssocStnConcStr(1, parameter - 64, 1, text, report);
    Check(text.isEmpty() == (parameter - 64 < 1 || parameter - 64 > lines), "station concentration");
}

void FlowpathFile(const QByteArray& bytes)
{
    const TMapPolyline track = ReadFlowpathLineFile(WriteScratch("VESK.bln", bytes));
    Check(static_cast<qsizetype>(track.size()) <= bytes.count('\n'), "more points than lines");
    for (const QPointF& p : track)
        Check(std::isfinite(p.x()) && std::isfinite(p.y()), "a point not finite");
}

void ContourFile(const QByteArray& bytes)
{
    const std::vector<TMapPolyline> lines = ReadContourLineFile(WriteScratch("CONTOUR.bln", bytes));
    qsizetype points = 0;
    for (const TMapPolyline& line : lines) {
        points += static_cast<qsizetype>(line.size());
        for (const QPointF& p : line)
            Check(std::isfinite(p.x()) && std::isfinite(p.y()), "a point not finite");
    }
    Check(points + static_cast<qsizetype>(lines.size()) <= bytes.count('\n') + 1, "more points than lines");
}

void GridHeader(const QByteArray& bytes)
{
    const int before = Dialogs->Messages;
    int nx = -1, ny = -1;
    double v[6] = {};
    const bool ok = GetGRDproperties(WriteScratch("heads.grd", bytes), nx, ny, v[0], v[1], v[2], v[3], v[4], v[5]);
    Check(ok == (Dialogs->Messages == before), "a refusal without its message");
    if (!ok)
        Check(nx == 0 && ny == 0, "a refused grid keeps its size");
    double lowest = 0, highest = 0, interval = 0;
    Check(GetGridContourLevels(Folder + QStringLiteral("heads.grd"), 5, lowest, highest, interval) == ok,
          "contour levels");
}

void MassBalanceLine(const QByteArray& bytes, int parameter)
{
    // The last line, as the mass-balance grid takes it.
    const qsizetype end = bytes.endsWith('\n') ? bytes.size() - 1 : bytes.size();
    const qsizetype start = end > 0 ? bytes.lastIndexOf('\n', end - 1) + 1 : 0;
    QString last = QString::fromLatin1(bytes.mid(start));
    const int n1 = parameter & 15, n2 = parameter >> 4;
    const int count = std::max(n1 + n2 - (parameter & 3), 1); // sometimes fewer slots than species
    std::vector<double> values(static_cast<std::size_t>(count) + 1, 1e31);
    ParseBlankSeparatedReals(last, n1, n2, values);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_model";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives as long as the process
    static QTemporaryDir scratch;
    Check(scratch.isValid(), "no scratch folder");
    Folder = scratch.path() + QLatin1Char('/');
    ModelRunFolder = Folder;
    Dialogs = new pd::SilentDialogs;
    pd::installDialogs(Dialogs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int parameter = data[1];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    switch (data[0] % 6) {
    case 0: ModelFile(bytes); break;
    case 1: DataFile(bytes, parameter); break;
    case 2: FlowpathFile(bytes); break;
    case 3: ContourFile(bytes); break;
    case 4: GridHeader(bytes); break;
    default: MassBalanceLine(bytes, parameter); break;
    }
    return 0;
}
