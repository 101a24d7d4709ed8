// The chart windows keep their chart drawn after changes made from the window
// itself, without switching windows: the templates editor opened by a "..."
// button and closed with OK (which marks the window's own change flags), and
// Apply after an editor of the main window marked them. An editor opened from
// the main window's menus reaches the active chart window as soon as it
// closes. And the axis boxes show the axis drawn after "Apply to All Series".
// Driven by mouse clicks and keys on a private copy of the example site; a Qt
// warning fails the test.
#include "DbfGrid.h"
#include "GrpItemName.h"
#include "NumberFormat.h"
#include "ProjChemicals.h"
#include "ProjGroupings.h"
#include "ProjRounds.h"
#include "ProjRoundsDesc.h"
#include "ProjStations.h"
#include "ProjTemplateItems.h"
#include "RateFormTestSupport.h"
#include "TrendsCvsTForm.h"
#include "TrendsCvsXForm.h"
#include "TwoListChooser.h"

#include "../../testsupport/FailOnQtWarnings.h"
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

// In the templates editor on flowpaths: New, the name "Short Axis", the wells
// MW-2, MW-3 and MW-4 included, OK, and OK in the editor.
void MakeShortAxis(ModalDriver& modal)
{
    modal.Expect("ProjGroupingsForm", [](QWidget* f) {
        auto* form = static_cast<TProjGroupingsForm*>(f);
        EXPECT_EQ(form->GrpTypeComboBox->currentText(), "Flowpaths");
        QPushButton* b = form->NewBtn;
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
}

QStringList Items(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// The grid row whose `field` reads `text`; -1 when none.
int GridRow(TDbfGrid* grid, const QString& field, const QString& text)
{
    for (int r = 0; r < grid->RowCount(); ++r)
        if (grid->CellText(r, field).trimmed() == text)
            return r;
    return -1;
}

// In a list editor: the name `from` in column 0 becomes `to`, then OK.
void RenameAndOk(TListEditorForm* f, TDbfGrid* grid, const QString& field, const QString& from, const QString& to)
{
    const int row = GridRow(grid, field, from);
    ASSERT_GE(row, 0) << from.toStdString();
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(row, 0), to));
    Click(f->OKBtn);
}

class ChartRedrawTest : public FourChartWindowsTest {
protected:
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
    // The C vs X window opened by its menu item, its flowpath series drawn red on the Y axis.
    void OpenRedCvsX(pd::ScriptedDialogs& dlg)
    {
        MainForm->MM_CvsX->trigger();
        ASSERT_NE(TrendsCvsXForm, nullptr);
        FlowpathSeries(TrendsCvsXForm);
        ASSERT_NO_FATAL_FAILURE(RedChartOnYAxis(TrendsCvsXForm, dlg));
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
    FailOnQtWarnings warnings;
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
        // window stays active: their marks are taken in as the editor closes,
        // the chart stays drawn, and so does it after Apply.
        {
            ModalDriver modal;
            OkUnchanged(modal);
            MainForm->CM_Templates->trigger();
        }
        EXPECT_FALSE(RefreshFlags[rcChemicalTemplates][w->Elements.RefreshColumn]) << "taken in at once";
        EXPECT_GE(SeriesPixels(w), kDrawn) << "after the main window's templates editor";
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
    FailOnQtWarnings warnings;
    MainForm->MM_CvsX->trigger();
    TTrendsCvsXForm* w = TrendsCvsXForm;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dlg.texts(),
              QStringList{"You must specify a monitoring station flowpath before evaluating C vs. X trends."});
    ASSERT_NO_FATAL_FAILURE(Activate(w->PageControl->tabBar()));
    {
        ModalDriver modal;
        MakeShortAxis(modal);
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

// LUXOREL > Flowpaths while the C vs X window stays active: the flowpath made
// there is in both of the window's flowpath lists as soon as the editor
// closes, and choosing it by keys draws the chart over its three wells. The
// editor closed without a change rebuilds nothing.
TEST_F(ChartRedrawTest, AFlowpathMadeFromTheMainMenuReachesTheActiveCvsXWindow)
{
    OpenProject();
    pd::ScriptedDialogs dlg; // an unscripted box fails the test
    FailOnQtWarnings warnings;
    ASSERT_NO_FATAL_FAILURE(OpenRedCvsX(dlg));
    TTrendsCvsXForm* w = TrendsCvsXForm;
    ASSERT_EQ(Items(w->StnTemplateComboBox), QStringList{"Plume Axis"});
    ASSERT_TRUE(TMainForm::MenuVisible(MainForm->PelkDozaRorMenu));
    ASSERT_TRUE(MainForm->MM_Flowpaths->isVisible());

    // Closed with its close box: nothing marked, nothing rebuilt.
    w->Modified = false;
    {
        ModalDriver modal;
        modal.Expect("ProjGroupingsForm", [](QWidget* f) { static_cast<QDialog*>(f)->reject(); });
        MainForm->MM_Flowpaths->trigger();
    }
    EXPECT_FALSE(w->Modified) << "rebuilt after an editor that changed nothing";
    EXPECT_TRUE(w->Stored.Valid);

    {
        ModalDriver modal;
        MakeShortAxis(modal);
        ASSERT_TRUE(MainForm->MM_Flowpaths->isEnabled());
        MainForm->MM_Flowpaths->trigger();
    }
    ASSERT_EQ(MainForm->MdiArea->activeSubWindow()->widget(), w) << "never switched";
    EXPECT_EQ(Items(w->StnTemplateComboBox), (QStringList{"Plume Axis", "Short Axis"}));
    EXPECT_EQ(Items(w->ChartStnTemplateComboBox), (QStringList{"Plume Axis", "Short Axis"}));
    for (int cat = 1; cat <= 13; ++cat)
        EXPECT_FALSE(RefreshFlags[cat][rwCvsX]) << cat;
    EXPECT_GE(SeriesPixels(w), kDrawn) << "the chart page stays drawn";

    ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Series));
    ASSERT_TRUE(gridkeys::FocusReady(w->StnTemplateComboBox));
    gridkeys::Press(Qt::Key_End);
    EXPECT_EQ(w->StnTemplateComboBox->currentText(), "Short Axis");
    EXPECT_EQ(w->ChartStnTemplateComboBox->currentText(), "Short Axis");
    ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Chart));
    EXPECT_GE(SeriesPixels(w), kDrawn);
    EXPECT_EQ(w->Series[1].PointCount, 3);
    Shot(w, "cvsx_flowpath_from_main_menu");
    EXPECT_EQ(MainForm->MdiArea->activeSubWindow()->widget(), w) << "never switched";
}

// Other editors of the main window's menus, each closed with OK while the C
// vs X window stays active on its Chart page: the window takes in the change
// at once and its chart stays drawn.
TEST_F(ChartRedrawTest, EditorsOfTheMainMenusReachTheActiveChartWindow)
{
    OpenProject();
    pd::ScriptedDialogs dlg; // an unscripted box fails the test
    FailOnQtWarnings warnings;
    ASSERT_NO_FATAL_FAILURE(OpenRedCvsX(dlg));
    TTrendsCvsXForm* w = TrendsCvsXForm;

    struct EditorCase {
        const char* Name;
        QAction* Item;
        std::function<void(ModalDriver&)> Drive;
        std::function<void()> Check; // what the window shows of the change
    };
    auto stationNames = [w] {
        QStringList l;
        for (int i = 1; i <= w->StationCount; ++i)
            l << w->Stations[size_t(i)].Name.trimmed();
        return l;
    };
    const std::vector<EditorCase> cases = {
        {"stations", MainForm->SM_List,
         [](ModalDriver& modal) {
             modal.Expect("ProjStationsForm", [](QWidget* f) {
                 auto* form = static_cast<TProjStationsForm*>(f);
                 RenameAndOk(form, form->StationsDBGrid, "STN_NAME", "MW-3", "MW-3R");
             });
         },
         [&] {
             EXPECT_TRUE(stationNames().contains("MW-3R")) << stationNames().join(", ").toStdString();
             EXPECT_FALSE(stationNames().contains("MW-3"));
         }},
        {"chemicals", MainForm->CM_List,
         [](ModalDriver& modal) {
             modal.Expect("ProjChemicalsForm", [](QWidget* f) {
                 auto* form = static_cast<TProjChemicalsForm*>(f);
                 RenameAndOk(form, form->ChemicalsDBGrid, "CHEM_SNAME", "PCE", "PCE-total");
             });
         },
         [w] {
             EXPECT_TRUE(Items(w->ChemicalComboBox).contains("PCE-total"));
             EXPECT_EQ(w->ChemicalComboBox->currentText(), "PCE-total");
         }},
        {"events", MainForm->CM_Rounds,
         [](ModalDriver& modal) {
             modal.Expect("ProjRoundsForm", [&modal](QWidget* f) {
                 auto* chooser = static_cast<TProjRoundsForm*>(f);
                 // The list editor runs in the chooser's own loop.
                 QTimer::singleShot(0, chooser, [&modal, chooser] {
                     modal.Expect("ProjRoundsDescForm", [](QWidget* f2) {
                         auto* form = static_cast<TProjRoundsDescForm*>(f2);
                         RenameAndOk(form, form->RoundDBGrid, "RNC_DESC", "2019 Q1", "2019 Spring");
                     });
                     Click(chooser->SB_Rounds);
                     Click(chooser->CloseBtn);
                 });
             });
         },
         [w] {
             EXPECT_TRUE(Items(w->EventComboBox).contains("2019 Spring"));
             EXPECT_EQ(w->EventComboBox->currentText(), "2019 Spring");
         }},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            ModalDriver modal;
            c.Drive(modal);
            c.Item->trigger();
        }
        ASSERT_EQ(MainForm->MdiArea->activeSubWindow()->widget(), w) << "never switched";
        for (int cat = 1; cat <= 13; ++cat)
            EXPECT_FALSE(RefreshFlags[cat][rwCvsX]) << cat;
        c.Check();
        EXPECT_GE(SeriesPixels(w), kDrawn);
        Shot(w, QString("cvsx_after_") + c.Name);
    }
}

// A chemical renamed in the chemicals editor: the tracer window's tracer boxes
// show the new name, as its chemical boxes do, and keep the chosen tracer;
// the editor opened from the main window's menu while the tracer window stays
// active, and from the project window before the tracer window is active again.
TEST_F(ChartRedrawTest, TracerBoxesFollowARenamedChemical)
{
    OpenProject();
    pd::ScriptedDialogs dlg; // an unscripted box fails the test
    FailOnQtWarnings warnings;
    MainForm->MM_Tracer->trigger();
    TFO_TracerForm* w = FO_TracerForm;
    ASSERT_NE(w, nullptr);
    Prepare(w, "50");
    Select(w->SeriesTracerComboBox, "Bromide");
    const QString tracer = w->TracerID;
    ASSERT_NE(tracer, "00000");
    ASSERT_NO_FATAL_FAILURE(Activate(w->PageControl->tabBar()));
    ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Series));

    QMdiSubWindow* tracerWindow = MainForm->FindChild(TChildKind::Tracer);
    QMdiSubWindow* projectWindow = MainForm->FindChild(TChildKind::SiteMap);
    const struct {
        const char* From;
        const char* To;
        bool FromProjectWindow;
    } renames[] = {{"Bromide", "Bromide-ion", false}, {"Bromide-ion", "Br", true}};
    for (const auto& r : renames) {
        SCOPED_TRACE(r.To);
        if (r.FromProjectWindow)
            MainForm->MdiArea->setActiveSubWindow(projectWindow);
        {
            ModalDriver modal;
            modal.Expect("ProjChemicalsForm", [&r](QWidget* f) {
                auto* form = static_cast<TProjChemicalsForm*>(f);
                RenameAndOk(form, form->ChemicalsDBGrid, "CHEM_SNAME", r.From, r.To);
            });
            MainForm->CM_List->trigger();
        }
        if (r.FromProjectWindow)
            MainForm->MdiArea->setActiveSubWindow(tracerWindow);
        ASSERT_EQ(MainForm->MdiArea->activeSubWindow(), tracerWindow);
        EXPECT_TRUE(Items(w->ChemicalComboBox).contains(r.To));
        for (QComboBox* c : {w->SeriesTracerComboBox, w->WellPairTracerComboBox, w->ConcTracerComboBox,
                             w->RatesTracerComboBox}) {
            EXPECT_EQ(c->currentText(), QString(r.To));
            EXPECT_FALSE(Items(c).contains(r.From));
        }
        EXPECT_EQ(w->TracerID, tracer);
        for (int cat = 1; cat <= 13; ++cat)
            EXPECT_FALSE(RefreshFlags[cat][rwTracer]) << cat;
    }
}

// A chemical renamed from the project window while a chart window shows its
// data page: activating the chart window again shows the new name at the head
// of the series' column at once, without showing another page first.
TEST_F(ChartRedrawTest, DataPageHeadFollowsAChemicalRenamedElsewhere)
{
    OpenProject();
    pd::ScriptedDialogs dlg; // an unscripted box fails the test
    FailOnQtWarnings warnings;
    QString name = "PCE";
    const struct {
        const char* Name;
        QAction* Item;
        TChildKind Kind;
        std::function<TChartWindowFrame*()> Window;
        std::function<void(TChartWindowFrame*)> Define;
    } cases[] = {
        {"C vs X", MainForm->MM_CvsX, TChildKind::CvsX, [] { return TrendsCvsXForm; },
         [&name](TChartWindowFrame* w) {
             Select(w->StnTemplateComboBox, "Plume Axis");
             Click(w->AddBtn);
             Select(w->ChemicalComboBox, name);
             Select(w->EventComboBox, "2019 Q1");
         }},
        {"C vs T", MainForm->MM_CvsT, TChildKind::CvsT, [] { return TrendsCvsTForm; },
         [&name](TChartWindowFrame* w) {
             auto* t = static_cast<TTrendsCvsTForm*>(w);
             Click(t->AddBtn);
             Select(t->ChemicalComboBox, name);
             Select(t->StationComboBox, "MW-2");
             ASSERT_NO_FATAL_FAILURE(ShowPage(t, t->Pg_Events));
             Click(t->EventChooser->IncAllBtn);
         }},
        {"tracer", MainForm->MM_Tracer, TChildKind::Tracer, [] { return FO_TracerForm; },
         [&name](TChartWindowFrame* w) {
             Select(w->StnTemplateComboBox, "Plume Axis");
             Click(w->AddBtn);
             Select(w->ChemicalComboBox, name);
             Select(w->EventComboBox, "2019 Q1");
             Select(static_cast<TFO_RateForm*>(w)->SeriesTracerComboBox, "Bromide");
         }},
        {"Buscheck", MainForm->MM_Buschek, TChildKind::Buschek, [] { return FO_BuschekForm; },
         [&name](TChartWindowFrame* w) {
             Select(w->StnTemplateComboBox, "Plume Axis");
             Click(w->AddBtn);
             Select(w->ChemicalComboBox, name);
             Select(w->EventComboBox, "2019 Q1");
         }},
    };
    QMdiSubWindow* projectWindow = MainForm->FindChild(TChildKind::SiteMap);
    ASSERT_NE(projectWindow, nullptr);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Item->trigger();
        TChartWindowFrame* w = c.Window();
        ASSERT_NE(w, nullptr);
        ASSERT_NO_FATAL_FAILURE(Activate(w->PageControl->tabBar()));
        ASSERT_NO_FATAL_FAILURE(c.Define(w));
        ASSERT_NO_FATAL_FAILURE(ShowPage(w, w->Pg_Data));
        const auto head = [w] { return w->DataGrid->item(1, 2) ? w->DataGrid->item(1, 2)->text() : QString(); };
        ASSERT_EQ(head(), name);

        const QString renamed = "PCE-" + QString::number(++n);
        MainForm->MdiArea->setActiveSubWindow(projectWindow);
        {
            ModalDriver modal;
            modal.Expect("ProjChemicalsForm", [&](QWidget* f) {
                auto* form = static_cast<TProjChemicalsForm*>(f);
                RenameAndOk(form, form->ChemicalsDBGrid, "CHEM_SNAME", name, renamed);
            });
            MainForm->CM_List->trigger();
        }
        name = renamed;
        MainForm->MdiArea->setActiveSubWindow(MainForm->FindChild(c.Kind));
        QApplication::processEvents();
        ASSERT_EQ(MainForm->MdiArea->activeSubWindow()->widget(), w);
        ASSERT_EQ(w->PageControl->currentWidget(), w->Pg_Data);
        EXPECT_EQ(head(), renamed);
        EXPECT_EQ(w->ChemicalComboBox->currentText(), renamed);
        analyses_test::CloseChartWindow(w, c.Kind);
    }
}

// C vs T: "Apply to All Series" on the Chart page puts every series at
// another station; the chart is drawn over that station's values and the
// Axis page's boxes show the concentration axis as drawn.
TEST_F(ChartRedrawTest, AxisBoxesFollowTheStationAppliedToAllSeries)
{
    OpenProject();
    pd::ScriptedDialogs dlg; // an unscripted box fails the test
    FailOnQtWarnings warnings;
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
    FailOnQtWarnings warnings;
    ASSERT_NO_FATAL_FAILURE(OpenRedCvsX(dlg));
    TTrendsCvsXForm* w = TrendsCvsXForm;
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
