#pragma once
// The radial-diagram property utilities: the diagram values and positions
// from the project, and keeping an open property set in step with the
// project's lists (stations, chemicals, station templates, events, regional
// series). Messages go through ShowMessage.

#include <QString>
#include <QStringList>

namespace PropertyUtils {

// Values of every diagram, series and axis; clears DiagramValuesOutdated.
void UpdateDiagramConcentrations();
// The model series of every diagram (called by UpdateDiagramConcentrations);
// the not-measured value while the model's outputs are stale.
void UpdateModelSeriesValues();
// Cell block of the station's model association as the model holds it now
// (the first in cell-block order; the line of the model's data files that
// holds its concentrations); 0 when there is none or no model is registered.
int FindStationAssociation(const QString& stationID);
// 1-based position of a model series' save-time text in `times` (the model
// editor's list of save times); 0 when the list does not hold it.
int FindModelSeriesTime(const QString& timeText, const QStringList& times);
// The model series whose save times the open model editor still lists, with
// their present positions; the others are dropped. Nothing changes while the
// editor is closed.
void MatchModelSeriesToModelTimes();
// After a model run, or when its outputs became stale: the model series are
// read again (for the model's present associations and cells) before the next
// drawing or saving. True when the set has model series.
bool MarkModelSeriesOutdated();
// X, Y of every diagram from the first coordinate system; clears DiagramCoordsOutdated.
void UpdateDiagramCoordinates();

void RemoveDeletedStationsFromProperties();
void RemoveDeletedStationTemplatesFromProperties();
void RemoveDeletedChemicalsFromProperties();
void RemoveDeletedRoundsFromProperties();
void RemoveDeletedRegionsFromProperties();

} // namespace PropertyUtils

// Fills the project editors' hooks (PropertyUtilityHooks) with the removals.
void RegisterPropertyUtilities();
