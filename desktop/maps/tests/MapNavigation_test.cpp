#include "MapNavigation.h"

#include <gtest/gtest.h>

TEST(ZoomWindow, RectangleGivesTheWorldExtentsUnderIt)
{
    const TMapTransform t{0, 1000, 0, 0, 2.0};
    const TMapExtents wide{-1e6, 1e6, -1e6, 1e6};
    // Either drag direction gives the same extents.
    for (auto [a, b] : {std::pair{QPoint(100, 50), QPoint(300, 250)}, std::pair{QPoint(300, 250), QPoint(100, 50)},
                        std::pair{QPoint(100, 250), QPoint(300, 50)}}) {
        const TMapExtents e = ZoomWindowExtents(t, a, b, wide);
        EXPECT_DOUBLE_EQ(e.XMin, 50);
        EXPECT_DOUBLE_EQ(e.XMax, 150);
        EXPECT_DOUBLE_EQ(e.YMin, 875);
        EXPECT_DOUBLE_EQ(e.YMax, 975);
    }
    // Tighter old extents win: dragging beyond the frame cannot widen the view.
    const TMapExtents old{60, 140, 900, 960};
    EXPECT_EQ(ZoomWindowExtents(t, {100, 50}, {300, 250}, old), old);
    EXPECT_EQ(ZoomWindowExtents(t, {-500, -500}, {5000, 5000}, old), old);
    // A click without moving, or a line, leaves the extents.
    EXPECT_EQ(ZoomWindowExtents(t, {100, 50}, {100, 50}, old), old);
    EXPECT_EQ(ZoomWindowExtents(t, {100, 50}, {300, 50}, old), old);
}

TEST(ZoomHistory, LevelsUpToTheLimitAndBack)
{
    TZoomHistory h;
    int level = 0;
    TMapExtents current{0, 10, 0, 10};
    EXPECT_FALSE(h.Pop(level, current));   // zoom out at level 0 does nothing
    EXPECT_EQ(current, (TMapExtents{0, 10, 0, 10}));
    for (int i = 0; i < 1001; ++i) {
        h.Push(level, TMapExtents{double(i), 1000.0 + i, 0, 1});
    }
    // The 1001st zoom window zooms without adding a level.
    EXPECT_EQ(level, 1000);
    ASSERT_TRUE(h.Pop(level, current));
    EXPECT_EQ(level, 999);
    EXPECT_EQ(current.XMin, 999);
    while (h.Pop(level, current)) {
    }
    EXPECT_EQ(level, 0);
    EXPECT_EQ(current.XMin, 0);   // back to the extents before the first zoom window
}

TEST(Pan, StepIsAShareOfThePaintBox)
{
    const TMapExtents e{0, 100, 0, 50};
    struct Case {
        TPanDirection d;
        TMapExtents want;
    };
    // 10% of a 600 x 400 box at Scale 2: 30 world units across, 20 up and down.
    const Case cases[] = {
        {TPanDirection::Left, {-30, 70, 0, 50}},
        {TPanDirection::Right, {30, 130, 0, 50}},
        {TPanDirection::Up, {0, 100, 20, 70}},
        {TPanDirection::Down, {0, 100, -20, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanExtents(e, c.d, 10, 600, 400, 2.0), c.want);
}

TEST(MouseText, CoordinatesWithOneDecimal)
{
    const TMapTransform t{100, 500, 10, 20, 2.0};
    EXPECT_EQ(MouseCoordinatesText(t, {30, 40}), "X = 110.0,     Y = 490.0");
    // Nothing painted yet: the scale counts as 1.
    EXPECT_EQ(MouseCoordinatesText(TMapTransform{}, {3, 4}), "X = 3.0,     Y = -4.0");
    const TMapFrame f{10, 20, 110, 220};
    EXPECT_TRUE(PointInFrame(f, {10, 20}));
    EXPECT_TRUE(PointInFrame(f, {110, 220}));
    EXPECT_FALSE(PointInFrame(f, {9, 100}));
    EXPECT_FALSE(PointInFrame(f, {50, 221}));
}
