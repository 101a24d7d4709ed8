// The conservative-tracer window through the analyses menu and the dialog
// seam: the worked well pair and flowpath regression on a fixture site, the
// tracer and chemical refusals, the velocity boxes, the regression line, the
// chart file, printing and the example site.
#include "RateFormTestSupport.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QCheckBox>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace rates_test;

namespace {

class TracerTest : public RateWindowTest {
protected:
    TFO_TracerForm* OpenWindow()
    {
        MainForm->MM_Tracer->trigger();
        return FO_TracerForm;
    }
    // The worked example: A and B 100 m apart, V 50 m/yr, Ca 100, Cb 40,
    // Ta 50, Tb 25, Bromide the tracer.
    TFO_TracerForm* WorkedExample(const TWellValues& v = {"100", "40", "50", "25"})
    {
        MakeFixture(v);
        OpenProject();
        TFO_TracerForm* w = OpenWindow();
        Prepare(w, "50");
        Select(w->SeriesTracerComboBox, "Bromide");
        Wells(w, "MW-2", "MW-3");
        return w;
    }
    // How many pixels of the chart show the regression colour.
    static int RegressionPixels(TFO_TracerForm* w)
    {
        // The window is resized to a fixed 1200 by 800 first, so pixel counts from two calls can
        // be compared with each other.
        w->resize(1200, 800);
        const QImage img = w->PaintBox->grab().toImage();
        // Only the RGB bits are compared, so a pixel still counts when its alpha differs from the
        // colour's alpha.
        const QRgb c = TColorToQColor(w->RegressionColor).rgb();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF) ? 1 : 0;
        return n;
    }
};

// Checks the freshly opened window's pages, unit ids, chart titles and export actions before any
// series or tracer exists.
TEST_F(TracerTest, OpensFromTheMenuWithItsPages)
{
    OpenProject();
    EXPECT_TRUE(MainForm->MM_Tracer->isEnabled());
    TFO_TracerForm* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(TracerFormIsOpen);
    EXPECT_EQ(w->windowTitle(), "First-Order Rates:  Convervative Tracer Method");
    EXPECT_EQ(MainForm->ActiveChildKind(), TChildKind::Tracer);
    QStringList tabs, sub;
    for (int i = 0; i < w->PageControl->count(); ++i)
        tabs << w->PageControl->tabText(i);
    for (int i = 0; i < w->ChartPages->count(); ++i)
        sub << w->ChartPages->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Series", "Velocity", "Well Pairs", "Concentrations", "Chart", "Rates"}));
    EXPECT_EQ(sub, QStringList({"Titles", "Axis", "Non-Detects", "Legend", "Regression"}));
    EXPECT_EQ(w->PageControl->currentWidget(), w->Pg_Series);
    EXPECT_EQ(w->ChartPages->currentWidget(), w->Pg_Axis);
    // The all-zero id stands for "no tracer chosen"; later tests compare against it after a
    // refusal or a new chart.
    EXPECT_EQ(w->TracerID, "00000");
    EXPECT_FALSE(w->OrganicHalogen);
    EXPECT_EQ(w->Chart.Title.Text, "Corrected-Concentration vs. Travel Time");
    EXPECT_EQ(w->Chart.LeftAxis.Title.Text, "Corrected-Concentration (mg/L)");
    EXPECT_EQ(w->Chart.BottomAxis.Title.Text, "Travel Time (years)");
    EXPECT_TRUE(w->ShowXaxisLabelsCheckBox->isHidden());
    EXPECT_EQ(w->VelocityTimeUnitID, "00133");
    EXPECT_EQ(w->RateUnitID, "00136");
    EXPECT_EQ(w->HalfLifeUnitID, "00106");
    EXPECT_EQ(w->TravelTimeUnitID, "00106");
    // The four tracer combos list the project chemicals, nothing chosen.
    EXPECT_EQ(w->RatesTracerComboBox->count(), ChemicalCount);
    // The tracer combos start with nothing selected, so no tracer is implied until the user picks
    // one.
    EXPECT_EQ(w->SeriesTracerComboBox->currentIndex(), -1);
    // The export submenu holds the four tables.
    QStringList items;
    for (QAction* a : w->ExportMenu->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"Chemical &Velocities", "&Well Pairs", "Series &Concentrations", "Series &Rates"}));
    // Without series none of the three tables is drawn (and no tracer message).
    pd::ScriptedDialogs dlg;
    // Visiting each table page with no series must neither build a table nor raise the no-tracer
    // message, because no message is scripted here.
    for (QWidget* page : {w->Pg_Velocity, w->Pg_WellPairs, w->Pg_Rates})
        w->PageControl->setCurrentWidget(page);
    for (const QTableWidget* g : {w->KocGrid, w->WellPairGrid, w->FlowpathRatesGrid})
        EXPECT_EQ(g->columnCount(), 0);
    // The menu brings the open window forward.
    EXPECT_EQ(OpenWindow(), w);
}

// The template edit buttons of both rate windows: the templates editor (here
// a stand-in that renames a template) on flowpath or chemical templates, then
// the combos show the stored names.
TEST_F(TracerTest, TemplateEditButtonsOfBothRateWindowsOpenTheTemplatesEditor)
{
    // Both rate windows share the template buttons through TFO_RateForm, so one loop drives both
    // menus.
    OpenProject();
    QList<QPair<QString, int>> calls;
    int kind = -1;
    CommandHooks().SetGroupingsType = [&](int i) { kind = i; };
    RegisterCommand("ProjGroupingsForm.ShowModal", [&] {
        calls.append({GroupingsFormMode, kind});
        const bool flowpath = kind == 2;
        const QString name = QStringLiteral("Edited %1").arg(calls.size());
        EditRows(flowpath ? "TMP_FLWP.dbf" : "TMP_CHEM.dbf", [&](pd::DbfTable& t) {
            const char* field = flowpath ? "TMF_DESC" : "TMC_DESC";
            const QString desc = QString::fromStdString(t.getString(field)).trimmed();
            if (flowpath || desc == "Geochemistry" || desc.startsWith("Edited"))
                t.setString(field, name.toStdString());
            return true;
        });
    });
    // Two flowpath edits (series page and chart page) and one chemical edit are expected per
    // window, in click order.
    const QList<QPair<QString, int>> expected = {{"TEMPLATE", 2}, {"TEMPLATE", 2}, {"TEMPLATE", 1}};
    for (QAction* menu : {MainForm->MM_Tracer, MainForm->MM_Buschek}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        calls.clear();
        menu->trigger();
        auto* w = qobject_cast<TFO_RateForm*>(MainForm->MdiArea->activeSubWindow()->widget());
        ASSERT_NE(w, nullptr);
        for (QToolButton* b : {w->SB_EditStnTemplate, w->SB_ChartEditStnTemplate, w->SB_EditChemTemplate})
            EXPECT_TRUE(b->isEnabled());
        // Cleared so the later check proves that the template edit, not the opening of the window,
        // marked the chart modified.
        w->Modified = false;
        QTest::mouseClick(w->SB_EditStnTemplate, Qt::LeftButton);
        EXPECT_EQ(w->StnTemplateComboBox->currentText(), QStringLiteral("Edited %1").arg(calls.size()));
        // Editing the station template on the series page also updates the rates page combo to the
        // same stored name.
        EXPECT_EQ(w->RatesStnTemplateComboBox->currentText(), w->StnTemplateComboBox->currentText());
        EXPECT_TRUE(w->Modified);
        // The chart-page button is clicked with its page showing, so the result lands in the chart
        // combo.
        w->PageControl->setCurrentWidget(w->Pg_Chart);
        QTest::mouseClick(w->SB_ChartEditStnTemplate, Qt::LeftButton);
        EXPECT_EQ(w->ChartStnTemplateComboBox->currentText(), QStringLiteral("Edited %1").arg(calls.size()));
        w->PageControl->setCurrentWidget(w->Pg_Series);
        QTest::mouseClick(w->SB_EditChemTemplate, Qt::LeftButton);
        // The chemical combo need not select the renamed template; the name only has to be listed.
        EXPECT_GE(w->ChemTemplateComboBox->findText(QStringLiteral("Edited %1").arg(calls.size())), 0);
        EXPECT_EQ(calls, expected);
    }
    // The command and hook are removed so later tests get the real groupings dialog behaviour.
    UnregisterCommand("ProjGroupingsForm.ShowModal");
    CommandHooks().SetGroupingsType = {};
}

TEST_F(TracerTest, WorkedWellPairAndFlowpathRates)
{
    pd::ScriptedDialogs dlg;
    // Uses the worked-example arithmetic: corrected Cb 80, travel time 2 years, rate 0.1115718,
    // half-life 6.21257.
    TFO_TracerForm* w = WorkedExample();
    EXPECT_EQ(w->DistanceEditBox->text().trimmed(), "100");
    // Travel time is distance over velocity: 100 m / 50 m/yr = 2 years.
    EXPECT_EQ(w->TravelTimeEditBox->text(), "2");
    EXPECT_EQ(w->TravelTimeLabel->text(), "Travel time (years):");
    const QTableWidget* g = w->WellPairGrid;
    ASSERT_EQ(g->columnCount(), 9);
    EXPECT_EQ(Row(g, 0), QStringList({"Monitoring", "Chemical", "Travel Time", "Tracer Ta", "Tracer Tb",
                                      "Chemical Ca", "Chemical Cb", "Rate", "Half-Life"}));
    EXPECT_EQ(Row(g, 1), QStringList({"Event", "", "(years)", "(mg/L)", "(mg/L)", "(mg/L)", "(mg/L)", "(per year)",
                                      "(years)"}));
    // Row 2 is the first data row under the two header rows; the rate and half-life cells match
    // the worked numbers.
    EXPECT_EQ(Row(g, 2), QStringList({"2019-03-12", "PCE", "2", "50", "25", "100", "40", "0.1115718", "6.21257"}));

    w->PageControl->setCurrentWidget(w->Pg_Rates);
    const QTableWidget* r = w->FlowpathRatesGrid;
    EXPECT_EQ(Row(r, 0),
              QStringList({"Monitoring", "Chemical", "Vc", "Slope", "Intercept", "R^2", "Rate", "Half-Life"}));
    // With two points, (0, 100) and (2, 80 corrected), the log-linear fit is exact: slope
    // -0.1115718 is ln(80/100)/2, intercept 100, and R^2 is 1. The rate keeps the slope's sign.
    EXPECT_EQ(Row(r, 2), QStringList({"2019-03-12", "PCE", "50", "-0.1115718", "100", "1", "-0.1115718", "6.21257"}));
    // RegressionValid is indexed from 1 like Series, so series 1 is the PCE series just regressed.
    EXPECT_TRUE(w->RegressionValid[1]);

    // The corrected data grid: B's 40 becomes 80.
    w->PageControl->setCurrentWidget(w->Pg_Data);
    // The corrected option multiplies B's measured 40 by the tracer ratio 50/25 = 2, giving 80; A
    // is the reference and stays 100.
    Select(w->DataGridConcOptionsComboBox, "Corrected-C");
    EXPECT_EQ(Cell(w->DataGrid, 2, 3), "100");
    EXPECT_EQ(Cell(w->DataGrid, 2, 4), "80");
    Select(w->DataGridConcOptionsComboBox, "Measured-C");
    EXPECT_EQ(Cell(w->DataGrid, 2, 4), "40");

    // The chart at travel time with the line of the rates table.
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    // The regression combo lists series by their trimmed titles; choosing one sets
    // RegressionSeries and the stored chart settings.
    Select(w->RegressionSeriesComboBox, w->Series[1].Title.trimmed());
    EXPECT_EQ(w->RegressionSeries, 1);
    EXPECT_EQ(w->SlopeEditBox->text().trimmed(), "-0.1115718");
    EXPECT_EQ(w->InterceptEditBox->text(), "100");
    EXPECT_EQ(w->Stored.RegressionSeries, 1);
    EXPECT_NEAR(w->Stored.RegressionK, -0.1115718, 1e-7);
    // The third point of the series is plotted at travel time 2 years, not at the 100 m distance.
    EXPECT_NEAR(w->Series[1].Points[2].X, 2.0, 1e-9);
    EXPECT_NEAR(w->Stored.XMax, 2.0, 1e-9);
    // The line must paint a visible number of pixels; with "none" chosen the count must drop below
    // a quarter. Points in that colour may remain, so zero is not required.
    const int withLine = RegressionPixels(w);
    EXPECT_GT(withLine, 50);
    Select(w->RegressionSeriesComboBox, "none");
    EXPECT_EQ(w->RegressionSeries, 0);
    EXPECT_LT(RegressionPixels(w), withLine / 4);
    // No dialog text may appear anywhere in the worked example; the joined texts are printed if
    // one does.
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join("|").toStdString();
}

// Rows of the well-pair table for the edge cases of the fixture.
TEST_F(TracerTest, WellPairEdgeCases)
{
    // Each case rebuilds the fixture with its own well values and checks the six cells from Ta
    // onward of the first data row.
    struct Case {
        const char* name;
        TWellValues values;
        QStringList cells;  // Ta, Tb, Ca, Cb, rate, half-life
    } cases[] = {
        {"corrected Cb equals Ca", {"100", "50", "50", "25"}, {"50", "25", "100", "50", "0", "-1"}},
        {"chemical 0 at B", {"100", "0", "50", "25"}, {"50", "25", "100", "0", "0", "0"}},
        {"never measured tracer at B", {"100", "40", "50", std::nullopt}, {"50", "", "100", "40", "undefined", "undefined"}},
        {"never measured chemical at A", {std::nullopt, "40", "50", "25"}, {"50", "25", "", "40", "undefined", "undefined"}},
        {"non-detect tracer", {"100", "40", "50", "<50"}, {"50", "<50", "100", "40", "0.4581454", "1.51294"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown and SetUp give each case a clean project directory, because MakeFixture writes
        // new files per case.
        TearDown();
        SetUp();
        pd::ScriptedDialogs dlg;
        TFO_TracerForm* w = WorkedExample(c.values);
        const QStringList row = Row(w->WellPairGrid, 2);
        EXPECT_EQ(row.mid(3), c.cells);
        EXPECT_TRUE(dlg.texts().isEmpty());
    }
}

// Covers a zero-distance pair and the extra tracer columns shown only for a halogen tracer.
TEST_F(TracerTest, SameWellTwiceAndOrganicHalogenColumns)
{
    // Record mode collects any unscripted messages instead of failing on them.
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    TFO_TracerForm* w = WorkedExample();
    Select(w->WellBComboBox, "MW-2");
    // Picking the same well for A and B gives distance 0, which leaves the travel time, and from
    // it the rate and half-life, undefined.
    EXPECT_EQ(w->DistanceEditBox->text().trimmed(), "0");
    EXPECT_EQ(w->TravelTimeEditBox->text(), "undefined");
    EXPECT_EQ(Row(w->WellPairGrid, 2).mid(2, 1), QStringList({"undefined"}));
    EXPECT_EQ(Row(w->WellPairGrid, 2).mid(7), QStringList({"undefined", "undefined"}));

    // Bromide is a halogen: the boxes show; ticking one gives 11 columns.
    ASSERT_TRUE(ProjChemIsHalogen[size_t(GetProjectChemicalIndex("00007"))]);
    EXPECT_FALSE(w->WellPairHalogenCheckBox->isHidden());
    // Ticking the well-pair box sets the shared flag and ticks the rates-page box too, and adds
    // the measured and total tracer columns (9 becomes 11).
    w->WellPairHalogenCheckBox->click();
    EXPECT_TRUE(w->OrganicHalogen);
    EXPECT_TRUE(w->RatesHalogenCheckBox->isChecked());
    const QTableWidget* g = w->WellPairGrid;
    ASSERT_EQ(g->columnCount(), 11);
    EXPECT_EQ(Row(g, 0).mid(3, 4), QStringList({"Measured Ta", "Measured Tb", "Total Ta", "Total Tb"}));
    // A non-halogen tracer hides the boxes and turns the flag off.
    Select(w->WellPairTracerComboBox, "Sulfate");
    EXPECT_FALSE(w->OrganicHalogen);
    EXPECT_TRUE(w->WellPairHalogenCheckBox->isHidden());
    EXPECT_EQ(w->WellPairGrid->columnCount(), 9);
    EXPECT_EQ(w->RatesTracerComboBox->currentText(), "Sulfate");
}

// A well without coordinates: the distance is unknown and the tables say so
// (the distance of the pair before is not used).
TEST_F(TracerTest, WellWithoutCoordinatesMakesThePairUndefined)
{
    pd::ScriptedDialogs dlg;
    MakeFixture({"100", "40", "50", "25"});
    // Clearing the first coordinate field of one station makes its distance unknown; the station
    // is picked below as well B.
    EditRows("CRD00001.dbf", [](pd::DbfTable& t) {
        if (t.getString("STN_ID") == "00004")
            t.setString("CRD_FIELD1", "");
        return true;
    });
    OpenProject();
    TFO_TracerForm* w = OpenWindow();
    Prepare(w, "50");
    Select(w->SeriesTracerComboBox, "Bromide");
    Wells(w, "MW-2", "MW-3");
    // First confirms that the normal pair gives the worked rate, so the later undefined cells
    // cannot come from a broken setup.
    ASSERT_EQ(Cell(w->WellPairGrid, 7, 2), "0.1115718");
    Select(w->WellBComboBox, "MW-4");
    // -1 marks the distance as unknown. It is not carried over from the previous pair's 100 m.
    EXPECT_EQ(w->SeparationDistance, -1.0);
    EXPECT_EQ(w->DistanceEditBox->text(), "undefined");
    EXPECT_EQ(w->TravelTimeEditBox->text(), "undefined");
    EXPECT_EQ(Row(w->WellPairGrid, 2).mid(7), QStringList({"undefined", "undefined"}));
    EXPECT_EQ(Cell(w->WellPairGrid, 2, 2), "undefined");
}

// Exercises the refusals shared by all four tracer combos and the series chemical combo, each of
// which must leave the earlier choice in place.
TEST_F(TracerTest, TracerAndChemicalRefusals)
{
    OpenProject();
    pd::ScriptedDialogs dlg;
    TFO_TracerForm* w = OpenWindow();
    Select(w->StnTemplateComboBox, "Plume Axis");
    w->AddBtn->click();
    Select(w->ChemicalComboBox, "PCE");
    Select(w->EventComboBox, "2019 Q1");
    // A chemical already used as a series cannot become the tracer; the combo returns to no
    // selection and TracerID stays unset.
    dlg.expectMessage("PCE can not be selected as a tracer because it has already been defined as a chart series "
                      "parameter.");
    Select(w->SeriesTracerComboBox, "PCE");
    EXPECT_EQ(w->TracerID, "00000");
    EXPECT_EQ(w->SeriesTracerComboBox->currentIndex(), -1);
    // A non-chemical property such as pH is refused as tracer with its own message.
    dlg.expectMessage("pH is not a valid chemical - only valid chemicals can be specified as the conservative "
                      "tracer.");
    Select(w->RatesTracerComboBox, "pH");
    EXPECT_EQ(w->TracerID, "00000");
    // Choosing Bromide on the concentrations page sets the single TracerID and syncs the other
    // tracer combos.
    Select(w->ConcTracerComboBox, "Bromide");
    EXPECT_EQ(w->TracerID, "00007");
    EXPECT_EQ(w->WellPairTracerComboBox->currentText(), "Bromide");
    // The reverse rule: the tracer cannot be picked as a series chemical, so series 1 keeps PCE.
    dlg.expectMessage("Bromide can not be selected as a species because it has already been defined as the Tracer.");
    Select(w->ChemicalComboBox, "Bromide");
    EXPECT_EQ(w->Series[1].ChemicalID, "00001");
    EXPECT_EQ(w->ChemicalComboBox->currentText(), "PCE");
    dlg.expectMessage("pH is not a valid chemical - attenuation rates can only be calculated for valid chemicals.");
    Select(w->ChemicalComboBox, "pH");
    EXPECT_EQ(w->Series[1].ChemicalID, "00001");
    // The apply-to-all makes only the property test: every series may get the tracer.
    QComboBox* all = w->DataApplyChemComboBox;
    const int bromide = all->findText("Bromide");
    all->setCurrentIndex(bromide);
    emit all->activated(bromide);
    EXPECT_EQ(w->Series[1].ChemicalID, "00007");
    EXPECT_EQ(w->Chart.Title.Text, "Corrected-Concentration vs. Travel Time (Bromide)");
    // Every scripted message must have been shown.
    EXPECT_EQ(dlg.pending(), 0u);
}

// Covers validation of number boxes, how velocity unit labels follow the chosen time unit, and the
// two velocity input modes.
TEST_F(TracerTest, NumberBoxesAndVelocityModes)
{
    OpenProject();
    pd::ScriptedDialogs dlg;
    TFO_TracerForm* w = OpenWindow();
    w->PageControl->setCurrentWidget(w->Pg_Velocity);
    EXPECT_FALSE(w->VGroupBox->isHidden());
    EXPECT_TRUE(w->KinGroupBox->isHidden());
    EXPECT_EQ(w->vVelocityLabel->text(), "V (meters/day):");
    // Changing the input time unit changes the velocity unit id and relabels the conductivity box
    // to per-year units.
    Select(w->vInputTimeUnitsComboBox, "per year");
    EXPECT_EQ(w->VelocityTimeUnitID, "00136");
    EXPECT_EQ(w->kinConductivityLabel->text(), "K (meters/year):");
    // Cases run in order: each case's starting text is the previous case's result, so the last
    // case sees the 0.001 accepted before it.
    struct Case {
        const char *before, *typed, *message, *after;
    } cases[] = {
        {"", "", nullptr, ""},
        {"", "abc", "abc is not a valid number.", ""},
        {"", "-2", "This property must be assigned a positive number.", ""},
        {"", "0.0", "Zero is not a valid number for this property.", ""},
        {"", "0.001", nullptr, "0.001"},
        {"0.001", "", "You must enter a valid number in this box.", "0.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(w->focEditBox->text(), c.before);
        if (c.message)
            dlg.expectMessage(c.message);
        Type(w->focEditBox, c.typed);
        EXPECT_EQ(w->focEditBox->text(), c.after);
    }
    // The accepted foc is stored and copied into the two other foc boxes on other pages.
    EXPECT_EQ(w->Foc, 0.001);
    EXPECT_EQ(w->focEditBox2->text(), "0.001");
    EXPECT_EQ(w->focEditBox3->text(), "0.001");

    // K, i, n: a missing input is named; K 2, i 0.01, n 0.25 give V 0.08.
    w->vInputRadioGroup->button(VelocityFromKin)->click();
    EXPECT_FALSE(w->KinGroupBox->isHidden());
    EXPECT_TRUE(w->VGroupBox->isHidden());
    dlg.expectMessage("Please enter a value for the hydraulic conductivity.");
    w->SB_kinVelocityCalc->click();
    Type(w->kinConductivityEditBox, "2");
    Type(w->kinGradientEditBox, "0.01");
    Type(w->kinPorosityEditBox, "0.25");
    // Porosity typed in the K, i, n box is mirrored into the q, n box.
    EXPECT_EQ(w->qnPorosityEditBox->text(), "0.25");
    w->Modified = false;
    w->SB_kinVelocityCalc->click();
    // V = K i / n = 2 x 0.01 / 0.25 = 0.08, and a successful calculation marks the chart modified.
    EXPECT_EQ(w->kinVelocityEditBox->text(), "0.08");
    EXPECT_DOUBLE_EQ(w->V, 0.08);
    EXPECT_TRUE(w->Modified);
    // Choosing a mode does not mark the chart modified.
    w->Modified = false;
    // Switching to the q, n mode shows an empty velocity box and leaves Modified false.
    w->vInputRadioGroup->button(VelocityFromQn)->click();
    EXPECT_EQ(w->qnVelocityEditBox->text(), "");
    EXPECT_FALSE(w->Modified);
    EXPECT_EQ(dlg.pending(), 0u);
}

// The regression line follows its series through deletes and moves; a number
// outside the series becomes 0.
TEST_F(TracerTest, RegressionSeriesFollowsItsSeries)
{
    // Series are 1-based: after the loop PCE is 1, TCE 2 and Ethene 3, and RegressionSeries holds
    // TCE's number.
    OpenProject();
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    TFO_TracerForm* w = OpenWindow();
    Select(w->StnTemplateComboBox, "Plume Axis");
    for (const char* chem : {"PCE", "TCE", "Ethene"}) {
        w->AddBtn->click();
        Select(w->ChemicalComboBox, chem);
        Select(w->EventComboBox, "2019 Q1");
    }
    w->RegressionSeries = 2;  // TCE
    w->SeriesListBox->setCurrentRow(0);
    // Deleting PCE, which is above TCE, shifts TCE to 1, and the regression index follows it.
    w->DeleteBtnClick();
    EXPECT_EQ(w->RegressionSeries, 1);
    EXPECT_EQ(w->Series[w->RegressionSeries].ChemicalID, "00002");
    w->SeriesListBox->setCurrentRow(0);
    // Moving TCE down one row makes it series 2.
    w->SB_DownClick();
    EXPECT_EQ(w->RegressionSeries, 2);
    w->SeriesListBox->setCurrentRow(0);
    // Now Ethene is row 0; moving it down swaps it past TCE, which returns to 1.
    w->SB_DownClick();  // the other series moves past it
    EXPECT_EQ(w->RegressionSeries, 1);
    EXPECT_EQ(w->Series[w->RegressionSeries].ChemicalID, "00002");
    w->SeriesListBox->setCurrentRow(1);
    // Moving Ethene back up pushes TCE to 2, and the index still names TCE.
    w->SB_UpClick();
    EXPECT_EQ(w->Series[w->RegressionSeries].ChemicalID, "00002");
    w->SeriesListBox->setCurrentRow(w->RegressionSeries - 1);
    // Deleting the regression series itself resets the index to 0, meaning no line.
    w->DeleteBtnClick();
    EXPECT_EQ(w->RegressionSeries, 0);

    // The combo: titles of the defined series and "none".
    w->AddBtn->click();  // undefined series 2
    // The new series has no chemical or event, so the combo lists only Ethene's title plus "none"
    // (two items). With the index at 0, "none" is shown and the slope box hidden.
    w->RegenerateRegressionLineParams();
    ASSERT_EQ(w->RegressionSeriesComboBox->count(), 2);
    EXPECT_EQ(w->RegressionSeriesComboBox->itemText(1), "none");
    EXPECT_EQ(w->RegressionSeriesComboBox->currentText(), "none");
    EXPECT_TRUE(w->SlopeEditBox->isHidden());
    // Choosing the first item sets index 1 and shows the slope box again.
    w->RegressionSeriesComboBox->setCurrentIndex(0);
    EXPECT_EQ(w->RegressionSeries, 1);
    EXPECT_FALSE(w->SlopeEditBox->isHidden());
}

// Without a tracer the chart is not drawn and its message shows once per
// command, never from a paint.
TEST_F(TracerTest, NoTracerMessageOncePerCommand)
{
    // The fixture and wells are set, but no tracer is chosen.
    MakeFixture({"100", "40", "50", "25"});
    OpenProject();
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    TFO_TracerForm* w = OpenWindow();
    Prepare(w, "50");
    // Earlier messages are cleared so only those from entering the chart page are counted.
    dlg.clearCalls();
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.texts(), QStringList({"ERROR - you must select a Tracer chemical before proceeding."}));
    EXPECT_TRUE(w->Stored.Blank);
    // Repainting the chart must not repeat the message; only an explicit command such as Apply
    // shows it again.
    for (int i = 0; i < 3; ++i) {
        w->PaintBox->repaint();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(dlg.texts().size(), 1);
    w->ChartApplyBtn->click();
    EXPECT_EQ(dlg.texts().size(), 2);
}

TEST_F(TracerTest, ChartFileRestoresAndSavesByteIdentical)
{
    pd::ScriptedDialogs dlg;
    TFO_TracerForm* w = WorkedExample();
    // Non-default foc, line series, line width and grid option are set so the round trip checks
    // values that differ from the defaults.
    Type(w->focEditBox2, "0.002");
    w->RegressionSeries = 1;
    w->RegressionWidth = 4;
    Select(w->DataGridConcOptionsComboBox, "Corrected-C");
    const QString a = proj + "/tracer.fot", b = proj + "/again.fot";
    dlg.expectFile(a);
    ASSERT_TRUE(w->HM_SaveAsClick());
    const QByteArray text = Bytes(a);
    // The saved file is text, and the test requires this heading in it.
    EXPECT_TRUE(text.contains("FO_BUSCHEK SETTINGS")) << text.toStdString();

    // A cancelled file dialog makes New return false and keeps the chart. A chosen file resets the
    // tracer to unset and V to -1.
    dlg.expectFile(std::nullopt);
    ASSERT_FALSE(w->HM_NewClick());
    dlg.expectFile(proj + "/other.fot");
    ASSERT_TRUE(w->HM_NewClick());
    EXPECT_EQ(w->TracerID, "00000");
    EXPECT_EQ(w->V, -1.0);
    // Cleared so opening the saved file is not blocked by an unsaved-changes prompt.
    w->Modified = false;
    dlg.expectFile(a);
    ASSERT_TRUE(w->HM_OpenClick());
    EXPECT_EQ(w->TracerID, "00007");
    EXPECT_EQ(w->SeriesTracerComboBox->currentText(), "Bromide");
    EXPECT_EQ(w->V, 50.0);
    EXPECT_EQ(w->Foc, 0.002);
    EXPECT_EQ(w->focEditBox3->text(), "0.002");
    EXPECT_FALSE(w->IncludeRetardation);
    EXPECT_FALSE(w->RetardationCheckBox2->isChecked());
    // The unit id and its combo text are restored together with the values.
    EXPECT_EQ(w->VelocityTimeUnitID, "00136");
    EXPECT_EQ(w->vInputTimeUnitsComboBox->currentText().trimmed(), "per year");
    EXPECT_EQ(w->RegressionSeries, 1);
    EXPECT_EQ(w->RegressionWidth, 4);
    // Option 2 is the corrected-concentration grid chosen before saving.
    EXPECT_EQ(w->DataGridOption, 2);
    EXPECT_EQ(w->RegressionSeriesComboBox->currentText(), w->Series[1].Title.trimmed());
    dlg.expectFile(b);
    ASSERT_TRUE(w->HM_SaveAsClick());
    // Saving the reopened chart must reproduce the first file byte for byte, so every setting
    // round-trips exactly.
    EXPECT_EQ(Bytes(b), text);

    // Edited copies: the line after the last heading replaced by `edit` of it.
    auto edited = [&](const char* heading, const std::function<QByteArray(QByteArray)>& edit) {
        QList<QByteArray> lines = text.split('\n');
        int at = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].trimmed() == heading)
                at = i;
        EXPECT_GE(at, 0);
        lines[at + 1] = edit(lines[at + 1]);
        const QString path = proj + "/edited.fot";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join('\n'));
        return path;
    };
    // A regression series beyond the chart's series draws no line.
    dlg.expectFile(edited("Regression Line Settings", [](QByteArray l) { return l.replace(0, 10, "         9"); }));
    ASSERT_TRUE(w->HM_OpenClick());
    EXPECT_EQ(w->RegressionWidth, 4);
    EXPECT_EQ(w->RegressionSeries, 0);
    EXPECT_EQ(w->RegressionSeriesComboBox->currentText(), "none");
    // A malformed unit refuses the file.
    dlg.expectFile(edited("Unit Settings", [](QByteArray l) { return l.replace("136", "x36"); }));
    dlg.expectMessage();
    dlg.expectMessage("The chart file was not opened - a new chart was created.");
    EXPECT_FALSE(w->HM_OpenClick());
    EXPECT_EQ(w->TracerID, "00000");
    EXPECT_EQ(dlg.pending(), 0u);
}

// Printing must plot against travel time, as the screen chart does.
TEST_F(TracerTest, PrintPutsPointsAtTravelTimes)
{
    pd::ScriptedDialogs dlg;
    TFO_TracerForm* w = WorkedExample();
    w->RegressionSeries = 1;
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    const QString pdf = root + "/tracer.pdf";
    // PDF output into a file lets the printed chart be read back without a printer.
    w->Printer->setOutputFormat(QPrinter::PdfFormat);
    w->Printer->setOutputFileName(pdf);
    // The print dialog is scripted as accepted.
    dlg.expectPrint(true);
    w->HM_PrintChart->trigger();
    ASSERT_FALSE(Bytes(pdf).isEmpty());
    EXPECT_NEAR(w->Series[1].Points[2].X, 2.0, 1e-9);
    EXPECT_TRUE(dlg.texts().isEmpty());
    // The printed x axis runs over the 2 years, not the 100 m.
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    // The text check needs the external pdftotext tool; without it the test is skipped after the
    // PDF checks.
    if (!text.waitForFinished(30000) || text.exitCode() != 0)
        GTEST_SKIP() << "no pdftotext";
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Travel Time (years)")) << out.toStdString();
    // None of these whole numbers may appear as words in the printed text.
    EXPECT_FALSE(out.contains(QRegularExpression("\\b(20|40|50|60|80)\\b"))) << out.toStdString();
}

TEST_F(TracerTest, ExportsWriteTheirTables)
{
    pd::ScriptedDialogs dlg;
    TFO_TracerForm* w = WorkedExample();
    const QString txt = root + "/rates.txt", pairs = root + "/pairs.txt";
    dlg.expectFile([&](const pd::FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Export Series Rates Table");
        EXPECT_EQ(r.filter, "Table (*.txt)|*.txt|All Files (*.*)|*.*");
        return pd::FileDialogResult{true, txt, 1};
    });
    w->HM_ExportRates->trigger();
    const QByteArray out = Bytes(txt);
    // The exported rates row is tab-separated, with the same slope, intercept, R^2, rate and
    // half-life as the grid.
    EXPECT_TRUE(out.contains("-0.1115718\t100\t1\t-0.1115718\t6.21257")) << out.toStdString();
    dlg.expectFile([&](const pd::FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Export Well Pair Table");
        return pd::FileDialogResult{true, pairs, 1};
    });
    w->HM_ExportWellPairs->trigger();
    EXPECT_TRUE(Bytes(pairs).contains("0.1115718\t6.21257"));
}

// The example site: PCE between MW-2 and MW-9 with Bromide as the tracer.
TEST_F(TracerTest, ExampleSiteRates)
{
    // Uses the project's own data, not MakeFixture, with the K, i, n mode in per-day units.
    OpenProject();
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    TFO_TracerForm* w = OpenWindow();
    Select(w->StnTemplateComboBox, "Plume Axis");
    w->AddBtn->click();
    Select(w->ChemicalComboBox, "PCE");
    Select(w->EventComboBox, "2019 Q1");
    Select(w->SeriesTracerComboBox, "Bromide");
    w->PageControl->setCurrentWidget(w->Pg_Velocity);
    w->vInputRadioGroup->button(VelocityFromKin)->click();
    Select(w->vInputTimeUnitsComboBox, "per day");
    Type(w->kinConductivityEditBox, "15");
    Type(w->kinGradientEditBox, "0.004");
    Type(w->kinPorosityEditBox, "0.25");
    // V = 15 x 0.004 / 0.25 = 0.24 m/day.
    w->SB_kinVelocityCalc->click();
    EXPECT_EQ(w->kinVelocityEditBox->text(), "0.24");
    Type(w->focEditBox, "0.001");
    Type(w->BulkDensityEditBox, "1.7");
    Type(w->TotalPorosityEditBox, "0.3");
    // Retardation is 1 + Koc x bulk density x foc / total porosity = 1 + 155 x 1.7 x 0.001 / 0.3 =
    // 1.8783333. The chemical velocity is 0.24 / 1.8783333 = 0.1277728.
    EXPECT_EQ(Row(w->KocGrid, 2), QStringList({"PCE", "155", "1.8783333", "0.1277728"}));
    Wells(w, "MW-2", "MW-9");
    EXPECT_EQ(w->DistanceEditBox->text(), "430.041");
    // 430.041 m / 0.1277728 m/day is about 3366 days, or 9.214696 years.
    EXPECT_EQ(Cell(w->WellPairGrid, 2, 2), "9.214696");
    const double pair = Cell(w->WellPairGrid, 7, 2).toDouble();
    // The pair rate and the flowpath slope only need to be within 5% of 0.538; the slope keeps its
    // negative sign.
    EXPECT_NEAR(pair, 0.538, 0.538 * 0.05);
    w->PageControl->setCurrentWidget(w->Pg_Rates);
    const double slope = Cell(w->FlowpathRatesGrid, 6, 2).toDouble();
    EXPECT_NEAR(slope, -0.538, 0.538 * 0.05);

    // Screenshots are saved only when the environment variable names a directory; otherwise the
    // test ends after the rate checks.
    if (const QString dir = qEnvironmentVariable("PD_SCREENSHOTS"); !dir.isEmpty()) {
        w->RegressionSeries = 1;
        w->PageControl->setCurrentWidget(w->Pg_Chart);
        w->RegenerateRegressionLineParams();
        w->RefreshChart();
        MainForm->resize(1400, 900);
        QCoreApplication::processEvents();
        MainForm->grab().save(dir + "/tracer_chart.png");
        w->ChartPages->setCurrentWidget(w->Pg_Regression);
        QCoreApplication::processEvents();
        MainForm->grab().save(dir + "/tracer_regression.png");
        for (QWidget* page : {w->Pg_Velocity, w->Pg_WellPairs, w->Pg_Rates, w->Pg_Series}) {
            w->PageControl->setCurrentWidget(page);
            QCoreApplication::processEvents();
            MainForm->grab().save(dir + "/tracer_" + w->PageControl->tabText(w->PageControl->indexOf(page)) + ".png");
        }
    }
}

} // namespace
