/*
 * Renders the example set's radial diagrams over its base map, then renders the map alone and
 * compares the two images pixel by pixel. Many changed pixels, some of them pure red, show that
 * the diagrams were drawn over the map. The result is saved as an image beside the test binary.
 */
#include "DiagramTestSupport.h"
#include "MapUtils.h"
#include "PaintMessages.h"
#include "PropertyUtils.h"

#include <QImage>
#include <QPainter>

using namespace diagram_test;

// The example site's diagrams over its base map, kept as an image.
TEST_F(DiagramTest, ExampleSiteDiagramsOverTheBaseMap)
{
    MakeSet();
    // Coordinates are refreshed before concentrations, so diagrams have both a position and values
    // before drawing.
    PropertyUtils::UpdateDiagramCoordinates();
    PropertyUtils::UpdateDiagramConcentrations();
    for (int a = 1; a <= NumDiagramAxes; ++a) {
        AxisSpecs[a].ShowMajorTicks = true;
        AxisSpecs[a].TotalLength = 40;
        AxisSpecs[a].LeadLength = 5;
        AxisSpecs[a].MajorTickLength = 3;
    }
    SeriesSpecs[2].LineColor = 0x0000FF;
    SeriesSpecs[2].Symbols[1].Shape = 1;
    // Reads the diagram limits after the axis lengths and ticks are set above.
    ReadRadialDiagramLimits();

    TBaseMap map;
    QString error;
    ASSERT_TRUE(map.Load(proj + "/SiteBase.map", error)) << error.toStdString();
    TMapExtents e;
    ASSERT_TRUE(ReadExtentsFile(proj + "/SiteBase.ext", e));
    TMapLayers layers;
    layers.BaseMap = &map;
    TMapFont font;
    // Called by PaintMapLayers with its map transform; each diagram is filled, then its axes,
    // series, symbols, names and values are drawn over it.
    layers.Contents = [&](QPainter& p, const TMapTransform& t) {
        for (int d = 1; d <= NumDiagrams; ++d) {
            FillRadialDiagramSeries(p, d, t);
            DrawRadialDiagramAxes(p, d, t, false);
            DrawRadialDiagramSeries(p, d, t, 1.0);
            DrawRadialDiagramSymbols(p, d, t, 2);
            DrawRadialDiagramAxisNames(p, d, t, font, true, false, 15, 0);
            DrawRadialDiagramAxisValues(p, d, t, font, false, 20);
        }
        // Station labels are drawn once for all diagrams, at an axis angle of three quarters of a
        // turn.
        DrawRadialDiagramStationLabels(p, t, font, 0, 10, 3 * 3.14159265358 / 2);
    };
    QImage image(800, 600, QImage::Format_RGB32);
    TMapTransform t;
    TMapFrame f;
    TPaintMessages messages;
    {
        // Collects any paint messages raised while painting; none are expected.
        TPaintMessageScope scope(messages);
        QPainter p(&image);
        ASSERT_TRUE(PaintMapLayers(p, 800, 600, e, layers, t, f));
    }
    EXPECT_TRUE(messages.Pending().isEmpty());
    // The diagrams add to the base map: the red series line of "2019 Q1"
    // lies near MW-1 (the base map's red line does not reach there).
    layers.Contents = nullptr;
    QImage bare(800, 600, QImage::Format_RGB32);
    {
        QPainter p(&bare);
        ASSERT_TRUE(PaintMapLayers(p, 800, 600, e, layers, t, f));
    }
    int added = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != bare.pixel(x, y)) {
                ++added;
                // Counts pure red among the changed pixels, the colour of the "2019 Q1" series
                // line.
                red += image.pixelColor(x, y) == QColor(Qt::red);
            }
    EXPECT_GT(added, 500);
    EXPECT_GT(red, 10);
    image.save(QCoreApplication::applicationDirPath() + "/ExampleSiteDiagrams.png");
}
