#pragma once
// The legend of the property window: one radial diagram of a chosen station,
// enlarged, painted beside each page, printed on one page or exported as DXF.
// Diagram values, positions and MCL limits are brought up to date by
// PrepareLegendData before a repaint is asked for, never inside the paint.

#include "MapUtils.h"

#include <QString>

class QComboBox;
class QPainter;
class QPrinter;
class QWidget;

// The device position of the legend diagram's centre (last paint or print).
extern int LegendCentreX, LegendCentreY;

// The fonts of the legend (the set's fonts, RDFonts).
TMapFont LegendTitleMapFont();
TMapFont LegendNamesMapFont();
TMapFont LegendRangesMapFont();

// Bounding box of the diagram centre and every axis end.
void GetDiagramExtents(int Diagram, double& XMin, double& XMax, double& YMin, double& YMax);
// The title text: trimmed, the first "#StationName#" (any case) replaced by
// the trimmed station name.
QString LegendTitleText(const QString& Title, const QString& StationName);
void DrawLegendStationLabel(QPainter& Canvas, int Diagram, const TMapFont& Font, const QString& Text,
                            const TMapTransform& t, double TextAngle, int DrawingWidth);

// Fills the combos with the diagrams' station names ("No Stations" without
// diagrams), selects the first item; LegendDiagram 1, or 0 without diagrams.
void FillLegendStationCombos(const QList<QComboBox*>& Combos, int& LegendDiagram);
void SetLegendStationIndex(const QList<QComboBox*>& Combos, int Index);

// Refreshes outdated values and positions (when the file is not detached)
// and reads the MCL limits. Messages are shown (call it outside a paint).
void PrepareLegendData();

// Paints the legend of Diagram on a W x H area. Nothing is drawn for unusable
// extents. Highlight marks the current axis (the axis pages' panels).
void PaintLegend(QPainter& Canvas, int W, int H, int Diagram, bool Highlight);
// Print dialog through the dialog seam, then the legend on one page.
void PrintLegend(int Diagram, QPrinter& Printer);
// The legend as DXF; the file chosen through the export dialog. PaintBoxW/H:
// the client size of the first legend paint box (the export's scale), Canvas
// measures the texts. Nothing happens for unusable extents, a property file
// that does not exist or a cancelled dialog.
void ExportLegendAsDxf(int Diagram, int PaintBoxW, int PaintBoxH, QPainter& Canvas);
// The DXF text of the legend (the file content of the export).
QByteArray LegendDxf(int Diagram, int PaintBoxW, int PaintBoxH, QPainter& Canvas);
