// The printed site map, radial-diagram map and domain map of the example site,
// zoomed in so that the base map, the stations and the contour lines run past
// the map frame: on the page nothing lies outside the frame but the title, and
// the station symbols are at least as large on paper as on a 96 dpi screen.
// Each page is drawn on an image of a printer's resolution with the paper's
// margins around the printable area, and, when pdftoppm is installed, also
// printed to a PDF file and rendered back.
// With PD_SCREENSHOT_DIR set, the pages are saved there.
#include "Commands.h"
#include "DiagramFileCommands.h"
#include "ExampleTestSupport.h"
#include "MapUnit.h"
#include "PropertyForm.h"
#include "StationsListForm.h"
#include "TwoListChooser.h"
#include "QuorvantisDomainMap.h"
#include "QuorvantisInput.h"
#include "QuorvantisOutput.h"
#include "QuorvantisUtils.h"
#include "SiteMapStations.h"

#include <Scratch.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The page images: a printer's resolution, a small page (3 x 2.25 inches)
// and a quarter inch of paper around the printable area.
constexpr int kDpi = 1200;
constexpr int kPageW = 3 * kDpi, kPageH = 9 * kDpi / 4;
constexpr int kPaperMargin = kDpi / 4;

// A printable area of W x H at kDpi inside white paper; `print` draws on it.
QImage PrintOnPaper(int W, int H, const std::function<bool(QPainter&)>& print)
{
    QImage page(W + 2 * kPaperMargin, H + 2 * kPaperMargin, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(kDpi / 0.0254));
    page.setDotsPerMeterY(qRound(kDpi / 0.0254));
    page.fill(Qt::white);
    QPainter p(&page);
    p.translate(kPaperMargin, kPaperMargin);
    EXPECT_TRUE(print(p));
    p.end();
    return page;
}

// Pixels that are not white outside `inside` (frame and its pen) and outside
// `title`; a few of them listed.
QString DrawingOutside(const QImage& page, const QRect& inside, const QRect& title)
{
    int n = 0;
    QString where;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            if (inside.contains(x, y) || title.contains(x, y))
                continue;
            const QRgb c = page.pixel(x, y);
            if (qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240)
                continue;
            if (n++ < 5)
                where += QStringLiteral(" (%1,%2)").arg(x).arg(y);
        }
    return n ? QString::number(n) + " pixels, e.g." + where : QString();
}

// The frame on the page (with room for its 5-pixel pen at `scale` of the
// printer's pixels) and the band of the title centred in the top margin.
void FrameAndTitle(const TMapFrame& f, int W, double scale, int offset, QRect& inside, QRect& title)
{
    const int pen = qCeil(5 * scale) + 2;
    inside = QRect(QPoint(qFloor(f.Left * scale) + offset - pen, qFloor(f.Top * scale) + offset - pen),
                   QPoint(qCeil(f.Right * scale) + offset + pen, qCeil(f.Bottom * scale) + offset + pen));
    // The title: in the top margin of the printable area.
    title = QRect(QPoint(offset, offset), QPoint(offset + qRound(W * scale) - 1, inside.top()));
}

// The width in pixels of the run of `color` through (x, y) along the row.
int RunWidth(const QImage& page, int x, int y, QRgb color)
{
    auto is = [&](int xx) { return xx >= 0 && xx < page.width() && (page.pixel(xx, y) & 0xFFFFFF) == (color & 0xFFFFFF); };
    if (!is(x))
        return 0;
    int l = x, r = x;
    while (is(l - 1))
        --l;
    while (is(r + 1))
        ++r;
    return r - l + 1;
}

void SavePage(const QImage& page, const QString& name)
{
    const QString dir = qEnvironmentVariable("PD_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        page.save(dir + "/" + name + ".png");
    }
}

// Extents zoomed to the lower left part of `e` (a third each way), where the
// streets and the property line run across the frame.
TMapExtents Zoomed(const TMapExtents& e)
{
    const double w = e.XMax - e.XMin, h = e.YMax - e.YMin;
    return {e.XMin + 0.2 * w, e.XMin + 0.55 * w, e.YMin + 0.15 * h, e.YMin + 0.5 * h};
}

class PrintedMapsTest : public ::testing::Test {
protected:
    QString program, project;
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<pd::ScriptedDialogs> dlg;

    void SetUp() override
    {
        if (!QFileInfo::exists(QStringLiteral(PD_EXAMPLE_DIR) + "/AttenuationSite.prj"))
            GTEST_SKIP() << "the example site is not built";
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        program = QString::fromStdString(pdtest::scratchFolder("printed_prog_" + name).string());
        project = QString::fromStdString(pdtest::scratchFolder("printed_proj_" + name).string());
        const QDir bin(qEnvironmentVariable("PD_BIN_DIR"));
        ASSERT_TRUE(bin.exists());
        ASSERT_NO_FATAL_FAILURE(example_test::LinkProgramFolder(bin, program));
        ASSERT_TRUE(projectcopy::CopyProject(PD_EXAMPLE_DIR, project));
        QDir().mkpath(program + "/settings");
        pd::setRegistryFolder(program + "/settings");
        pd::setProgramFolderOverride(program);
        SetBuiltInDefaults();
        example_test::MakeMainWindow(mainForm);
        RegisterProjectDbCommands();
        RegisterQuorvantisInputCommands();
        RegisterQuorvantisOutputCommands();
        RegisterModelHooks();
        RegisterDiagramCommands();
        MainForm->setGeometry(0, 0, 1600, 1000);
        MainForm->show();
        dlg = std::make_unique<pd::ScriptedDialogs>(pd::ScriptedDialogs::Unscripted::Record);
        dlg->expectFile(project + "/AttenuationSite.prj");
        MainForm->PM_Open->trigger();
        ASSERT_TRUE(SiteMapFormIsOpen);
    }
    void TearDown() override
    {
        if (MainForm) {
            PropertiesModified = false;
            ModelModified = false;
            MainForm->MdiArea->closeAllSubWindows();
            QCoreApplication::processEvents();
        }
        CloseProjectWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dlg.reset();
        mainForm.reset();
        MainForm = nullptr;
        SiteMapFormIsOpen = false;
        pd::setProgramFolderOverride({});
    }

    // The page of `print` on the image and, with pdftoppm, through a PDF file:
    // no drawing outside the frame but the title. The image page is returned.
    QImage CheckPage(const QString& name, const TMapExtents& e, const std::function<bool(QPainter&, int, int)>& print,
                     const std::function<bool(QPrinter&)>& printToPrinter)
    {
        const int W = kPageW, H = kPageH;
        TMapTransform t;
        TMapFrame f;
        EXPECT_TRUE(FitMapExtents(W, H, 0.7, e, t, f));
        const QImage page = PrintOnPaper(W, H, [&](QPainter& p) { return print(p, W, H); });
        SavePage(page, name);
        QRect inside, title;
        FrameAndTitle(f, W, 1.0, kPaperMargin, inside, title);
        const QString outside = DrawingOutside(page, inside, title);
        EXPECT_TRUE(outside.isEmpty()) << name.toStdString() << ": drawing outside the frame: " << outside.toStdString();
        // Inside the frame the map is drawn.
        EXPECT_FALSE(DrawingOutside(page.copy(inside.adjusted(20, 20, -20, -20)), {}, {}).isEmpty()) << name.toStdString();

        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (!pdftoppm.isEmpty()) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            const QString pdf = program + "/" + name + ".pdf";
            printer.setOutputFileName(pdf);
            printer.setPageOrientation(QPageLayout::Landscape);
            EXPECT_TRUE(printToPrinter(printer)) << name.toStdString();
            const int res = 100;
            QProcess::execute(pdftoppm, {"-r", QString::number(res), "-png", "-singlefile", pdf, program + "/" + name});
            const QImage rendered(program + "/" + name + ".png");
            EXPECT_FALSE(rendered.isNull()) << name.toStdString();
            SavePage(rendered, name + "_pdf");
            TMapTransform pt;
            TMapFrame pf;
            FitMapExtents(printer.width(), printer.height(), 0.7, e, pt, pf);
            const double scale = double(res) / printer.resolution();
            const QRect paint = printer.pageLayout().paintRectPixels(res);
            QRect pin, ptitle;
            FrameAndTitle(pf, printer.width(), scale, 0, pin, ptitle);
            pin.translate(paint.topLeft());
            ptitle.translate(paint.topLeft());
            const QString out = DrawingOutside(rendered, pin, ptitle);
            EXPECT_TRUE(out.isEmpty()) << name.toStdString() << " (PDF): drawing outside the frame: " << out.toStdString();
        }
        return page;
    }

    // Every station inside the zoomed extents is drawn at least as wide as
    // its screen circle of `screenRadius` pixels would be at kDpi.
    void CheckStationSymbols(const QImage& page, const TMapExtents& e, int screenRadius, QRgb color,
                             const QString& name)
    {
        const int W = kPageW, H = kPageH;
        TMapTransform t;
        TMapFrame f;
        ASSERT_TRUE(FitMapExtents(W, H, 0.7, e, t, f));
        const int least = 2 * screenRadius * kDpi / 96 - 1;
        int checked = 0;
        for (const TMapStation& s : BuildStationDrawList(QStringLiteral("00000"))) {
            if (s.X <= e.XMin || s.X >= e.XMax || s.Y <= e.YMin || s.Y >= e.YMax)
                continue;
            const QPoint c = WorldToScreen(t, s.X, s.Y) + QPoint(kPaperMargin, kPaperMargin);
            // The circle's outline: the widest run of its colour over its rows.
            int widest = 0;
            for (int dy = -least; dy <= least; ++dy)
                for (int dx = -least; dx <= least; ++dx)
                    widest = std::max(widest, RunWidth(page, c.x() + dx, c.y() + dy, color));
            // A filled circle shows its diameter in one run; an outline its
            // extent between the outermost pixels.
            int left = c.x(), right = c.x();
            for (int dx = -3 * least; dx <= 3 * least; ++dx)
                if (c.x() + dx >= 0 && c.x() + dx < page.width() &&
                    (page.pixel(c.x() + dx, c.y()) & 0xFFFFFF) == (color & 0xFFFFFF)) {
                    left = std::min(left, c.x() + dx);
                    right = std::max(right, c.x() + dx);
                }
            EXPECT_GE(std::max(widest, right - left + 1), least) << name.toStdString() << " " << s.Name.toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 0) << name.toStdString();
    }
};

} // namespace

TEST_F(PrintedMapsTest, SiteMap)
{
    TSiteMapView* view = SiteMapForm->MapView;
    ASSERT_TRUE(SiteMapBaseMapValid);
    const TMapExtents e = Zoomed(view->Extents());
    view->SetExtents(e);
    const auto stations = BuildStationDrawList(SiteMapStnTemplateID);
    const QImage page = CheckPage(
        "SiteMap", e, [&](QPainter& p, int W, int H) { return view->PrintSiteMapOn(p, W, H, stations); },
        [&](QPrinter& printer) { return view->PrintSiteMap(printer); });
    // Navy filled circles of 2 pixels' radius on the screen.
    CheckStationSymbols(page, e, 2, qRgb(0, 0, 128), "SiteMap");
}

TEST_F(PrintedMapsTest, RadialDiagramMap)
{
    dlg->expectFile(project + "/printed.krd");
    MainForm->DM_New->trigger();
    ASSERT_TRUE(PropertyForm);
    // Every station on the map, chosen in the stations list.
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<TStationsListForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        f->StationChooser->IncAllBtn->click();
        f->OKBtn->click();
    });
    PropertyForm->EditStationsList();
    MainForm->DM_Map->trigger();
    ASSERT_TRUE(MapForm);
    // The site's base map under the diagrams.
    MapForm->BaseMapEditBox->setText(SiteMapBaseMapFile);
    MapForm->BaseMapEditBoxExit();
    ASSERT_TRUE(MapForm->BaseMapAvailable);
    const TMapExtents e = Zoomed(MapForm->Extents());
    MapForm->PaintBox->SetExtents(e);
    CheckPage(
        "RadialDiagramMap", e, [&](QPainter& p, int W, int H) { return MapForm->PrintRadialDiagramMapOn(p, W, H); },
        [&](QPrinter& printer) { return MapForm->PrintRadialDiagramMap(printer); });
}

TEST_F(PrintedMapsTest, DomainMap)
{
    dlg->expectFile(project + "/AttenuationSite.QV");
    MainForm->BM_Open->trigger();
    TQuorvantisInputForm* f = QuorvantisInputForm;
    ASSERT_TRUE(f);
    f->PageControl->setCurrentWidget(f->Pg_Domain);
    TInputMapPaintBox* map = f->InputMapPaintBox;
    ASSERT_TRUE(example_test::ProcessUntil(
        [map] {
            return map->FlowpathRunState() != TLineRunState::Running &&
                   map->ContourRunState() != TLineRunState::Running;
        },
        120000));
    ASSERT_EQ(map->ContourRunState(), TLineRunState::Ended);
    ASSERT_FALSE(map->Contours().empty());
    ShowStnSymbols = true;
    const TMapExtents e = Zoomed(map->Extents());
    map->SetExtents(e);
    ModelMapXMin = e.XMin;
    ModelMapXMax = e.XMax;
    ModelMapYMin = e.YMin;
    ModelMapYMax = e.YMax;
    const QImage page = CheckPage(
        "DomainMap", e, [&](QPainter& p, int W, int H) { return map->PrintMapOn(p, W, H); },
        [&](QPrinter& printer) { return map->PrintMap(printer); });
    // Navy circles of 4 pixels' radius on the screen.
    CheckStationSymbols(page, e, 4, qRgb(0, 0, 128), "DomainMap");
}
