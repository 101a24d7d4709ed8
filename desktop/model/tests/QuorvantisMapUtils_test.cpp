/*
 * Tests two map helpers. MapExtentsInvalid sets a flag from four coordinates.
 * CheckModelBaseMapFiles fills four extents and a flag from a DXF, an EXT and a MAP file, or from
 * the project's stations plus a margin, reporting faults through dialogs. Each test walks a table
 * of cases and checks every output against it.
 */
#include "QuorvantisMapUtils.h"
#include "ModelTestSupport.h"

#include "../../maps/tests/MapsTestSupport.h"

#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace model_test;

TEST(ModelMap, MapExtentsInvalid)
{
    struct Case {
        double x1, x2, y1, y2;
        bool invalid;
    };
    // Equal x values, y2 below y1 and a near-zero extent in both directions are invalid. A tiny
    // height is valid when the width is 10.
    const Case cases[] = {{0, 0, 0, 0, true},           {5, 5, 0, 10, true},  {0, 10, 5, 4, true},
                          {0, 1e-6, 0, 1e-6, true},     {0, 10, 0, 1e-6, false}, {-15, 117, -7, 58, false}};
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected answer, so a call that leaves it
        // untouched fails the check.
        bool result = !c.invalid;
        MapExtentsInvalid(result, c.x1, c.x2, c.y1, c.y2);
        EXPECT_EQ(result, c.invalid) << c.x1 << " " << c.x2 << " " << c.y1 << " " << c.y2;
    }
}

TEST(ModelMap, CheckModelBaseMapFiles)
{
    const QString folder = ScratchFolder("basemap");
    // The fourth station has empty coordinates.
    maps_test::MakeProject(folder, {{"00001", "MW-1", "100", "200"},
                                    {"00002", "MW 2", "300", "600"},
                                    {"00003", "Well 3", "200", "400"},
                                    {"00004", "No coords", "", ""}});
    WriteText(folder + "good.dxf", "0\nEOF\n");
    WriteText(folder + "good.ext", "0\r\n1000\r\n-50\r\n500\r\n");
    WriteText(folder + "good.map", "");
    WriteText(folder + "bad.ext", "0\nabc\n");
    WriteText(folder + "bad.map", "");
    WriteText(folder + "nomap.ext", "abc\n");
    // The stations with a margin of 0.15 around them.
    const double sx1 = 70, sx2 = 334.5, sy1 = 140, sy2 = 669;

    struct Case {
        bool flag;
        const char* ext;
        const char* map;
        QStringList messages;
        bool flagAfter;
        double x1, x2, y1, y2;
    };
    // A false flag takes the station extents. A true flag with readable files takes x1, x2 and y1
    // from good.ext and keeps the flag. A missing EXT reports a translation error and clears the
    // flag. Unreadable numbers report a read error and keep the flag. A file with no numbers
    // reports both errors and clears it. In every failing case the extents fall back to the
    // stations.
    const Case cases[] = {
        {false, "good.EXT", "good.MAP", {}, false, sx1, sx2, sy1, sy2},
        {true, "good.EXT", "good.MAP", {}, true, 0, 1000, -50, sy2},
        {true, "gone.EXT", "good.MAP", {"An error occurred in the DXF to EXT file translation."}, false, sx1, sx2, sy1,
         sy2},
        {true, "bad.EXT", "bad.MAP", {"An error occurred while reading EXT file."}, true, sx1, sx2, sy1, sy2},
        {true, "nomap.EXT", "nomap.MAP",
         {"An error occurred while reading EXT file.", "An error occurred in the DXF to MAP file translation."}, false,
         sx1, sx2, sy1, sy2},
    };
    for (const Case& c : cases) {
        // Each listed message must appear in order; any other dialog fails the case.
        pd::ScriptedDialogs dlg;
        for (const QString& m : c.messages)
            dlg.expectMessage(m);
        bool flag = c.flag;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        CheckModelBaseMapFiles(folder + "good.dxf", folder + c.ext, folder + c.map, flag, x1, x2, y1, y2, 0.15);
        EXPECT_EQ(flag, c.flagAfter) << c.ext;
        EXPECT_DOUBLE_EQ(x1, c.x1) << c.ext;
        EXPECT_DOUBLE_EQ(x2, c.x2) << c.ext;
        EXPECT_DOUBLE_EQ(y1, c.y1) << c.ext;
        EXPECT_DOUBLE_EQ(y2, c.y2) << c.ext;
    }
}
