#pragma once
// Navigation of a map: zoom window, zoom history, pan, and the mouse
// position text. Plain routines on extents and the transform of the last
// painting; each map keeps its own history and level counter.

#include "MapUtils.h"

#include <QPoint>
#include <QString>

#include <vector>

// Extents before each zoom window; entry i belongs to level i (1..1000).
class TZoomHistory {
public:
    static constexpr int MaxLevels = 1000;
    TZoomHistory() : entries_(MaxLevels + 1) {}
    // Before a zoom window: below the last level the level goes up and the
    // extents are kept at it; at the last level nothing is kept.
    void Push(int& level, const TMapExtents& current);
    // Zoom out: at level 1 or more the extents of that level come back and the
    // level goes down; false (extents untouched) at level 0.
    bool Pop(int& level, TMapExtents& current) const;
    const TMapExtents& Entry(int level) const { return entries_.at(level); }

private:
    std::vector<TMapExtents> entries_;
};

// The extents of a zoom rectangle from `anchor` to `end` (pixels) with the
// transform of the last painting, clipped to the old extents. A rectangle
// without width or height leaves the extents as they were.
TMapExtents ZoomWindowExtents(const TMapTransform& t, QPoint anchor, QPoint end, const TMapExtents& old);

enum class TPanDirection { Left, Right, Up, Down };

// Moves the extents by `panOffset` percent of the W x H paint box at `scale`
// (pixels per world unit). `scale` must not be zero.
TMapExtents PanExtents(const TMapExtents& e, TPanDirection direction, double panOffset, int W, int H, double scale);

// "X = <x>,     Y = <y>" for a pixel, both with one decimal. A scale within
// 0.00001 of zero (nothing painted yet) counts as 1.
QString MouseCoordinatesText(const TMapTransform& t, QPoint pixel);
// True when the pixel lies on or inside the frame.
bool PointInFrame(const TMapFrame& f, QPoint p);
