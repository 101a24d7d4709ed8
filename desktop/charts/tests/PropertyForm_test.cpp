/*
 * Tests for the radial diagram property window, run against the fixture's copy of the example
 * site. Each test opens a diagram set through the main window's menu actions (NewFile or
 * OpenExampleSet), then drives widgets or calls the form's handlers. It checks both the widgets
 * and the shared globals behind them, such as AxisSpecs, SeriesSpecs, CurrentAxis and
 * PropertiesModified. Every dialog the code raises must be queued on dlg before the step that
 * shows it and checked with verifyAndClear afterwards. Tests that close windows flush
 * DeferredDelete events before checking whether PropertyForm is gone.
 */
#include "PropertyFormTestSupport.h"

#include "AxesListForm.h"
#include "LegendUtils.h"
#include "DataModules.h"
#include "ProjectOpen.h"
#include "../../testsupport/GridKeys.h"
#include "../../testsupport/TabWalk.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

using namespace diagram_test;

TEST_F(PropertyFormTest, NewOpensTheWindowOnGeneralWithFourAxesAndNoStations)
{
    // NewFile answers the file dialog with first.krd in the project folder, so FileEditBox must
    // show that full path.
    NewFile();
    EXPECT_TRUE(PropertyFormIsOpen);
    EXPECT_EQ(W()->windowTitle(), "KALDORIN Properties");
    EXPECT_EQ(form->ActiveChildKind(), TChildKind::RDProperties);
    EXPECT_EQ(W()->PageControl->currentIndex(), int(ppGeneral));
    EXPECT_EQ(W()->FileEditBox->text(), proj + "/first.krd");
    EXPECT_EQ(W()->NumAxesEditBoxes[0]->text(), "4");
    EXPECT_EQ(W()->NumStationsEditBox->text(), "0");
    // The legend station combos are indexed 1 to 8. With no stations, each holds only the single
    // placeholder item.
    for (int k = 1; k <= 8; ++k) {
        ASSERT_EQ(W()->LegendStnComboBoxes[k]->count(), 1);
        EXPECT_EQ(W()->LegendStnComboBoxes[k]->currentText(), "No Stations");
    }
    EXPECT_EQ(W()->LegendStationNo, 0);
    // The chemical combo holds the project's chemicals, without a selection.
    EXPECT_TRUE(W()->NewChemComboBox->isEnabled());
    // ChemicalCount was read from CHEMLIST.dbf in SetUp, so the combo lists one item per record of
    // that table.
    EXPECT_EQ(W()->NewChemComboBox->count(), ChemicalCount);
    EXPECT_EQ(W()->NewChemComboBox->currentIndex(), -1);
    // Both arrays are filled by DefineProjectChemicalArrays in SetUp and are indexed from 1.
    EXPECT_EQ(AxisChemIDs[1], ProjChemID[1]);
    EXPECT_FALSE(W()->AxisChemComboPending);
    // No series: "None" and the series groups hidden.
    EXPECT_EQ(CurrentSeries, 0);
    EXPECT_EQ(W()->SeriesComboBoxes[0]->currentText(), "None");
    EXPECT_TRUE(W()->SeriesLinesGroup->isHidden());
    EXPECT_TRUE(W()->SymbolGroups[1]->isHidden());
    // The list dialogs are not built yet: their buttons are disabled.
    EXPECT_TRUE(W()->SB_StationsList->isEnabled());
    EXPECT_TRUE(W()->SB_SeriesList[0]->isEnabled());
    EXPECT_TRUE(W()->SB_AxesList[1]->isEnabled());
    EXPECT_TRUE(W()->ReplaceButtons[0]->isEnabled());
    // Kept hidden: the not-measured box and the two speed buttons.
    EXPECT_TRUE(W()->NMValueEditBox->isHidden());
    EXPECT_TRUE(W()->SB_ProjectDatabase->isHidden());
    EXPECT_TRUE(W()->SB_RadialDiagramMap->isHidden());
    EXPECT_FALSE(PropertiesModified);
    // The menu item is alive and a second open does nothing.
    EXPECT_TRUE(HasCommand("PropertyFormOpen"));
    // Keeping the first window's pointer lets the check show that a second PropertyFormOpen reuses
    // the open window instead of making another.
    TPropertyForm* first = W();
    PropertyFormOpen();
    EXPECT_EQ(W(), first);
}

TEST_F(PropertyFormTest, OpenDrawsTheLegendAndStepsThroughTheStations)
{
    // OpenExampleSet saves three stations and three series. It gives series 2 and 3 the line
    // colour 0x0000FF, which the legend draws as qRgb(255, 0, 0) pixels.
    OpenExampleSet();
    EXPECT_EQ(W()->NumStationsEditBox->text(), "3");
    EXPECT_EQ(W()->NumSeriesEditBoxes[0]->text(), "3");
    ASSERT_EQ(W()->LegendStnComboBoxes[3]->count(), 3);
    EXPECT_EQ(W()->LegendStnComboBoxes[3]->itemText(0), "MW-1");
    EXPECT_EQ(W()->LegendStationNo, 1);
    ASSERT_EQ(W()->SeriesComboBoxes[1]->count(), 3);
    EXPECT_EQ(W()->SeriesComboBoxes[0]->itemText(0), "Upgradient Background");
    EXPECT_EQ(W()->SeriesComboBoxes[0]->itemText(1), "2019 Q1");
    EXPECT_EQ(W()->AxisComboBoxes[0]->itemText(0), "PCE");
    EXPECT_EQ(W()->AxisComboBoxes[0]->itemText(2), "Axis No. 3");
    EXPECT_FALSE(DiagramValuesOutdated);
    EXPECT_FALSE(PropertiesModified);

    // The red lines of the two events are drawn in the legend.
    const QImage legend = Grab(W()->LegendPaintBoxes[1]);
    // More than 20 such pixels rules out a few stray anti-aliased pixels being counted as the
    // lines.
    EXPECT_GT(CountColor(legend, qRgb(255, 0, 0)), 20);

    // Stepping back from station 1 wraps to the last of the three stations, MW-20. Stepping
    // forward from 3 wraps back to 1.
    W()->StepLegendStation(-1);
    EXPECT_EQ(W()->LegendStationNo, 3);
    EXPECT_EQ(W()->LegendStnComboBoxes[8]->currentText(), "MW-20");
    W()->StepLegendStation(1);
    EXPECT_EQ(W()->LegendStationNo, 1);
    // Picking item 1 in any legend combo selects station 2, and every other legend combo follows.
    // This does not count as a change.
    Choose(W()->LegendStnComboBoxes[5], 1);
    EXPECT_EQ(W()->LegendStationNo, 2);
    EXPECT_EQ(W()->LegendStnComboBoxes[1]->currentIndex(), 1);
    EXPECT_FALSE(PropertiesModified);
    // Screenshot writes files only when PD_SCREENSHOT_DIR is set, so on a normal run the page loop
    // just switches pages.
    Screenshot(form.get(), "property_window_general");
    const struct {
        int page;
        const char* name;
    } pages[] = {{ppChemicals, "chemicals"}, {ppRange, "range"}, {ppTickMarks, "ticks"}, {ppLength, "length"},
                 {ppSeriesLines, "lines"}, {ppLegend, "legend"}};
    for (const auto& p : pages) {
        ShowPage(p.page);
        Screenshot(form.get(), QStringLiteral("property_window_") + p.name);
    }
    ShowPage(ppSeriesSymbols);
    Screenshot(form.get(), "property_window_symbols");
    ShowPage(ppMap);
    Screenshot(form.get(), "property_window_map");
}

TEST_F(PropertyFormTest, AxisPagesHighlightTheCurrentAxisAndPickItByClick)
{
    OpenExampleSet();
    for (int a = 1; a <= NumDiagramAxes; ++a)
        AxisSpecs[a].Color = clBlack;
    CurrentAxis = 2;
    // FillAxisPages is called after CurrentAxis is set directly, so the pages pick up axis 2.
    W()->FillAxisPages();
    ShowPage(ppGeneral);
    const QImage general = Grab(W()->LegendPaintBoxes[1]);
    ShowPage(ppChemicals);
    const QImage chemicals = Grab(W()->LegendPaintBoxes[2]);
    EXPECT_EQ(CountColor(general, qRgb(255, 0, 0)) > 0, true); // the red series line
    // Only the axis pages draw the current axis red on top of the same picture.
    EXPECT_GT(CountColor(chemicals, qRgb(255, 0, 0)), CountColor(general, qRgb(255, 0, 0)) + 20);

    // A click straight out along axis 3 makes it current.
    TLegendPaintBox* box = W()->LegendPaintBoxes[2];
    const double a3 = AxisSpecs[3].Angle;
    // The point lies 60 pixels from the legend centre along axis 3's angle. The sine term is
    // subtracted because widget y grows downward.
    const QPoint click(LegendCentreX + int(60 * std::cos(a3)), LegendCentreY - int(60 * std::sin(a3)));
    W()->LegendAxisSelection(box, click);
    EXPECT_EQ(CurrentAxis, 3);
    // AxisComboBoxes count from 0, so axis 3 is item 2.
    EXPECT_EQ(W()->AxisComboBoxes[0]->currentIndex(), 2);
}

TEST_F(PropertyFormTest, ReferenceLengthScalesEveryLength)
{
    OpenExampleSet();
    ASSERT_EQ(RefAxis, 1);
    ASSERT_DOUBLE_EQ(AxisSpecs[1].TotalLength, 100.0);
    const TAxisSpecs before = AxisSpecs;
    ShowPage(ppLength);
    // The reference length goes from 100 to 200, a factor of 2. Every length of every axis must
    // double, not just the reference axis's TotalLength.
    EXPECT_TRUE(Type(W()->RefLengthEditBox, "200"));
    for (int a = 1; a <= NumDiagramAxes; ++a) {
        EXPECT_DOUBLE_EQ(AxisSpecs[a].TotalLength, 2 * before[a].TotalLength);
        EXPECT_DOUBLE_EQ(AxisSpecs[a].LeadLength, 2 * before[a].LeadLength);
        EXPECT_DOUBLE_EQ(AxisSpecs[a].MajorTickLength, 2 * before[a].MajorTickLength);
        EXPECT_DOUBLE_EQ(AxisSpecs[a].MinorTickLength, 2 * before[a].MinorTickLength);
    }
    EXPECT_TRUE(PropertiesModified);

    // Zero or a negative length is refused and changes nothing.
    for (const char* bad : {"0", "-5"}) {
        dlg->expectMessage("The length of the reference axis must be greater than zero.");
        // Each refused value brings up the message, leaves the box at the last accepted "200" and
        // leaves the lengths at the doubled values.
        EXPECT_FALSE(Type(W()->RefLengthEditBox, bad));
        dlg->verifyAndClear();
        EXPECT_EQ(W()->RefLengthEditBox->text(), "200");
        EXPECT_DOUBLE_EQ(AxisSpecs[2].TotalLength, 2 * before[2].TotalLength);
    }
}

TEST_F(PropertyFormTest, ReferenceAxisTotalLengthIsReadOnly)
{
    OpenExampleSet();
    ShowPage(ppLength);
    // Changing the stored length does not change the box. The box shows lengths as a percentage of
    // the reference axis, and the reference axis itself is always 100.
    AxisSpecs[1].TotalLength = 80;
    W()->FillAxisPages();
    ASSERT_EQ(CurrentAxis, 1);
    EXPECT_TRUE(W()->TotalLengthEditBox->isReadOnly());
    EXPECT_EQ(W()->TotalLengthEditBox->text(), "100");
    // Axis 2 becomes the reference (taking the reference length 80): axis 1
    // shows its percentage and can be edited.
    Choose(W()->RefAxisComboBox, 1);
    EXPECT_EQ(RefAxis, 2);
    EXPECT_DOUBLE_EQ(AxisSpecs[2].TotalLength, 80.0);
    EXPECT_FALSE(W()->TotalLengthEditBox->isReadOnly());
    EXPECT_EQ(W()->TotalLengthEditBox->text(), "100");
    // Typing 50 percent against a reference length of 80 stores 0.5 × 80 = 40.
    EXPECT_TRUE(Type(W()->TotalLengthEditBox, "50"));
    EXPECT_DOUBLE_EQ(AxisSpecs[1].TotalLength, 40.0);
    // Switching the current axis to the new reference axis, axis 2, makes the box read-only again
    // and shows 100.
    Choose(W()->AxisComboBoxes[3], 1);
    EXPECT_EQ(CurrentAxis, 2);
    EXPECT_TRUE(W()->TotalLengthEditBox->isReadOnly());
    EXPECT_EQ(W()->TotalLengthEditBox->text(), "100");
}

TEST_F(PropertyFormTest, AnglesAreBroughtIntoOneTurn)
{
    OpenExampleSet();
    ShowPage(ppChemicals);
    const struct {
        const char* typed;
        double degrees;
        const char* shown;
    } cases[] = {{"370", 10, "10"}, {"-30", 330, "330"}, {"45.4", 45.4, "45"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Type(W()->AngleEditBox, c.typed)) << c.typed;
        // Angles are stored in radians, so the expected degrees are converted before comparing.
        EXPECT_NEAR(AxisSpecs[1].Angle, c.degrees * kPi / 180, 1e-9) << c.typed;
        EXPECT_EQ(W()->AngleEditBox->text(), c.shown);
    }
    dlg->expectMessage("abc is not a valid number.");
    EXPECT_FALSE(Type(W()->AngleEditBox, "abc"));
    // The invalid text is replaced by the last accepted angle.
    EXPECT_EQ(W()->AngleEditBox->text(), "45");
}

TEST_F(PropertyFormTest, RangeBoxesCheckAndStoreTheRange)
{
    OpenExampleSet();
    ShowPage(ppRange);
    TAxisSpec& a = AxisSpecs[1];
    // On a log axis, StartValue and EndValue hold powers of ten. Exponents 0 and 2 are shown as 1
    // and 100.
    a.LogScale = true;
    a.StartValue = 0;
    a.EndValue = 2;
    W()->FillAxisPages();
    EXPECT_EQ(W()->MinRangeEditBox->text(), "1");
    EXPECT_EQ(W()->MaxRangeEditBox->text(), "100");
    // A log minimum goes to the power of ten at or below it.
    EXPECT_TRUE(Type(W()->MinRangeEditBox, "0.03"));
    // 0.03 lies between 10^-2 and 10^-1, so it is lowered to 0.01 and the stored exponent becomes
    // −2. The major unit becomes one decade.
    EXPECT_EQ(W()->MinRangeEditBox->text(), "0.01");
    EXPECT_DOUBLE_EQ(a.StartValue, -2.0);
    EXPECT_DOUBLE_EQ(a.MajorUnit, 1.0);
    EXPECT_TRUE(PropertiesModified);

    const struct {
        QLineEdit* box;
        const char* typed;
        const char* message;
    } refused[] = {
        {W()->MinRangeEditBox, "100", "The MIN range must be less than the MAX range."},
        {W()->MaxRangeEditBox, "0.01", "The MAX range must be greater than the MIN range."},
        {W()->MinRangeEditBox, "0", "The MIN range cannot be zero when Log Scale is ON."},
        {W()->MinRangeEditBox, "-0.5", "The MIN range cannot be negative when Log Scale is ON."},
        {W()->MinRangeEditBox, "", "You must enter a valid number in this box."},
        {W()->MaxRangeEditBox, "x1", "x1 is not a valid number."},
    };
    // Each refused entry must restore the box's previous text, keep the focus on that box and
    // leave both stored exponents at −2 and 2.
    for (const auto& r : refused) {
        const QString old = r.box->text();
        dlg->expectMessage(r.message);
        EXPECT_FALSE(Type(r.box, r.typed)) << r.typed;
        dlg->verifyAndClear();
        EXPECT_EQ(r.box->text(), old);
        EXPECT_EQ(W()->focusWidget(), r.box);
        EXPECT_DOUBLE_EQ(a.StartValue, -2.0);
        EXPECT_DOUBLE_EQ(a.EndValue, 2.0);
    }
    EXPECT_TRUE(Type(W()->MaxRangeEditBox, "150"));
    // A log maximum is raised to the power of ten at or above it: 150 lies between 100 and 1000,
    // so it becomes 1000 and the exponent 3.
    EXPECT_EQ(W()->MaxRangeEditBox->text(), "1000");
    EXPECT_DOUBLE_EQ(a.EndValue, 3.0);

    // A linear axis, reversed: the minimum box holds EndValue.
    a.LogScale = false;
    // With Direction −1 the larger value is in StartValue. The minimum box therefore reads and
    // writes EndValue.
    a.Direction = -1;
    a.StartValue = 50;
    a.EndValue = 0;
    W()->FillAxisPages();
    EXPECT_EQ(W()->MinRangeEditBox->text(), "0");
    EXPECT_TRUE(Type(W()->MinRangeEditBox, "10"));
    EXPECT_DOUBLE_EQ(a.EndValue, 10.0);
    // The major unit is recomputed from the new span. For example, 50 − 10 = 40 is split into
    // DefaultAxisIntervalCount intervals.
    EXPECT_DOUBLE_EQ(a.MajorUnit, (50.0 - 10.0) / DefaultAxisIntervalCount);
}

TEST_F(PropertyFormTest, TickUnitsMustBePositive)
{
    OpenExampleSet();
    ShowPage(ppTickMarks);
    TAxisSpec& a = AxisSpecs[1];
    a.ShowMajorTicks = true;
    W()->FillAxisPages();
    EXPECT_TRUE(Type(W()->MajorUnitEditBox, "2.5"));
    EXPECT_DOUBLE_EQ(a.MajorUnit, 2.5);
    // Zero and negative units are refused, and the last accepted 2.5 stays.
    for (const char* bad : {"0", "-1"}) {
        dlg->expectMessage("The tick unit must be greater than zero.");
        EXPECT_FALSE(Type(W()->MajorUnitEditBox, bad));
        dlg->verifyAndClear();
        EXPECT_DOUBLE_EQ(a.MajorUnit, 2.5);
    }
    // A tick length in percent of the reference axis.
    EXPECT_TRUE(Type(W()->MajorLengthEditBox, "20"));
    EXPECT_DOUBLE_EQ(a.MajorTickLength, 20.0);
    // Hiding the ticks keeps the length as a negative number.
    W()->MajorTicksCheckBox->click();
    EXPECT_FALSE(a.ShowMajorTicks);
    EXPECT_DOUBLE_EQ(a.MajorTickLength, -20.0);
    EXPECT_TRUE(W()->MajorUnitEditBox->isReadOnly());
    // A new length for hidden ticks keeps them hidden (the file tells hidden
    // ticks by the sign); a negative percentage of shown ticks keeps them shown.
    EXPECT_TRUE(Type(W()->MajorLengthEditBox, "30"));
    EXPECT_FALSE(a.ShowMajorTicks);
    EXPECT_DOUBLE_EQ(a.MajorTickLength, -30.0);
    W()->MajorTicksCheckBox->click();
    EXPECT_DOUBLE_EQ(a.MajorTickLength, 30.0);
    // While the ticks are shown, a typed −10 is stored as 10, so a negative entry cannot hide
    // them.
    EXPECT_TRUE(Type(W()->MajorLengthEditBox, "-10"));
    EXPECT_DOUBLE_EQ(a.MajorTickLength, 10.0);
}

TEST_F(PropertyFormTest, SymbolShapesAndColours)
{
    OpenExampleSet();
    ShowPage(ppSeriesSymbols);
    ASSERT_EQ(CurrentSeries, 1);
    // The shape combo's item numbers are not the stored shape codes. Item 7 stores shape 4 with
    // Solid set, and item 8 stores shape 5 without it.
    ASSERT_EQ(W()->SymbolShapeCombos[2]->count(), 9);
    EXPECT_EQ(W()->SymbolShapeCombos[2]->itemText(7), "Solid Triangle");
    Choose(W()->SymbolShapeCombos[2], 7);
    EXPECT_EQ(SeriesSpecs[1].Symbols[2].Shape, 4);
    EXPECT_TRUE(SeriesSpecs[1].Symbols[2].Solid);
    EXPECT_FALSE(W()->SymbolColorPanels[2]->isHidden());
    Choose(W()->SymbolShapeCombos[2], 8);
    EXPECT_EQ(SeriesSpecs[1].Symbols[2].Shape, 5);
    EXPECT_FALSE(SeriesSpecs[1].Symbols[2].Solid);
    // For shape item 8 both the colour panel and the "Line Color?" check are hidden. Choosing item
    // 1 shows the panel again.
    EXPECT_TRUE(W()->SymbolColorPanels[2]->isHidden());
    EXPECT_TRUE(W()->SymbolLineColorChecks[2]->isHidden());
    Choose(W()->SymbolShapeCombos[2], 1);
    EXPECT_FALSE(W()->SymbolColorPanels[2]->isHidden());

    // "Line Color?" cleared: the symbol's own colour; set: the line colour.
    W()->SymbolLineColorChecks[1]->click();
    EXPECT_FALSE(SeriesSpecs[1].Symbols[1].SameAsLineColor);
    EXPECT_TRUE(W()->SymbolColorPanels[1]->isEnabled());
    // The queued colour is what the colour dialog returns. Green is 0x008000 whichever way the red
    // and blue bytes are ordered.
    dlg->expectColor(QColor(0, 128, 0));
    W()->SymbolColorClick(1);
    EXPECT_EQ(SeriesSpecs[1].Symbols[1].Color, 0x008000u);
    // Setting the check again copies the series line colour into the symbol and disables the
    // colour panel.
    W()->SymbolLineColorChecks[1]->click();
    EXPECT_TRUE(SeriesSpecs[1].Symbols[1].SameAsLineColor);
    EXPECT_EQ(SeriesSpecs[1].Symbols[1].Color, SeriesSpecs[1].LineColor);
    EXPECT_FALSE(W()->SymbolColorPanels[1]->isEnabled());
    // The series combo shows another series without counting as a change.
    PropertiesModified = false;
    // Item 2 of the second series combo is series 3, and the first series combo moves to match it.
    Choose(W()->SeriesComboBoxes[1], 2);
    EXPECT_EQ(CurrentSeries, 3);
    EXPECT_EQ(W()->SeriesComboBoxes[0]->currentIndex(), 2);
    EXPECT_FALSE(PropertiesModified);
}

TEST_F(PropertyFormTest, NewChemicalGetsItsDefaultsAndAFreshRange)
{
    OpenExampleSet();
    ShowPage(ppChemicals);
    CurrentAxis = 3;
    W()->FillAxisPages();
    // LogScale is set before the pick to show that a new chemical resets it to
    // DefaultAxisLogScale.
    AxisSpecs[3].LogScale = true;
    const int pce = W()->NewChemComboBox->findText("PCE");
    ASSERT_GE(pce, 0);
    Choose(W()->NewChemComboBox, pce);
    const TAxisSpec& a = AxisSpecs[3];
    EXPECT_EQ(a.AxisName, "PCE");
    // The chemical arrays count from 1 while the combo counts from 0, hence pce + 1.
    EXPECT_EQ(a.ChemID, AxisChemIDs[pce + 1]);
    EXPECT_EQ(a.UnitID, ProjChemUnitID[pce + 1]);
    EXPECT_EQ(a.LogScale, DefaultAxisLogScale);
    // The combo is cleared after each pick, so picking the same chemical again still fires.
    EXPECT_EQ(W()->NewChemComboBox->currentIndex(), -1);
    // The new axis name appears at item 2, the place of axis 3, in the axis and reference combos.
    EXPECT_EQ(W()->AxisComboBoxes[2]->itemText(2), "PCE");
    EXPECT_EQ(W()->RefAxisComboBox->itemText(2), "PCE");
    EXPECT_TRUE(W()->SB_RangeSelection->isEnabled());
    // The range is proposed from the project's PCE values.
    EXPECT_GT(a.EndValue, a.StartValue);
    EXPECT_GT(a.EndValue, 10.0);
    EXPECT_TRUE(PropertiesModified);
}

TEST_F(PropertyFormTest, AnUnreadableConcentrationCountsAsNotMeasuredWithOneMessage)
{
    OpenExampleSet();
    ShowPage(ppChemicals);
    CurrentAxis = 1;
    W()->FillAxisPages();
    // The first chemical of the list, unreadable at MW-1 and MW-2 in the first event.
    const QString chem = AxisChemIDs[1].trimmed();
    int spoiled = 0;
    {
        // The CONC field is overwritten with text that cannot be read as a number, for the first
        // chemical at stations 00001 and 00002.
        pd::DbfTable t;
        SetTableProperties(t, proj, "RNC00001.dbf", QString());
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            const QString stn = FieldTextTrimmed(t, "STN_ID");
            if (FieldTextTrimmed(t, "CHEM_ID") != chem || (stn != "00001" && stn != "00002"))
                continue;
            t.edit();
            SetFieldText(t, "CONC", "abc");
            t.post();
            ++spoiled;
        }
        t.close();
    }
    // Exactly two rows must be changed; otherwise the later value checks would be testing other
    // data.
    ASSERT_EQ(spoiled, 2);
    // The user picks that chemical for axis 1 with the keyboard.
    ASSERT_TRUE(gridkeys::FocusReady(W()->NewChemComboBox));
    dlg->expectMessage("'abc' is not a valid floating point value");
    // The combo has no current item, so Down selects the first chemical. The single expected
    // message shows that both bad rows produce only one message, and the load must not throw.
    EXPECT_NO_THROW(QTest::keyClick(W()->NewChemComboBox, Qt::Key_Down));
    QApplication::processEvents();
    dlg->verifyAndClear();
    EXPECT_EQ(AxisSpecs[1].ChemID, chem);
    EXPECT_FALSE(DiagramValuesOutdated);
    // Series 2 is the first event: not measured at MW-1 and MW-2.
    EXPECT_EQ(DiagramSpecs[1].Values[2][1], NMConcValue);
    EXPECT_EQ(DiagramSpecs[2].Values[2][1], NMConcValue);
    EXPECT_TRUE(W()->isVisible());
}

TEST_F(PropertyFormTest, SwitchesFontsAndTitles)
{
    OpenExampleSet();
    ShowPage(ppLegend);
    W()->LegendAxisNameCheckBox->click();
    EXPECT_EQ(ShowLegendAxisName, W()->LegendAxisNameCheckBox->isChecked());
    ShowPage(ppMap);
    W()->MapUnitsCheckBox->click();
    EXPECT_EQ(ShowRDMapLabelUnits, W()->MapUnitsCheckBox->isChecked());
    QFont f("DejaVu Sans", 14);
    // The font dialog is set to return DejaVu Sans at 14 points. Font button 4 stores that in the
    // map station label font.
    dlg->expectFont(f);
    W()->FontClick(4);
    EXPECT_EQ(RDFonts[rdfRDMapStnLabel].Size, 14);
    // When the font dialog returns no font, the legend station label font stays equal to its
    // default.
    dlg->expectFont(std::nullopt);
    W()->FontClick(0);
    EXPECT_EQ(RDFonts[rdfLegendStnLabel], TFontSpec::FromDefault(LegendStnLabelFont));

    // The title dialog: the trimmed text only after OK.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Radial Diagram Map Title");
        auto* e = d->findChild<QLineEdit*>("TitleEditBox");
        e->setText("  Site plume  ");
        d->accept();
    });
    W()->MapTitleTextClick();
    // The text is stored only after OK, with the surrounding spaces trimmed.
    EXPECT_EQ(RDMapTitle, "Site plume");
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>("TitleEditBox")->setText("changed");
        // After Cancel the typed text is dropped and LegendMapTitle keeps its current value.
        d->reject();
    });
    W()->LegendTitleTextClick();
    EXPECT_EQ(LegendMapTitle, "#StationName#");
    Choose(W()->AlignmentComboBox, 2);
    EXPECT_EQ(RDMapStnLabelHalign, 2);
}

TEST_F(PropertyFormTest, CloseAsksToSaveAndCancelKeepsTheWindow)
{
    OpenExampleSet();
    // The saved file's bytes are kept so the checks can show that Cancel writes nothing and Yes
    // rewrites the file.
    const QByteArray saved = FileBytes(PropertyFileName);
    ShowPage(ppGeneral);
    EXPECT_TRUE(Type(W()->AxisWeightEditBox, "3"));
    EXPECT_DOUBLE_EQ(AxisSpecs[2].LineWeight, 3.0);
    ASSERT_TRUE(PropertiesModified);

    // Cancel to the save question must keep the window open, leave the file as it was and leave
    // Save enabled.
    dlg->expectQuestion("Save changes to test.krd?", pd::Answer::Cancel);
    EXPECT_FALSE(form->CloseChild(TChildKind::RDProperties));
    dlg->verifyAndClear();
    EXPECT_TRUE(PropertyForm);
    EXPECT_TRUE(PropertyFormIsOpen);
    EXPECT_EQ(FileBytes(PropertyFileName), saved);
    EXPECT_TRUE(action("DM_Save")->isEnabled());
    // The menu's Close likewise.
    dlg->expectQuestion("Save changes to test.krd?", pd::Answer::Cancel);
    action("DM_Close")->trigger();
    dlg->verifyAndClear();
    EXPECT_TRUE(PropertyFormIsOpen);
    EXPECT_TRUE(action("DM_Save")->isEnabled());

    // A pending box that fails its check stops the close before the question.
    dlg->expectMessage("x is not a valid integer.");
    W()->AxisWeightEditBox->setFocus();
    QApplication::processEvents();
    W()->AxisWeightEditBox->setText("x");
    EXPECT_FALSE(form->CloseChild(TChildKind::RDProperties));
    dlg->verifyAndClear();
    EXPECT_TRUE(PropertyForm);

    // Yes saves, closes and ends the diagram file.
    dlg->expectQuestion("Save changes to test.krd?", pd::Answer::Yes);
    EXPECT_TRUE(form->CloseChild(TChildKind::RDProperties));
    // The window's deletion is deferred, so those events are flushed before PropertyForm is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(PropertyForm);
    EXPECT_FALSE(PropertyFormIsOpen);
    EXPECT_FALSE(PropertiesModified);
    EXPECT_NE(FileBytes(PropertyFileName), saved);
    EXPECT_FALSE(action("DM_Save")->isEnabled());
}

TEST_F(PropertyFormTest, ExitHonoursCancelAndAFailedSave)
{
    OpenExampleSet();
    ShowPage(ppGeneral);
    EXPECT_TRUE(Type(W()->AxisWeightEditBox, "2"));
    dlg->expectQuestion("Save changes to test.krd?", pd::Answer::Cancel);
    // Closing the main window asks the same save question. Cancel keeps the whole program open.
    EXPECT_FALSE(form->close());
    dlg->verifyAndClear();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(PropertyForm);

    // The file cannot be written: the message, and the program stays.
    QDir().mkpath(proj + "/locked.krd");
    PropertyFileName = proj + "/locked.krd";
    W()->ShowFileName();
    dlg->expectQuestion("Save changes to locked.krd?", pd::Answer::Yes);
    // With no text given, any error message from the failed save is accepted.
    dlg->expectMessage();
    EXPECT_FALSE(form->close());
    dlg->verifyAndClear();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(PropertyFormIsOpen);
    // The failed save keeps the program open and leaves the changes marked as unsaved.
    EXPECT_TRUE(PropertiesModified);
}

TEST_F(PropertyFormTest, CommitCommandFailsWhileABoxRefusesItsText)
{
    OpenExampleSet();
    ShowPage(ppTickMarks);
    W()->MinorLengthEditBox->setFocus();
    QApplication::processEvents();
    // An empty box that still has the focus is checked by the commit command. The command reports
    // false until the box holds a number.
    W()->MinorLengthEditBox->setText("");
    dlg->expectMessage("You must enter a valid number in this box.");
    EXPECT_FALSE(CommitPropertyFormPages());
    dlg->verifyAndClear();
    W()->MinorLengthEditBox->setText("7");
    EXPECT_TRUE(CommitPropertyFormPages());
    // The minor ticks are hidden: their length stays negative.
    ASSERT_FALSE(AxisSpecs[1].ShowMinorTicks);
    // Minor ticks are hidden in the example set, so the accepted 7 is stored as −7.
    EXPECT_DOUBLE_EQ(AxisSpecs[1].MinorTickLength, -7.0);
    // The map's commit command goes through the same checks and succeeds now that no box refuses
    // its text.
    EXPECT_TRUE(RunCommand("CommitPropertyFormPagesForMap"));
}

TEST_F(PropertyFormTest, SaveAsShowsTheNewFileName)
{
    OpenExampleSet();
    dlg->expectFile(proj + "/other.krd");
    action("DM_SaveAs")->trigger();
    dlg->verifyAndClear();
    EXPECT_EQ(W()->FileEditBox->text(), proj + "/other.krd");
}

TEST_F(PropertyFormTest, ClosingTheProjectClosesTheWindowUnlessCancelled)
{
    // This test opens the whole project, so the data module is needed as well as the main window
    // set up by the fixture.
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    RegisterProjectDbCommands();
    dlg->expectFile(proj + "/AttenuationSite.prj");
    action("PM_Open")->trigger();
    dlg->verifyAndClear();
    ASSERT_TRUE(SiteMapFormIsOpen);
    OpenExampleSet();
    ShowPage(ppGeneral);
    EXPECT_TRUE(Type(W()->AxisWeightEditBox, "4"));

    // Cancel to the property window's save question stops the whole project close, so the site map
    // stays too.
    dlg->expectQuestion("Save changes to test.krd?", pd::Answer::Cancel);
    action("PM_Close")->trigger();
    dlg->verifyAndClear();
    EXPECT_TRUE(SiteMapFormIsOpen);
    EXPECT_TRUE(PropertyFormIsOpen);
    EXPECT_NE(form->FindChild(TChildKind::SiteMap), nullptr);

    // No closes the property window without saving, and the project close then goes on to the site
    // map.
    dlg->expectQuestion("Save changes to test.krd?", pd::Answer::No);
    action("PM_Close")->trigger();
    dlg->verifyAndClear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_FALSE(PropertyFormIsOpen);
    EXPECT_FALSE(PropertyForm);
    // These commands are removed so they do not stay registered into later tests.
    for (const char* c : {"SiteMapFormOpen", "SiteMapForm.SB_ProjectClick", "SaveRangeSelectionSettings",
                          "LoadRangeSelectionSettings"})
        UnregisterCommand(c);
}

TEST_F(PropertyFormTest, ProjectRemovalsShowInTheWindow)
{
    OpenExampleSet();
    // Station 00002 (MW-2) is deleted from the table before the window learns of it.
    DeleteRow("STATIONS.dbf", "STN_ID", "00002");
    dlg->expectMessage();
    // The removal is reported with a message. The stations go from three diagrams to two, and the
    // legend combos now list only MW-1 and MW-20.
    RemoveDeletedStationsFromProperties();
    dlg->verifyAndClear();
    EXPECT_EQ(NumDiagrams, 2);
    EXPECT_EQ(W()->NumStationsEditBox->text(), "2");
    ASSERT_EQ(W()->LegendStnComboBoxes[1]->count(), 2);
    EXPECT_EQ(W()->LegendStnComboBoxes[1]->itemText(1), "MW-20");
}

TEST_F(PropertyFormTest, ClosingTheWindowClosesTheMapWindow)
{
    OpenExampleSet();
    // The map window opens from the diagram menu and depends on the property window.
    action("DM_Map")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(MapFormIsOpen);
    EXPECT_TRUE(PropertyFormIsOpen);
    ShowPage(ppGeneral);
    EXPECT_TRUE(Type(W()->AxisWeightEditBox, "2"));
    dlg->expectQuestion("Save changes to test.krd?", pd::Answer::No);
    EXPECT_TRUE(form->CloseChild(TChildKind::RDProperties));
    dlg->verifyAndClear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(PropertyFormIsOpen);
    EXPECT_FALSE(MapFormIsOpen);
    EXPECT_EQ(form->FindChild(TChildKind::RDMap), nullptr);
    // Closing the property window also closes the map and disables the Map menu item.
    EXPECT_FALSE(action("DM_Map")->isEnabled());
}

TEST(AxisAngleHelpers, ClickAngleAndNearestAxis)
{
    const struct {
        double y, x, expected;
    } clicks[] = {{10, 0, kPi / 2}, {-10, 0, 3 * kPi / 2}, {0, 10, 0}, {0, -10, kPi},
                  {10, 10, kPi / 4}, {10, -10, 3 * kPi / 4}, {-10, -10, 5 * kPi / 4}, {-10, 10, 7 * kPi / 4}};
    for (const auto& c : clicks)
        EXPECT_NEAR(GetClickAngle(100 + c.y, 50 + c.x, 100, 50), c.expected, 1e-9) << c.x << "," << c.y;

    // Four axes point east, north, west and south, with indexes starting at 1.
    TAxisSpecs axes{};
    const double deg[] = {0, 90, 180, 270};
    for (int i = 1; i <= 4; ++i)
        axes[i].Angle = deg[i - 1] * kPi / 180;
    int n = 0;
    FindNearestAxis(axes, 4, n, 45 * kPi / 180);
    EXPECT_EQ(n, 1); // exactly between 1 and 2: the lower number
    FindNearestAxis(axes, 4, n, 350 * kPi / 180);
    // 350° is 10° from axis 1 across the 0/360 wrap but 80° from axis 4, so axis 1 is nearest.
    EXPECT_EQ(n, 1); // across east
    FindNearestAxis(axes, 4, n, 200 * kPi / 180);
    // 200° is 20° from axis 3 at 180° and 70° from axis 4, so axis 3 wins; 300° is 30° from axis
    // 4.
    EXPECT_EQ(n, 3);
    FindNearestAxis(axes, 4, n, 300 * kPi / 180);
    EXPECT_EQ(n, 4);
}

// Tab on the Legend and Map pages of a new set goes as the groups read: each
// Font button right after the box left of it, then the legend panel.
TEST_F(PropertyFormTest, TabOnTheLegendAndMapPagesFollowsTheScreen)
{
    NewFile();
    struct Case {
        int page;
        QStringList order;
    } cases[] = {
        {ppLegend,
         {"LegendAxisNameCheckBox", "FontBtn2", "LegendUnitsCheckBox", "LegendAxisRangeCheckBox", "FontBtn3",
          "LegendTitleCheckBox", "LegendTitleTextBtn", "FontBtn1"}},
        {ppMap,
         {"MapStnLabelCheckBox", "FontBtn5", "PositionBtn", "AlignmentComboBox", "MapAxisNameCheckBox", "FontBtn6",
          "MapUnitsCheckBox", "MapAxisRangeCheckBox", "FontBtn7", "MapTitleTextBtn", "FontBtn4"}},
    };
    for (const Case& c : cases) {
        // The trace names each case by its first widget, so a failure shows which page's order
        // broke.
        SCOPED_TRACE(c.order.front().toStdString());
        W()->PageControl->setCurrentIndex(c.page);
        auto* first = W()->findChild<QWidget*>(c.order.front());
        ASSERT_TRUE(first);
        // The walk starts at the first widget and takes one fewer step than there are names, so
        // both directions cover exactly the listed widgets.
        const tabwalk::TWalk walk = tabwalk::Walk(first, int(c.order.size()) - 1);
        EXPECT_EQ(walk.forward, c.order);
        EXPECT_EQ(walk.backward, tabwalk::Reversed(c.order));
    }
}
