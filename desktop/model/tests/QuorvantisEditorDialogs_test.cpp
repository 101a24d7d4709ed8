/*
 * Tests the modal editor forms for the grid, flowpath, station association, save time, observation
 * node and input map. MakeDialogProject builds a small project and unit lists, and sets the global
 * unit IDs that the forms turn into label texts. Each form fills its boxes from the model globals
 * when shown. A box is checked when focus leaves it: a refused text shows one message and the box
 * gets its old text back. Enter and RunEntryCases drive that loop, and scripted dialogs stand in
 * for message boxes and file dialogs.
 */
#include "QuorvantisEditorDialogs.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisUtils.h"
#include "ModelTestSupport.h"

#include "../../maps/tests/MapsTestSupport.h"

#include "CheckOnLeaving.h"
#include "Commands.h"
#include "DataModules.h"
#include "GeneralUtils.h"
#include "ScriptedDialogs.h"
#include "Units.h"
#include "../../testsupport/GridKeys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace model_test;
using maps_test::C;
using maps_test::L;
using maps_test::N;
using maps_test::MakeTable;

namespace {

// A project with coordinates named Easting and Northing in feet, four
// stations, a flowpath template with two of them and a station template;
// the model in meters, days and mg/L.
QString MakeDialogProject(const QString& name)
{
    ResetModel();
    // The data module is made once and kept for the following tests.
    if (!ProjBaseDM)
        ProjBaseDM = new TProjBaseDM;
    const QString folder = ScratchFolder(name);
    // The coordinate system's unit 00031 is feet in the length units below, which gives the
    // "Easting (feet)" and "Northing (feet)" labels.
    MakeTable(folder, "COORDSYS.dbf", {C("CRD_ID", 5), C("CRD_DESC", 40), C("UNIT_ID", 5), C("CRD_FIELD1", 15),
                                       C("CRD_FIELD2", 15)},
              {{"ByCrdID", "CRD_ID"}}, {{"00001", "Default", "00031", "Easting", "Northing"}});
    // ALPH_ORD pads the numbers, so MW-2 sorts before MW-10 in the ByStnAN index.
    MakeTable(folder, "STATIONS.dbf", {C("STN_ID", 5), C("STN_NAME", 30), C("ALPH_ORD", 100)},
              {{"ByStnID", "STN_ID"}, {"ByStnAN", "ALPH_ORD"}},
              {{"00001", "MW-2", "MW0000002"},
               {"00002", "MW-10", "MW0000010"},
               {"00003", "Well 3", "WELL0000003"},
               {"00004", "Well 4", "WELL0000004"}});
    MakeTable(folder, "TMP_FLWP.dbf", {C("TMF_ID", 5), C("TMF_DESC", 40), L("DEFAULT")},
              {{"ByGrpID", "TMF_ID"}, {"ByGrpDsc", "TMF_DESC"}}, {{"00001", "North wells", "F"}});
    // The flowpath template lists Well 4 before MW-2 by ORDER_FLD, which is the order its station
    // combo shows.
    MakeTable(folder, "TMF00001.dbf", {C("STN_ID", 5), N("ORDER_FLD")}, {{"ByOrder", "ORDER_FLD"}},
              {{"00004", "1"}, {"00001", "2"}});
    // Ordered by description, Edge comes before Plume in the input map's template combo.
    MakeTable(folder, "TMP_STN.dbf", {C("TMS_ID", 5), C("TMS_DESC", 40), L("DEFAULT")},
              {{"ByGrpID", "TMS_ID"}, {"ByGrpDsc", "TMS_DESC"}}, {{"00001", "Plume", "F"}, {"00002", "Edge", "F"}});
    WriteText(folder + "site.prj", "");
    ProjectFileName = folder + "site.prj";
    LengthUnitCount = 2;
    LengthUnitID[1] = "00021";
    LengthUnitName[1] = "meters";
    LengthUnitID[2] = "00031";
    LengthUnitName[2] = "feet";
    TimeUnitCount = 1;
    TimeUnitID[1] = "00103";
    TimeUnitName[1] = "days";
    ConcUnitCount = 1;
    ConcUnitID[1] = "00010";
    ConcUnitName[1] = "mg/L";
    // The project's coordinates are in feet and the model's lengths in meters, so the two kinds of
    // labels differ.
    ProjectCoordUnitID = "00031";
    ModelLengthUnitID = "00021";
    ModelTimeUnitID = "00103";
    ModelConcUnitID = "00010";
    return folder;
}

// The user enters the box, replaces its text and leaves it for the OK button.
void Enter(QDialog& dialog, QLineEdit* box, const QString& text)
{
    // Focus must be in the box before the text changes, and moving it to OK is what triggers the
    // leave check.
    box->setFocus();
    box->setText(text);
    dialog.findChild<QPushButton*>("OKBtn")->setFocus();
}

struct EntryCase {
    QString text;
    QString message;   // empty: accepted
};

// Enters each text in turn; a refused one must show its message once and
// leave the box at its text before.
void RunEntryCases(QDialog& dialog, QLineEdit* box, std::initializer_list<EntryCase> cases, const char* what)
{
    for (const EntryCase& c : cases) {
        // Record mode collects messages instead of failing, so an unexpected or missing message
        // shows up in the comparison.
        pd::ScriptedDialogs dlg{pd::ScriptedDialogs::Unscripted::Record};
        const QString before = box->text();
        Enter(dialog, box, c.text);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dlg.texts().isEmpty()) << what << " " << c.text.toStdString();
            EXPECT_EQ(box->text(), c.text) << what;
        } else {
            EXPECT_EQ(dlg.texts(), QStringList{c.message}) << what << " " << c.text.toStdString();
            EXPECT_EQ(box->text(), before) << what << " " << c.text.toStdString();
        }
    }
}

// The two refusal texts shared by many boxes.
const QString Zero = "Zero is not a valid number for this property.";
const QString Negative = "This property must be assigned a positive number.";

} // namespace

TEST(GridForm, ShowsTheGridWithUnitLabelsAndChecksEachBox)
{
    pd::ScriptedDialogs unexpected;
    MakeDialogProject("grid");
    GridLength = 100;
    GridWidth = 10;
    GridHeight = 2;
    GridCellCount = 40;
    SourceX = 1500;
    TQuorvantisGridForm form;
    Show(form);
    EXPECT_EQ(form.xLabel->text(), "Easting (feet):");
    EXPECT_EQ(form.yLabel->text(), "Northing (feet):");
    EXPECT_EQ(form.TotalLengthLabel->text(), "Total length (meters):");
    EXPECT_EQ(form.TotalWidthLabel->text(), "Total width (meters):");
    EXPECT_EQ(form.TotalHeightLabel->text(), "Total height (meters):");
    EXPECT_EQ(form.CellLengthLabel->text(), "Cell block length (meters):");
    EXPECT_EQ(form.TotalLengthEditBox->text(), "100");
    EXPECT_EQ(form.nGridCellsEditBox->text(), "40");
    // 100 / 40 = 2.5. The cell length is derived, not a stored value.
    EXPECT_EQ(form.CellLengthEditBox->text(), "2.5");
    EXPECT_EQ(form.xEditBox->text(), "1500");
    // SourceY was reset to undefined, which shows as an empty box.
    EXPECT_EQ(form.yEditBox->text(), "");   // undefined
    EXPECT_TRUE(form.TotalLengthEditBox->hasFocus());

    // Each refused case puts back 1000, the last accepted value, so the cell length below is 100 /
    // 1000 = 0.1.
    RunEntryCases(form, form.nGridCellsEditBox,
                  {{"1000", ""}, {"1001", "The number of grid cells cannot exceed 1000."}, {"0", Zero},
                   {"-4", Negative}, {"2.5", "2.5 is not a valid integer."}},
                  "cells");
    EXPECT_EQ(form.CellLengthEditBox->text(), "0.1");
    RunEntryCases(form, form.TotalLengthEditBox,
                  {{"250", ""}, {"0", Zero}, {"-1", Negative}, {"", "You must enter a valid number in this box."}},
                  "length");
    // After 250 is accepted, 250 / 1000 = 0.25; the refusals that follow leave it.
    EXPECT_EQ(form.CellLengthEditBox->text(), "0.25");
    RunEntryCases(form, form.TotalWidthEditBox, {{"0", Zero}, {"-2", Negative}, {"5", ""}}, "width");
    // "0.0" is refused as zero like "0": the value is tested, not the text.
    RunEntryCases(form, form.TotalHeightEditBox, {{"0.0", Zero}, {"3", ""}}, "height");
    // The easting and the northing alike: zero and negatives allowed.
    RunEntryCases(form, form.xEditBox, {{"0", ""}, {"-20", ""}, {"abc", "abc is not a valid number."}}, "x");
    RunEntryCases(form, form.yEditBox, {{"0", ""}, {"-20", ""}, {"1e", "1e is not a valid number."}}, "y");
    // An empty box left empty stays so, silently.
    form.OKBtn->setFocus();
    form.yEditBox->clear();
    RunEntryCases(form, form.yEditBox, {{"", ""}}, "empty y");

    // The cell length needs both boxes.
    form.nGridCellsEditBox->clear();
    // With the cell count empty, the cell length is emptied rather than computed.
    form.UpdateCellLength();
    EXPECT_EQ(form.CellLengthEditBox->text(), "");

    // OK gives 1 and Cancel 2.
    form.OKBtn->click();
    EXPECT_EQ(form.result(), mrOK);
    // Show again so the same dialog can be ended a second way.
    Show(form);
    form.CancelBtn->click();
    EXPECT_EQ(form.result(), mrCancel);
}

TEST(GridForm, TypingCheckRestoresAndEachRefusalShowsOnce)
{
    pd::ScriptedDialogs unexpected;
    MakeDialogProject("typing");
    GridLength = 100;
    GridCellCount = 40;
    TQuorvantisGridForm form;
    Show(form);

    // A dialog seam whose message box takes the focus, as a real one does.
    class FocusTakingDialogs : public pd::ScriptedDialogs {
    public:
        FocusTakingDialogs() : ScriptedDialogs(Unscripted::Record) {}
        QWidget* taker = nullptr;
        void message(pd::MessageKind kind, const QString& text, const QString& caption) override
        {
            ScriptedDialogs::message(kind, text, caption);
            if (taker)
                taker->setFocus();
        }
    } dlg;
    dlg.taker = form.TotalWidthEditBox;

    // While typing: a text that is no number is refused at once.
    ASSERT_TRUE(gridkeys::FocusReady(form.TotalLengthEditBox));
    // A non-number is refused while typing, and the text goes back to "100".
    QTest::keyClicks(form.TotalLengthEditBox, "x");
    EXPECT_EQ(dlg.texts(), QStringList{"x is not a valid number."});
    EXPECT_EQ(form.TotalLengthEditBox->text(), "100");
    // "-" and an empty text pass while typing.
    dlg.clearCalls();
    ASSERT_TRUE(gridkeys::FocusReady(form.nGridCellsEditBox));
    // "-" may begin a negative number, so it passes while typing; the value is tested on leaving.
    QTest::keyClicks(form.nGridCellsEditBox, "-");
    EXPECT_TRUE(dlg.texts().isEmpty());
    EXPECT_EQ(form.nGridCellsEditBox->text(), "-");
    form.nGridCellsEditBox->setText("40");

    // On leaving (OK pressed by Enter checks the box that has the focus).
    dlg.clearCalls();
    form.TotalLengthEditBox->setFocus();
    form.TotalLengthEditBox->setText("0");
    // CheckEditNow returns false for a refused box, and the old text comes back.
    EXPECT_FALSE(CheckEditNow(form.TotalLengthEditBox));
    EXPECT_EQ(dlg.texts(), QStringList{Zero});
    EXPECT_EQ(form.TotalLengthEditBox->text(), "100");

    dlg.clearCalls();
    ASSERT_TRUE(gridkeys::FocusReady(form.nGridCellsEditBox));
    form.nGridCellsEditBox->setText("5000");
    // Return presses OK, which first checks the focused box. 5000 is refused, so the form stays
    // open.
    QTest::keyClick(form.nGridCellsEditBox, Qt::Key_Return);
    EXPECT_EQ(dlg.texts(), QStringList{"The number of grid cells cannot exceed 1000."});
    EXPECT_TRUE(form.isVisible());
    form.CancelBtn->click();
    // Cancel adds no message: the refusal was shown once in all.
    EXPECT_EQ(dlg.texts().size(), 1);
}

TEST(FlowpathForm, OptionsAngleFileBoxAndBrowseLoop)
{
    pd::ScriptedDialogs unexpected;
    const QString folder = MakeDialogProject("flowpath");
    WriteText(folder + "heads.grd", "DSAA\n2 2\n0 1\n0 1\n5 6\n1 2\n3 4\n");
    FlowpathOption = 2;
    // The angle is held in radians; the box shows degrees, so pi / 2 shows as "90".
    FlowpathAngle = 3.14159265358 / 2;
    FlowpathGridFile = folder + "heads.grd";
    TQuorvantisFlowpathForm form;
    Show(form);
    EXPECT_EQ(form.FlowpathAngleEditBox->text(), "90");
    EXPECT_EQ(form.FlowpathFileEditBox->text(), folder + "heads.grd");
    // FlowpathOption 2 is item 1, the contours option, which shows the file box and hides the
    // angle box.
    EXPECT_EQ(form.ItemIndex(), 1);
    EXPECT_FALSE(form.AngleGroupBox->isVisible());
    EXPECT_TRUE(form.FileGroupBox->isVisible());
    form.UniformRadio->click();
    EXPECT_TRUE(form.AngleGroupBox->isVisible());
    EXPECT_FALSE(form.FileGroupBox->isVisible());
    form.ContoursRadio->click();

    // The angle accepts zero and negatives; only a text that is no number is refused.
    RunEntryCases(form, form.FlowpathAngleEditBox, {{"0", ""}, {"-45", ""}, {"4x", "4x is not a valid number."}},
                  "angle");
    // A missing file is refused with its quoted path, while an empty box is accepted.
    RunEntryCases(form, form.FlowpathFileEditBox,
                  {{folder + "gone.grd", "\"" + folder + "gone.grd\" does not exist."}, {"", ""}}, "file");

    // Browse: a missing name opens the dialog again; the chosen file goes in.
    {
        pd::ScriptedDialogs dlg;
        // The dialog starts at the current flowpath grid's file name even though the box was
        // cleared. A chosen file that does not exist gives a message naming only the file,
        // upper-case, and the dialog opens again.
        dlg.expectFile([&](const pd::FileDialogRequest& r) {
               EXPECT_EQ(r.title, "Select a Surfer GRD file with groundwater elevations");
               EXPECT_EQ(r.defaultExt, "grd");
               EXPECT_EQ(r.filter, "GRD Files|*.grd|All Files (*.*)|*.*");
               EXPECT_EQ(r.fileName, "heads.grd");
               return pd::FileDialogResult{true, folder + "missing.grd", 1};
           })
            .expectMessage("MISSING.GRD could not be found.")
            .expectFile(folder + "heads.grd");
        form.FlowpathFileEditBox->clear();
        form.BrowseBtnClick();
        EXPECT_EQ(form.FlowpathFileEditBox->text(), folder + "heads.grd");
    }
    // Cancel leaves the box as it was.
    {
        pd::ScriptedDialogs dlg;
        // std::nullopt stands for a cancelled dialog.
        dlg.expectFile(std::nullopt);
        form.FlowpathFileEditBox->setText("kept");
        form.BrowseBtnClick();
        EXPECT_EQ(form.FlowpathFileEditBox->text(), "kept");
    }
    // Without the flowpath grid the dialog starts at the contour grid.
    FlowpathGridFile = folder + "none.grd";
    ContourGridFile = folder + "contours.grd";
    {
        pd::ScriptedDialogs dlg;
        dlg.expectFile([&](const pd::FileDialogRequest& r) {
            EXPECT_EQ(r.fileName, "contours.grd");
            return pd::FileDialogResult{};
        });
        form.BrowseBtnClick();
    }
}

TEST(StationsForm, StationXCellBlockAndTemplates)
{
    pd::ScriptedDialogs unexpected;
    MakeDialogProject("stations");
    GridLength = 100;
    GridCellCount = 10;
    TQuorvantisStationsForm form;
    form.StationID = "00002";
    form.GridX = 40;
    Show(form);
    EXPECT_EQ(form.windowTitle(), "Associate Monitoring Stations with Grid Cell Blocks");
    EXPECT_EQ(form.xLabel->text(), "Station associations with grid X (meters):");
    EXPECT_EQ(form.TotalLengthLabel->text(), "Total length (meters):");
    EXPECT_EQ(form.TotalLengthEditBox->text(), "100");
    EXPECT_EQ(form.nGridCellsEditBox->text(), "10");
    ASSERT_EQ(form.TemplateComboBox->count(), 2);
    // With no template chosen, item 1, "all stations", is current and all four stations are
    // listed.
    EXPECT_EQ(form.TemplateComboBox->itemText(1), "all stations");
    EXPECT_EQ(form.TemplateComboBox->currentIndex(), 1);
    EXPECT_EQ(form.StationComboBox->count(), 4);
    EXPECT_EQ(form.StationComboBox->currentText(), "MW-10");
    EXPECT_EQ(form.SelectedStationID(), "00002");
    EXPECT_EQ(form.xEditBox->text(), "40");
    EXPECT_FALSE(form.xEditBox->isReadOnly());
    // Cells are 100 / 10 = 10 long, so X 40 is block 40 / 10 + 1 = 5.
    EXPECT_EQ(form.CellBlockEditBox->text(), "5");
    // The templates button stays disabled until the template manager command is registered below.
    EXPECT_FALSE(form.EditTemplatesBtn->isEnabled());

    RunEntryCases(form, form.xEditBox,
                  {{"100", ""}, {"100.5", "X cannot be greater than the total grid length."}, {"-1", Negative},
                   {"0", ""}},
                  "x");
    // X 0 is block 1.
    EXPECT_EQ(form.CellBlockEditBox->text(), "1");
    Enter(form, form.xEditBox, "100");
    // X 100 would give block 11, but the grid's far end counts as the last block, 10.
    EXPECT_EQ(form.CellBlockEditBox->text(), "10");   // the grid's end: the last block
    Enter(form, form.xEditBox, "99.99");
    EXPECT_EQ(form.CellBlockEditBox->text(), "10");

    // A template change refills the stations and clears the choice.
    form.TemplateComboBox->setCurrentIndex(0);
    form.TemplateComboBoxChange();
    ASSERT_EQ(form.StationComboBox->count(), 2);
    EXPECT_EQ(form.StationComboBox->itemText(0), "Well 4");
    EXPECT_EQ(form.StationComboBox->itemText(1), "MW-2");
    EXPECT_EQ(form.StationComboBox->currentIndex(), -1);
    EXPECT_EQ(form.SelectedStationID(), "00000");
    EXPECT_TRUE(form.xEditBox->isReadOnly());

    // A station not listed selects none.
    form.StationID = "00003";
    Show(form);
    EXPECT_EQ(form.SelectedTemplateID(), "00001");
    EXPECT_EQ(form.StationComboBox->currentIndex(), -1);
    form.StationComboBox->setCurrentIndex(1);
    form.StationComboBoxChange();
    EXPECT_EQ(form.SelectedStationID(), "00001");
    EXPECT_FALSE(form.xEditBox->isReadOnly());

    // A text that does not convert clears X and the block.
    form.xEditBox->setText("x");
    form.UpdateCellBlock();
    EXPECT_EQ(form.xEditBox->text(), "");
    EXPECT_EQ(form.CellBlockEditBox->text(), "");

    // Editing the templates marks the model modified and its outputs stale.
    ModelModified = false;
    ModelOutputsStale = false;
    // Called directly while the button is disabled; it still marks the model modified and its
    // outputs stale, and the combo keeps its two items.
    form.EditTemplatesBtnClick();
    EXPECT_TRUE(ModelModified);
    EXPECT_TRUE(ModelOutputsStale);
    EXPECT_EQ(form.TemplateComboBox->count(), 2);
    form.CancelBtn->click();

    // With the template manager registered the button opens it on flowpath templates.
    int shown = 0;
    int type = -1;
    // The hooks are saved here and put back after the test, so later tests see none of its stubs.
    TCommandHooks savedHooks = CommandHooks();
    CommandHooks().SetGroupingsType = [&](int t) { type = t; };
    // Registering this command is what enables the templates button. The stub checks the form
    // mode, and SetGroupingsType records the type requested.
    RegisterCommand("ProjGroupingsForm.ShowModal", [&] {
        ++shown;
        EXPECT_EQ(GroupingsFormMode, "TEMPLATE");
    });
    Show(form);
    EXPECT_TRUE(form.EditTemplatesBtn->isEnabled());
    form.EditTemplatesBtn->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(type, 2);
    UnregisterCommand("ProjGroupingsForm.ShowModal");
    CommandHooks() = savedHooks;
    form.CancelBtn->click();
}

TEST(TimeSaveForm, SaveTimeAgainstTheSimulationTime)
{
    pd::ScriptedDialogs unexpected;
    MakeDialogProject("timesave");
    SimulationTime = 365;
    TQuorvantisTimeSaveForm form;
    form.setWindowTitle("Add Time-Save");
    form.TimeSave = 30;
    Show(form);
    EXPECT_EQ(form.windowTitle(), "Add Time-Save");
    // The labels take the model's time unit, days.
    EXPECT_EQ(form.TimeSaveLabel->text(), "Time for saving C vs. X profile (days):");
    EXPECT_EQ(form.SimulationTimeLabel->text(), "Simulation time (days):");
    EXPECT_EQ(form.TimeSaveEditBox->text(), "30");
    EXPECT_EQ(form.SimulationTimeEditBox->text(), "365");
    EXPECT_TRUE(form.TimeSaveEditBox->hasFocus());
    // 365 equals the simulation time and passes; only a time greater than it is refused.
    RunEntryCases(form, form.TimeSaveEditBox,
                  {{"365", ""},
                   {"365.5", "The time value cannot be greater than the length of the simulation."},
                   {"0", Zero},
                   {"-1", Negative}},
                  "save time");

    // Without a simulation time any positive time is accepted.
    SimulationTime = UndefinedReal;
    form.TimeSave = UndefinedReal;
    Show(form);
    EXPECT_EQ(form.SimulationTimeEditBox->text(), "");
    EXPECT_EQ(form.TimeSaveEditBox->text(), "");
    RunEntryCases(form, form.TimeSaveEditBox, {{"50000", ""}, {"0", Zero}}, "no simulation time");
}

TEST(ObsNodeForm, OptionsStationsAndX)
{
    pd::ScriptedDialogs unexpected;
    MakeDialogProject("obsnode");
    GridLength = 100;
    GridCellCount = 10;
    TQuorvantisObsNodeForm form;
    form.GridX = 25;
    Show(form);
    // No associations: the X option, and choosing the station option is refused.
    EXPECT_EQ(form.ItemIndex(), 1);
    EXPECT_FALSE(form.StationComboBox->isVisible());
    EXPECT_FALSE(form.xEditBox->isReadOnly());
    EXPECT_EQ(form.xEditBox->text(), "25");
    // X 25 with cells of 10 is block 25 / 10 + 1 = 3.
    EXPECT_EQ(form.CellBlockEditBox->text(), "3");
    EXPECT_EQ(form.xLabel->text(), "X (meters):");
    EXPECT_EQ(form.TotalLengthLabel->text(), "Total grid length (meters):");
    EXPECT_EQ(form.TotalLengthEditBox->text(), "100");
    {
        pd::ScriptedDialogs dlg;
        dlg.expectMessage("There are currently no stations associated with grid x-coordinates.");
        // With no associations, the station option is refused with a message and the X option
        // stays.
        form.StationRadio->click();
    }
    EXPECT_EQ(form.ItemIndex(), 1);
    RunEntryCases(form, form.xEditBox,
                  {{"100", ""}, {"101", "X cannot be greater than the total grid length."}, {"-3", Negative},
                   {"0", ""}},
                  "x");

    // With associations and a node at a station: the station option.
    std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1> assocs;
    int count = 0;
    ClearCellAssocList(assocs, count);
    assocs[2] = {"00003", 12.5};
    assocs[6] = {"00001", 55.0};
    // Fills the combo from the associations within the cell count, with ComboXs and ComboIDs
    // holding each item's X and station ID in item order.
    FillObsNodeStationComboBox(form.StationComboBox, assocs, GridCellCount, form.ComboXs, form.ComboIDs);
    form.StationID = "00001";
    form.GridX = 55;
    Show(form);
    // The node's station and X match an association, so the form opens on the station option, with
    // X read-only, taken from the association.
    EXPECT_EQ(form.ItemIndex(), 0);
    EXPECT_TRUE(form.StationComboBox->isVisible());
    EXPECT_EQ(form.StationComboBox->currentText(), "MW-2");
    EXPECT_TRUE(form.xEditBox->isReadOnly());
    EXPECT_EQ(form.xEditBox->text(), "55");
    EXPECT_EQ(form.CellBlockEditBox->text(), "6");
    // Item 0 is the association of 00003 at 12.5, block 12.5 / 10 + 1 = 2.
    form.StationComboBox->setCurrentIndex(0);
    form.StationComboBoxChange();
    EXPECT_EQ(form.NodeStationID, "00003");
    EXPECT_EQ(form.xEditBox->text(), "12.5");
    EXPECT_EQ(form.CellBlockEditBox->text(), "2");
    // The X option hides and clears the combo; X is empty for a node at a station.
    form.XRadio->click();
    EXPECT_FALSE(form.StationComboBox->isVisible());
    EXPECT_EQ(form.StationComboBox->currentIndex(), -1);
    EXPECT_EQ(form.xEditBox->text(), "");
    EXPECT_EQ(form.NodeStationID, "00000");
    form.CancelBtn->click();
}

TEST(InputMapForm, OptionsTemplatesAndContourLevels)
{
    pd::ScriptedDialogs unexpected;
    const QString folder = MakeDialogProject("inputmap");
    // A 2 by 2 grid with elevations from 10 to 30; the CRLF line ends must read as well.
    WriteText(folder + "heads.grd", "DSAA\r\n2 2\r\n0 100\r\n0 50\r\n10 30\r\n10 20\r\n25 30\r\n");
    WriteText(folder + "site.dxf", "0\nEOF\n");
    ModelMapTitle = "Model Domain";
    ModelBaseMapFile = folder + "site.dxf";
    ContourGridFile = folder + "heads.grd";
    ShowGWContours = true;
    ShowStnLabels = false;
    ShowStnSymbols = false;
    DomainDisplayOption = 3;
    ModelMapStnTemplateID = "00001";
    TQuorvantisInputMapForm form;
    Show(form);
    EXPECT_EQ(form.MapTitleEditBox->text(), "Model Domain");
    // DomainDisplayOption 3 is index 2.
    EXPECT_EQ(form.DomainIndex(), 2);
    EXPECT_TRUE(form.ContourFileGroupBox->isVisible());
    // The template box is hidden while labels and symbols are both off; turning labels on shows
    // it.
    EXPECT_FALSE(form.StnTemplateGroupBox->isVisible());
    EXPECT_FALSE(form.StnTemplateVisible);
    form.StnLabelsCheckBox->click();
    EXPECT_TRUE(form.StnTemplateGroupBox->isVisible());
    // The templates in description order, "show all stations" last.
    ASSERT_EQ(form.StnTemplateComboBox->count(), 3);
    EXPECT_EQ(form.StnTemplateComboBox->itemText(0), "Edge");
    EXPECT_EQ(form.StnTemplateComboBox->itemText(2), "show all stations");
    // Plume is current because ModelMapStnTemplateID is 00001.
    EXPECT_EQ(form.StnTemplateComboBox->currentText(), "Plume");
    EXPECT_EQ(form.SelectedTemplateID(), "00001");
    // Default levels from the grid: 10 to 30 by 5.
    EXPECT_EQ(form.MinElevEditBox->text(), "10");
    EXPECT_EQ(form.MaxElevEditBox->text(), "30");
    EXPECT_EQ(form.MinContourEditBox->text(), "10");
    EXPECT_EQ(form.MaxContourEditBox->text(), "30");
    EXPECT_EQ(form.ContourIntervalEditBox->text(), "5");
    EXPECT_EQ(form.ContourIntervalValue, 5.0);

    ContourRunPending = false;
    // Each accepted contour value is stored at once and sets ContourRunPending.
    RunEntryCases(form, form.MinContourEditBox, {{"0", ""}, {"-1", Negative}, {"12", ""}}, "min contour");
    EXPECT_EQ(form.ContourMinValue, 12.0);
    EXPECT_TRUE(ContourRunPending);
    RunEntryCases(form, form.ContourIntervalEditBox, {{"0", ""}, {"2", ""}}, "interval");
    // A negative maximum is refused like the other contour values.
    RunEntryCases(form, form.MaxContourEditBox, {{"-5", Negative}, {"28", ""}}, "max contour");
    // A missing file puts the old text back; the levels stay.
    RunEntryCases(form, form.GWContoursEditBox,
                  {{folder + "x.grd", "\"" + folder + "x.grd\" does not exist."}}, "contour file");
    EXPECT_EQ(form.GWContoursEditBox->text(), folder + "heads.grd");
    EXPECT_EQ(form.ContourIntervalEditBox->text(), "2");
    RunEntryCases(form, form.BaseMapEditBox, {{folder + "y.dxf", "\"" + folder + "y.dxf\" does not exist."}},
                  "base map");
    // An empty contour file empties the five boxes.
    Enter(form, form.GWContoursEditBox, "");
    EXPECT_EQ(form.MinElevEditBox->text(), "");
    EXPECT_EQ(form.ContourIntervalEditBox->text(), "");
    EXPECT_EQ(form.ContourIntervalValue, -1e31);

    // The contour browse loops on a missing choice and reads the chosen grid.
    {
        pd::ScriptedDialogs dlg;
        // The dialog starts at ContourGridFile's name although the box is empty. After the missing
        // choice it opens again, and reading heads.grd restores the default interval 5.
        dlg.expectFile([&](const pd::FileDialogRequest& r) {
               EXPECT_EQ(r.title, "Select a Surfer GRD file with groundwater elevations");
               EXPECT_EQ(r.fileName, "heads.grd");
               return pd::FileDialogResult{true, folder + "nope.grd", 1};
           })
            .expectMessage("NOPE.GRD could not be found.")
            .expectFile(folder + "heads.grd");
        form.GWContoursBrowseBtnClick();
    }
    EXPECT_EQ(form.ContourIntervalEditBox->text(), "5");
    {
        pd::ScriptedDialogs dlg;
        dlg.expectFile([&](const pd::FileDialogRequest& r) {
            EXPECT_EQ(r.title, "Select a DXF file with the site base map");
            EXPECT_EQ(r.defaultExt, "dxf");
            EXPECT_EQ(r.filter, "DXF Files|*.dxf|All Files (*.*)|*.*");
            EXPECT_EQ(r.fileName, "site.dxf");
            return pd::FileDialogResult{};
        });
        form.BaseMapBrowseBtnClick();
    }
    // Turning contours off hides the contour file box.
    form.GWContoursCheckBox->click();
    EXPECT_FALSE(form.ContourFileGroupBox->isVisible());
    form.OKBtn->click();
    EXPECT_EQ(form.result(), mrOK);
}

TEST(ModelDialogs, EachIsMadeOnce)
{
    QWidget mainWindow;
    pd::setDialogParent(&mainWindow);
    TQuorvantisGridForm* grid = GetQuorvantisGridForm();
    // Each getter returns the same instance on every call and parents it to the dialog parent set
    // above.
    EXPECT_EQ(grid, GetQuorvantisGridForm());
    EXPECT_EQ(grid->parentWidget(), &mainWindow);
    EXPECT_NE(static_cast<QDialog*>(GetQuorvantisTimeSaveForm()), static_cast<QDialog*>(GetQuorvantisObsNodeForm()));
    // Reset so no later form is parented to this local window after it is destroyed.
    pd::setDialogParent(nullptr);
}
