#pragma once
// The state of the output viewer's streamtube map that the map options dialog
// reads and writes: what the map shows (save time, solute, title) and its
// coloured concentration intervals. The output viewer owns it and resets it at
// every initialisation.

#include "QuorvantisUtils.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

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

// The map title: the trimmed template with its first "#CHEMICAL-NAME#" replaced
// by the trimmed solute, then its first "#SIMULATION-TIME#" by the trimmed
// time directly followed by the trimmed time unit.
QString StreamtubeMapTitle(const QString& title, const QString& solute, const QString& time,
                           const QString& timeUnit);

// The streamtube's levels, intervals and cell concentrations for the solute
// (1-based) at the save time (1-based) of the run folder: unset levels get the
// defaults (0, the modelled maximum, five intervals), the interval count and,
// unless set by hand, the interval colours are rebuilt. Run before a repaint
// is asked for, never in a paint; the readers' messages are added to messages.
void CheckStreamtubeSpecs(int saveTimeIndex, int soluteIndex, const QString& folder, int cellCount,
                          std::vector<double>& cellConcs, QStringList& messages);
