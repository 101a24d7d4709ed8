#pragma once
// The state of the output viewer's streamtube map that the map options dialog
// reads and writes: what the map shows (save time, solute, title) and its
// coloured concentration intervals. The output viewer owns it and resets it at
// every initialisation.

#include "QuorvantisUtils.h"

#include <QString>
#include <QStringList>

#include <functional>

extern QString OutputMapTitle;
extern int OutputTimeSaveIndex;   // 1-based position in the save-time list; -1 the last one
extern int OutputSoluteIndex;     // 1-based position in the solute list
// Levels (-1.0 = not set) and the interval count (-1 = not computed).
extern double StreamtubeCmin, StreamtubeCmax, StreamtubeInterval;
extern int StreamtubeIntervalCount;
extern TSTintervalList StreamtubeIntervals;
extern TColor StreamtubeMinColor, StreamtubeMaxColor;
extern bool StreamtubeManualColors;

// The title of a new viewer.
inline const QString DefaultOutputMapTitle =
    QStringLiteral("Simulated #CHEMICAL-NAME# Concentrations (t = #SIMULATION-TIME#)");

// The map state of a viewer initialisation: levels unset, interval count -1,
// the default colours, colours not set by hand, the last save time and the
// first solute. The title is left alone.
void ResetStreamtubeState();

// The model editor's save-time list: the editor registers a routine giving
// its lines ("Time = ..."). The lines are given only while the editor exists
// (QuorvantisInputFormExists); otherwise none.
void SetEditorTimeSaveLines(std::function<QStringList()> lines);
QStringList EditorTimeSaveLines();
