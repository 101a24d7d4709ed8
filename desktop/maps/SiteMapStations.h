#pragma once
// The site map's data: the stations to draw and the extents of the stations
// and the base map. Everything that reads tables or shows messages happens
// here, before a paint; the paint draws the lists these routines build.

#include "MapUtils.h"

#include <QString>

#include <vector>

struct TMapStation {
    QString ID;
    QString Name;      // STN_NAME as stored
    double X = 0.0, Y = 0.0;
};

// The stations drawn for a station template ("00000" for all), in drawing
// order: all stations in STN_ID order, or a template's members in the member
// table's stored order. Coordinates that are no numbers are blanked in
// CRD00001.dbf and their stations left out; a missing template table, member
// or station is reported here (once per call).
std::vector<TMapStation> BuildStationDrawList(const QString& templateID);

// Extents of every station with usable coordinates in CRD00001.dbf, widened
// by 15% as the site map shows them; (1e30, -1e30, 1e30, -1e30) without any.
// Coordinates that are no numbers are blanked in the table.
TMapExtents GetStationMapExtents();

// Widens `e` to take in the base map's extents file. Reports a missing
// extents file, an unreadable one or a missing map file with the messages the
// user knows; `valid` tells whether the base map may be drawn.
void AddBaseMapExtents(TMapExtents& e, const QString& extFile, const QString& mapFile, bool& valid);
