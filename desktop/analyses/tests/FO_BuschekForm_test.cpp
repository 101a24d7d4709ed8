// The Buscheck and Alcantar window through the analyses menu and the dialog
// seam: the worked well pair and flowpath regression on a fixture site, the
// rise without a rate, the dispersivity kept for the program run, the chart
// file and the example site.
#include "RateFormTestSupport.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>

using namespace rates_test;

namespace {

// Adds two helpers to RateWindowTest: one opens the Buscheck window through the analyses menu, the
// other sets up the worked well pair that most tests below start from.
class BuschekTest : public RateWindowTest {
protected:
    TFO_BuschekForm* OpenWindow()
    {
        // The trigger is expected to set the FO_BuschekForm global, so the result is null when the
        // window did not open; the first test checks for this.
        MainForm->MM_Buschek->trigger();
        return FO_BuschekForm;
    }
    // A and B 100 m apart, V 10 m/yr, alpha 10 m.
    TFO_BuschekForm* WorkedExample(const TWellValues& v = {"100", "10", "50", "25"}, const char* alpha = "10")
    {
        // The order matters: the fixture is written before the project is opened, and the window
        // must be open before its boxes are filled.
        MakeFixture(v);
        OpenProject();
        TFO_BuschekForm* w = OpenWindow();
        Prepare(w, "10");
        // With an empty alpha the dispersivity box is not typed into, which is how the "no
        // dispersivity" case is built.
        if (*alpha)
            Type(w->DispersivityEditBox, alpha);
        // The figures below are consistent with these values: k = ln(10/100)/100 = -0.0230259 per
        // meter, and (10/(4·10))·(1 − (1 + 2·10·0.0230259)²) = -0.2832775 per year, whose
        // half-life is ln2/0.2832775 = 2.44688 years.
        Wells(w, "MW-2", "MW-3");
        return w;
    }
};

TEST_F(BuschekTest, OpensFromTheMenuWithItsPages)
{
    OpenProject();
    EXPECT_TRUE(MainForm->MM_Buschek->isEnabled());
    TFO_BuschekForm* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(BuschekFormIsOpen);
    EXPECT_EQ(w->windowTitle(), "First-Order Rates:  Buscheck & Alcantar (1995)");
    EXPECT_EQ(MainForm->ActiveChildKind(), TChildKind::Buschek);
    QStringList tabs;
    for (int i = 0; i < w->PageControl->count(); ++i)
        tabs << w->PageControl->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Series", "Velocity", "Well Pairs", "Concentrations", "Chart", "Rates"}));
    EXPECT_EQ(w->Chart.Title.Text, "Concentration vs. Distance");
    EXPECT_EQ(w->Chart.BottomAxis.Title.Text, "Distance (meters)");
    EXPECT_FALSE(w->ShowXaxisLabelsCheckBox->isHidden());
    // Unlike the neighbouring checks, this one uses isVisibleTo, so it also fails when a parent up
    // to the window is hidden.
    EXPECT_FALSE(w->SeriesTracerComboBox->isVisibleTo(w));
    EXPECT_TRUE(w->WellPairHalogenCheckBox->isHidden());
    EXPECT_EQ(w->DispersivityLabel2->text(), "dispersivity (meters):");
    EXPECT_EQ(w->DistanceLabel->text(), "distance (meters):");
}

TEST_F(BuschekTest, WorkedWellPairAndFlowpathRates)
{
    pd::ScriptedDialogs dlg;
    TFO_BuschekForm* w = WorkedExample();
    EXPECT_EQ(w->DispersivityEditBox2->text(), "10");
    const QTableWidget* g = w->WellPairGrid;
    ASSERT_EQ(g->columnCount(), 7);
    EXPECT_EQ(Row(g, 0), QStringList({"Monitoring", "Chemical", "Vc", "Well A", "Well B", "Rate", "Half-Life"}));
    EXPECT_EQ(Row(g, 1),
              QStringList({"Event", "", "(meters/year)", "(mg/L)", "(mg/L)", "(per year)", "(years)"}));
    EXPECT_EQ(Row(g, 2), QStringList({"2019-03-12", "PCE", "10", "100", "10", "-0.2832775", "2.44688"}));

    w->PageControl->setCurrentWidget(w->Pg_Rates);
    const QTableWidget* r = w->FlowpathRatesGrid;
    EXPECT_EQ(Row(r, 1).at(2), "(meters/year)");
    EXPECT_EQ(Row(r, 2), QStringList({"2019-03-12", "PCE", "10", "-0.0230259", "100", "1", "-0.2832775", "2.44688"}));

    // The chart: concentration against distance with the regression line.
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    // The chart's series title is trimmed so that it matches the combo item text.
    Select(w->RegressionSeriesComboBox, w->Series[1].Title.trimmed());
    EXPECT_EQ(w->Stored.RegressionSeries, 1);
    EXPECT_NEAR(w->Stored.RegressionK, -0.0230259, 1e-7);
    // XMax equals the 100 m between the two wells.
    EXPECT_NEAR(w->Stored.XMax, 100.0, 1e-9);
    // The joined texts are printed so that a failure shows which dialog appeared.
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join("|").toStdString();
}

TEST_F(BuschekTest, WellPairEdgeCases)
{
    struct Case {
        const char* name;
        TWellValues values;
        const char* alpha;
        QStringList cells;  // Ca, Cb, rate, half-life
    } cases[] = {
        {"equal values", {"100", "100", "1", "1"}, "10", {"100", "100", "0", "0"}},
        {"zero at B", {"100", "0", "1", "1"}, "10", {"100", "0", "0", "0"}},
        {"steep rise", {"100", "20000", "1", "1"}, "10", {"100", "20000", "undefined", "undefined"}},
        {"no dispersivity", {"100", "10", "1", "1"}, "", {"100", "10", "undefined", "undefined"}},
        {"never measured at B", {"100", std::nullopt, "1", "1"}, "10", {"100", "", "undefined", "undefined"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh fixture folder and window, because WorkedExample writes the
        // fixture and opens the project again.
        TearDown();
        SetUp();
        pd::ScriptedDialogs dlg;
        TFO_BuschekForm* w = WorkedExample(c.values, c.alpha);
        // mid(3) drops the event, chemical and Vc columns, leaving Well A onward.
        EXPECT_EQ(Row(w->WellPairGrid, 2).mid(3), c.cells);
        // Only the case without dispersivity is expected to turn every flowpath cell from Well A
        // onward into "n/a".
        if (!*c.alpha) {
            w->PageControl->setCurrentWidget(w->Pg_Rates);
            EXPECT_EQ(Row(w->FlowpathRatesGrid, 2).mid(3),
                      QStringList({"n/a", "n/a", "n/a", "n/a", "n/a"}));
        }
        EXPECT_TRUE(dlg.texts().isEmpty());
    }
}

// The Koc table of three series (PCE, Chloride without Koc, one without a
// chemical) with and without retardation; the chart needs no velocity.
TEST_F(BuschekTest, KocTableAndChartWithoutVelocity)
{
    OpenProject();
    pd::ScriptedDialogs dlg;
    TFO_BuschekForm* w = OpenWindow();
    Select(w->StnTemplateComboBox, "Plume Axis");
    for (const char* chem : {"PCE", "Chloride"}) {
        w->AddBtn->click();
        Select(w->ChemicalComboBox, chem);
        Select(w->EventComboBox, "2019 Q1");
    }
    w->AddBtn->click();
    w->PageControl->setCurrentWidget(w->Pg_Velocity);
    Type(w->vVelocityEditBox, "0.24");
    Type(w->focEditBox, "0.001");
    const QTableWidget* k = w->KocGrid;
    // The table has two heading rows plus one row for each of the three series.
    ASSERT_EQ(k->rowCount(), 5);
    EXPECT_EQ(Row(k, 1), QStringList({"", "(mL/g)", "", "(meters/day)"}));
    // The bulk density is missing: no retardation factor for PCE.
    EXPECT_EQ(Row(k, 2), QStringList({"PCE", "155", "undefined", "undefined"}));
    // Chloride has no Koc, so its retardation is 1 and its retarded velocity equals V, 0.24.
    EXPECT_EQ(Row(k, 3), QStringList({"Chloride", "undefined", "1", "0.24"}));
    EXPECT_EQ(Row(k, 4), QStringList({"undefined", "n/a", "n/a", "n/a"}));
    Type(w->BulkDensityEditBox, "1.7");
    Type(w->TotalPorosityEditBox, "0.3");
    // R = 1 + 1.7·0.001·155/0.3 = 1.8783333, and 0.24/1.8783333 = 0.1277728.
    EXPECT_EQ(Row(k, 2), QStringList({"PCE", "155", "1.8783333", "0.1277728"}));
    // After the click retardation is off: PCE falls back to R = 1 and V. The copy of this check
    // box on another page is expected to follow.
    w->RetardationCheckBox->click();
    EXPECT_FALSE(w->RetardationCheckBox3->isChecked());
    EXPECT_EQ(Row(k, 2), QStringList({"PCE", "n/a", "1", "0.24"}));

    // Without V the tables say so, and the chart still plots the series.
    dlg.expectMessage("You must enter a valid number in this box.");
    Type(w->vVelocityEditBox, "");
    EXPECT_EQ(w->vVelocityEditBox->text(), "0.24");  // an accepted value cannot be emptied
    // The box keeps its accepted value, so V is written directly to reach the state without a
    // velocity.
    w->V = -1.0;
    w->PageControl->setCurrentWidget(w->Pg_Rates);
    EXPECT_EQ(Row(w->FlowpathRatesGrid, 2).mid(2), QStringList({"undefined", "n/a", "n/a", "n/a", "n/a", "n/a"}));
    EXPECT_EQ(Row(w->WellPairGrid, 4).mid(2), QStringList({"n/a", "n/a", "n/a", "n/a", "n/a"}));
    w->PageControl->setCurrentWidget(w->Pg_Chart);
    // The series is still plotted against distance, which needs no velocity.
    EXPECT_EQ(w->Series[1].PointCount, 8);
    EXPECT_NEAR(w->Stored.XMax, 430.041, 1e-3);
    EXPECT_EQ(dlg.pending(), 0u);
}

// A well without coordinates: the pair shows "undefined" instead of using
// the distance of the pair before.
TEST_F(BuschekTest, WellWithoutCoordinatesMakesThePairUndefined)
{
    pd::ScriptedDialogs dlg;
    MakeFixture({"100", "10", "1", "1"});
    // Station 00004 loses one coordinate field, so its distance cannot be worked out.
    EditRows("CRD00001.dbf", [](pd::DbfTable& t) {
        if (t.getString("STN_ID") == "00004")
            t.setString("CRD_FIELD2", "");
        return true;
    });
    // The well is given a sample, so only its distance is missing.
    SetSample("00004", "00001", "5");
    OpenProject();
    TFO_BuschekForm* w = OpenWindow();
    Prepare(w, "10");
    Type(w->DispersivityEditBox, "10");
    Wells(w, "MW-2", "MW-3");
    // Cell takes the column first: column 5 of row 2 is the pair's rate.
    ASSERT_EQ(Cell(w->WellPairGrid, 5, 2), "-0.2832775");
    // The pair was defined a moment ago, so this "undefined" must come from the missing coordinate
    // and not from the previous pair's distance.
    Select(w->WellBComboBox, "MW-4");
    EXPECT_EQ(w->DistanceEditBox->text(), "undefined");
    EXPECT_EQ(Row(w->WellPairGrid, 2).mid(4), QStringList({"5", "undefined", "undefined"}));
}

// The dispersivity lives for the program run: New keeps it and its boxes; a
// reopened window uses it, shows it on the Velocity page and leaves the other
// two boxes empty.
TEST_F(BuschekTest, DispersivityKeptAcrossNewAndReopen)
{
    pd::ScriptedDialogs dlg;
    TFO_BuschekForm* w = WorkedExample();
    // New asks the save question, answered No, and then asks for a file name.
    dlg.expectQuestion("Save changes to Untitled?", pd::Answer::No);
    dlg.expectFile(proj + "/new.fob");
    ASSERT_TRUE(w->HM_NewClick());
    // The dispersivity is a static member of TFO_RateForm, so it outlives the chart.
    EXPECT_EQ(TFO_RateForm::Dispersivity, 10.0);
    for (QLineEdit* e : {w->DispersivityEditBox, w->DispersivityEditBox2, w->DispersivityEditBox3})
        EXPECT_EQ(e->text(), "10");
    // Clearing Modified stops the close from asking the save question.
    w->Modified = false;
    MainForm->CloseChild(TChildKind::Buschek);
    // Posted deletions are flushed so the old window is really gone before the window is opened
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(BuschekFormIsOpen);
    w = OpenWindow();
    EXPECT_EQ(w->DispersivityEditBox2->text(), "");
    EXPECT_EQ(w->DispersivityEditBox3->text(), "");
    Prepare(w, "10");
    // Only the first box is filled from the kept value; the other two stay empty until typed into.
    EXPECT_EQ(w->DispersivityEditBox->text(), "10");
    Wells(w, "MW-2", "MW-3");
    EXPECT_EQ(w->DispersivityEditBox2->text(), "");
    EXPECT_EQ(Cell(w->WellPairGrid, 5, 2), "-0.2832775");
    EXPECT_EQ(dlg.pending(), 0u);
}

TEST_F(BuschekTest, ChartFileRestoresAndSavesByteIdentical)
{
    pd::ScriptedDialogs dlg;
    TFO_BuschekForm* w = WorkedExample();
    // The regression series is set directly so that the saved file records it.
    w->RegressionSeries = 1;
    const QString a = proj + "/rates.fob", b = proj + "/again.fob";
    dlg.expectFile(a);
    ASSERT_TRUE(w->HM_SaveAsClick());
    const QByteArray text = Bytes(a);
    // The dispersivity is changed before New and Open, so the 10 checked afterwards can only have
    // come from the file.
    TFO_RateForm::Dispersivity = 3.0;
    dlg.expectFile(proj + "/other.fob");
    ASSERT_TRUE(w->HM_NewClick());
    // Without this, Open would first ask the save question.
    w->Modified = false;
    dlg.expectFile(a);
    ASSERT_TRUE(w->HM_OpenClick());
    EXPECT_EQ(TFO_RateForm::Dispersivity, 10.0);
    EXPECT_EQ(w->DispersivityEditBox3->text(), "10");
    EXPECT_EQ(w->V, 10.0);
    EXPECT_EQ(w->RegressionSeries, 1);
    EXPECT_FALSE(w->IncludeRetardation);
    dlg.expectFile(b);
    ASSERT_TRUE(w->HM_SaveAsClick());
    // Saving the restored chart again must give the same bytes as the first save.
    EXPECT_EQ(Bytes(b), text);

    // A refused file leaves the dispersivity of the program run.
    QList<QByteArray> lines = text.split('\n');
    ASSERT_GT(lines.size(), 3);
    int last = lines.size() - 1;
    // Trailing empty lines are skipped, so the edit lands on the last line that has content.
    while (last > 0 && lines[last].trimmed().isEmpty())
        --last;
    // The replacement line keeps its \r ending but carries a token that is not a number, so the
    // file is refused.
    lines[last] = "22  x36  136  106\r";
    const QString bad = proj + "/bad.fob";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join('\n'));
    }
    // A value different from the file's 10 shows whether the refused file changed the
    // dispersivity.
    TFO_RateForm::Dispersivity = 7.0;
    dlg.expectFile(bad);
    // The first message is accepted whatever its text; the second gives the outcome.
    dlg.expectMessage();
    dlg.expectMessage("The chart file was not opened - a new chart was created.");
    EXPECT_FALSE(w->HM_OpenClick());
    EXPECT_EQ(TFO_RateForm::Dispersivity, 7.0);
    EXPECT_EQ(dlg.pending(), 0u);
}

// PCE between MW-2 and MW-9 of the example site with alpha 10 m: both rates
// per year.
class BuschekExampleTest : public BuschekTest {
protected:
    // Both rates are returned through the references, with the same columns the worked test reads.
    TFO_BuschekForm* Rates(double& pair, double& flowpath)
    {
        OpenProject();
        TFO_BuschekForm* w = OpenWindow();
        Select(w->StnTemplateComboBox, "Plume Axis");
        w->AddBtn->click();
        Select(w->ChemicalComboBox, "PCE");
        Select(w->EventComboBox, "2019 Q1");
        w->PageControl->setCurrentWidget(w->Pg_Velocity);
        // With K, i and n given, V = 15·0.004/0.25 = 0.24, the same V that the Koc test typed in
        // directly.
        w->vInputRadioGroup->button(VelocityFromKin)->click();
        Type(w->kinConductivityEditBox, "15");
        Type(w->kinGradientEditBox, "0.004");
        Type(w->kinPorosityEditBox, "0.25");
        w->SB_kinVelocityCalc->click();
        Type(w->focEditBox, "0.001");
        Type(w->BulkDensityEditBox, "1.7");
        Type(w->TotalPorosityEditBox, "0.3");
        Type(w->DispersivityEditBox, "10");
        Wells(w, "MW-2", "MW-9");
        pair = Cell(w->WellPairGrid, 5, 2).toDouble();
        w->PageControl->setCurrentWidget(w->Pg_Rates);
        // In the flowpath grid the rate is column 6 of row 2.
        flowpath = Cell(w->FlowpathRatesGrid, 6, 2).toDouble();
        return w;
    }
};

// The measured profile holds the dilution: the rate is above the model's.
TEST_F(BuschekExampleTest, ExampleSiteRates)
{
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    double pair = 0, flowpath = 0;
    TFO_BuschekForm* w = Rates(pair, flowpath);
    // A 5% tolerance around -0.68 allows for the dilution and noise in the generated site.
    EXPECT_NEAR(pair, -0.68, 0.68 * 0.05);
    EXPECT_NEAR(flowpath, -0.68, 0.68 * 0.05);

    // Screenshots are taken only when PD_SCREENSHOTS names a folder.
    if (const QString dir = qEnvironmentVariable("PD_SCREENSHOTS"); !dir.isEmpty()) {
        MainForm->resize(1400, 900);
        // Events are processed so the resize and page change are painted before grab.
        QCoreApplication::processEvents();
        MainForm->grab().save(dir + "/buscheck_rates.png");
        for (QWidget* page : {w->Pg_Velocity, w->Pg_WellPairs, w->Pg_Chart}) {
            w->PageControl->setCurrentWidget(page);
            QCoreApplication::processEvents();
            MainForm->grab().save(dir + "/buscheck_" + w->PageControl->tabText(w->PageControl->indexOf(page)) +
                                  ".png");
        }
    }
}

// Without dilution and noise the site gives back the model's 0.6 per year.
TEST_F(BuschekExampleTest, CleanExampleGivesTheModelRate)
{
    const QString maker = BuildFolder() + "/tools/pd_make_example";
    if (!QFileInfo::exists(maker))
        GTEST_SKIP() << "no example generator in the build";
    // The copied site is removed so that the generator writes into an empty folder.
    QDir(proj).removeRecursively();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // These settings turn off dilution, transverse dispersivity and concentration noise, so the
    // site follows the model exactly.
    p.start(maker, {"--bin", prog, "--out", proj, "--set", "aquifer/dilution_length=0", "--set",
                    "aquifer/transverse_dispersivity=0", "--set", "noise/concentration_percent=0"});
    // The generator gets two minutes; merged output is printed if it fails.
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
    double pair = 0, flowpath = 0;
    Rates(pair, flowpath);
    // Without dilution the tolerance is tightened to 0.5% of 0.6.
    EXPECT_NEAR(pair, -0.600, 0.600 * 0.005);
    EXPECT_NEAR(flowpath, -0.600, 0.600 * 0.005);
}

} // namespace
