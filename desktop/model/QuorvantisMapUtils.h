#pragma once
// Model map routines: the header of an ASCII grid file, the test of usable
// map extents and the model's check of its base-map files. The drawing
// routines of the model maps come with the maps.

#include "QuorvantisUtils.h"

#include <QString>

// True when xMin >= xMax or yMin >= yMax, or all four lie within 1e-5 of zero.
void MapExtentsInvalid(bool& result, double xMin, double xMax, double yMin, double yMax);

// The header of an ASCII grid file ("DSAA", NX NY, XMIN XMAX, YMIN YMAX,
// ZMIN ZMAX, read as tokens across lines). A file that cannot be read shows
// "ERROR - <path> is not a valid ASCII-GRD file: ..." and gives NX = NY = 0;
// the result is then false.
bool GetGRDproperties(const QString& path, int& NX, int& NY, double& XMIN, double& XMAX, double& YMIN,
                      double& YMAX, double& ZMIN, double& ZMAX);

// The model map extents: the stations with a margin of `margin` around them,
// widened to the base map's extents file when the base map is defined. The
// flag stays True only when the extents and map files of the drawing exist.
void CheckModelBaseMapFiles(const QString& dxfFile, const QString& extFile, const QString& mapFile,
                            bool& baseMapDefined, double& xMin, double& xMax, double& yMin, double& yMax,
                            double margin);

// The concentration intervals of the output map: `count` entries from
// `start` by `step`, each ending at most at `max` ("<low> to <high>"),
// coloured from `firstColor` to `lastColor`. A count of 0 or less gives no
// interval.
void BuildConcIntervals(int count, TColor firstColor, TColor lastColor, TSTintervalList& intervals, double step,
                        double max, double start);
// The first entry takes the first colour, the last entry the last one, the
// entries between a colour interpolated per red, green and blue.
void SetIntervalColors(TSTintervalList& intervals, int count, TColor firstColor, TColor lastColor);
// The colour of the interval holding `value`; false when none holds it.
bool GetIntervalColor(const TSTintervalList& intervals, int count, double value, TColor& color);
