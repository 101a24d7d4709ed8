/*
 * Tests the DXF export of radial diagrams: number formats, the fixed header and line-type tables,
 * single entities, and whole diagrams built from the global axis and series settings. It also
 * covers station labels, reading the output back through dxf_2_bin, choosing the export file
 * through scripted dialogs, and saving to a full disk. The helpers set up one four-axis diagram in
 * the globals and assemble a complete file as header, axes, series, symbols and end. The tests can
 * therefore count POLYLINE, CIRCLE and line-type records against what the settings should produce.
 */
#include "DxfUtils.h"
#include "MapUtils.h"

#include "Declare.h"
#include "FileDialogs.h"
#include "MapsTestSupport.h"
#include "Registry.h"
#include "ScriptedDialogs.h"

#include <FileSizeLimit.h>
#include <crellin.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358;

// Ends each line with CR LF, the line ending the writer produces, so expected output can be listed
// one DXF code or value per string.
QByteArray Lines(std::initializer_list<const char*> lines)
{
    QByteArray b;
    for (const char* l : lines) {
        b += l;
        b += "\r\n";
    }
    return b;
}

// One diagram at (100, 200) with four axes 0..10 (lead 20, length 100),
// major ticks every 5, no series, no labels.
void SetUpDiagram()
{
    SetBuiltInDefaults();
    NumDiagrams = 1;
    NumDiagramAxes = 4;
    NumDiagramSeries = 0;
    DiagramSpecs[1] = TDiagramSpec{};
    DiagramSpecs[1].X = 100;
    DiagramSpecs[1].Y = 200;
    for (int i = 1; i <= 4; ++i) {
        TAxisSpec& a = AxisSpecs[i];
        a = TAxisSpec{};
        a.AxisName = QStringLiteral("Axis%1").arg(i);
        // Axis i points (i - 1) quarter turns round: 0, 90, 180 and 270 degrees.
        a.Angle = (i - 1) * kPi / 2;
        a.EndValue = 10;
        a.LeadLength = 20;
        a.TotalLength = 100;
        a.MajorUnit = 5;
        a.MinorUnit = 1;
        a.MajorTickLength = 4;
        a.MinorTickLength = 2;
        a.ShowMajorTicks = true;
        a.PenID = i;
        a.LineWeight = 0.5;
    }
    RadialDiagramAxisLimits.fill(-1.0);
}

QByteArray Export()
{
    QByteArray F;
    // The arguments are xmin, xmax, ymin and ymax, as the $EXTMIN and $EXTMAX output in the header
    // test shows.
    WriteDxfHeader(F, 0, 300, 0, 400);
    ExportRadialDiagramAxes(F, 1);
    ExportRadialDiagramSeries(F, 1, 1.0);
    ExportRadialDiagramSymbols(F, 1, 1, 2.0);
    WriteDxfEnd(F);
    return F;
}

} // namespace

TEST(DxfUtils, ExponentForm)
{
    // Each result is a one-digit mantissa with one decimal and a signed four-digit exponent, led
    // by a sign or a space. Halves round up: 0.125 gives 1.3E-0001. 9.96 rounds to 10.0 and
    // renormalises to 1.0E+0001.
    const std::pair<double, const char*> cases[] = {{0.75, " 7.5E-0001"}, {0.125, " 1.3E-0001"}, {0.5, " 5.0E-0001"},
                                                    {-0.25, "-2.5E-0001"}, {0.25, " 2.5E-0001"}, {12.5, " 1.3E+0001"},
                                                    {9.96, " 1.0E+0001"}};
    for (const auto& [v, text] : cases)
        EXPECT_EQ(DxfExponent(v), QByteArray(text)) << v;
}

TEST(DxfUtils, HeaderTablesAndEnd)
{
    QByteArray F;
    // 12.5 and -1 check the header's two-decimal numbers, right-aligned in 15 characters.
    WriteDxfHeader(F, 12.5, 300, -1, 400);
    WriteDxfEnd(F);
    // WriteDxfHeader writes everything up to the opening of ENTITIES, including the four line
    // types with dash lengths in exponent form; a zero length is a plain 0. WriteDxfEnd adds only
    // ENDSEC and EOF, so entity writers append in between.
    const QByteArray expected = Lines({
        "  0", "SECTION", "  2", "HEADER", "  9", "$EXTMIN", " 10", "          12.50", " 20", "          -1.00",
        "  9", "$EXTMAX", " 10", "         300.00", " 20", "         400.00", "  0", "ENDSEC",
        "  0", "SECTION", "  2", "TABLES", "  0", "TABLE", "  2", "LTYPE", " 70", "  4",
        "  0", "LTYPE", "  2", "CONTINUOUS", " 70", " 64", "  3", "Solid Line", " 72", " 65", " 73", "  0", " 40", "  0",
        "  0", "LTYPE", "  2", "DASHED", " 70", " 64", "  3", "---  ---  ---", " 72", " 65", " 73", "  2",
        " 40", " 7.5E-0001", " 49", " 5.0E-0001", " 49", "-2.5E-0001",
        "  0", "LTYPE", "  2", "DASHED2", " 70", " 64", "  3", "- - - - - -", " 72", " 65", " 73", "  4",
        " 40", " 2.5E-0001", " 49", " 1.3E-0001", " 49", "-1.3E-0001",
        "  0", "LTYPE", "  2", "DOT", " 70", " 64", "  3", ". . . . . .", " 72", " 65", " 73", "  2",
        " 40", " 2.5E-0001", " 49", "  0", " 49", "-2.5E-0001",
        "  0", "ENDTAB", "  0", "ENDSEC", "  0", "SECTION", "  2", "BLOCKS", "  0", "ENDSEC",
        "  0", "SECTION", "  2", "ENTITIES", "  0", "ENDSEC", "  0", "EOF"});
    EXPECT_EQ(F, expected);
}

TEST(DxfUtils, Entities)
{
    QByteArray F;
    // Line style 3 maps to DASHED2, colour 7 goes under code 62, and the width 0.25 is written as
    // both start and end width under codes 40 and 41. Vertices carry five decimals, against two in
    // the header.
    WriteDxfLine(F, 7, 3, 12.5, -1, 2, 3, 0.25);
    EXPECT_EQ(F, Lines({"  0", "POLYLINE", "  8", "0", "  6", "DASHED2", " 62", "              7", " 40",
                        "        0.25000", " 41", "        0.25000", " 66", "  1", "  0", "VERTEX", "  8", "0", "  6",
                        "DASHED2", " 10", "       12.50000", " 20", "       -1.00000", "  0", "VERTEX", "  8", "0",
                        "  6", "DASHED2", " 10", "        2.00000", " 20", "        3.00000", "  0", "SEQEND"}));
    F.clear();
    // Style 4 has no line-type name, so an empty line follows code 6.
    WriteDxfLine(F, 1, 4, 0, 0, 1, 1, 0);
    EXPECT_TRUE(F.startsWith(Lines({"  0", "POLYLINE", "  8", "0", "  6", "", " 62"})));
    F.clear();
    // The size 2.0 is halved into the radius 1.00000 under code 40, and the colour 12 goes under
    // code 62 without padding.
    WriteDxfCircle(F, 2, 12, 1.5, 2.25, 2.0);
    EXPECT_EQ(F, Lines({"  0", "CIRCLE", "  8", "0", " 62", "12", " 10", "           1.50", " 20",
                        "           2.25", " 40", "        1.00000"}));
    F.clear();
    // The trailing space survives, the height argument 10 is written as 8.00000 under code 40, and
    // 45 becomes the rotation under code 50.
    WriteDxfText(F, QStringLiteral("MW-1 "), 1, 2, 45, 10);
    EXPECT_EQ(F, Lines({"  0", "TEXT", "  8", "0", " 10", "           1.00", " 20", "           2.00", " 40",
                        "        8.00000", "  1", "MW-1 ", " 50", "       45.00000"}));
}

TEST(DxfUtils, DiagramExport)
{
    SetUpDiagram();
    // Axis 2 reversed with minor ticks; axis 4 "None" is left out.
    TAxisSpec& r = AxisSpecs[2];
    r.StartValue = 10;
    r.EndValue = 0;
    r.Direction = -1;
    r.ShowMinorTicks = true;
    r.LineStyle = 2;
    AxisSpecs[4].LineStyle = LineStyleCount;
    QByteArray F = Export();
    // Three drawn axes give three axis lines and three major ticks each, at 0, 5 and 10. Axis 2
    // adds eleven minor ticks from 0 to 10 in steps of 1.
    EXPECT_EQ(F.count("POLYLINE"), 3 + 3 * 3 + 11);
    EXPECT_TRUE(F.endsWith(Lines({"  0", "ENDSEC", "  0", "EOF"})));
    // The dashed axis line, then its ticks all "CONTINUOUS".
    const qsizetype dashed = F.indexOf("  6\r\nDASHED\r\n");
    ASSERT_GE(dashed, 0);
    EXPECT_EQ(F.count("  6\r\nDASHED\r\n"), 3);  // polyline and its two vertices
    // Each polyline repeats its line type three times. CONTINUOUS covers axes 1 and 3 and all 9 +
    // 11 ticks, 22 polylines in all, so the ticks of dashed axis 2 do not take its dashes.
    EXPECT_EQ(F.count("  6\r\nCONTINUOUS\r\n"), 3 * (2 + 3 + 3 + 3 + 11));

    // Series: a dotted one as "DASHED2", a "None" one not at all; a circle
    // symbol of size 1 at scale 2 has radius 1.
    NumDiagramSeries = 2;
    // Value 5 on every axis is the middle of the 0..10 range.
    for (int s = 1; s <= 2; ++s) {
        SeriesSpecs[s] = TSeriesSpec{};
        for (int i = 1; i <= 4; ++i)
            DiagramSpecs[1].Values[s][i] = 5;
    }
    SeriesSpecs[1].LineStyle = 3;
    SeriesSpecs[1].PenID = 9;
    SeriesSpecs[1].Symbols[1].Shape = 1;
    SeriesSpecs[1].Symbols[1].PenID = 11;
    SeriesSpecs[2].LineStyle = LineStyleCount;
    F = Export();
    // Series 1 draws four segments, one between each pair of neighbouring axes, with three DASHED2
    // records each; series 2 adds none.
    EXPECT_EQ(F.count("  6\r\nDASHED2\r\n"), 3 * 4);
    EXPECT_EQ(F.count("CIRCLE"), 4);
    // Value 5 on axis 1 at angle 0 lies 60 from the centre (100, 200): the lead of 20 plus half of
    // the remaining 80 of the total length 100, so x is 160. Colour 11 is the symbol's pen, and
    // the radius 1 is half of size 1 times scale 2.
    EXPECT_TRUE(F.contains(Lines({"  0", "CIRCLE", "  8", "0", " 62", "11", " 10", "         160.00", " 20",
                                  "         200.00", " 40", "        1.00000"})));
}

TEST(DxfUtils, DegenerateAxesExportNothingNotFinite)
{
    SetUpDiagram();
    // Each axis is broken differently: a zero major step, a negative one, equal start and end, and
    // a zero direction. Only the four axis lines come out, with no tick records and no NaN or
    // infinite text.
    AxisSpecs[1].MajorUnit = 0;
    AxisSpecs[2].MajorUnit = -1;
    AxisSpecs[3].EndValue = AxisSpecs[3].StartValue;
    AxisSpecs[4].Direction = 0;
    const QByteArray F = Export();
    EXPECT_FALSE(F.contains("nan"));
    EXPECT_FALSE(F.contains("inf"));
    EXPECT_EQ(F.count("POLYLINE"), 4);
}

// Station labels take the set's angles in radians: placed above the centre
// at pi/2 (vertical code 0), below it at 3 pi/2 (moved down by the height),
// the text turned by the text angle, written in degrees.
TEST(DxfUtils, StationLabelAnglesInRadians)
{
    SetUpDiagram();
    DiagramSpecs[1].StationName = QStringLiteral("MW-1");
    RefAxis = 1;
    RDMapStnLabelHalign = 0;
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter p(&image);
    QFont font;
    font.setPointSize(10);
    // FontHeight is negative for point fonts, so h is a positive half of the text height.
    const double h = -FontHeight(font, p) / 2.0;
    ASSERT_GT(h, 0);
    // Matches the writer's coordinate format: two decimals, right-justified to 15 characters.
    auto fixed = [](double v, int decimals) { return QByteArray::number(v, 'f', decimals).rightJustified(15, ' '); };
    struct Case {
        double placement, x, y;
    };
    // Each label sits 120 from the centre, the total length 100 plus the 20 passed in, along the
    // placement angle. Above, y is 320. Below, y is 80 minus h. To the right, x is 220 and y is
    // lowered by h / 2 to centre it.
    for (const Case& c : {Case{kPi / 2, 100, 200 + 120}, Case{3 * kPi / 2, 100, 200 - 120 - h}, Case{0, 220, 200 - h / 2}}) {
        QByteArray F;
        ExportRadialDiagramStationLabels(F, p, font, c.placement, 20, kPi / 2, 2.0);
        EXPECT_TRUE(F.contains(" 10\r\n" + fixed(c.x, 2) + "\r\n 20\r\n" + fixed(c.y, 2) + "\r\n")) << F.constData();
        // The text angle pi/2 is written as 90 degrees whatever the placement.
        EXPECT_TRUE(F.contains(" 50\r\n       90.00000\r\n")) << F.constData();
    }
}

// The exported drawing reads back through CRELLIN: one line per segment.
TEST(DxfUtils, ConvertsBackToOneLinePerSegment)
{
    SetUpDiagram();
    NumDiagramSeries = 1;
    SeriesSpecs[1] = TSeriesSpec{};
    for (int i = 1; i <= 4; ++i)
        DiagramSpecs[1].Values[1][i] = 2.5 * i;
    SeriesSpecs[1].Symbols[3].Shape = 4;
    RadialDiagramAxisLimits.fill(1.0);
    QByteArray F = Export();
    const int polylines = static_cast<int>(F.count("POLYLINE"));
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter p(&image);
    // Texts are written too; they convert to text records.
    F.chop(QByteArray("  0\r\nENDSEC\r\n  0\r\nEOF\r\n").size());
    ExportRadialDiagramAxisValues(F, p, 1, QFont(), 20, 2.0);
    WriteDxfEnd(F);

    const QString folder = maps_test::ScratchFolder(QStringLiteral("dxf_export"));
    const QString path = folder + QStringLiteral("/diagram.dxf");
    QString error;
    ASSERT_TRUE(SaveDxfFile(path, F, error)) << error.toStdString();
    // The converter returns 1 on success and writes the .MAP file that BaseMapMapFileName names.
    ASSERT_EQ(dxf_2_bin(path.toLocal8Bit().constData()), 1);
    TBaseMap map;
    ASSERT_TRUE(map.Load(BaseMapMapFileName(path), error)) << error.toStdString();
    int lines = 0, texts = 0;
    // Kind 0 is a line and kind 4 a text, as in the base map parser tests.
    for (const TBaseMapRecord& rec : map.Records) {
        lines += rec.Kind == 0;
        texts += rec.Kind == 4;
    }
    // Every written polyline has two vertices, so each becomes exactly one line record.
    EXPECT_EQ(lines, polylines);
    // Four axes with texts at 0, 5 and 10 give twelve text records.
    EXPECT_EQ(texts, 4 * 3);
}

// The export file: the dialog starts in the remembered file's folder with its
// name cut before the first point; an existing file is only taken after
// "Overwrite <NAME>?" (No asks again with no name, Cancel gives up); the
// remembered value is never updated.
TEST(DxfUtils, SelectDxfExportFile)
{
    using namespace maps_test;
    const QString folder = ScratchFolder(QStringLiteral("dxf_select"));
    pd::setRegistryFolder(folder + "/settings");
    WriteBytes(folder + "/Site.dxf", "x");
    // The remembered name has two points, so the dialog is offered "site", the part before the
    // first one.
    const QString remembered = folder + "/site.v2.krd";
    ASSERT_TRUE(WriteRegistryString(RV_LastInputFile, remembered));
    pd::ScriptedDialogs dlg;
    // Builds a dialog handler that checks the request and answers with the given path, or with a
    // closed dialog when the path is empty.
    auto answer = [](const QString& path, const QString& expectedName, const QString& expectedDir) {
        return [=](const pd::FileDialogRequest& r) {
            EXPECT_EQ(r.title, "Export to DXF File");
            EXPECT_EQ(r.defaultExt, "dxf");
            EXPECT_EQ(r.filter, "DXF File (*.dxf)|*.dxf|All Files (*.*)|*.*");
            EXPECT_EQ(r.fileName, expectedName);
            EXPECT_EQ(r.initialDir, expectedDir);
            return path.isEmpty() ? pd::FileDialogResult{} : pd::FileDialogResult{true, path, 1};
        };
    };
    struct Case {
        const char* name;
        std::function<void()> script;
        bool ok;
        QString file;
    };
    const Case cases[] = {
        {"No, then Yes",
         [&] {
             // Site.dxf exists, so the question names it in capitals; after No the dialog reopens
             // in the same folder with no name.
             dlg.expectFile(answer(folder + "/Site.dxf", "site", folder))
                 .expectQuestion("Overwrite SITE.DXF?", pd::Answer::No)
                 .expectFile(answer(folder + "/Site.dxf", "", folder))
                 .expectQuestion("Overwrite SITE.DXF?", pd::Answer::Yes);
         },
         true, folder + "/Site.dxf"},
        {"Cancel at the question",
         [&] {
             dlg.expectFile(answer(folder + "/Site.dxf", "site", folder))
                 .expectQuestion("Overwrite SITE.DXF?", pd::Answer::Cancel);
         },
         false, {}},
        {"a new file", [&] { dlg.expectFile(answer(folder + "/new.dxf", "site", folder)); }, true,
         folder + "/new.dxf"},
        {"dialog closed", [&] { dlg.expectFile(answer({}, "site", folder)); }, false, {}},
    };
    for (const Case& c : cases) {
        c.script();
        pd::FileDialog dialog(pd::FileDialogRequest::Mode::Save);
        // ok starts opposite to the expected result, so every case shows that SelectDxfExportFile
        // set it.
        bool ok = !c.ok;
        SelectDxfExportFile(RV_LastInputFile, ok, dialog);
        dlg.verifyAndClear();
        EXPECT_EQ(ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(dialog.fileName(), c.file) << c.name;
        }
        EXPECT_EQ(ReadRegistryString(RV_LastInputFile), remembered) << c.name;
    }

    // A value that does not exist is created empty; no name, no folder.
    dlg.expectFile(answer({}, "", ""));
    pd::FileDialog dialog(pd::FileDialogRequest::Mode::Save);
    // The folder set beforehand is replaced by an empty one, because the new value names no file.
    dialog.request.initialDir = QStringLiteral("/elsewhere");
    bool ok = true;
    SelectDxfExportFile(QStringLiteral("LastDxfTest"), ok, dialog);
    dlg.verifyAndClear();
    EXPECT_FALSE(ok);
    bool exists = false;
    EXPECT_EQ(ReadRegistryString(QStringLiteral("LastDxfTest"), &exists), QString());
    // The value now exists even though it is empty.
    EXPECT_TRUE(exists);
}

// An export the disk cuts short leaves the old drawing whole and says which
// file and why; with room the new drawing replaces it. No file may grow past
// 8000 bytes here: a drawing larger than the write buffer and one within it.
TEST(DxfSaveOnAFullDisk, OldDrawingStaysWholeAndTheMessageNamesFileAndCause)
{
    const QString folder = maps_test::ScratchFolder(QStringLiteral("dxf_full"));
    const QString path = folder + QStringLiteral("/site.dxf");
    const QByteArray old = QByteArray("  0\r\nSECTION\r\n").repeated(300);
    for (const int size : {20000, 10000}) {
        SCOPED_TRACE(size);
        // The old drawing, 300 copies of a 14-byte pair (4200 bytes), is rewritten each round and
        // stays under the limit.
        maps_test::WriteBytes(path, old);
        const QByteArray F(size, 'n');
        QString error;
        {
            // The limit lasts only for this block, so the save after it runs without it.
            pdtest::FileSizeLimit limit(8000);
            ASSERT_TRUE(limit.set()) << "the file size limit cannot be set here";
            EXPECT_FALSE(SaveDxfFile(path, F, error));
        }
        // The message is the path, a colon and a space, then the system text for EFBIG.
        EXPECT_EQ(error.toStdString(), (path + QStringLiteral(": ")).toStdString() + std::strerror(EFBIG));
        const QByteArray left = maps_test::ReadBytes(path);
        EXPECT_TRUE(left == old) << "the old drawing is now " << left.size() << " bytes long";
        // Only site.dxf remains, so the failed save leaves no other file in the folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).join(" ").toStdString(), "site.dxf");
        ASSERT_TRUE(SaveDxfFile(path, F, error)) << error.toStdString();
        EXPECT_TRUE(maps_test::ReadBytes(path) == F);
    }
}
