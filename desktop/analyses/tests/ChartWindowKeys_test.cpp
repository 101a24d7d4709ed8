// The four chart windows walked by keys alone on a private copy of the example
// site: on every page (and every sub-page of the Chart page) Tab from the
// page's tab through to the last control, and Shift+Tab back, give the
// controls in the order the eye reads them (a column of boxes top to bottom,
// then the next column; in a box top to bottom, left to right). A grid lets
// Tab leave it past its last cell (Shift+Tab before its first), so the
// controls after it are reached.
#include "RateFormTestSupport.h"
#include "TrendsCvsTForm.h"
#include "TrendsCvsXForm.h"
#include "TwoListChooser.h"

#include "../../testsupport/GridKeys.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <cstring>

using namespace rates_test;

namespace {

// A control paired with the text used for it in failure messages; Describe looks controls up by
// pointer, and CheckPages treats consecutive entries with the same Name as one tab stop.
struct Named {
    const char* Name;
    QWidget* Widget;
};
// Needs a variable `w` in scope where it is used; the member text is stringized as written, so
// `M(EventChooser->IncludeBtn)` is named "EventChooser->IncludeBtn".
#define M(member) Named{#member, w->member}

// One page to walk: Page is made current in PageControl, SubPage (when not null) in ChartPages,
// and Order may list controls that cannot take Tab at the moment, which CheckPages then leaves out
// of the expected stops.
struct PageCase {
    QString Name;
    QWidget* Page;
    QWidget* SubPage; // the Chart page's sub-page shown, or none
    std::vector<Named> Order; // the page's controls as the eye reads them
};

// Gives the listed name when `f` is in `known`; otherwise the class name plus a button's text in
// quotes, for example QPushButton "OK", so an unlisted stop is still recognisable in a message.
QString Describe(const QWidget* f, const std::vector<Named>& known)
{
    if (!f)
        return "(no focus)";
    for (const Named& n : known)
        if (n.Widget == f)
            return n.Name;
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(f))
        text = " \"" + b->text() + "\"";
    return QString::fromLatin1(f->metaObject()->className()) + text;
}

// Visible, enabled, and a focus policy containing the TabFocus bit (TabFocus or StrongFocus); a
// ClickFocus or NoFocus control is never a stop.
bool TakesTab(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

class ChartKeysTest : public FourChartWindowsTest {
protected:
    // Presses Tab (with `modifiers`) until the focus leaves `page`, noting
    // each control it reaches inside (a grid once however many cells it
    // walks). False when it never leaves.
    static bool Walk(QWidget* page, Qt::KeyboardModifiers modifiers, std::vector<QWidget*>& reached)
    {
        // The bound of 2000 presses ends the walk if the focus keeps cycling inside the page, and
        // leaves room for a grid that Tab walks cell by cell.
        for (int presses = 0; presses < 2000; ++presses) {
            gridkeys::Press(Qt::Key_Tab, modifiers);
            QWidget* f = QApplication::focusWidget();
            // Leaving the page, to the window's tab bar or to nothing, ends a successful walk;
            // controls below a Chart sub-page are still inside Pg_Chart and so still noted.
            if (!f || !page->isAncestorOf(f))
                return true;
            // Only repeats in a row are folded, so a grid holding the focus over many cells counts
            // once, while a control reached again later is noted twice and shows up as a mismatch.
            if (reached.empty() || reached.back() != f)
                reached.push_back(f);
        }
        return false;
    }

    // Compares lists of names rather than pointers, so a mismatch prints both orders readably and
    // any radio button of a group matches, since each reports the group's name.
    void CheckPages(TChartWindowFrame* w, const std::vector<PageCase>& pages)
    {
        // TakesTab drops controls that are not visible, so the expected stops depend on what this
        // window size lets the layout show.
        MainForm->resize(1600, 1000);
        for (const PageCase& c : pages) {
            SCOPED_TRACE(c.Name.toStdString());
            w->PageControl->setCurrentWidget(c.Page);
            if (c.SubPage)
                w->ChartPages->setCurrentWidget(c.SubPage);
            // Lets the page switch take effect before isVisible is read in TakesTab.
            QApplication::processEvents();
            std::vector<QWidget*> expected;
            // Starts empty so the first entry is never taken for a repeat; names made by M are
            // never empty.
            const char* last = "";
            for (const Named& n : c.Order) {
                ASSERT_NE(n.Widget, nullptr) << n.Name;
                // A control that sits on another page fails here, by name, rather than as a
                // confusing difference in the walk.
                ASSERT_TRUE(c.Page->isAncestorOf(n.Widget)) << n.Name;
                // A choice of radio buttons (entries of one name) is one stop.
                if (TakesTab(n.Widget) && std::strcmp(n.Name, last) != 0)
                    expected.push_back(n.Widget);
                last = n.Name;
            }
            // With fewer than two stops the order itself would go untested.
            ASSERT_GE(expected.size(), 2u);
            auto names = [&](const std::vector<QWidget*>& list) {
                QStringList l;
                for (QWidget* f : list)
                    l << Describe(f, c.Order);
                return l;
            };

            // The walk starts on the window's page tab, so the first Tab goes to the page's first
            // control.
            ASSERT_TRUE(gridkeys::FocusReady(w->PageControl->tabBar()));
            std::vector<QWidget*> forward;
            EXPECT_TRUE(Walk(c.Page, Qt::NoModifier, forward))
                << "Tab never left " << Describe(forward.back(), c.Order).toStdString();
            EXPECT_EQ(names(forward), names(expected));

            // Back from where Tab left the page.
            std::vector<QWidget*> backward;
            EXPECT_TRUE(Walk(c.Page, Qt::ShiftModifier, backward))
                << "Shift+Tab never left " << Describe(backward.back(), c.Order).toStdString();
            // Shift+Tab starts just past the last control, where forward Tab left the page, so
            // with stops A, B, C the backward walk must give C, B, A.
            std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(names(backward), names(expected));
        }
    }

    // The sub-pages of the Chart page: the controls of `sub` first, then the
    // apply-to-all and template boxes and Apply under them.
    static std::vector<PageCase> ChartPages(TChartWindowFrame* w, std::vector<Named> below,
                                            std::vector<std::pair<QWidget*, std::vector<Named>>> subs)
    {
        std::vector<PageCase> pages;
        // Each sub-page's order is its ChartPages tab, then its own controls, then the `below`
        // controls shared by every sub-page; the case is named from the tab text, for example
        // "Chart > Axis", and its Page is always Pg_Chart.
        for (auto& [sub, own] : subs) {
            std::vector<Named> order{{"ChartPages tab", w->ChartPages->tabBar()}};
            order.insert(order.end(), own.begin(), own.end());
            order.insert(order.end(), below.begin(), below.end());
            pages.push_back({"Chart > " + w->ChartPages->tabText(w->ChartPages->indexOf(sub)), w->Pg_Chart, sub,
                             order});
        }
        return pages;
    }
    static std::vector<std::pair<QWidget*, std::vector<Named>>> FrameSubPages(TChartWindowFrame* w,
                                                                               std::vector<Named> axisAfter = {})
    {
        // The Axis sub-page's boxes in reading order: the axis chooser, then each value box
        // followed by its Auto box, then the tick, grid, log and reverse boxes.
        std::vector<Named> axis{M(AxisSelectComboBox),       M(AxisMinEdit),           M(AxisAutoMinCheckBox),
                                M(AxisMaxEdit),              M(AxisAutoMaxCheckBox),   M(AxisMajorUnitEdit),
                                M(AxisAutoMajorUnitCheckBox), M(AxisMinorUnitEdit),     M(AxisAutoMinorUnitCheckBox),
                                M(AxisMajorTickCheckBox),    M(AxisMinorTickCheckBox), M(AxisMajorGridCheckBox),
                                M(AxisMinorGridCheckBox),    M(AxisLogScaleCheckBox),  M(AxisReverseCheckBox)};
        // Rate windows pass ChartApplyBtn here, so their Apply comes right after the Axis boxes;
        // the trend windows instead put ApplyBtn last in `below`.
        axis.insert(axis.end(), axisAfter.begin(), axisAfter.end());
        return {
            {w->Pg_Titles,
             {M(ChartTitleEdit), M(XTitleEdit), M(YTitleEdit), M(ChartTitleFontBtn), M(AxisTitleFontBtn)}},
            {w->Pg_Axis, axis},
            {w->Pg_NonDetects, {M(NDComboBox), M(NDdesigComboBox), M(NDsymbolComboBox)}},
            {w->Pg_Legend,
             {M(ShowLegendCheckBox), M(LegendAlignmentComboBox), M(SeriesComboBox), M(LegendTitleEdit),
              M(LegendApplyBtn), M(ShowXaxisLabelsCheckBox)}},
        };
    }
    // The series panel of the Series page, `definition` its Definition box.
    static std::vector<Named> SeriesPanel(TChartWindowFrame* w, std::vector<Named> definition)
    {
        // The series list and its buttons, then the name box, the window's Definition boxes, and
        // the display options after them.
        std::vector<Named> order{M(SeriesListBox), M(AddBtn), M(DeleteBtn), M(SB_Up), M(SB_Down), M(SeriesNameEdit)};
        order.insert(order.end(), definition.begin(), definition.end());
        for (const Named& n : {M(SeriesShowCheckBox), M(SeriesLinesCheckBox), M(SeriesLineStyleComboBox),
                               M(SB_LineWeightUp), M(SB_LineWeightDown), M(SymSameAsLineColor),
                               M(SymShapeComboBox), M(ShowMCLCheckBox)})
            order.push_back(n);
        return order;
    }
    static std::vector<Named> Concat(std::initializer_list<std::vector<Named>> parts)
    {
        std::vector<Named> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    std::vector<PageCase> CvsXPages(TTrendsCvsXForm* w)
    {
        std::vector<PageCase> pages{
            {"Series", w->Pg_Series, nullptr,
             Concat({{M(StnTemplateComboBox), M(SB_EditStnTemplate), M(ChemTemplateComboBox), M(SB_EditChemTemplate),
                      M(ConcUnitsComboBox), M(LengthUnitsComboBox)},
                     SeriesPanel(w, {M(ChemicalComboBox), M(EventComboBox)})})},
            {"Data", w->Pg_Data, nullptr,
             {M(ConcUnitsComboBox2), M(LengthUnitsComboBox2), M(DataApplyChemComboBox), M(DataApplyEventComboBox),
              M(DataGrid)}},
        };
        // The Chart sub-pages follow the Series and Data pages, with the apply-to-all boxes for
        // chemical and event below each sub-page.
        for (PageCase& c : ChartPages(w,
                                      {M(ChartApplyChemComboBox), M(ChartApplyEventComboBox),
                                       M(ChartStnTemplateComboBox), M(SB_ChartEditStnTemplate), M(ApplyBtn)},
                                      FrameSubPages(w)))
            pages.push_back(c);
        return pages;
    }

    std::vector<PageCase> CvsTPages(TTrendsCvsTForm* w)
    {
        std::vector<PageCase> pages{
            {"Series", w->Pg_Series, nullptr,
             Concat({{M(StnTemplateComboBox), M(SB_EditStnTemplate), M(ChemTemplateComboBox), M(SB_EditChemTemplate),
                      M(ConcUnitsComboBox), M(TimeUnitsComboBox)},
                     SeriesPanel(w, {M(ChemicalComboBox), M(StationComboBox)})})},
            {"Events", w->Pg_Events, nullptr,
             {M(RndSrcList), M(EventChooser->IncludeBtn), M(EventChooser->IncAllBtn), M(EventChooser->ExcludeBtn),
              M(EventChooser->ExcAllBtn), M(RndDestList), M(EventLabelComboBox)}},
            {"Data", w->Pg_Data, nullptr,
             {M(ConcUnitsComboBox2), M(TimeUnitsComboBox2), M(DataApplyChemComboBox), M(StationComboBox2),
              M(DataGrid)}},
        };
        // C vs T has a station box (StationComboBox3) where C vs X has an event box among the
        // controls below each sub-page.
        for (PageCase& c : ChartPages(w,
                                      {M(ChartApplyChemComboBox), M(StationComboBox3), M(ChartStnTemplateComboBox),
                                       M(SB_ChartEditStnTemplate), M(ApplyBtn)},
                                      FrameSubPages(w)))
            pages.push_back(c);
        return pages;
    }

    // The series' regression line drawn: every control of the Regression
    // sub-page shown.
    static void RegressionLineShown(TFO_RateForm* w)
    {
        // The Chart page is made current; the Regression sub-page need not be, which is why the
        // check below uses isHidden rather than isVisible.
        w->PageControl->setCurrentWidget(w->Pg_Chart);
        // Series titles are compared after trimming, so the choice is made by the trimmed title of
        // series 1.
        Select(w->RegressionSeriesComboBox, w->Series[1].Title.trimmed());
        // Fails before the walk if choosing the series did not show the regression controls, which
        // would otherwise drop out of the Regression sub-page's stops.
        ASSERT_FALSE(w->SlopeEditBox->isHidden());
    }

    std::vector<PageCase> RatePages(TFO_RateForm* w)
    {
        std::vector<Named> velocity;
        // Every button of the group gets the same name, so the whole group counts as one stop,
        // matching Tab's single stop in a radio group.
        for (QAbstractButton* b : w->vInputRadioGroup->buttons())
            velocity.push_back({"vInputRadioGroup", b});
        for (const Named& n : {M(kinConductivityEditBox), M(kinGradientEditBox), M(kinPorosityEditBox),
                               M(SB_kinVelocityCalc), M(kinVelocityEditBox), M(qnDischargeEditBox),
                               M(qnPorosityEditBox), M(SB_qnVelocityCalc), M(qnVelocityEditBox), M(vVelocityEditBox),
                               M(vInputLengthUnitsComboBox), M(vInputTimeUnitsComboBox), M(focEditBox),
                               M(BulkDensityEditBox), M(TotalPorosityEditBox), M(RetardationCheckBox),
                               M(DispersivityEditBox), M(KocGrid), M(KocGridApplyBtn)})
            velocity.push_back(n);
        std::vector<PageCase> pages{
            {"Series", w->Pg_Series, nullptr,
             Concat({{M(StnTemplateComboBox), M(SB_EditStnTemplate), M(ChemTemplateComboBox), M(SB_EditChemTemplate),
                      M(ConcUnitsComboBox), M(LengthUnitsComboBox), M(SeriesTracerComboBox),
                      M(SeriesTravelTimeComboBox)},
                     SeriesPanel(w, {M(ChemicalComboBox), M(EventComboBox)})})},
            {"Velocity", w->Pg_Velocity, nullptr, velocity},
            {"Well Pairs", w->Pg_WellPairs, nullptr,
             {M(WellAComboBox), M(WellBComboBox), M(DistanceEditBox), M(WellPairTracerComboBox),
              M(WellPairHalogenCheckBox), M(TravelTimeEditBox), M(focEditBox2), M(DispersivityEditBox2),
              M(RetardationCheckBox2), M(WellPairRateComboBox), M(WellPairHalfLifeComboBox),
              M(WellPairTravelTimeComboBox), M(WellPairNDComboBox), M(WellPairApplyBtn), M(WellPairGrid)}},
            {"Concentrations", w->Pg_Data, nullptr,
             {M(ConcUnitsComboBox2), M(LengthUnitsComboBox2), M(DataApplyChemComboBox), M(DataApplyEventComboBox),
              M(ConcTracerComboBox), M(DataGridConcOptionsComboBox), M(DataGrid)}},
            {"Rates", w->Pg_Rates, nullptr,
             {M(RatesStnTemplateComboBox), M(RetardationCheckBox3), M(focEditBox3), M(DispersivityEditBox3),
              M(RatesTracerComboBox), M(RatesHalogenCheckBox), M(FlowpathRatesApplyBtn), M(RatesRateComboBox),
              M(RatesHalfLifeComboBox), M(FlowpathRatesGrid)}},
        };
        // The rate windows add the Regression sub-page after the four shared sub-pages.
        auto subs = FrameSubPages(w, {M(ChartApplyBtn)});
        subs.push_back({w->Pg_Regression,
                        {M(RegressionSeriesComboBox), M(RegressionLineStyleComboBox), M(SB_LineWeightUp2),
                         M(SB_LineWeightDown2), M(SlopeEditBox), M(InterceptEditBox)}});
        for (PageCase& c : ChartPages(w,
                                      {M(ChartApplyChemComboBox), M(ChartApplyEventComboBox),
                                       M(ChartStnTemplateComboBox), M(SB_ChartEditStnTemplate)},
                                      subs))
            pages.push_back(c);
        return pages;
    }
};

TEST_F(ChartKeysTest, TabFollowsTheVisualOrderOnEveryPage)
{
    OpenProject();
    // Message boxes are recorded rather than failing the test at once; the check at the end
    // requires that none appeared.
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    {
        SCOPED_TRACE("C vs X");
        MainForm->MM_CvsX->trigger();
        TTrendsCvsXForm* w = TrendsCvsXForm;
        ASSERT_NE(w, nullptr);
        Select(w->StnTemplateComboBox, "Plume Axis");
        // Plain click() calls set up the series; only the Tab order is under test.
        w->AddBtn->click();
        Select(w->ChemicalComboBox, "PCE");
        Select(w->EventComboBox, "2019 Q1");
        CheckPages(w, CvsXPages(w));
        analyses_test::CloseChartWindow(w, TChildKind::CvsX);
    }
    {
        SCOPED_TRACE("C vs T");
        MainForm->MM_CvsT->trigger();
        TTrendsCvsTForm* w = TrendsCvsTForm;
        ASSERT_NE(w, nullptr);
        w->AddBtn->click();
        Select(w->ChemicalComboBox, "PCE");
        Select(w->StationComboBox, "MW-2");
        // Events in both lists: every button of the chooser can be reached.
        w->EventChooser->IncAllBtn->click();
        ASSERT_GT(w->RndDestList->count(), 1);
        // One event sent back so that both lists hold items, which the asserts below confirm.
        w->RndDestList->item(0)->setSelected(true);
        w->EventChooser->ExcludeBtn->click();
        ASSERT_GT(w->RndSrcList->count(), 0);
        ASSERT_GT(w->RndDestList->count(), 0);
        CheckPages(w, CvsTPages(w));
        analyses_test::CloseChartWindow(w, TChildKind::CvsT);
    }
    {
        SCOPED_TRACE("tracer");
        MainForm->MM_Tracer->trigger();
        TFO_TracerForm* w = FO_TracerForm;
        ASSERT_NE(w, nullptr);
        Prepare(w, "50");
        Select(w->SeriesTracerComboBox, "Bromide");
        ASSERT_NO_FATAL_FAILURE(RegressionLineShown(w));
        CheckPages(w, RatePages(w));
    }
    {
        SCOPED_TRACE("Buscheck");
        MainForm->MM_Buschek->trigger();
        TFO_BuschekForm* w = FO_BuschekForm;
        ASSERT_NE(w, nullptr);
        Prepare(w, "50");
        ASSERT_NO_FATAL_FAILURE(RegressionLineShown(w));
        CheckPages(w, RatePages(w));
    }
    // Joins the recorded texts so a failure shows every message box that appeared.
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join("; ").toStdString();
}

} // namespace
