#include "Commands.h"
#include "DiagramFileCommands.h"
#include "DiagramTestSupport.h"
#include "FileDialogs.h"
#include "MainForm.h"
#include "PropertyUtilityHooks.h"
#include "PropertyUtils.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace diagram_test;

namespace {

// Stands in for the property window (built later): an MDI child that keeps
// PropertyFormIsOpen.
class FakePropertyWindow : public QWidget {
public:
    // The flag is set on construction and cleared only when a close is accepted, so a test can
    // tell whether a command closed this window.
    FakePropertyWindow() { PropertyFormIsOpen = true; }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        PropertyFormIsOpen = false;
        e->accept();
    }
};

} // namespace

class DiagramFileCommandsTest : public DiagramWindowTest {
protected:
    // The six items are checked together by allItems. DM_New and DM_Open are left out because the
    // tests trigger them while these items are off.
    const char* items[6] = {"DM_Save", "DM_SaveAs", "DM_DxfPens", "DM_Properties", "DM_Map", "DM_Close"};

    void SetUp() override
    {
        DiagramWindowTest::SetUp();
        // DiagramTest::SetUp skips when the example site is not built; returning here keeps a
        // skipped test from building the window.
        if (IsSkipped())
            return;
        MakeMainWindow();
        form->show();
        // This text starts the map title: New on first.krd gives "Attenuation Site (first.krd)".
        form->SetPanelText(0, "Attenuation Site ");
        // Stand-ins for the DXF pen dialog and the map window, built later.
        RegisterCommand("DM_DxfPensClick", [] {});
        RegisterCommand("MapFormOpen", [] {});
        RegisterDiagramCommands();
        // The file commands alone: the property window has its own tests.
        DropPropertyWindowCommands();
        form->SetMenuOptions(true);
    }
    // Returns false at the first item whose enabled state differs, so true means all six match.
    bool allItems(bool enabled) const
    {
        for (const char* n : items)
            if (action(n)->isEnabled() != enabled)
                return false;
        return true;
    }
    // New through the menu, then the example set with values from the project.
    void NewWithSet(const QString& path)
    {
        dlg->expectFile(path);
        action("DM_New")->trigger();
        dlg->verifyAndClear();
        // New leaves the set empty, so it is filled afterwards. MakeSet points PropertyFileName at
        // test.krd and clears PropertiesModified, so both are set again to give Save the chosen
        // path and something to write.
        MakeSet();
        PropertyFileName = path;
        PropertiesModified = true;
    }
};

TEST_F(DiagramFileCommandsTest, NewStartsAnEmptySetAndEnablesTheItems)
{
    ASSERT_TRUE(allItems(false));
    // These start nonzero so the checks below show that New clears them.
    NumDiagrams = 5;
    RDModelSeriesCount = 4;
    dlg->expectFile(proj + "/first.krd");
    action("DM_New")->trigger();
    EXPECT_TRUE(allItems(true));
    EXPECT_EQ(PropertyFileName, proj + "/first.krd");
    EXPECT_EQ(NumDiagrams, 0);
    EXPECT_EQ(NumDiagramAxes, 4);
    EXPECT_EQ(RDModelSeriesCount, 0);
    EXPECT_EQ(CurrentSeries, 1);
    EXPECT_EQ(RDMapTitle, "Attenuation Site (first.krd)");
    EXPECT_EQ(LegendMapTitle, "#StationName#");
    EXPECT_EQ(RDMapSymbolSize, 1);
    EXPECT_FALSE(PropertiesModified);
    EXPECT_TRUE(DiagramValuesOutdated);
    EXPECT_TRUE(DiagramCoordsOutdated);
    EXPECT_EQ(ReadRegistryString(RV_LastInputFile), proj + "/first.krd");

    // Cancel leaves everything.
    dlg->expectFile(std::nullopt);
    action("DM_Open")->trigger();
    EXPECT_EQ(PropertyFileName, proj + "/first.krd");
}

TEST_F(DiagramFileCommandsTest, SaveThenOpenGivesTheSameSetAndBytes)
{
    const QString path = proj + "/site.krd";
    NewWithSet(path);
    action("DM_Save")->trigger();
    EXPECT_FALSE(PropertiesModified);
    EXPECT_FALSE(DiagramValuesOutdated);
    EXPECT_FALSE(DiagramCoordsOutdated);
    const QByteArray saved = FileBytes(path);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(saved.contains("\r\n         443.60         279.50\r\n")) << "positions saved";
    const double mw2 = DiagramSpecs[2].Values[2][1];

    // The menu is turned off and the properties reset first, so everything checked below can only
    // come from the file.
    form->SetRDMenuOptions(false);
    ResetRadialDiagramProperties();
    dlg->expectFile(path);
    action("DM_Open")->trigger();
    EXPECT_TRUE(allItems(true));
    EXPECT_EQ(NumDiagrams, 3);
    EXPECT_EQ(NumDiagramSeries, 3);
    EXPECT_EQ(NumDiagramAxes, 3);
    EXPECT_EQ(RDRoundIDs[2], "00002");
    EXPECT_EQ(AxisSpecs[2].AxisTitle, "Axis No. 2");
    EXPECT_DOUBLE_EQ(DiagramSpecs[2].Values[2][1], mw2);
    EXPECT_EQ(CurrentSeries, 0);
    EXPECT_FALSE(PropertiesModified);

    action("DM_Save")->trigger();
    // Saving the reopened set must give the same bytes, so the round trip loses nothing.
    EXPECT_EQ(FileBytes(path), saved);
}

TEST_F(DiagramFileCommandsTest, OpenDropsADeletedStation)
{
    const QString path = proj + "/site.krd";
    NewWithSet(path);
    action("DM_Save")->trigger();
    // MW-2 is removed from the project after the save, so the file names a station the project no
    // longer has.
    DeleteRow("STATIONS.dbf", "STN_ID", "00002");
    dlg->expectFile(path).expectMessage(
        "MW-2 has been deleted from the Project Stations List.  This station has also been deleted from the "
        "properties file (site.krd).");
    action("DM_Open")->trigger();
    EXPECT_EQ(NumDiagrams, 2);
    // With MW-2 dropped, MW-20 moves up to slot 2, and the set counts as modified because it now
    // differs from the file.
    EXPECT_EQ(RDStationIDs[2], "00020");
    EXPECT_TRUE(PropertiesModified);
    // Saving writes the shorter list.
    action("DM_Save")->trigger();
    EXPECT_FALSE(FileBytes(path).contains("\r\n00002\r\n"));
}

TEST_F(DiagramFileCommandsTest, OpenOfABadFileOpensNothing)
{
    const QString path = proj + "/bad.krd";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The last record holds values the reader refuses with the NDflag message expected below.
    f.write("title\r\ntitle 2\r\n         1         2         3         4   -999.00\r\n");
    f.close();
    // After New the items are on; a file the reader refuses turns them off.
    dlg->expectFile(proj + "/new.krd");
    action("DM_New")->trigger();
    ASSERT_TRUE(allItems(true));
    dlg->expectFile(path).expectMessage("NDflag must be 1, 2, or 3  -  Record M3");
    action("DM_Open")->trigger();
    EXPECT_TRUE(TableOpenError);
    EXPECT_TRUE(allItems(false));
}

TEST_F(DiagramFileCommandsTest, SaveAsCancelledWithoutAFile)
{
    form->SetRDMenuOptions(true);
    PropertyFileName.clear();
    dlg->expectFile(std::nullopt).expectMessage("Please Open a KALDORIN Properties File.");
    action("DM_SaveAs")->trigger();

    PropertyFileName = proj + "/gone.krd";
    dlg->expectFile(std::nullopt).expectMessage("GONE.KRD file could not be found.");
    action("DM_SaveAs")->trigger();
}

TEST_F(DiagramFileCommandsTest, SaveAsTakesTheNewNameOnlyAfterAGoodWrite)
{
    const QString path = proj + "/site.krd";
    NewWithSet(path);
    action("DM_Save")->trigger();
    PropertiesModified = true;

    // The folder does not exist, so the write fails.
    const QString bad = root + "/no such folder/other.krd";
    dlg->expectFile(bad).expectMessage("Cannot create file \"" + bad + "\".");
    action("DM_SaveAs")->trigger();
    // A failed write keeps the old name and the modified flag.
    EXPECT_EQ(PropertyFileName, path);
    EXPECT_TRUE(PropertiesModified);

    const QString other = proj + "/other.krd";
    dlg->expectFile(other);
    action("DM_SaveAs")->trigger();
    EXPECT_EQ(PropertyFileName, other);
    EXPECT_FALSE(PropertiesModified);
    EXPECT_EQ(FileBytes(other), FileBytes(path));
    EXPECT_EQ(ReadRegistryString(RV_LastInputFile), other);
}

TEST_F(DiagramFileCommandsTest, FailedSaveKeepsTheSetModified)
{
    NewWithSet(root + "/no such folder/site.krd");
    dlg->expectMessage("Cannot create file \"" + root + "/no such folder/site.krd\".");
    action("DM_Save")->trigger();
    EXPECT_TRUE(PropertiesModified);
}

TEST_F(DiagramFileCommandsTest, ExitQuestionGoesOnOnlyWhenSavedOrNo)
{
    NewWithSet(root + "/no such folder/site.krd");
    // With a property window open, exit must first pass its page check and then close it.
    form->AddMdiChild(new FakePropertyWindow, TChildKind::RDProperties);
    bool pageCheckFails = true;
    // Throwing SilentAbort stands for a page that fails its check.
    RegisterCommand("CommitPropertyFormPages", [&] {
        if (pageCheckFails)
            throw SilentAbort();
    });
    // A page that fails its check stops the exit before the question.
    EXPECT_FALSE(form->FormCloseQuery());
    EXPECT_TRUE(PropertyFormIsOpen);

    // Yes with a save that fails: still open, still modified.
    pageCheckFails = false;
    dlg->expectQuestion("Save changes to site.krd?", pd::Answer::Yes)
        .expectMessage("Cannot create file \"" + root + "/no such folder/site.krd\".");
    EXPECT_FALSE(form->FormCloseQuery());
    EXPECT_TRUE(PropertyFormIsOpen);
    EXPECT_TRUE(PropertiesModified);

    // Yes with a good save goes on.
    PropertyFileName = proj + "/site.krd";
    dlg->expectQuestion("Save changes to site.krd?", pd::Answer::Yes);
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_FALSE(PropertiesModified);
    // The good save let the exit close the property window, whose closeEvent cleared the flag.
    EXPECT_FALSE(PropertyFormIsOpen);
    EXPECT_TRUE(QFileInfo::exists(proj + "/site.krd"));
}

TEST_F(DiagramFileCommandsTest, NewStopsWhenThePropertyWindowStaysOpen)
{
    class Refusing : public QWidget {
    public:
        Refusing() { PropertyFormIsOpen = true; }

    protected:
        // Ignoring every close keeps this window open against New.
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    form->AddMdiChild(new Refusing, TChildKind::RDProperties);
    PropertyFileName = proj + "/kept.krd";
    action("DM_New")->trigger();
    EXPECT_EQ(PropertyFileName, proj + "/kept.krd");
    // No dialog was used: New stops before asking for a file.
    EXPECT_TRUE(dlg->calls().empty());
    // The refusing child ignores closes, so it is deleted directly before TearDown closes the
    // window.
    PropertyFormIsOpen = false;
    form->MdiArea->closeAllSubWindows();
    delete form->FindChild(TChildKind::RDProperties);
}
