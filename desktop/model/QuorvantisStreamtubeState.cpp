/*
 * Holds the streamtube map state as globals shared by the map options dialog and the output
 * viewer, with -1 marking the levels and the interval count as unset until defaults are derived.
 * CheckStreamtubeSpecs fills unset levels from the modelled maximum and rebuilds the intervals
 * unless colours are set by hand. It then reads the cell concentrations, merging the messages of
 * both readers.
 */
#include "QuorvantisStreamtubeState.h"

#include "GeneralUtils.h"
#include "QuorvantisMapUtils.h"

#include <algorithm>

QString OutputMapTitle = DefaultOutputMapTitle;
int OutputTimeSaveIndex = -1;
int OutputSoluteIndex = 1;
double StreamtubeCmin = -1.0, StreamtubeCmax = -1.0, StreamtubeInterval = -1.0;
int StreamtubeIntervalCount = -1;
TSTintervalList StreamtubeIntervals;
TColor StreamtubeMinColor = 0x00FFFF, StreamtubeMaxColor = 0x000080;
bool StreamtubeManualColors = false;

namespace {
// A function-local static, so the registered routine exists whenever it is first used, whatever
// order other files' globals are initialised in.
std::function<QStringList()>& editorLines()
{
    static std::function<QStringList()> lines;
    return lines;
}
} // namespace

void ResetStreamtubeState()
{
    StreamtubeCmin = StreamtubeCmax = StreamtubeInterval = -1.0;
    StreamtubeIntervalCount = -1;
    StreamtubeIntervals.clear();
    StreamtubeMinColor = DefaultIntervalStartColor;
    StreamtubeMaxColor = DefaultIntervalEndColor;
    StreamtubeManualColors = false;
    OutputTimeSaveIndex = -1;
    OutputSoluteIndex = 1;
}

void SetEditorTimeSaveLines(std::function<QStringList()> lines)
{
    editorLines() = std::move(lines);
}

QStringList EditorTimeSaveLines()
{
    // Gives no lines when the editor form does not exist or no routine has been registered.
    if (!QuorvantisInputFormExists || !editorLines())
        return {};
    return editorLines()();
}

QString StreamtubeMapTitle(const QString& title, const QString& solute, const QString& time,
                           const QString& timeUnit)
{
    QString text = title.trimmed();
    const QString chemical = QStringLiteral("#CHEMICAL-NAME#");
    // Only the first occurrence of each tag is replaced. For time " 10 " and unit " d" the time
    // tag becomes "10d", with no space between them.
    qsizetype at = text.indexOf(chemical);
    if (at >= 0)
        text.replace(at, chemical.size(), solute.trimmed());
    const QString simTime = QStringLiteral("#SIMULATION-TIME#");
    at = text.indexOf(simTime);
    if (at >= 0)
        text.replace(at, simTime.size(), time.trimmed() + timeUnit.trimmed());
    return text;
}

void CheckStreamtubeSpecs(int saveTimeIndex, int soluteIndex, const QString& folder, int cellCount,
                          std::vector<double>& cellConcs, QStringList& messages)
{
    TDataFileReport report;
    const double cmax = GetSimulatedCmax(saveTimeIndex, soluteIndex, folder, report);
    messages += report.Messages;
    // A single negative value resets all three levels, not just the unset one.
    if (StreamtubeCmin < 0 || StreamtubeCmax < 0 || StreamtubeInterval < 0 || StreamtubeIntervalCount < 0) {
        StreamtubeCmin = 0.0;
        StreamtubeCmax = cmax;
        StreamtubeInterval = GetIntervalSize(5, StreamtubeCmin, StreamtubeCmax);
    }
    StreamtubeIntervalCount = GetIntervalCount(StreamtubeCmin, StreamtubeCmax, StreamtubeInterval);
    // With hand-set colours the interval list is left as it is, even though the count has just
    // been recomputed.
    if (!StreamtubeManualColors)
        BuildConcIntervals(StreamtubeIntervalCount, StreamtubeMinColor, StreamtubeMaxColor, StreamtubeIntervals,
                           StreamtubeInterval, StreamtubeCmax, StreamtubeCmin);
    const int n = std::max(cellCount, 0);
    // Every cell starts undefined, so a missing or short file leaves the cells it does not reach
    // undefined.
    cellConcs.assign(static_cast<size_t>(n), UndefinedReal);
    // A missing file is reported once, by the maximum's reading.
    if (report.Missing)
        return;
    TDataFileReport cells;
    GetStreamtubeCellConcs(saveTimeIndex, soluteIndex, folder, cellConcs, n, cells);
    // So is a corrupt line.
    if (report.Corrupt)
        cells.Messages.removeAll(cells.CorruptMessage);
    messages += cells.Messages;
}
