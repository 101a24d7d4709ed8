/*
 * Table-driven checks of the axis geometry helpers in MapUtils: which side of the axis ticks fall
 * on, how axis values are printed, where a value lies along an axis, and the endpoints of axis
 * points and ticks. Each case streams its input, so a failure names the case.
 */
#include "MapUtils.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AxisGeometry, TickAngle)
{
    const double halfPi = 1.57079632679;
    struct Case {
        double degrees;
        double expectedOffset;  // tick angle - axis angle
    };
    // The offset flips between 88.9 and 89 degrees and back between 268.9 and 269, so ticks sit a
    // quarter turn below the axis only outside that band.
    const Case cases[] = {{0, -halfPi}, {88.9, -halfPi}, {89, halfPi}, {90, halfPi}, {180, halfPi},
                          {268.9, halfPi}, {269, -halfPi}, {300, -halfPi}};
    for (const Case& c : cases) {
        const double a = c.degrees * 3.14159265358 / 180;
        EXPECT_NEAR(GetTickAngle(a) - a, c.expectedOffset, 1e-12) << c.degrees;
    }
}

TEST(AxisGeometry, FormatAxisValue)
{
    struct Case {
        bool log;
        double v;
        const char* text;
    };
    // On a log axis v is a power of ten: 0.30103 prints as 2, and 7 prints as "1E07". On a linear
    // axis, 0.1 + 0.2 must still print as "0.3".
    const Case cases[] = {{true, 2, "100"}, {true, 0.30103, "2"}, {true, -3, "0.001"}, {true, 7, "1E07"},
                          {true, 0, "1"},   {false, 2.5, "2.5"},  {false, -10, "-10"}, {false, 0.1 + 0.2, "0.3"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatAxisValue(c.log, c.v), c.text) << c.v;
}

TEST(AxisGeometry, ValueToDistance)
{
    struct Case {
        double total, lead, dir, end, start, v, d;
    };
    // The cases fit lead + (v - start) / (end - start) * (total - lead): for example 20 + 5/10 *
    // 80 = 60.
    const Case cases[] = {
        {100, 0, 1, 10, 0, 0, 0},      {100, 0, 1, 10, 0, 2.5, 25}, {100, 0, 1, 10, 0, 10, 100},
        {100, 20, 1, 10, 0, 0, 20},    {100, 20, 1, 10, 0, 5, 60},  {100, 20, 1, 10, 0, 12.5, 120},
        // Reversed: the chart passes FirstTick = Max as start, LastTick = Min as end.
        {100, 0, -1, 0, 10, 10, 0},    {100, 0, -1, 0, 10, 0, 100}, {100, 0, -1, 0, 10, 7.5, 25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AxisValueToDistance(c.total, c.lead, c.dir, c.end, c.start, c.v), c.d, 1e-9) << c.v;
}

TEST(AxisGeometry, PointsAndTicks)
{
    double x = 0, y = 0;
    // Angle pi/2 and distance 50 from the origin give (0, 50).
    AxisPoint(x, y, 3.14159265358979 / 2, 50);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 50, 1e-9);
    double x1, y1, x2, y2;
    // X axis: ticks point down (y upwards).
    AxisTickPoints(x1, y1, x2, y2, 8, GetTickAngle(0), 0, 30);
    EXPECT_NEAR(x1, 30, 1e-9);
    EXPECT_NEAR(y1, 0, 1e-9);
    EXPECT_NEAR(x2, 30, 1e-9);
    EXPECT_NEAR(y2, -8, 1e-9);
    // Y axis: ticks point left.
    AxisTickPoints(x1, y1, x2, y2, 8, GetTickAngle(1.57079632679), 1.57079632679, 30);
    EXPECT_NEAR(x2, -8, 1e-9);
    EXPECT_NEAR(y2, 30, 1e-9);
}
