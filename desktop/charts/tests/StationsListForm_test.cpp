/*
 * Tests the station-selection dialog: its station and grouping two-list choosers, which drags it
 * accepts, the limit on stations and how choices reach the global diagram state. Show creates the
 * form and calls FormShow without a modal loop, so tests click its buttons directly through D.
 * Members and Marked read the project's tables, so tests can compare the dialog's lists and the
 * flags it writes into STATIONS.dbf with the data.
 */
#include "PropertyFormTestSupport.h"

#include "StationsListForm.h"
#include "TwoListChooser.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace diagram_test;

class StationsListTest : public StationListsTest {
protected:
    // Null until Show is called.
    TStationsListForm* D = nullptr;
    void Show()
    {
        D = StationsListForm();
        D->FormShow();
    }
    // STN_NAME of the members of a station template, in STATIONS.dbf order.
    QStringList Members(const QString& tmsId)
    {
        // Membership test only; the order of the result comes from the second pass over
        // STATIONS.dbf.
        QSet<QString> ids;
        pd::DbfTable m;
        SetTableProperties(m, proj, "TMS" + tmsId + ".dbf", QString());
        m.open();
        for (m.first(); !m.eof(); m.next())
            ids.insert(FieldTextTrimmed(m, "STN_ID"));
        m.close();
        QStringList names;
        pd::DbfTable t;
        // The ByStnAN index sets the order of the returned names.
        SetTableProperties(t, proj, "STATIONS.dbf", "ByStnAN");
        t.open();
        for (t.first(); !t.eof(); t.next())
            if (ids.contains(FieldTextTrimmed(t, "STN_ID")))
                names << FieldTextTrimmed(t, "STN_NAME");
        t.close();
        return names;
    }
    // Counts the rows of STATIONS.dbf whose logical field is true.
    int Marked(const char* field)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, "STATIONS.dbf", QString());
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            n += t.getBool(field) ? 1 : 0;
        t.close();
        return n;
    }
};

TEST_F(StationsListTest, GroupingsNarrowTheOfferedStations)
{
    ResetRadialDiagramProperties();
    Show();
    // Twenty stations are offered and none is chosen, so the list of choices starts empty.
    EXPECT_EQ(D->Stations.Src.size(), 20);
    EXPECT_TRUE(D->Stations.Dest.isEmpty());
    EXPECT_EQ(D->Stations.Src.first(), "MW-1");
    EXPECT_EQ(D->Groupings.Src, QStringList({"Plume Centerline", "Source Area Wells", "Transect at 80 m"}));

    // MW-20 chosen first, then the grouping "Plume Centerline".
    const int mw20 = D->Stations.Src.indexOf("MW-20");
    ASSERT_GE(mw20, 0);
    D->StationChooser->SrcList->item(mw20)->setSelected(true);
    D->StationChooser->IncludeBtn->click();
    D->GroupingChooser->SrcList->item(0)->setSelected(true);
    D->GroupingChooser->IncludeBtn->click();
    EXPECT_EQ(D->Groupings.Dest, QStringList({"Plume Centerline"}));
    // The grouping narrows the offered stations to its own members, less MW-20, which is already
    // chosen.
    QStringList members = Members("00001");
    members.removeAll("MW-20");
    EXPECT_EQ(D->Stations.Src, members);
    EXPECT_EQ(D->Stations.Dest, QStringList({"MW-20"}));
    // Only the chosen station carries the selection mark.
    EXPECT_EQ(Marked("SELECT_FLD"), 1);
    Screenshot(D, "station_selection_dialog");

    // Every grouping removed: every station again.
    D->GroupingChooser->ExcAllBtn->click();
    // 19 is the 20 stations less the chosen MW-20; removing the grouping marks all 20 as passing
    // the filter again.
    EXPECT_EQ(D->Stations.Src.size(), 19);
    EXPECT_EQ(D->Stations.Dest, QStringList({"MW-20"}));
    EXPECT_EQ(Marked("FILTER_FLD"), 20);
}

TEST_F(StationsListTest, MovingAppendsLastSelectedFirst)
{
    ResetRadialDiagramProperties();
    Show();
    const QString second = D->Stations.Src[1], fourth = D->Stations.Src[3];
    D->StationChooser->SrcList->item(1)->setSelected(true);
    D->StationChooser->SrcList->item(3)->setSelected(true);
    D->StationChooser->IncludeBtn->click();
    // Selecting rows 1 and 3 gives the fourth station first and the second after it in the chosen
    // list.
    EXPECT_EQ(D->Stations.Dest, QStringList({fourth, second}));
    EXPECT_EQ(D->StationChooser->SrcSelection()[1], true);
    EXPECT_EQ(D->StationChooser->DestList->count(), 2);
    // Drags: not onto the own list, not from an empty list.
    QMimeData mime;
    // The payload names the source list as the origin of the drag, so the source list refuses it
    // and the destination list accepts it.
    mime.setData(TChooserList::MimeType, "src");
    QDragEnterEvent own(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(D->StationChooser->SrcList->viewport(), &own);
    EXPECT_FALSE(own.isAccepted());
    QDragEnterEvent other(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(D->StationChooser->DestList->viewport(), &other);
    EXPECT_TRUE(other.isAccepted());
    // Once every station has moved, the source list is empty and a drag that names it as the
    // origin is refused.
    D->StationChooser->IncAllBtn->click();
    EXPECT_TRUE(D->Stations.Src.isEmpty());
    QDragEnterEvent empty(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(D->StationChooser->DestList->viewport(), &empty);
    EXPECT_FALSE(empty.isAccepted());
}

TEST_F(StationsListTest, ChosenStationsReachTheSetThroughTheWindow)
{
    OpenExampleSet();
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TStationsListForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Stations.Dest, QStringList({"MW-1", "MW-2", "MW-20"}));
        d->StationChooser->DestList->item(1)->setSelected(true);
        d->StationChooser->ExcludeBtn->click();
        // Rows are picked by name because removing MW-2 has changed the positions in the source
        // list.
        const int mw5 = d->Stations.Src.indexOf("MW-5");
        d->StationChooser->SrcList->item(mw5)->setSelected(true);
        d->StationChooser->IncludeBtn->click();
        d->GroupingChooser->SrcList->item(1)->setSelected(true);
        d->GroupingChooser->IncludeBtn->click();
        d->OKBtn->click();
    });
    W()->SB_StationsList->click();
    EXPECT_EQ(NumDiagrams, 3);
    EXPECT_EQ(RDStationIDCount, 3);
    // The grouping's filter lists the chosen stations in ALPH_ORD order again.
    EXPECT_EQ(DiagramSpecs[2].StationName, "MW-5");
    EXPECT_EQ(RDStationIDs[2], "00005");
    EXPECT_EQ(DiagramSpecs[3].StationName, "MW-20");
    EXPECT_EQ(RDStnGroupingIDCount, 1);
    EXPECT_EQ(RDStnGroupingIDs[1], "00003");
    EXPECT_EQ(W()->LegendStnComboBoxes[2]->itemText(1), "MW-5");
    EXPECT_TRUE(PropertiesModified);
    // The marks stay set, after Cancel too.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TStationsListForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->CancelBtn->click();
    });
    W()->SB_StationsList->click();
    // SELECT_FLD still marks the three stations chosen before, even though this opening was
    // cancelled.
    EXPECT_EQ(Marked("SELECT_FLD"), 3);
    EXPECT_EQ(NumDiagrams, 3);
}

TEST_F(StationsListTest, AHundredAndFirstStationIsRefused)
{
    // 101 stations in the project.
    pd::DbfTable t;
    SetTableProperties(t, proj, "STATIONS.dbf", QString());
    t.open();
    // Adds stations 21 to 101, giving 101 in all, with IDs padded to five digits; k = 21 gives
    // "00021" and ALPH_ORD "EXTRA0000021".
    for (int k = 21; k <= 101; ++k) {
        t.append();
        SetFieldText(t, "STN_ID", QStringLiteral("%1").arg(k, 5, 10, QLatin1Char('0')));
        SetFieldText(t, "STN_NAME", QStringLiteral("EXTRA-%1").arg(k));
        SetFieldText(t, "ALPH_ORD", QStringLiteral("EXTRA%1").arg(k, 7, 10, QLatin1Char('0')));
        t.post();
    }
    t.close();
    // Kept equal to the number of rows in STATIONS.dbf.
    StationCount = 101;
    ResetRadialDiagramProperties();
    Show();
    D->StationChooser->IncAllBtn->click();
    ASSERT_EQ(D->Stations.Dest.size(), 101);
    dlg->expectMessage("At most 100 monitoring stations can be chosen for the radial diagram map.");
    D->OKBtnClick();
    dlg->verifyAndClear();
    // The refusal leaves the dialog unaccepted, so its result is 0 (QDialog::Rejected).
    EXPECT_EQ(D->result(), 0);
}
