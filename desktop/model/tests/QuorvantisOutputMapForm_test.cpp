#include "QuorvantisOutputMapForm.h"
#include "QuorvantisMapUtils.h"
#include "QuorvantisStreamtubeState.h"
#include "ModelTestSupport.h"

#include "GeneralUtils.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace model_test;

namespace {

QByteArray DataFile(std::initializer_list<double> concs)
{
    return StreamtubeDataFile(concs, 5, 10);
}

// A run of two solutes at two save times; the editor open with those times.
void MakeRun(const QString& name)
{
    ResetModel();
    const QString folder = ScratchFolder(name);
    ModelRunFolder = folder;
    ModelOutputsStale = false;
    WriteText(folder + "S01_0002.DAT", DataFile({12.5, 8, 3, 0.5}));
    WriteText(folder + "S01_0001.DAT", DataFile({4, 1}));
    WriteText(folder + "S02_0002.DAT", DataFile({0.2, 0.1}));
    PrimarySpeciesCount = 2;
    ProductSpeciesCount = 0;
    SpeciesIndexList[1] = 1;
    SpeciesIndexList[2] = 2;
    ModelSpecies[1].Title = " TCE ";
    ModelSpecies[2].Title = "DCE";
    SetDaysTimeUnit();
    ConcUnitCount = 1;
    ConcUnitID[1] = "00011";
    ConcUnitName[1] = "ug/L";
    ModelConcUnitID = "00011";
    QuorvantisInputFormExists = true;
    SetEditorTimeSaveLines([] { return QStringList{"Time =     100", "Time =     365.25"}; });
    OutputMapTitle = DefaultOutputMapTitle + "  ";
    ResetStreamtubeState();
    OutputTimeSaveIndex = 2;
}

// Enters the box, types the text and leaves it; the messages shown.
QStringList Enter(TQuorvantisOutputMapForm& form, QLineEdit* box, const QString& text)
{
    pd::ScriptedDialogs dlg{pd::ScriptedDialogs::Unscripted::Record};
    box->setFocus();
    box->setText(text);
    form.OKBtn->setFocus();
    return dlg.texts();
}

QStringList Labels(const QComboBox* combo)
{
    QStringList l;
    for (int i = 0; i < combo->count(); ++i)
        l << combo->itemText(i);
    return l;
}

} // namespace

TEST(ConcIntervals, BuildConcIntervalsRangesLabelsAndColours)
{
    TSTintervalList list;
    BuildConcIntervals(4, 0x0000FFFF, 0x00000080, list, 3, 10, 0);
    ASSERT_EQ(list.size(), 4u);
    const char* labels[] = {"0 to 3", "3 to 6", "6 to 9", "9 to 10"};
    const TColor colors[] = {0x0000FFFF, 0x0000AAD5, 0x000055AB, 0x00000080};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].Label, labels[i]);
        EXPECT_EQ(list[i].Color, colors[i]) << i;
    }
    EXPECT_EQ(list[3].Low, 9.0);
    EXPECT_EQ(list[3].High, 10.0);
    TColor c = 0;
    EXPECT_TRUE(GetIntervalColor(list, 4, 4.5, c));
    EXPECT_EQ(c, 0x0000AAD5u);
    EXPECT_FALSE(GetIntervalColor(list, 4, 10.5, c));

    // More intervals than the range needs: zero-width intervals at max.
    BuildConcIntervals(6, 0x0000FFFF, 0x00000080, list, 3, 10, 0);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[4].Label, "10 to 10");
    EXPECT_EQ(list[5].Low, 10.0);
    EXPECT_EQ(list[5].High, 10.0);
    EXPECT_EQ(list[5].Color, 0x00000080u);

    // No interval for a count of 0 or less (Cmin above Cmax gives a negative count).
    for (int count : {0, GetIntervalCount(10, 0, 3)}) {
        BuildConcIntervals(count, 0x0000FFFF, 0x00000080, list, 3, 0, 10);
        EXPECT_TRUE(list.empty()) << count;
    }
    // One interval takes the last colour.
    BuildConcIntervals(1, 0x0000FFFF, 0x00000080, list, 20, 10, 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Label, "0 to 10");
    EXPECT_EQ(list[0].Color, 0x00000080u);
}

TEST(StreamtubeState, ResetAndTheEditorsSaveTimes)
{
    StreamtubeCmin = 3;
    StreamtubeIntervalCount = 7;
    StreamtubeManualColors = true;
    OutputSoluteIndex = 4;
    SetBuiltInDefaults();
    ResetStreamtubeState();
    EXPECT_EQ(StreamtubeCmin, -1.0);
    EXPECT_EQ(StreamtubeIntervalCount, -1);
    EXPECT_FALSE(StreamtubeManualColors);
    EXPECT_EQ(StreamtubeMinColor, 0x0000FFFFu);
    EXPECT_EQ(StreamtubeMaxColor, 0x00000080u);
    EXPECT_EQ(OutputTimeSaveIndex, -1);
    EXPECT_EQ(OutputSoluteIndex, 1);

    SetEditorTimeSaveLines([] { return QStringList{"Time =   5"}; });
    QuorvantisInputFormExists = false;
    EXPECT_TRUE(EditorTimeSaveLines().isEmpty());
    QuorvantisInputFormExists = true;
    EXPECT_EQ(EditorTimeSaveLines(), QStringList{"Time =   5"});
    SetEditorTimeSaveLines({});
    EXPECT_TRUE(EditorTimeSaveLines().isEmpty());
}

TEST(OutputMapForm, FirstShowOffersTheDefaultsAndLevelsAreChecked)
{
    pd::ScriptedDialogs unexpected;
    MakeRun("outmap");
    TQuorvantisOutputMapForm form;
    Show(form);
    EXPECT_EQ(form.windowTitle(), "Quorvantis Contour Map Options");
    EXPECT_EQ(form.MapTitleEditBox->text(), DefaultOutputMapTitle);
    EXPECT_EQ(form.TimeSaveLabel->text(), "Simulation time (days):");
    EXPECT_EQ(Labels(form.TimeSaveComboBox), (QStringList{"100", "365.25"}));
    EXPECT_EQ(form.TimeSaveComboBox->currentIndex(), 1);
    EXPECT_EQ(Labels(form.SoluteComboBox), (QStringList{"TCE", "DCE"}));
    EXPECT_EQ(form.SoluteComboBox->currentIndex(), 0);
    EXPECT_EQ(form.SimulatedCmaxEditBox->text(), "12.5");
    EXPECT_EQ(form.MinConcLabel->text(), "Cmin (ug/L):");
    EXPECT_EQ(form.MaxConcLabel->text(), "Cmax (ug/L):");
    EXPECT_EQ(form.IntervalLabel->text(), "Interval (ug/L):");
    // Defaults: Cmin 0, Cmax the modelled maximum, five intervals.
    EXPECT_EQ(form.MinConcEditBox->text(), FloatToText4(0));
    EXPECT_EQ(form.MaxConcEditBox->text(), "12.5");
    EXPECT_EQ(form.IntervalEditBox->text(), "2.5");
    EXPECT_EQ(StreamtubeIntervalCount, 5);
    EXPECT_EQ(Labels(form.ContourIntervalsComboBox),
              (QStringList{"0 to 2.5", "2.5 to 5", "5 to 7.5", "7.5 to 10", "10 to 12.5"}));
    EXPECT_EQ(form.ContourColorPanel->Color(), 0x0000FFFFu);
    EXPECT_FALSE(form.ContourColorPanel->isEnabled());

    // Cmin 0 typed is refused; so are negatives.
    EXPECT_EQ(Enter(form, form.MinConcEditBox, "0"),
              QStringList{"Zero is not a valid number for this property."});
    // The default 0 put back is left as it is without a further message.
    EXPECT_EQ(form.MinConcEditBox->text(), FloatToText4(0));
    EXPECT_EQ(Enter(form, form.MaxConcEditBox, "-3"),
              QStringList{"This property must be assigned a positive number."});
    EXPECT_EQ(form.MaxConcEditBox->text(), "12.5");
    // A range that is no multiple of the interval: one more, ending at Cmax.
    EXPECT_TRUE(Enter(form, form.IntervalEditBox, "3").isEmpty());
    EXPECT_EQ(StreamtubeInterval, 3.0);
    EXPECT_EQ(StreamtubeIntervalCount, 5);
    EXPECT_EQ(form.ContourIntervalsComboBox->itemText(4), "12 to 12.5");
    EXPECT_EQ(StreamtubeIntervals[4].High, 12.5);
    // Too many intervals are refused.
    EXPECT_EQ(Enter(form, form.IntervalEditBox, "0.001"),
              QStringList{"The concentration range and interval would give more than 1000 contour intervals."});
    EXPECT_EQ(form.IntervalEditBox->text(), "3");
    EXPECT_EQ(StreamtubeInterval, 3.0);
    EXPECT_TRUE(Enter(form, form.MinConcEditBox, "1").isEmpty());
    EXPECT_EQ(StreamtubeCmin, 1.0);
    EXPECT_EQ(form.ContourIntervalsComboBox->itemText(0), "1 to 4");

    // Another save time or solute reads its maximum again.
    form.SoluteComboBox->setCurrentIndex(1);
    form.UpdateSimulatedCmax();
    EXPECT_EQ(form.SimulatedCmaxEditBox->text(), "0.2");

    // Cancel keeps the level changes; the shown time and solute are the viewer's.
    form.CancelBtn->click();
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(StreamtubeCmin, 1.0);
    EXPECT_EQ(StreamtubeInterval, 3.0);
    Show(form);
    EXPECT_EQ(form.MinConcEditBox->text(), "1");
    EXPECT_EQ(form.SoluteComboBox->currentIndex(), 0);
}

TEST(OutputMapForm, HandSetColoursAndEndColours)
{
    pd::ScriptedDialogs unexpected;
    MakeRun("colours");
    TQuorvantisOutputMapForm form;
    Show(form);
    ASSERT_EQ(StreamtubeIntervalCount, 5);
    const TColor ramp2 = StreamtubeIntervals[2].Color;

    // The interval panel reacts only while colours are set by hand.
    form.ContourColorPanelClick();
    form.ManualColorsCheckBox->click();
    EXPECT_TRUE(StreamtubeManualColors);
    EXPECT_TRUE(form.ContourColorPanel->isEnabled());
    form.ContourIntervalsComboBox->setCurrentIndex(2);
    EXPECT_EQ(form.ContourColorPanel->Color(), ramp2);
    {
        pd::ScriptedDialogs dlg;
        dlg.expectColor(QColor(0, 255, 0));
        form.ContourColorPanelClick();
    }
    EXPECT_EQ(StreamtubeIntervals[2].Color, 0x0000FF00u);
    // A new end colour keeps the hand-set colours.
    {
        pd::ScriptedDialogs dlg;
        dlg.expectColor(QColor(0, 0, 255));
        form.MinColorPanelClick();
    }
    EXPECT_EQ(StreamtubeMinColor, 0x00FF0000u);
    EXPECT_EQ(form.MinColorPanelBox->Color(), 0x00FF0000u);
    EXPECT_EQ(StreamtubeIntervals[2].Color, 0x0000FF00u);
    EXPECT_EQ(StreamtubeIntervals[0].Color, 0x0000FFFFu);
    // Showing the dialog again keeps them.
    Show(form);
    EXPECT_TRUE(form.ManualColorsCheckBox->isChecked());
    EXPECT_EQ(StreamtubeIntervals[2].Color, 0x0000FF00u);
    form.ContourIntervalsComboBox->setCurrentIndex(2);
    // Clearing the box gives the ramp of the end colours.
    form.ManualColorsCheckBox->click();
    EXPECT_FALSE(StreamtubeManualColors);
    EXPECT_EQ(StreamtubeIntervals[0].Color, 0x00FF0000u);
    EXPECT_EQ(StreamtubeIntervals[4].Color, 0x00000080u);
    EXPECT_NE(StreamtubeIntervals[2].Color, 0x0000FF00u);
    EXPECT_EQ(form.ContourColorPanel->Color(), StreamtubeIntervals[2].Color);
    // Without hand-set colours an end colour rebuilds the ramp; Cancel keeps it.
    {
        pd::ScriptedDialogs dlg;
        dlg.expectColor(QColor(255, 255, 255)).expectColor(std::nullopt);
        form.MaxColorPanelClick();
        form.MaxColorPanelClick();
    }
    EXPECT_EQ(StreamtubeMaxColor, 0x00FFFFFFu);
    EXPECT_EQ(StreamtubeIntervals[4].Color, 0x00FFFFFFu);
    form.OKBtn->click();
    EXPECT_EQ(form.result(), mrOK);
}

TEST(OutputMapForm, WithoutTheEditorTheSaveTimesAreEmpty)
{
    pd::ScriptedDialogs unexpected;
    MakeRun("noeditor");
    QuorvantisInputFormExists = false;
    TQuorvantisOutputMapForm form;
    Show(form);
    EXPECT_EQ(form.TimeSaveComboBox->count(), 0);
    EXPECT_EQ(form.SimulatedCmaxEditBox->text(), FloatToText4(0));
    // No maximum: no interval.
    EXPECT_EQ(StreamtubeIntervalCount, 0);
    EXPECT_EQ(form.ContourIntervalsComboBox->count(), 0);

    // A missing data file is reported.
    QuorvantisInputFormExists = true;
    OutputSoluteIndex = 2;
    OutputTimeSaveIndex = 1;
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("ERROR: " + ModelRunFolder + "S02_0001.DAT file does not exist; QuorvantisUtils.GetSimulatedCmax");
    Show(form);
    EXPECT_EQ(form.SimulatedCmaxEditBox->text(), FloatToText4(0));
}

TEST(OutputMapForm, StaleOutputsKeepTheLastMaximumAndReadNothing)
{
    pd::ScriptedDialogs unexpected;
    MakeRun("stale");
    TQuorvantisOutputMapForm form;
    Show(form);
    ASSERT_EQ(form.SimulatedCmaxEditBox->text(), FloatToText4(12.5));
    // Outputs made stale by an input edit: the viewer keeps what it showed,
    // whatever save time or solute is chosen in the dialog.
    ModelOutputsStale = true;
    Show(form);
    form.TimeSaveComboBox->setCurrentIndex(0);
    emit form.TimeSaveComboBox->activated(0);
    EXPECT_EQ(form.SimulatedCmaxEditBox->text(), FloatToText4(12.5));
}
