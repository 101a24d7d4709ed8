/*
 * Draws one radial diagram as an enlarged legend on a widget, on a printer page or as DXF text.
 * Each path first checks the diagram number and its extents through LegendExtents, then either
 * fits the extents to the device or computes a DXF scale, and calls the shared radial-diagram
 * routines in the order series fill, axes, series lines, symbols, then the optional station label,
 * axis names and axis ranges. Painting and printing record the diagram centre's device position in
 * LegendCentreX and LegendCentreY. PrintLegend and ExportLegendAsDxf call PrepareLegendData
 * themselves; PaintLegend relies on it having been called beforehand. The station combos are
 * filled and set with their signals blocked.
 */
#include "LegendUtils.h"

#include "DiagramProperties.h"
#include "DxfUtils.h"
#include "PropertyUtils.h"

#include "Declare.h"
#include "DialogSeam.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "WaitCursor.h"

#include <CaseFile.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <stdexcept>

int LegendCentreX = 0, LegendCentreY = 0;

namespace {

TMapFont FontOf(TRDFont k)
{
    // RDFonts is indexed directly by the enum value of the font kind.
    return TMapFont{RDFonts[std::size_t(k)].ToQFont(), RDFonts[std::size_t(k)].ToQColor()};
}

bool ValidLegendDiagram(int Diagram)
{
    // Diagrams are numbered from 1; the upper bound is the smaller of the count and the array
    // capacity, so a valid number always indexes DiagramSpecs inside its bounds.
    return Diagram >= 1 && Diagram <= std::min(NumDiagrams, MaxDiagrams);
}

bool LegendExtents(int Diagram, TMapExtents& e)
{
    if (!ValidLegendDiagram(Diagram))
        return false;
    GetDiagramExtents(Diagram, e.XMin, e.XMax, e.YMin, e.YMax);
    return MapExtentsUsable(e);
}

pd::FileDialog& ExportDialog()
{
    // Without a main form a function-local dialog is used instead, so the returned reference is
    // valid either way.
    static pd::FileDialog spare{pd::FileDialogRequest::Mode::Save};
    return MainForm ? MainForm->ExportDxfDialog : spare;
}

} // namespace

TMapFont LegendTitleMapFont() { return FontOf(rdfLegendStnLabel); }
TMapFont LegendNamesMapFont() { return FontOf(rdfLegendAxisNameLabel); }
TMapFont LegendRangesMapFont() { return FontOf(rdfLegendAxisRangeLabel); }

void GetDiagramExtents(int Diagram, double& XMin, double& XMax, double& YMin, double& YMax)
{
    // The box starts at the diagram centre and grows with every axis end; the same AxisSpecs serve
    // every diagram, only the centre differs. Example: centre (10,5) and one axis at angle 0 with
    // length 4 give X 10..14 and Y 5..5.
    const TDiagramSpec& d = DiagramSpecs[std::size_t(std::clamp(Diagram, 0, MaxDiagrams))];
    XMin = XMax = d.X;
    YMin = YMax = d.Y;
    for (int i = 1; i <= std::clamp(NumDiagramAxes, 0, MaxDiagramAxes); ++i) {
        const TAxisSpec& a = AxisSpecs[std::size_t(i)];
        const double x = d.X + std::cos(a.Angle) * a.TotalLength;
        const double y = d.Y + std::sin(a.Angle) * a.TotalLength;
        XMin = std::min(XMin, x);
        XMax = std::max(XMax, x);
        YMin = std::min(YMin, y);
        YMax = std::max(YMax, y);
    }
}

QString LegendTitleText(const QString& Title, const QString& StationName)
{
    QString text = Title.trimmed();
    const QString marker = QStringLiteral("#STATIONNAME#");
    // The marker is found case-insensitively by searching an upper-cased copy; only the first
    // occurrence is replaced.
    const int at = text.toUpper().indexOf(marker);
    if (at >= 0)
        text.replace(at, marker.size(), StationName.trimmed());
    // Trimmed again, since an empty station name can leave the text ending in spaces.
    return text.trimmed();
}

void DrawLegendStationLabel(QPainter& Canvas, int Diagram, const TMapFont& Font, const QString& Text,
                            const TMapTransform& t, double TextAngle, int DrawingWidth)
{
    if (!ValidLegendDiagram(Diagram))
        return;
    const QString text = LegendTitleText(Text, DiagramSpecs[std::size_t(Diagram)].StationName);
    Canvas.setFont(Font.Font);
    Canvas.setPen(Font.Color);
    const QFontMetrics fm(Font.Font, Canvas.device());
    // Centred horizontally on the drawing width; the baseline lies a third of the transform's
    // vertical offset down plus half the font height.
    const int x = DrawingWidth / 2 - fm.horizontalAdvance(text) / 2;
    const int y = int(std::trunc(t.YOffset / 3)) + FontHeight(Font.Font, Canvas) / 2;
    // The angle is multiplied by 10 and rounded half away from zero, so 12.34 is passed as 123.
    TextOutRotated(Canvas, x, y, text, RoundHalfAway(TextAngle * 10.0));
}

void FillLegendStationCombos(const QList<QComboBox*>& Combos, int& LegendDiagram)
{
    QStringList items;
    for (int d = 1; d <= std::clamp(NumDiagrams, 0, MaxDiagrams); ++d)
        items << DiagramSpecs[std::size_t(d)].StationName;
    // Diagram 1 is chosen when any station exists; otherwise a placeholder item is shown and 0 is
    // returned, which ValidLegendDiagram rejects, so nothing is drawn.
    LegendDiagram = items.isEmpty() ? 0 : 1;
    if (items.isEmpty())
        items << QStringLiteral("No Stations");
    for (QComboBox* c : Combos) {
        // Blocking keeps the combo's change handlers from running while its items are replaced and
        // its index is reset.
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(items);
        c->setCurrentIndex(0);
    }
}

void SetLegendStationIndex(const QList<QComboBox*>& Combos, int Index)
{
    for (QComboBox* c : Combos) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(Index);
    }
}

void PrepareLegendData()
{
    // A detached file keeps its stored values and positions; only the limits are read again.
    if (DiagramValuesOutdated && !DiagramFileDetached)
        PropertyUtils::UpdateDiagramConcentrations();
    if (DiagramCoordsOutdated && !DiagramFileDetached)
        PropertyUtils::UpdateDiagramCoordinates();
    ReadRadialDiagramLimits();
}

void PaintLegend(QPainter& Canvas, int W, int H, int Diagram, bool Highlight)
{
    TMapExtents e;
    if (!LegendExtents(Diagram, e))
        return;
    // The area is blanked before fitting, so a fit that fails still leaves a cleared area.
    DrawFilledRectangle(Canvas, clBlack, clWhite, 0, 0, W, H, 0);
    TMapTransform t;
    TMapFrame f;
    if (!FitMapExtents(W, H, 0.5, e, t, f))
        return;
    const TDiagramSpec& d = DiagramSpecs[std::size_t(Diagram)];
    const QPoint c = WorldToScreen(t, d.X, d.Y);
    LegendCentreX = c.x();
    LegendCentreY = c.y();
    // Series are drawn only when both stations and series exist; the fill goes under the axes so
    // the axes stay visible on top of it.
    const bool series = DiagramHasStations && DiagramHasSeries;
    if (series)
        FillRadialDiagramSeries(Canvas, Diagram, t);
    DrawRadialDiagramAxes(Canvas, Diagram, t, Highlight);
    if (series) {
        DrawRadialDiagramSeries(Canvas, Diagram, t, 0.5);
        // Symbol size 2 on screen, against 10 on paper.
        DrawRadialDiagramSymbols(Canvas, Diagram, t, 2);
    }
    // On screen the station label also requires series, while printing draws it whenever
    // ShowLegendStnLabel is set.
    if (ShowLegendStnLabel && DiagramHasSeries)
        DrawLegendStationLabel(Canvas, Diagram, LegendTitleMapFont(), LegendMapTitle, t, 0, W);
    if (ShowLegendAxisName)
        DrawRadialDiagramAxisNames(Canvas, Diagram, t, LegendNamesMapFont(), ShowLegendLabelUnits, Highlight, 15, 0);
    if (ShowLegendAxisRange)
        DrawRadialDiagramAxisValues(Canvas, Diagram, t, LegendRangesMapFont(), Highlight, 20);
}

void PrintLegend(int Diagram, QPrinter& Printer)
{
    TMapExtents e;
    if (!LegendExtents(Diagram, e))
        return;
    // A cancelled print dialog returns before any data is refreshed.
    if (!pd::printDialog(&Printer))
        return;
    PrepareLegendData();
    WaitCursor wait;
    QPainter p;
    // A failed start throws; the wait cursor is released by its destructor during the unwind.
    if (!p.begin(&Printer))
        throw std::runtime_error("The printer could not be started.");
    const int W = p.device()->width();
    const int H = p.device()->height();
    TMapTransform t;
    TMapFrame f;
    if (FitMapExtents(W, H, 0.5, e, t, f)) {
        const TDiagramSpec& d = DiagramSpecs[std::size_t(Diagram)];
        const QPoint c = WorldToScreen(t, d.X, d.Y);
        LegendCentreX = c.x();
        LegendCentreY = c.y();
        if (DiagramHasStations && DiagramHasSeries)
            FillRadialDiagramSeries(p, Diagram, t);
        DrawRadialDiagramAxes(p, Diagram, t, false);
        // On paper the series lines and symbols are drawn whether or not series exist; only the
        // fill is conditional.
        DrawRadialDiagramSeries(p, Diagram, t, 0.5);
        DrawRadialDiagramSymbols(p, Diagram, t, 10);
        if (ShowLegendStnLabel)
            DrawLegendStationLabel(p, Diagram, LegendTitleMapFont(), LegendMapTitle, t, 0, W);
        if (ShowLegendAxisName)
            DrawRadialDiagramAxisNames(p, Diagram, t, LegendNamesMapFont(), ShowLegendLabelUnits, false, 15, 0);
        if (ShowLegendAxisRange)
            DrawRadialDiagramAxisValues(p, Diagram, t, LegendRangesMapFont(), false, 20);
    }
    // The painter is ended even when the fit fails, so the print job is always closed.
    p.end();
}

QByteArray LegendDxf(int Diagram, int PaintBoxW, int PaintBoxH, QPainter& Canvas)
{
    QByteArray F;
    TMapExtents e;
    if (!LegendExtents(Diagram, e))
        return F;
    const double dx = e.XMax - e.XMin;
    const double dy = e.YMax - e.YMin;
    // The scale is based on half the paint box; a box of zero size gives an empty result.
    const double w = std::trunc(0.5 * PaintBoxW);
    const double h = std::trunc(0.5 * PaintBoxH);
    if (w <= 0 || h <= 0)
        return F;
    // The tighter direction decides the scale. Example: extents 100 x 50 and a 400 x 400 box give
    // w = h = 200; 0.5 < 1, so scale = 200 / 100 = 2.
    const double scale = dy / dx >= h / w ? h / dy : w / dx;
    // The DXF extents are padded by one full width and height on each side of the diagram.
    WriteDxfHeader(F, e.XMin - dx, e.XMax + dx, e.YMin - dy, e.YMax + dy);
    ExportRadialDiagramAxes(F, Diagram);
    ExportRadialDiagramSeries(F, Diagram, 0.5);
    ExportRadialDiagramSymbols(F, Diagram, 3, scale);
    if (ShowLegendAxisName)
        ExportRadialDiagramAxisNames(F, Canvas, Diagram, ShowLegendLabelUnits, LegendNamesMapFont().Font, 15, 0,
                                     scale);
    if (ShowLegendAxisRange)
        ExportRadialDiagramAxisValues(F, Canvas, Diagram, LegendRangesMapFont().Font, 20, scale);
    WriteDxfEnd(F);
    return F;
}

void ExportLegendAsDxf(int Diagram, int PaintBoxW, int PaintBoxH, QPainter& Canvas)
{
    TMapExtents e;
    if (!LegendExtents(Diagram, e))
        return;
    // No property file, or one that cannot be found, ends the export silently.
    if (PropertyFileName.trimmed().isEmpty() || !pd::fileExistsNoCase(PropertyFileName.toStdString()))
        return;
    bool ok = false;
    pd::FileDialog& dialog = ExportDialog();
    // A cancelled dialog leaves ok false and nothing is written.
    SelectDxfExportFile(RV_LastInputFile, ok, dialog);
    if (!ok)
        return;
    PrepareLegendData();
    WaitCursor wait;
    const QByteArray F = LegendDxf(Diagram, PaintBoxW, PaintBoxH, Canvas);
    QString error;
    // A failed save is raised as an exception rather than shown as a message.
    if (!SaveDxfFile(dialog.fileName(), F, error))
        throw std::runtime_error(error.toStdString());
}
