/*
 * Functions with no state of their own compute map navigation: the zoom history stack, clipping of
 * a zoom window, panning by a percentage of the paint box, the cursor coordinate text and frame
 * hit-testing. Screen-to-world conversions use the transform of the last painting. The caller owns
 * the history level counter and passes it by reference, so Push before each zoom window and Pop on
 * zoom out must be given the same counter.
 */
#include "MapNavigation.h"

#include "NumberFormat.h"

#include <algorithm>

void TZoomHistory::Push(int& level, const TMapExtents& current)
{
    // A negative level counts as empty, so the first kept entry lands at level 1; entry 0 is never
    // written.
    if (level < 0)
        level = 0;
    // At MaxLevels the push is dropped: the level stays where it is and the current extents are
    // not stored.
    if (level < MaxLevels) {
        ++level;
        entries_[level] = current;
    }
}

bool TZoomHistory::Pop(int& level, TMapExtents& current) const
{
    if (level < 1 || level > MaxLevels)
        return false;
    current = entries_[level];
    --level;
    return true;
}

TMapExtents ZoomWindowExtents(const TMapTransform& t, QPoint anchor, QPoint end, const TMapExtents& old)
{
    TMapExtents e = old;
    // A drag with no width or no height keeps the old extents. The bottom pixel gives YMin because
    // screen y grows downward.
    if (end.x() != anchor.x() && end.y() != anchor.y()) {
        const int left = std::min(anchor.x(), end.x()), right = std::max(anchor.x(), end.x());
        const int top = std::min(anchor.y(), end.y()), bottom = std::max(anchor.y(), end.y());
        e.XMin = ScreenToWorldX(t, left);
        e.XMax = ScreenToWorldX(t, right);
        e.YMin = ScreenToWorldY(t, bottom);
        e.YMax = ScreenToWorldY(t, top);
    }
    // Clipping to the old extents means a zoom window can only narrow the view; a drag that runs
    // past the frame is cut at the old edges.
    e.XMin = std::max(e.XMin, old.XMin);
    e.YMin = std::max(e.YMin, old.YMin);
    e.XMax = std::min(e.XMax, old.XMax);
    e.YMax = std::min(e.YMax, old.YMax);
    return e;
}

TMapExtents PanExtents(const TMapExtents& e, TPanDirection direction, double panOffset, int W, int H, double scale)
{
    // Example: panOffset 10, W 800, scale 2 moves XMin by 0.1 * 800 / 2 = 40 world units.
    const double P = panOffset / 100.0;
    TMapExtents r = e;
    switch (direction) {
    case TPanDirection::Left: r.XMin = e.XMin - P * W / scale; break;
    case TPanDirection::Right: r.XMin = e.XMin + P * W / scale; break;
    case TPanDirection::Up: r.YMin = e.YMin + P * H / scale; break;
    case TPanDirection::Down: r.YMin = e.YMin - P * H / scale; break;
    }
    // The far bound is rebuilt from the moved near bound, so the width or height of the extents
    // stays the same.
    if (direction == TPanDirection::Left || direction == TPanDirection::Right)
        r.XMax = r.XMin + (e.XMax - e.XMin);
    else
        r.YMax = r.YMin + (e.YMax - e.YMin);
    return r;
}

QString MouseCoordinatesText(const TMapTransform& t, QPoint pixel)
{
    TMapTransform u = t;
    // Guards the division by Scale in the screen-to-world conversions before the first painting
    // sets a scale.
    if (u.Scale > -0.00001 && u.Scale < 0.00001)
        u.Scale = 1.0;
    const QString x = FloatToStrF(ScreenToWorldX(u, pixel.x()), ffFixed, 15, 1);
    const QString y = FloatToStrF(ScreenToWorldY(u, pixel.y()), ffFixed, 15, 1);
    return QStringLiteral("X = ") + x + QStringLiteral(",     ") + QStringLiteral("Y = ") + y;
}

bool PointInFrame(const TMapFrame& f, QPoint p)
{
    // Both edges count as inside, so a click exactly on the frame line hits.
    return f.Left <= p.x() && p.x() <= f.Right && f.Top <= p.y() && p.y() <= f.Bottom;
}
