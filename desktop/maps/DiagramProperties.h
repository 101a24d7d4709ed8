#pragma once
// Routines of the radial-diagram property set (the records and globals are in
// Declare): defaults of a new axis and series, emptying the set, spreading the
// axis angles, and the eight fonts the set's file keeps.

#include "Declare.h"
#include "ReadTXT.h"

#include <array>

// Fills entry N of an axis array with the defaults of a new axis.
void SetDefaultAxisSpec(int N, TAxisSpecs& Axes);
// Fills SeriesSpecs[N] with the defaults of a new series (the name stays).
void SetDefaultSeriesSpec(int N);
// Empties the property set for a new property file.
void ResetRadialDiagramProperties();
// The name of the series of a model save time ("Model <save time>", cut to
// the series name length), and the save time a series of that name shows.
QString ModelSeriesName(const QString& timeText);
QString ModelSeriesTimeText(const QString& seriesName);
// Axis 1 at DefaultFirstAxisAngle, the others spread clockwise from it.
void SpreadDefaultAxisAngles();
// Keeps the angle of axis 1 and spreads axes 2..Count from it.
void RespaceAxisAngles(int Count, TAxisSpecs& Axes);

// The fonts of the set, in the order of the property file.
enum TRDFont {
    rdfLegendStnLabel,
    rdfLegendAxisNameLabel,
    rdfLegendAxisRangeLabel,
    rdfRDMapStnLabel,
    rdfRDMapAxisNameLabel,
    rdfRDMapAxisRangeLabel,
    rdfLegendTitleLabel,
    rdfRDMapTitleLabel,
    RDFontCount
};
extern std::array<TFontSpec, RDFontCount> RDFonts;
// The program's start fonts (from the built-in defaults).
void SetDefaultRDFonts();
