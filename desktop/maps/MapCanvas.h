#pragma once
// The paint box every map window draws on: it keeps the map's extents and the
// transform and frame of the last painting, paints from a cached picture
// (rebuilt only when the map changed or the box was resized), shows the world
// coordinates under the mouse in status panel 1, and runs the zoom window
// (rubber band), the zoom history and pan. A map window derives from it and
// draws its layers in RenderMap (see PaintMapLayers); everything that reads
// files or tables or shows messages happens before, never in a paint.

#include "MapNavigation.h"
#include "MapUtils.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QToolButton;

// A 25 x 25 button of a map's toolbar: the glyph `glyph`, or the text
// `fallback` without a glyph name.
QToolButton* MapToolButton(QWidget* parent, const char* name, const QString& hint, const QString& glyph,
                           const QString& fallback);

class TMapCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TMapCanvas(QWidget* parent = nullptr);
    ~TMapCanvas() override;

    TMapExtents Extents() const { return extents_; }
    void SetExtents(const TMapExtents& e) { extents_ = e; }
    // The transform and frame of the last painting (or fitting).
    const TMapTransform& Transform() const { return transform_; }
    const TMapFrame& Frame() const { return frame_; }
    // Fits the extents into the box now (through FitExtents); false when they
    // are unusable.
    bool FitToCanvas();
    // Drops the cached picture and asks for a paint.
    void Invalidate();

    // Zoom-window mode: on shows the cross cursor and "Zoom Window" in status
    // panel 2; off the default cursor and a blank panel.
    bool ZoomWindowMode() const { return zoomMode_; }
    void SetZoomWindowMode(bool on);
    bool Dragging() const { return dragging_ ? *dragging_ : false; }
    // The map's own zoom level counter and dragging flag (defaults: private ones).
    void UseZoomLevel(int* level) { level_ = level ? level : &ownLevel_; }
    void UseDraggingFlag(bool* flag) { dragging_ = flag ? flag : &ownDragging_; }
    int ZoomLevel() const { return *level_; }
    TZoomHistory& ZoomHistory() { return *history_; }
    void UseZoomHistory(TZoomHistory* history) { history_ = history ? history : &ownHistory_; }
    // Back to the extents before the last zoom window; false at level 0.
    bool ZoomOutOneLevel();
    // The zoom-out button: ends zoom-window mode (or a drag) when on, else
    // ZoomOutOneLevel; true when the extents went back.
    bool ZoomOutClick();
    // Moves the extents by `panOffset` percent of the box. Before the first
    // painting the extents are fitted first; false (nothing moved) when they
    // are unusable.
    bool PanBy(TPanDirection direction, double panOffset);

    // Mouse handlers (also called by tests with pixel positions).
    void MapMouseMove(int X, int Y);
    void ZoomWindowMouseDown(Qt::MouseButton button, int X, int Y);
    void ZoomWindowMouseUp(int X, int Y);

    // The last text put into a status panel (0..2), with or without a main window.
    QString StatusText(int panel) const;
    // Where the status texts go when set (a page's own status bar); the main
    // window's panels otherwise.
    std::function<void(int panel, const QString& text)> StatusSink;

signals:
    void zoomModeChanged(bool on);

protected:
    // The fitting of the map's extents into a W x H area: the 0.7 rule of the
    // maps (FitMapExtents) unless a map fits its own way.
    virtual bool FitExtents(int W, int H, TMapTransform& t, TMapFrame& f) const;
    // Draws the whole map on `p` (a W x H area) and gives the transform and
    // frame it used; false when nothing was drawn.
    virtual bool RenderMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f) = 0;
    // A zoom window was dragged from `anchor` to `end`, the extents and the
    // history are already set.
    virtual void ZoomWindowDone() {}
    // The popup menu of the box (none by default).
    virtual void ShowPopupMenu(const QPoint& globalPos);
    void SetStatus(int panel, const QString& text);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    TMapExtents extents_;
    TMapTransform transform_;
    TMapFrame frame_;

private:
    bool zoomMode_ = false;
    bool suppressMenu_ = false;
    QPoint anchor_, last_;
    int ownLevel_ = 0;
    int* level_ = &ownLevel_;
    bool ownDragging_ = false;
    bool* dragging_ = &ownDragging_;
    TZoomHistory ownHistory_;
    TZoomHistory* history_ = &ownHistory_;
    QImage cache_;
    bool cacheValid_ = false;
    QString status_[3];
};
