#include "QuorvantisStreamtubeState.h"

QString OutputMapTitle = DefaultOutputMapTitle;
int OutputTimeSaveIndex = -1;
int OutputSoluteIndex = 1;
double StreamtubeCmin = -1.0, StreamtubeCmax = -1.0, StreamtubeInterval = -1.0;
int StreamtubeIntervalCount = -1;
TSTintervalList StreamtubeIntervals;
TColor StreamtubeMinColor = 0x00FFFF, StreamtubeMaxColor = 0x000080;
bool StreamtubeManualColors = false;

namespace {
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
    if (!QuorvantisInputFormExists || !editorLines())
        return {};
    return editorLines()();
}
