/*
 * Implements the cached map paint box. paintEvent calls the derived RenderMap only when the cache
 * was dropped or the size changed. Otherwise it copies the image and draws the zoom rubber band
 * over it. A zoom window takes three steps: a left press in zoom mode sets the anchor, moves
 * stretch the band, and the release pushes the old extents on the history and sets new ones. The
 * zoom level, the dragging flag and the history can point at a map's own variables.
 */
#include "MapCanvas.h"

#include "Glyphs.h"
#include "MainForm.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

TMapCanvas::TMapCanvas(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // The cached image fills the whole box, so the widget need not be cleared before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(100, 100);
}

TMapCanvas::~TMapCanvas() = default;

bool TMapCanvas::FitExtents(int W, int H, TMapTransform& t, TMapFrame& f) const
{
    return FitMapExtents(W, H, 0.7, extents_, t, f);
}

bool TMapCanvas::FitToCanvas()
{
    return FitExtents(width(), height(), transform_, frame_);
}

void TMapCanvas::Invalidate()
{
    // Only the flag is cleared; the image is rebuilt at the next paint.
    cacheValid_ = false;
    update();
}

QString TMapCanvas::StatusText(int panel) const
{
    return panel >= 0 && panel < 3 ? status_[panel] : QString();
}

void TMapCanvas::SetStatus(int panel, const QString& text)
{
    if (panel < 0 || panel > 2)
        return;
    // Kept even when neither a sink nor a main window exists, so StatusText can still read it
    // back.
    status_[panel] = text;
    if (StatusSink)
        StatusSink(panel, text);
    else if (MainForm)
        MainForm->SetPanelText(panel, text);
}

void TMapCanvas::SetZoomWindowMode(bool on)
{
    zoomMode_ = on;
    // Leaving the mode mid-drag cancels the drag and repaints to remove the band.
    if (!on && Dragging()) {
        *dragging_ = false;
        update();
    }
    setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
    SetStatus(2, on ? QStringLiteral("Zoom Window") : QString());
    emit zoomModeChanged(on);
}

bool TMapCanvas::ZoomOutOneLevel()
{
    return history_->Pop(*level_, extents_);
}

bool TMapCanvas::ZoomOutClick()
{
    // While zoom mode or a drag is on, the button only cancels it and the extents stay.
    if (ZoomWindowMode() || Dragging()) {
        SetZoomWindowMode(false);
        return false;
    }
    return ZoomOutOneLevel();
}

bool TMapCanvas::PanBy(TPanDirection direction, double panOffset)
{
    // Before the first painting there is no scale yet: fit the extents now.
    if (transform_.Scale > -0.00001 && transform_.Scale < 0.00001 && !FitToCanvas())
        return false;
    extents_ = PanExtents(extents_, direction, panOffset, width(), height(), transform_.Scale);
    return true;
}

void TMapCanvas::MapMouseMove(int X, int Y)
{
    // A scale within 0.00001 of zero is set to 1.0 and stays so, which also makes PanBy skip its
    // fitting.
    if (transform_.Scale > -0.00001 && transform_.Scale < 0.00001)
        transform_.Scale = 1.0;
    // Coordinates are shown only inside the map frame; outside it, panel 1 keeps its last text.
    if (PointInFrame(frame_, QPoint(X, Y)))
        SetStatus(1, MouseCoordinatesText(transform_, QPoint(X, Y)));
    if (Dragging()) {
        last_ = QPoint(X, Y);
        update();
    }
}

void TMapCanvas::ZoomWindowMouseDown(Qt::MouseButton button, int X, int Y)
{
    if (button == Qt::LeftButton) {
        // The mode flag is cleared directly rather than through SetZoomWindowMode, so the cross
        // cursor and the status text stay during the drag.
        zoomMode_ = false;
        *dragging_ = true;
        anchor_ = last_ = QPoint(X, Y);
    } else if (button == Qt::RightButton) {
        SetZoomWindowMode(false);
    }
}

void TMapCanvas::ZoomWindowMouseUp(int X, int Y)
{
    *dragging_ = false;
    SetZoomWindowMode(false);
    // The old extents go on the history before they are replaced, so ZoomOutOneLevel can return to
    // them.
    const TMapExtents old = extents_;
    history_->Push(*level_, old);
    extents_ = ZoomWindowExtents(transform_, anchor_, QPoint(X, Y), old);
    ZoomWindowDone();
    Invalidate();
}

void TMapCanvas::ShowPopupMenu(const QPoint&) {}

void TMapCanvas::paintEvent(QPaintEvent*)
{
    if (!cacheValid_ || cache_.size() != size()) {
        cache_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        // The image takes the screen's resolution, so point sizes in RenderMap come out as on
        // screen. At 96 dpi that is qRound(96 / 0.0254) = 3780 dots per metre.
        cache_.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
        cache_.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
        cache_.fill(palette().color(QPalette::Window));
        QPainter ip(&cache_);
        TMapTransform t;
        TMapFrame f;
        // The transform and frame change only when RenderMap drew. The cache counts as valid
        // either way, so a failed render is not retried until Invalidate or a resize.
        if (RenderMap(ip, width(), height(), t, f)) {
            transform_ = t;
            frame_ = f;
        }
        cacheValid_ = true;
    }
    QPainter p(this);
    p.drawImage(0, 0, cache_);
    // The band is drawn over the copied image, never into the cache, so moving it needs only
    // update().
    if (Dragging() && last_ != anchor_) {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(anchor_, last_).normalized());
    }
}

void TMapCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitToCanvas();
    cacheValid_ = false;
}

void TMapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MapMouseMove(p.x(), p.y());
}

void TMapCanvas::mousePressEvent(QMouseEvent* event)
{
    if (zoomMode_ && !Dragging()) {
        const QPoint p = event->position().toPoint();
        // Marks the context-menu event that follows this right press to be swallowed.
        if (event->button() == Qt::RightButton)
            suppressMenu_ = true;
        ZoomWindowMouseDown(event->button(), p.x(), p.y());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TMapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (Dragging() && event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        ZoomWindowMouseUp(p.x(), p.y());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TMapCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    // A swallowed menu clears the flag; the menu is also skipped while a drag is on.
    if (suppressMenu_ || Dragging()) {
        suppressMenu_ = false;
        return;
    }
    ShowPopupMenu(event->globalPos());
}

QToolButton* MapToolButton(QWidget* parent, const char* name, const QString& hint, const QString& glyph,
                           const QString& fallback)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFixedSize(25, 25);
    if (glyph.isEmpty())
        b->setText(fallback);
    else
        SetButtonGlyph(b, glyph, fallback);
    return b;
}
