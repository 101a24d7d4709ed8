#pragma once
// "KALDORIN Map": every radial diagram of the open property set at its
// station, over the DXF base map; zoom, pan, label and symbol sizes, base-map
// choice and conversion, extents, printing on one page and DXF export.
//
// Values, coordinates and MCL limits are brought up to date, and messages
// shown, by PaintRadialDiagramMap and the commands before they ask for a
// paint; the paint draws what they left behind (its own messages, such as a
// failed logarithm, are collected and shown after it).

#include "MapCanvas.h"
#include "MapUtils.h"
#include "PaintMessages.h"

#include <QByteArray>
#include <QPrinter>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

// Extents of every diagram's centre and axis ends, widened by 15 % on each
// side; the inverted box (1e30, -1e30, 1e30, -1e30) without any diagram.
TMapExtents RadialDiagramExtents();

// The whole map as DXF text: header with the extents, the axes, series lines
// and symbols (size 1 at Scale) of every diagram and the labels the set
// shows, their texts measured with `canvas`.
QByteArray RadialDiagramMapDxf(const TMapExtents& e, double Scale, QPainter& canvas);

class TMapForm;

// The paint box of the map window.
class TRDMapPaintBox : public TMapCanvas {
    Q_OBJECT
public:
    explicit TRDMapPaintBox(TMapForm* form);
    TPaintMessages& Messages() { return messages_; }

protected:
    bool RenderMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f) override;
    void ZoomWindowDone() override;
    void ShowPopupMenu(const QPoint& globalPos) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TMapForm* form_;
    TPaintMessages messages_;
};

class TMapForm : public QWidget {
    Q_OBJECT
public:
    explicit TMapForm(QWidget* parent = nullptr);
    ~TMapForm() override;

    // Opens the window (an MDI child of the main window, at most one) or
    // activates it; opening never counts as a change of the set.
    static void MapFormOpen();

    QToolButton *SB_PanRight, *SB_PanLeft, *SB_PanDown, *SB_PanUp, *SB_ZoomFull, *SB_ZoomOut, *SB_ZoomIn,
        *SB_BaseMap, *SB_MapExtents;
    QLineEdit* BaseMapEditBox;
    QLineEdit* PanOffsetEditBox;
    QSpinBox* PanOffsetUpDown;
    QToolButton *SB_TextDefault, *SB_TextUp, *SB_TextDown, *SB_SymbolDefault, *SB_SymbolUp, *SB_SymbolDown;
    QPushButton* RefreshBtn;
    TRDMapPaintBox* PaintBox;
    QMenu* MapPopupMenu;
    QAction *MPM_PrinterSetup, *MPM_Print, *MPM_Export, *MPM_Close;

    // The state of the window.
    bool BaseMapAvailable = false;
    QString BaseMapExtFile, BaseMapMapFile;
    const TBaseMap& BaseMap() const { return baseMap_; }
    TMapExtents Extents() const { return PaintBox->Extents(); }
    int ZoomLevel() const { return zoomLevel_; }

    // Opening steps run on every activation by MapFormOpen.
    void FormActivate();
    // Extents from the diagrams and the base map (messages here).
    void MapDimensions();
    // The stored extents when usable, else MapDimensions.
    void CheckMapExtents();
    // The stored extents take the extents shown.
    void ResetRDMapExtents();
    // Commits the property window, brings values, positions and limits up to
    // date and repaints.
    void PaintRadialDiagramMap();
    // Draws the map on any painter (a W x H area).
    bool RenderRadialDiagramMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f);

    void SB_ZoomInClick();
    void SB_ZoomOutClick();
    void SB_ZoomFullClick();
    void SB_PanLeftClick();
    void SB_PanRightClick();
    void SB_PanUpClick();
    void SB_PanDownClick();
    void SB_MapExtentsClick();
    void SB_BaseMapClick();
    void BaseMapEditBoxExit();
    void PanOffsetEditBoxChange();
    void SB_TextDefaultClick();
    void SB_TextUpClick();
    void SB_TextDownClick();
    void SB_SymbolDefaultClick();
    void SB_SymbolUpClick();
    void SB_SymbolDownClick();

    QPrinter& Printer() { return *printer_; }
    void MPM_PrinterSetupClick();
    void MPM_PrintClick();
    // Prints on `printer` without a dialog; false when nothing was printed.
    bool PrintRadialDiagramMap(QPrinter& printer);
    // The printed page on a W x H area of any device (the printer's page).
    bool PrintRadialDiagramMapOn(QPainter& p, int W, int H) const;
    void ExportRadialDiagramMapAsDxfFile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TRDMapPaintBox;
    void Pan(TPanDirection direction);
    // The base-map box as on leaving it; `convert` runs the conversion of an
    // existing drawing first.
    void TakeBaseMapBox(bool convert);
    void DeriveBaseMapFiles(const QString& dxfPath);
    // Reads the map file when it is to be drawn; a damaged one is reported
    // once and not drawn.
    void LoadBaseMapRecords();
    void SizeChanged();
    // A label or symbol size one step up (1) or down (-1, not below
    // `minimum`), or back to `minimum` (0); a change repaints.
    void StepSize(int& size, int minimum, int step);

    TBaseMap baseMap_;
    QString damagedReported_;
    TZoomHistory zoomHistory_;
    int zoomLevel_ = 0;
    std::unique_ptr<QPrinter> printer_;
};

extern TMapForm* MapForm;

// Registers MapFormOpen.
void RegisterMapFormCommands();
