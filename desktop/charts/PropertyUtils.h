#pragma once
// The radial-diagram property utilities: the diagram values and positions
// from the project, and keeping an open property set in step with the
// project's lists (stations, chemicals, station templates, events, regional
// series). Messages go through ShowMessage.

#include <QString>

namespace PropertyUtils {

// Values of every diagram, series and axis; clears DiagramValuesOutdated.
void UpdateDiagramConcentrations();
// The model series of every diagram (called by UpdateDiagramConcentrations).
void UpdateModelSeriesValues();
// Cell block of the first listed model association of the station (the line
// of the model's data files that holds its concentrations); 0 when there is
// none or no model is registered.
int FindStationAssociation(const QString& stationID);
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
