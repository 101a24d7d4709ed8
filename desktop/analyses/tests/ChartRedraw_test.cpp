// The chart windows keep their chart drawn after changes made from the window
// itself, without switching windows: the templates editor opened by a "..."
// button and closed with OK (which marks the window's own change flags), and
// Apply after an editor of the main window marked them. And the axis boxes
// show the axis drawn after "Apply to All Series". Driven by mouse clicks and
// keys on a private copy of the example site; a Qt warning fails the test.
#include "GrpItemName.h"
#include "NumberFormat.h"
#include "ProjGroupings.h"
#include "ProjTemplateItems.h"
#include "RateFormTestSupport.h"
#include "TrendsCvsTForm.h"
#include "TrendsCvsXForm.h"
#include "TwoListChooser.h"

#include "../../testsupport/GridKeys.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace rates_test;

namespace {

// Fails the running test on any Qt warning while it lives.
class QtWarningsFail {
public:
    QtWarningsFail() { previous_ = qInstallMessageHandler(&Handle); }
    ~QtWarningsFail() { qInstallMessageHandler(previous_); }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The offscreen platform's one harmless remark.
        if ((type == QtWarningMsg || type == QtCriticalMsg) && !message.contains("propagateSizeHints"))
            ADD_FAILURE() << "Qt warning: " << message.toStdString();
        if (previous_)
            previous_(type, context, message);
    }
    static inline QtMessageHandler previous_ = nullptr;
};

// A press of the left mouse button on the middle of `w` (or on `at`).
void Click(QWidget* w, QPoint at = {})
{
    ASSERT_TRUE(w->isVisible()) << w->metaObject()->className();
    ASSERT_TRUE(w->isEnabled()) << w->metaObject()->className();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    QApplication::processEvents();
}

// The page's tab clicked.
void ShowPage(TChartWindowFrame* w, QWidget* page)
{
    QTabBar* bar = w->PageControl->tabBar();
    ASSERT_NO_FATAL_FAILURE(Click(bar, bar->tabRect(w->PageControl->indexOf(page)).center()));
    ASSERT_EQ(w->PageControl->currentWidget(), page);
}

// Series 1 gets a red line through its colour panel (Series page).
void RedSeriesLine(TChartWindowFrame* w, pd::ScriptedDialogs& dlg)
{
    dlg.expectColor(QColor(255, 0, 0));
    Click(w->SeriesLineColorPanel);
    ASSERT_EQ(TColorToQColor(w->Series[1].LineColor), QColor(255, 0, 0));
}

// Red pixels of a drawn series; the legend's sample line alone has far fewer.
constexpr int kDrawn = 300;

// How many red pixels the painted chart has, once the posted redraws have
// run (a blank chart stays blank: 0 after a while).
int SeriesPixels(TChartWindowFrame* w)
{
    const QRgb c = qRgb(255, 0, 0) & 0xFFFFFF;
    QElapsedTimer clock;
    clock.start();
    int n = 0;
    do {
        QApplication::processEvents();
        const QImage img = w->PaintBox->grab().toImage();
        n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == c ? 1 : 0;
    } while (n < kDrawn && clock.elapsed() < 10000);
    return n;
}

// With PD_SCREENSHOT_DIR set, the paint box is saved there as <name>.png.
void Shot(TChartWindowFrame* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("PD_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->PaintBox->grab().save(dir + "/" + name + ".png");
}

// The templates editor answered with OK, nothing changed.
void OkUnchanged(ModalDriver& modal)
{
    modal.Expect("ProjGroupingsForm", [](QWidget* f) { Click(static_cast<TProjGroupingsForm*>(f)->OKBtn); });
}

class ChartRedrawTest : public RateWindowTest {
protected:
    void SetUp() override
    {
        RateWindowTest::SetUp();
        if (IsSkipped())
            return;
        RegisterTrendsCvsXCommands();
        RegisterTrendsCvsTCommands();
    }
    void TearDown() override
    {
        analyses_test::CloseChartWindow(TrendsCvsXForm, TChildKind::CvsX);
        analyses_test::CloseChartWindow(TrendsCvsTForm, TChildKind::CvsT);
        UnregisterCommand("TrendsCvsXFormOpen");
        UnregisterCommand("TrendsCvsTFormOpen");
        RateWindowTest::TearDown();
    }
    // The main window active and `w` holding the focus.
    void Activate(QWidget* w)
    {
        MainForm->resize(1400, 900);
        QApplication::setActiveWindow(MainForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
        w->setFocus();
        QElapsedTimer clock;
        clock.start();
        while (!w->hasFocus() && clock.elapsed() < 5000)
            QApplication::processEvents();
        ASSERT_TRUE(w->hasFocus());
    }
    // The series' line made red, the Chart page shown drawn on its Axis
    // page, and the concentration axis chosen by keys.
    void RedChartOnYAxis(TChartWindowFrame* w, pd::ScriptedDialogs& dlg)
    {
        ASSERT_NO_FATAL_FAILURE(Activate(w->PageControl->tabBar()));
        ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Series));
        ASSERT_NO_FATAL_FAILURE(RedSeriesLine(w, dlg));
        ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Chart));
        ASSERT_EQ(w->ChartPages->currentWidget(), w->Pg_Axis);
        ASSERT_GE(SeriesPixels(w), kDrawn);
        ASSERT_NO_FATAL_FAILURE(Activate(w->AxisSelectComboBox));
        gridkeys::Press(Qt::Key_End);
        ASSERT_EQ(w->AxisSelectComboBox->currentText(), "Y-axis");
    }
    // A series of PCE in "2019 Q1" on "Plume Axis" (C vs X and the rate windows).
    static void FlowpathSeries(TChartWindowFrame* w)
    {
        Select(w->StnTemplateComboBox, "Plume Axis");
        Click(w->AddBtn);
        Select(w->ChemicalComboBox, "PCE");
        Select(w->EventComboBox, "2019 Q1");
    }
};

// One chart window of each kind, its series defined.
struct WindowCase {
    const char* Name;
    std::function<TChartWindowFrame*()> Open;
    std::function<QPushButton*(TChartWindowFrame*)> Apply;
};

TEST_F(ChartRedrawTest, TemplateDialogsAndApplyLeaveEveryChartDrawn)
{
    OpenProject();
    pd::ScriptedDialogs dlg; // an unscripted box fails the test
    const std::vector<WindowCase> cases = {
        {"C vs X",
         [] {
             MainForm->MM_CvsX->trigger();
             FlowpathSeries(TrendsCvsXForm);
             return TrendsCvsXForm;
         },
         [](TChartWindowFrame* w) { return w->ApplyBtn; }},
        {"C vs T",
         [] {
             MainForm->MM_CvsT->trigger();
             TTrendsCvsTForm* w = TrendsCvsTForm;
             Click(w->AddBtn);
             Select(w->ChemicalComboBox, "PCE");
             Select(w->StationComboBox, "MW-2");
             EXPECT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Events));
             Click(w->EventChooser->IncAllBtn);
             return w;
         },
         [](TChartWindowFrame* w) { return w->ApplyBtn; }},
        {"tracer",
         [this] {
             MainForm->MM_Tracer->trigger();
             TFO_TracerForm* w = FO_TracerForm;
             Prepare(w, "50");
             Select(w->SeriesTracerComboBox, "Bromide");
             return w;
         },
         [](TChartWindowFrame* w) { return static_cast<TFO_RateForm*>(w)->ChartApplyBtn; }},
        {"Buscheck",
         [] {
             MainForm->MM_Buschek->trigger();
             FlowpathSeries(FO_BuschekForm);
             return FO_BuschekForm;
         },
         [](TChartWindowFrame* w) { return static_cast<TFO_RateForm*>(w)->ChartApplyBtn; }},
    };
    QtWarningsFail warnings;
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TChartWindowFrame* w = c.Open();
        ASSERT_NE(w, nullptr);
        ASSERT_NO_FATAL_FAILURE(Activate(w->PageControl->tabBar()));
        ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Series));
        ASSERT_NO_FATAL_FAILURE(RedSeriesLine(w, dlg));
        ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Chart));
        EXPECT_GE(SeriesPixels(w), kDrawn) << "drawn at first";

        // Series page: "..." beside the template, OK, then the Chart page.
        ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Series));
        {
            ModalDriver modal;
            OkUnchanged(modal);
            Click(w->SB_EditStnTemplate);
        }
        ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Chart));
        EXPECT_GE(SeriesPixels(w), kDrawn) << "after the Series page's template editor";
        Shot(w, QString(c.Name) + "_series_page_editor");

        // Chart page: "..." beside its template, OK: drawn at once.
        {
            ModalDriver modal;
            OkUnchanged(modal);
            Click(w->SB_ChartEditStnTemplate);
        }
        EXPECT_GE(SeriesPixels(w), kDrawn) << "after the Chart page's template editor";

        // The chemical templates edited from the main window's menu while this
        // window stays active: Apply draws the chart.
        {
            ModalDriver modal;
            OkUnchanged(modal);
            MainForm->CM_Templates->trigger();
        }
        QApplication::processEvents();
        Click(c.Apply(w));
        EXPECT_GE(SeriesPixels(w), kDrawn) << "after Apply";
        Shot(w, QString(c.Name) + "_apply");
        for (int cat = 1; cat <= 13; ++cat)
            EXPECT_FALSE(RefreshFlags[cat][w->Elements.RefreshColumn]) << cat;
        EXPECT_EQ(MainForm->MdiArea->activeSubWindow()->widget(), w) << "never switched";
    }
}

// A project without a flowpath template: the C vs X window's "..." creates
// one (New, a name, three wells, OK, OK); a series added and the Chart page
// shown give a drawn chart, and so does Apply.
TEST_F(ChartRedrawTest, CvsXDrawsOverAFlowpathTemplateMadeFromTheWindow)
{
    EditRows("TMP_FLWP.dbf", [](pd::DbfTable&) { return false; });
    for (const QString& f : QDir(proj).entryList({"TMF*"}, QDir::Files))
        QFile::remove(proj + "/" + f);
    OpenProject();
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    QtWarningsFail warnings;
    MainForm->MM_CvsX->trigger();
    TTrendsCvsXForm* w = TrendsCvsXForm;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dlg.texts(),
              QStringList{"You must specify a monitoring station flowpath before evaluating C vs. X trends."});
    ASSERT_NO_FATAL_FAILURE(Activate(w->PageControl->tabBar()));
    {
        ModalDriver modal;
        modal.Expect("ProjGroupingsForm", [](QWidget* f) {
            QPushButton* b = static_cast<TProjGroupingsForm*>(f)->NewBtn;
            QTimer::singleShot(0, b, [b] { Click(b); });
        });
        modal.Expect("GrpItemNameForm", [](QWidget* f) {
            auto* form = static_cast<TGrpItemNameForm*>(f);
            QTest::keyClicks(form->NameEditBox, "Short Axis");
            Click(form->OKBtn);
        });
        modal.Expect("ProjTemplateItemsForm", [](QWidget* f) {
            auto* form = static_cast<TProjTemplateItemsForm*>(f);
            QListWidget* src = form->Chooser->SrcList;
            for (int i = 0; i < src->count(); ++i)
                src->item(i)->setSelected(QStringList{"MW-2", "MW-3", "MW-4"}.contains(src->item(i)->text()));
            Click(form->Chooser->IncludeBtn);
            EXPECT_EQ(form->Chooser->DestList->count(), 3);
            Click(form->OKBtn);
        });
        OkUnchanged(modal);
        Click(w->SB_EditStnTemplate);
    }
    EXPECT_EQ(w->StnTemplateComboBox->currentText(), "Short Axis");
    Click(w->AddBtn);
    Select(w->ChemicalComboBox, "PCE");
    Select(w->EventComboBox, "2019 Q1");
    ASSERT_NO_FATAL_FAILURE(RedSeriesLine(w, dlg));
    ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Chart));
    EXPECT_GE(SeriesPixels(w), kDrawn);
    EXPECT_EQ(w->Series[1].PointCount, 3);
    Shot(w, "cvsx_new_template");
    Click(w->ApplyBtn);
    EXPECT_GE(SeriesPixels(w), kDrawn);
    EXPECT_EQ(MainForm->MdiArea->activeSubWindow()->widget(), w) << "never switched";
    EXPECT_EQ(dlg.texts().size(), 1);
}

// C vs T: "Apply to All Series" on the Chart page puts every series at
// another station; the chart is drawn over that station's values and the
// Axis page's boxes show the concentration axis as drawn.
TEST_F(ChartRedrawTest, AxisBoxesFollowTheStationAppliedToAllSeries)
{
    OpenProject();
    pd::ScriptedDialogs dlg; // an unscripted box fails the test
    QtWarningsFail warnings;
    MainForm->MM_CvsT->trigger();
    TTrendsCvsTForm* w = TrendsCvsTForm;
    ASSERT_NE(w, nullptr);
    Click(w->AddBtn);
    Select(w->ChemicalComboBox, "PCE");
    Select(w->StationComboBox, "MW-2");
    ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Events));
    Click(w->EventChooser->IncAllBtn);
    ASSERT_NO_FATAL_FAILURE(RedChartOnYAxis(w, dlg));
    const auto shown = [w] { return QStringList{w->AxisMinEdit->text(), w->AxisMaxEdit->text()}; };
    const auto drawn = [w] {
        return QStringList{FloatToStr(w->DrawnChart.LeftAxis.Min), FloatToStr(w->DrawnChart.LeftAxis.Max)};
    };
    EXPECT_EQ(shown(), drawn());
    const QStringList before = drawn();

    // The last station of the chart page's apply-to-all combo, by keys.
    ASSERT_NO_FATAL_FAILURE(Activate(w->StationComboBox3));
    gridkeys::Press(Qt::Key_End);
    const QString station = w->StationComboBox3->currentText();
    ASSERT_NE(station, "MW-2");
    EXPECT_EQ(w->Series[1].Title, "1.  PCE:  " + station);
    ASSERT_GE(SeriesPixels(w), kDrawn);
    Shot(w, "cvst_station_applied");
    ASSERT_NE(drawn(), before) << "the other station's values give another axis";
    EXPECT_EQ(shown(), drawn());
}

// C vs X: a maximum typed into the Axis page and left with Tab, then its
// "Auto" box ticked again by Space: each time the boxes show the
// concentration axis as drawn.
TEST_F(ChartRedrawTest, AxisBoxesShowTheAxisDrawnAfterTypingAndAuto)
{
    OpenProject();
    pd::ScriptedDialogs dlg; // an unscripted box fails the test
    QtWarningsFail warnings;
    MainForm->MM_CvsX->trigger();
    TTrendsCvsXForm* w = TrendsCvsXForm;
    ASSERT_NE(w, nullptr);
    FlowpathSeries(w);
    ASSERT_NO_FATAL_FAILURE(RedChartOnYAxis(w, dlg));
    const TgChartAxis& drawn = w->DrawnChart.LeftAxis;
    ASSERT_EQ(drawn.Max, 100.0);

    ASSERT_NO_FATAL_FAILURE(Activate(w->AxisMaxEdit));
    gridkeys::Press(Qt::Key_A, Qt::ControlModifier);
    gridkeys::Type("500");
    gridkeys::Press(Qt::Key_Tab);
    ASSERT_TRUE(w->AxisAutoMaxCheckBox->hasFocus());
    ASSERT_GE(SeriesPixels(w), kDrawn);
    EXPECT_EQ(drawn.Max, 500.0);
    EXPECT_EQ(w->AxisMaxEdit->text(), "500");
    EXPECT_FALSE(w->AxisAutoMaxCheckBox->isChecked());

    gridkeys::Press(Qt::Key_Space);
    ASSERT_GE(SeriesPixels(w), kDrawn);
    EXPECT_TRUE(drawn.AutoMax);
    EXPECT_EQ(drawn.Max, 100.0);
    EXPECT_EQ(w->AxisMaxEdit->text(), "100");
    EXPECT_TRUE(w->AxisAutoMaxCheckBox->isChecked());
}

} // namespace
