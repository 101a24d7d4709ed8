/*
 * Tests the series dialogs of the radial diagram property window: the rounds-and-regions chooser,
 * the replace-series dialog and the model-series chooser. Each modal dialog is driven by a
 * QTimer::singleShot callback. The callback is queued before the button click that opens the
 * dialog, so it fires inside the dialog's modal loop while the test stays blocked in that click.
 * Once the dialog closes, the test reads the global series state (NumDiagramSeries, SeriesSpecs,
 * the RD ID arrays, CurrentSeries). The fixture adds two regions to the project, so three regions
 * are on offer.
 */
#include "PropertyFormTestSupport.h"

#include "AxesListForm.h"
#include "KaldorinModelSeriesForm.h"
#include "ModelHooks.h"
#include "ReplaceSeriesForm.h"
#include "RoundsListForm.h"
#include "StationsListForm.h"
#include "TwoListChooser.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace diagram_test;

class SeriesListsTest : public StationListsTest {
protected:
    void SetUp() override
    {
        StationListsTest::SetUp();
        // Stops early if the base setup skipped or failed fatally, because the project tables may
        // then not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Three regional series in the project.
        pd::DbfTable t;
        SetTableProperties(t, proj, "GRP_REG.dbf", QString());
        t.open();
        // Each literal is split at a fixed point: the first five characters become GRR_ID and the
        // rest after the space becomes GRR_DESC, so "00002 West Fence" gives "00002" and "West
        // Fence".
        for (const char* r : {"00002 West Fence", "00003 East Fence"}) {
            t.append();
            SetFieldText(t, "GRR_ID", QString(r).left(5));
            SetFieldText(t, "GRR_DESC", QString(r).mid(6));
            SetFieldText(t, "UNIT_ID", "00011");
            t.post();
        }
        t.close();
        // Each new region gets its own GRR table, copied from the one for region 00001.
        for (const char* id : {"00002", "00003"})
            ASSERT_TRUE(QFile::copy(proj + "/GRR00001.dbf", proj + "/GRR" + id + ".dbf"));
    }
    void TearDown() override
    {
        // Resets the globals that the fake-open-model test sets, so that a fake open model does
        // not leak into later tests.
        ModelHooks().TimeSaveTexts = nullptr;
        QuorvantisInputFormIsOpen = false;
        PropertyFormTest::TearDown();
    }
    // Regions 1 and 2 and the event 00001, each with its own line colour.
    void ThreeSeries()
    {
        OpenExampleSet();
        RebuildSeries({"Upgradient Background", "West Fence"}, {"2019 Q1"});
        // Colours 0x10, 0x20 and 0x30 on series 1 to 3 let a test tell which spec ended up where
        // after a rebuild or a replace.
        for (int j = 1; j <= 3; ++j)
            SeriesSpecs[j].LineColor = TColor(0x10 * j);
    }
    // Inside a singleShot callback the open rounds-list form is the active modal widget; the cast
    // gives null if none is open or another type is on top.
    static TRoundsListForm* Dialog() { return qobject_cast<TRoundsListForm*>(QApplication::activeModalWidget()); }
};

// Rebuilding with one more event keeps the three unchanged specs, colours included, and appends
// the new event as series 4 with the default colour.
TEST_F(SeriesListsTest, SeriesThatStayKeepTheirSettings)
{
    ThreeSeries();
    ASSERT_EQ(NumDiagramSeries, 3);
    // Region IDs are 1-based: index 2 holds West Fence, whose ID the fixture set to 00002.
    EXPECT_EQ(RDRegionIDs[2], "00002");
    RebuildSeries({"Upgradient Background", "West Fence"}, {"2019 Q1", "2019 Q2"});
    ASSERT_EQ(NumDiagramSeries, 4);
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(SeriesSpecs[j].LineColor, TColor(0x10 * j)) << j;
    EXPECT_EQ(SeriesSpecs[4].SeriesName, "2019 Q2");
    EXPECT_EQ(SeriesSpecs[4].RoundID, "00002");
    EXPECT_EQ(SeriesSpecs[4].LineColor, clBlack);
    EXPECT_EQ(RDRoundIDCount, 2);
    EXPECT_EQ(CurrentSeries, 1);
    EXPECT_TRUE(DiagramHasSeries);
}

TEST_F(SeriesListsTest, DialogChoosesSeriesAndRefusesAnEleventh)
{
    ThreeSeries();
    W()->RefillSeriesNames();
    // Both nested expectations run in the dialog's modal loop; an ASSERT failure here only leaves
    // the lambda, so the dialog would stay open.
    QTimer::singleShot(0, [this] {
        TRoundsListForm* d = Dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Regions.Dest, QStringList({"Upgradient Background", "West Fence"}));
        EXPECT_EQ(d->Regions.Src, QStringList({"East Fence"}));
        EXPECT_EQ(d->Events.Dest, QStringList({"2019 Q1"}));
        EXPECT_EQ(d->ModelStatusEditBox->text(), "closed");
        EXPECT_EQ(d->RunRequiredEditBox->text(), "n/a");
        EXPECT_FALSE(d->SB_ModelSeries->isEnabled());
        Screenshot(d, "data_series_dialog");
        // Every event: 2 + 10 series are too many.
        d->EventChooser->IncAllBtn->click();
        // The message is registered before OK shows it; after the refusal the dialog is still
        // visible.
        dlg->expectMessage("A radial diagram map can have at most 10 series (regional, event and model series "
                           "together).");
        d->OKBtn->click();
        EXPECT_TRUE(d->isVisible());
        // With both choosers emptied, zero series are allowed, so OK closes the dialog and the
        // click below returns.
        d->RegionChooser->ExcAllBtn->click();
        d->EventChooser->ExcAllBtn->click();
        d->OKBtn->click();
    });
    W()->SB_SeriesList[1]->click();
    dlg->verifyAndClear();
    EXPECT_EQ(NumDiagramSeries, 0);
    EXPECT_EQ(CurrentSeries, 0);
    EXPECT_FALSE(DiagramHasSeries);
    // With no series left, the first series combo shows "None", the series-lines group hides and
    // the count box at index 2 shows 0.
    EXPECT_EQ(W()->SeriesComboBoxes[0]->currentText(), "None");
    EXPECT_TRUE(W()->SeriesLinesGroup->isHidden());
    EXPECT_EQ(W()->NumSeriesEditBoxes[2]->text(), "0");
}

TEST_F(SeriesListsTest, ReplacingARegionalSeriesByAnEvent)
{
    OpenExampleSet();
    // Four series: regions 00001, 00002 and 00003, then round 00001, coloured 0x10 to 0x40.
    RebuildSeries({"Upgradient Background", "West Fence", "East Fence"}, {"2019 Q1"});
    for (int j = 1; j <= 4; ++j)
        SeriesSpecs[j].LineColor = TColor(0x10 * j);
    W()->RefillSeriesNames();
    // Selects series 1, Upgradient Background, as the one that the Replace button below acts on.
    Choose(W()->SeriesComboBoxes[0], 0);
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TReplaceSeriesForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->OriginalComboBox->currentText(), "Upgradient Background");
        EXPECT_EQ(d->RoundComboBox->currentIndex(), -1);
        // A region is picked first and then a round; picking the round clears the region choice,
        // as asserted below, so only one kind of replacement is made.
        d->RegionComboBox->setCurrentIndex(1);
        emit d->RegionComboBox->activated(1);
        const int q3 = d->RoundComboBox->findText("2019 Q3");
        d->RoundComboBox->setCurrentIndex(q3);
        emit d->RoundComboBox->activated(q3);
        EXPECT_EQ(d->RegionComboBox->currentIndex(), -1);
        d->OKBtn->click();
    });
    W()->ReplaceButtons[0]->click();
    EXPECT_EQ(RDRegionIDCount, 2);
    EXPECT_EQ(RDRoundIDCount, 2);
    EXPECT_EQ(RDRegionIDs[1], "00002");
    EXPECT_EQ(RDRegionIDs[2], "00003");
    EXPECT_EQ(RDRoundIDs[1], "00003");
    EXPECT_EQ(RDRoundIDs[2], "00001");
    // Upgradient Background's spec keeps colour 0x10 but moves from position 1 to 3, the first
    // event slot, which shifts West Fence and East Fence up. The new round 00003 goes before
    // 00001, and the replaced series becomes current.
    EXPECT_EQ(SeriesSpecs[1].LineColor, TColor(0x20));
    EXPECT_EQ(SeriesSpecs[2].LineColor, TColor(0x30));
    EXPECT_EQ(SeriesSpecs[3].LineColor, TColor(0x10));
    EXPECT_EQ(SeriesSpecs[3].SeriesName, "2019 Q3");
    EXPECT_EQ(SeriesSpecs[3].RoundID, "00003");
    EXPECT_EQ(CurrentSeries, 3);
    EXPECT_EQ(W()->SeriesComboBoxes[1]->currentText(), "2019 Q3");
    EXPECT_TRUE(PropertiesModified);

    // ... and back: the event becomes the last regional series.
    ASSERT_TRUE(ReplaceSeries(3, false, "00001", "Upgradient Background"));
    // Series 3 becomes a region again: it is appended as the third region after 00002 and 00003,
    // rounds fall back to one, and the spec still has colour 0x10.
    EXPECT_EQ(RDRegionIDCount, 3);
    EXPECT_EQ(RDRegionIDs[3], "00001");
    EXPECT_EQ(RDRoundIDCount, 1);
    EXPECT_EQ(RDRoundIDs[1], "00001");
    EXPECT_EQ(SeriesSpecs[3].LineColor, TColor(0x10));
    EXPECT_EQ(CurrentSeries, 3);

    // Nothing chosen: the message, and the dialog closes with OK.
    PropertiesModified = false;
    QTimer::singleShot(0, [this] {
        auto* d = qobject_cast<TReplaceSeriesForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // With neither combo chosen, OK only shows this message and closes; region 3 below is
        // unchanged.
        dlg->expectMessage("No replacement was made because neither a Round or a Regional concentration series were "
                           "selected.");
        d->OKBtn->click();
    });
    W()->ReplaceButtons[1]->click();
    dlg->verifyAndClear();
    EXPECT_EQ(RDRegionIDs[3], "00001");
}

TEST_F(SeriesListsTest, ModelSeriesFromAFakeOpenModel)
{
    OpenExampleSet();
    QuorvantisInputFormIsOpen = true;
    ModelOutputsStale = false;
    ModelTimeSavesChanged = false;
    // The save number is the 1-based position in this list, so "5" is 1, "10" is 2 and "2" is 3;
    // the model series below uses "10" with number 2.
    ModelHooks().TimeSaveTexts = [] { return QStringList({"5", "10", "2"}); };
    // The title built here for list row 1, cell 3's station 00002 and x 40 is "1.  00002 at X =
    // 40".
    ModelHooks().GetStnAssocTitle = [](int n, const QString& id, QString& title, double x) {
        title = QString::number(n) + ".  " + id + " at X = " + QString::number(x);
    };
    CellStnAssocs = {};
    CellStnAssocs[3] = {"00002", 40.0};
    RDModelSeriesCount = 1;
    RDModelSeriesTimes[1] = {"10", 2, 0};

    // The chooser lists the save times (sorted) and the station titles; Cancel
    // of the series dialog restores the model series.
    QTimer::singleShot(0, [] {
        TRoundsListForm* d = Dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->ModelStatusEditBox->text(), "open");
        EXPECT_EQ(d->RunRequiredEditBox->text(), "no");
        ASSERT_TRUE(d->SB_ModelSeries->isEnabled());
        // Queued inside the first callback, so it fires in the model-series dialog's own modal
        // loop, which is nested inside the rounds-list dialog.
        QTimer::singleShot(0, [] {
            auto* m = qobject_cast<TKaldorinModelSeriesForm*>(QApplication::activeModalWidget());
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->Selected, QStringList({"10"}));
            EXPECT_EQ(m->Available, QStringList({"2", "5"}));
            ASSERT_EQ(m->StationsListBox->count(), 1);
            EXPECT_EQ(m->StationsListBox->item(0)->text(), "1.  00002 at X = 40");
            // List row 1 maps back to cell 3, the only cell given a station association above.
            EXPECT_EQ(StnAssocListIndex[1], 3);
            Screenshot(m, "model_series_dialog");
            m->Chooser->IncAllBtn->click();
            m->OKBtn->click();
        });
        d->SB_ModelSeries->click();
        // The chosen "10" stays first and the available "2" and "5" follow: "2" has save number 3
        // and "5" has save number 1.
        EXPECT_EQ(RDModelSeriesCount, 3);
        EXPECT_EQ(RDModelSeriesTimes[1].TimeText, "10");
        EXPECT_EQ(RDModelSeriesTimes[1].TimeSaveNo, 2);
        EXPECT_EQ(RDModelSeriesTimes[2].TimeText, "2");
        EXPECT_EQ(RDModelSeriesTimes[3].TimeSaveNo, 1);
        EXPECT_EQ(d->NumModelSeriesEditBox->text(), "3");
        // Cancel on the outer dialog undoes the three model series that the inner OK stored, as
        // the checks after the click show.
        d->CancelBtn->click();
    });
    W()->SB_SeriesList[0]->click();
    EXPECT_EQ(RDModelSeriesCount, 1);
    EXPECT_EQ(RDModelSeriesTimes[1].TimeText, "10");

    // OK: model series last, named after their save times, from the defaults.
    QTimer::singleShot(0, [] {
        TRoundsListForm* d = Dialog();
        ASSERT_NE(d, nullptr);
        d->OKBtn->click();
    });
    W()->SB_SeriesList[0]->click();
    EXPECT_EQ(NumDiagramSeries, 4);
    // The model series comes last, named "Model " plus its save-time text, with save number 2.
    EXPECT_EQ(SeriesSpecs[4].SeriesName, "Model 10");
    EXPECT_EQ(SeriesSpecs[4].ModelTimeNo, 2);
    EXPECT_EQ(W()->SeriesComboBoxes[0]->itemText(3), "Model 10");

    // A save time the model no longer lists empties the model series.
    ModelHooks().TimeSaveTexts = [] { return QStringList({"5"}); };
    // Drives the form directly without a modal loop: FormShow fills the chooser and StoreSelection
    // is called by hand.
    TKaldorinModelSeriesForm* m = KaldorinModelSeriesForm();
    m->FormShow();
    m->Chooser->IncAllBtn->click();
    // The hook changes after "5" was chosen, so StoreSelection cannot find "5" in the new list of
    // save times.
    ModelHooks().TimeSaveTexts = [] { return QStringList({"7"}); };
    dlg->expectMessage("Error - Could not locate TimeSave value (5) in master list; "
                       "RoundsListUnit.SB_QuorvantisSeriesListClick.");
    EXPECT_FALSE(m->StoreSelection());
    dlg->verifyAndClear();
    // The failed lookup leaves no model series at all.
    EXPECT_EQ(RDModelSeriesCount, 0);

    // Outputs out of date: a run is required and the chooser is not offered.
    ModelOutputsStale = true;
    TRoundsListForm* d = RoundsListForm();
    d->FormShow();
    EXPECT_EQ(d->RunRequiredEditBox->text(), "yes");
    EXPECT_FALSE(d->SB_ModelSeries->isEnabled());
    // Reset so that the stale-outputs flag does not reach later tests.
    ModelOutputsStale = false;
}

TEST_F(SeriesListsTest, EndToEndThroughTheWindowSaveAndOpen)
{
    // Stations, series and axes are changed through their dialogs; the example set then has 4
    // diagrams, 5 series and 4 axes.
    OpenExampleSet();
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TStationsListForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->StationChooser->SrcList->item(0)->setSelected(true);
        d->StationChooser->IncludeBtn->click();
        d->OKBtn->click();
    });
    W()->SB_StationsList->click();
    QTimer::singleShot(0, [] {
        TRoundsListForm* d = Dialog();
        ASSERT_NE(d, nullptr);
        d->RegionChooser->IncAllBtn->click();
        d->OKBtn->click();
    });
    W()->SB_SeriesList[0]->click();
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TAxesListForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->AppendBtn->click();
        d->NewChemComboBox->setCurrentIndex(1);
        emit d->NewChemComboBox->activated(1);
        d->OKBtn->click();
    });
    W()->SB_AxesList[0]->click();
    ASSERT_EQ(NumDiagrams, 4);
    ASSERT_EQ(NumDiagramSeries, 5);
    ASSERT_EQ(NumDiagramAxes, 4);
    const QString axisName = AxisSpecs[4].AxisName;
    const QString lastStation = DiagramSpecs[4].StationName;
    action("DM_Save")->trigger();
    EXPECT_FALSE(PropertiesModified);
    const QString path = PropertyFileName;

    form->CloseChild(TChildKind::RDProperties);
    // Delivers pending deferred deletions, so objects scheduled for deletion by the close are gone
    // before the file is opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Clears the globals so that the counts checked after DM_Open can only come from the saved
    // file.
    ResetRadialDiagramProperties();
    // The scripted file dialog answers DM_Open's file prompt with the path just saved.
    dlg->expectFile(path);
    action("DM_Open")->trigger();
    dlg->verifyAndClear();
    ASSERT_TRUE(PropertyForm);
    EXPECT_EQ(NumDiagrams, 4);
    EXPECT_EQ(NumDiagramSeries, 5);
    EXPECT_EQ(NumDiagramAxes, 4);
    EXPECT_EQ(RDRegionIDCount, 3);
    EXPECT_EQ(AxisSpecs[4].AxisName, axisName);
    // The legend combo lists the four stations, and its last item is the station added through the
    // stations dialog.
    EXPECT_EQ(W()->LegendStnComboBoxes[1]->count(), 4);
    EXPECT_EQ(W()->LegendStnComboBoxes[1]->itemText(3), lastStation);
    EXPECT_EQ(W()->SeriesComboBoxes[0]->count(), 5);
    EXPECT_EQ(W()->AxisComboBoxes[0]->itemText(3), axisName);
}
