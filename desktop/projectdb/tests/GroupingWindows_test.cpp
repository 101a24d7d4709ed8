// The templates manager and the member editors driven offscreen through the
// project window's Templates button and the Stations and Chemistry menus, on a
// copy of the example site.
#include "Commands.h"
#include "EditorTestSupport.h"
#include "GrpItemName.h"
#include "ProjGroupingItems.h"
#include "ProjGroupings.h"
#include "PropertyUtilityHooks.h"
#include "ProjTemplateItems.h"
#include "RefreshFlags.h"
#include "SiteMapView.h"
#include "TextRoom.h"
#include "TwoListChooser.h"

#include "../../testsupport/TabWalk.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace projdb_test;

namespace {

// Synthesized drag events of a drag that started in the chosen list.
void DragWithinChosen(TChooserList* list, int line, bool drop)
{
    // The mime type marks the drag as one that began in the chosen list; the events go to the
    // viewport, which is the widget that receives drag events in a Qt item view.
    QMimeData mime;
    mime.setData(TChooserList::MimeType, "dest");
    // The drag is aimed at the centre of the given line, so the target position is that line's
    // own.
    const QPoint pos = list->visualItemRect(list->item(line)).center();
    QDragEnterEvent enter(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
    if (drop) {
        QDropEvent dropEvent(QPointF(pos), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &dropEvent);
    }
}

// With PD_GROUPINGS_SCREENSHOTS set (a folder), the window is saved there as
// <name>.png, for a run under a real X server (Xvfb).
void Screenshot(QWidget* w, const QString& name)
{
    // With the variable unset nothing is written, so the tests run the same without it.
    if (const char* folder = std::getenv("PD_GROUPINGS_SCREENSHOTS"))
        w->grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

// Text of each line, top to bottom, so that list contents can be compared in one check.
QStringList Lines(const QListWidget* list)
{
    QStringList l;
    for (int i = 0; i < list->count(); ++i)
        l << list->item(i)->text();
    return l;
}

// Text of each combo box entry, in order.
QStringList Items(const QComboBox* box)
{
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
        l << box->itemText(i);
    return l;
}

} // namespace

// Fixture for the tests below, which open the windows through the project window's buttons and the
// main menus on a copy of the example site.
class GroupingWindowsTest : public WithProjectDbCommands<EditorTest> {
protected:
    void SetUp() override
    {
        WithProjectDbCommands::SetUp();
        // Cleared so that each flag check sees only what the test itself caused.
        ClearRefreshFlags();
    }
    void TearDown() override
    {
        // Some tests mark the C vs T window open; the flag is global, so it is reset here.
        TrendsCvsTFormIsOpen = false;
        WithProjectDbCommands::TearDown();
    }
};

TEST_F(GroupingWindowsTest, TheTemplatesButtonOrdersATemplateByDragging)
{
    // These tests need the example project, which the build writes; without it they are skipped
    // rather than failed.
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(OpenExample());
    ASSERT_TRUE(SiteMapForm->SB_Templates->isEnabled());
    // Type 0 makes the project window's button open the templates manager ("Templates Form").
    CommandHooks().SetGroupingsType(0);
    TrendsCvsTFormIsOpen = true;
    // Each Expect runs its callback when a modal window of that name opens, in the order they were
    // given; Pending counts the ones that never opened.
    ModalDriver modal;
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjGroupingsForm*>(w);
        EXPECT_EQ(f->windowTitle(), "Templates Form");
        EXPECT_EQ(Items(f->GrpTypeComboBox), (QStringList{"Stations", "Chemicals", "Flowpaths"}));
        EXPECT_EQ(f->SelectionsGroupBox->title(), "Station Template");
        EXPECT_EQ(Items(f->GrpListComboBox), (QStringList{"Plume Centerline", "Source Area Wells", "Transect at 80 m"}));
        EXPECT_EQ(f->GrpListComboBox->currentText(), "Source Area Wells");
        EXPECT_EQ(f->OptionsGroupBox->width(), 315);
        // Entry 2 is "Transect at 80 m", the template whose members are edited next.
        emit f->GrpListComboBox->activated(2);
        Screenshot(f, "TemplatesManager");
        // The click is queued so that the member editor opens from the manager's own event loop
        // once this callback has returned.
        QTimer::singleShot(0, f->SB_Selections, &QToolButton::click);
    });
    modal.Expect("ProjTemplateItemsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjTemplateItemsForm*>(w);
        EXPECT_EQ(f->windowTitle(), "STATION TEMPLATE:  Transect at 80 m");
        EXPECT_EQ(f->TemplateLabel->text(), "Transect at 80 m:");
        EXPECT_EQ(f->TitleLabel->text(), "Monitoring Stations");
        TChooserList* dest = f->Chooser->DestList;
        EXPECT_EQ(Lines(dest), (QStringList{"1 - MW-13", "2 - MW-11", "3 - MW-4", "4 - MW-10", "5 - MW-12"}));
        EXPECT_EQ(f->Chooser->SrcList->count(), 15);
        dest->item(2)->setSelected(true);
        f->Chooser->SrcList->item(0)->setSelected(true);
        Screenshot(f, "TemplateItems");
        f->Chooser->SrcList->item(0)->setSelected(false);
        // Over line 5: "Position:" shows the target; the drop moves MW-4 there.
        DragWithinChosen(dest, 4, false);
        EXPECT_TRUE(f->PosnRadioButton->isChecked());
        EXPECT_EQ(f->PosnEditBox->text(), "5");
        DragWithinChosen(dest, 4, true);
        // The drop puts MW-4 last; MW-10 and MW-12 each move up one line and are renumbered, and
        // MW-4 stays selected.
        EXPECT_EQ(Lines(dest), (QStringList{"1 - MW-13", "2 - MW-11", "3 - MW-10", "4 - MW-12", "5 - MW-4"}));
        EXPECT_TRUE(dest->item(4)->isSelected());
        // Then up by the arrow, and a refused position.
        f->SB_UpRow->click();
        EXPECT_EQ(Lines(dest)[3], "4 - MW-4");
        // With 5 members only 1 to 5 are accepted; after the refusal the box shows 1.
        f->PosnEditBox->setText("9");
        dlg->expectMessage("Please enter an integer value between 1 and 5.");
        f->ApplyBtn->click();
        EXPECT_EQ(f->PosnEditBox->text(), "1");
        f->OKBtn->click();
    });
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) { static_cast<TProjGroupingsForm*>(w)->OKBtn->click(); });
    SiteMapForm->SB_Templates->click();
    EXPECT_EQ(modal.Pending(), 0u);
    // Stored in ByOrder order, the station ids follow the new list: MW-4 (00004) is at order 4
    // after the up arrow.
    EXPECT_EQ(Stored("TMS00002.dbf", "ByOrder"),
              (std::vector<std::string>{"00013|1||", "00011|2||", "00010|3||", "00004|4||", "00012|5||"}));
    EXPECT_EQ(Stored("TMP_STN.dbf")[1], "00002|Transect at 80 m|True|False");
    EXPECT_TRUE(RefreshFlags[rcStationTemplates][rwCvsT]);
    // The editor's work table is left empty after OK.
    EXPECT_TRUE(Rows(WorkTableFolder(), "TEMPTABL.dbf").empty());
    // The project window's template list shows the stored list.
    EXPECT_EQ(SiteMapForm->StnGrpComboBox->count(), 4);
}

TEST_F(GroupingWindowsTest, TheChemistryMenuCreatesATemplateAndTheCloseBoxMarksNothing)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(OpenExample());
    // The Chemistry menu opens the manager on Chemicals, even though type 0 is set here.
    CommandHooks().SetGroupingsType(0);
    TrendsCvsTFormIsOpen = true;
    ModalDriver modal;
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjGroupingsForm*>(w);
        EXPECT_EQ(f->GrpTypeComboBox->currentText(), "Chemicals");
        EXPECT_EQ(Items(f->GrpListComboBox), (QStringList{"Chlorinated Ethenes", "Geochemistry"}));
        // Queued for the same reason as above, so that the name window opens from the manager's
        // event loop.
        QTimer::singleShot(0, f->NewBtn, &QPushButton::click);
    });
    modal.Expect("GrpItemNameForm", [&](QWidget* w) {
        auto* f = static_cast<TGrpItemNameForm*>(w);
        EXPECT_EQ(f->windowTitle(), "New Chemical Template");
        EXPECT_EQ(f->ListLabel->text(), "Existing Groupings:");
        EXPECT_EQ(f->ListComboBox->currentIndex(), -1);
        // The entry is refused after leading spaces and case are ignored, so " GEOCHEMISTRY"
        // collides with "Geochemistry" and the window stays open.
        f->NameEditBox->setText(" GEOCHEMISTRY");
        dlg->expectMessage("GEOCHEMISTRY already exists as a Chemical Template.");
        f->OKBtn->click();
        EXPECT_TRUE(f->isVisible());
        f->NameEditBox->setText("Metals");
        f->OKBtn->click();
    });
    modal.Expect("ProjTemplateItemsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjTemplateItemsForm*>(w);
        EXPECT_EQ(f->windowTitle(), "CHEMICAL TEMPLATE:  Metals");
        EXPECT_TRUE(f->SortCheckBox->isChecked());
        EXPECT_FALSE(f->MovingItemsGroupBox->isVisible());
        EXPECT_EQ(f->Chooser->DestList->count(), 0);
        EXPECT_FALSE(f->Chooser->ExcludeBtn->isEnabled());
        EXPECT_TRUE(f->Chooser->IncludeBtn->isEnabled());
        // Cancelling the member editor keeps the new template, which stays stored with no members.
        f->CancelBtn->click();
    });
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjGroupingsForm*>(w);
        EXPECT_EQ(f->GrpListComboBox->currentText(), "Metals");
        f->reject(); // the close box
    });
    MainForm->CM_Templates->trigger();
    EXPECT_EQ(modal.Pending(), 0u);
    // The new template gets the next id, 00003, and an empty member table.
    EXPECT_EQ(Stored("TMP_CHEM.dbf").back(), "00003|Metals|True|True");
    EXPECT_TRUE(TableFileExists(proj, "TMC00003.dbf"));
    EXPECT_TRUE(Stored("TMC00003.dbf").empty());
    // New marked the chemical templates; the close box added nothing else.
    EXPECT_TRUE(RefreshFlags[rcChemicalTemplates][rwCvsT]);
    EXPECT_FALSE(RefreshFlags[rcStationTemplates][rwCvsT]);

    // Stations > Templates shows the station templates again.
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjGroupingsForm*>(w);
        // The Stations menu opens the manager on Stations again, with its three templates.
        EXPECT_EQ(f->GrpTypeComboBox->currentText(), "Stations");
        EXPECT_EQ(f->GrpListComboBox->count(), 3);
        f->reject();
    });
    MainForm->SM_Templates->trigger();
    EXPECT_EQ(modal.Pending(), 0u);
}

TEST_F(GroupingWindowsTest, TheGroupingsRoutineEditsAGroupingAndTellsTheDiagram)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(OpenExample());
    int diagramCalls = 0;
    // Counts the calls through the hook; it is set back to nullptr before the checks, since the
    // lambda refers to a local of this test.
    PropertyUtilityHooks().RemoveDeletedStationTemplatesFromProperties = [&] { ++diagramCalls; };
    PropertyFormIsOpen = true;
    CommandHooks().SetGroupingsType(2); // no flowpath groupings: stations
    ModalDriver modal;
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjGroupingsForm*>(w);
        EXPECT_EQ(f->windowTitle(), "Groupings Form");
        EXPECT_EQ(Items(f->GrpTypeComboBox), (QStringList{"Stations", "Chemicals"}));
        EXPECT_EQ(Items(f->GrpListComboBox), QStringList{"None"});
        EXPECT_FALSE(f->EditNameBtn->isVisible());
        // 120 wide, or as wide as its title needs in the font of the screen.
        EXPECT_EQ(f->OptionsGroupBox->width(), std::max(120, GroupBoxWidthFor(f->OptionsGroupBox)));
        QTimer::singleShot(0, f->NewBtn, &QPushButton::click);
    });
    modal.Expect("GrpItemNameForm", [&](QWidget* w) {
        auto* f = static_cast<TGrpItemNameForm*>(w);
        EXPECT_EQ(f->windowTitle(), "New Station Grouping");
        f->NameEditBox->setText("Deep");
        f->OKBtn->click();
    });
    modal.Expect("ProjGroupingItemsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjGroupingItemsForm*>(w);
        EXPECT_EQ(f->windowTitle(), "STATION GROUPING:  Deep");
        // Chosen out of order, MW-3 and then MW-1; the chosen list shows them sorted.
        f->Chooser->SrcList->item(2)->setSelected(true); // MW-3
        f->Chooser->SrcList->item(0)->setSelected(true); // MW-1
        f->Chooser->IncludeBtn->click();
        EXPECT_EQ(Lines(f->Chooser->DestList), (QStringList{"MW-1", "MW-3"}));
        f->OKBtn->click();
    });
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) { static_cast<TProjGroupingsForm*>(w)->OKBtn->click(); });
    EXPECT_TRUE(RunCommand("SiteMapForm.SB_GroupingsClick"));
    EXPECT_EQ(modal.Pending(), 0u);
    PropertyFormIsOpen = false;
    PropertyUtilityHooks().RemoveDeletedStationTemplatesFromProperties = nullptr;
    EXPECT_EQ(Stored("GRP_STN.dbf"), (std::vector<std::string>{"00001|Deep|True"}));
    // The grouping's members are stations 00001 and 00003, and each of them gets ".1." in its
    // grouping association list.
    EXPECT_EQ(Stored("GRS00001.dbf"), (std::vector<std::string>{"00001", "00003"}));
    EXPECT_EQ(RowsWith("StnA_GRS.dbf", 1, ".1."), 2);
    // Editing a grouping calls the property hook once and sets no station template flag.
    EXPECT_EQ(diagramCalls, 1);
    EXPECT_FALSE(RefreshFlags[rcStationTemplates][rwCvsT]);
}

// The map shows the members of the chosen station template: editing them or
// deleting the template in the manager repaints it (no Refresh needed).
TEST_F(GroupingWindowsTest, TheMapFollowsTheTemplatesManager)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(OpenExample());
    // Names of the stations on the map, trimmed so that padded names compare with the list.
    auto names = [] {
        QStringList n;
        for (const TMapStation& s : SiteMapForm->MapView->Stations())
            n << s.Name.trimmed();
        return n;
    };
    const int transect = SiteMapForm->StnGrpComboBox->findText("Transect at 80 m");
    ASSERT_GE(transect, 0);
    SiteMapForm->StnGrpComboBox->setCurrentIndex(transect);
    // Setting the index alone is not enough: emitting activated makes the map switch to the
    // template.
    emit SiteMapForm->StnGrpComboBox->activated(transect);
    ASSERT_EQ(names(), (QStringList{"MW-13", "MW-11", "MW-4", "MW-10", "MW-12"}));
    // The title reads "<project>  (<template>)"; this keeps the project part for the checks below.
    const QString project = SiteMapTitle.left(SiteMapTitle.indexOf("  ("));

    // MW-4 left out of the template.
    CommandHooks().SetGroupingsType(0);
    ModalDriver modal;
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjGroupingsForm*>(w);
        emit f->GrpListComboBox->activated(f->GrpListComboBox->findText("Transect at 80 m"));
        QTimer::singleShot(0, f->SB_Selections, &QToolButton::click);
    });
    modal.Expect("ProjTemplateItemsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjTemplateItemsForm*>(w);
        f->Chooser->DestList->item(2)->setSelected(true);
        f->Chooser->ExcludeBtn->click();
        f->OKBtn->click();
    });
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) { static_cast<TProjGroupingsForm*>(w)->OKBtn->click(); });
    SiteMapForm->SB_Templates->click();
    EXPECT_EQ(modal.Pending(), 0u);
    // The map drops MW-4 without a Refresh, and the title still names the template.
    EXPECT_EQ(names(), (QStringList{"MW-13", "MW-11", "MW-10", "MW-12"}));
    EXPECT_EQ(SiteMapTitle, project + "  (Transect at 80 m)");

    // The template deleted: the list falls back to all stations, and so do
    // the map and its title.
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) {
        auto* f = static_cast<TProjGroupingsForm*>(w);
        emit f->GrpListComboBox->activated(f->GrpListComboBox->findText("Transect at 80 m"));
        // The deletion asks first; answering Yes deletes, and OK then closes the manager.
        dlg->expectQuestion("Delete this Station Template?", pd::Answer::Yes);
        f->DeleteBtn->click();
        f->OKBtn->click();
    });
    SiteMapForm->SB_Templates->click();
    EXPECT_EQ(modal.Pending(), 0u);
    // With its template gone the map falls back to id "00000", shows every station and puts "All
    // Stations" in its title.
    EXPECT_EQ(SiteMapForm->StnGrpComboBox->currentText(), "All Stations");
    EXPECT_EQ(SiteMapStnTemplateID, "00000");
    EXPECT_EQ(names().size(), StationCount);
    EXPECT_EQ(SiteMapTitle, project + "  (All Stations)");
}

// By keyboard alone: the templates manager starts each showing on its type,
// even when "..." had the focus when it was last left; Return there and in
// the entry box acts as OK and never opens the member editor. The template
// editor starts on its list of available entries.
TEST_F(GroupingWindowsTest, ReturnInTheTemplatesManagerIsOkAndTheTemplateEditorStartsOnItsList)
{
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example project";
    ASSERT_NO_FATAL_FAILURE(OpenExample());
    // OK marks the chemical templates of an open C vs T window.
    TrendsCvsTFormIsOpen = true;
    // Any other modal window a key opens is noted and closed.
    QStringList opened;
    // Every 5 ms, any other modal window that appears while the manager is open is recorded and
    // rejected, so a stray window opened by Return fails the test instead of hanging it.
    QTimer closer;
    QPointer<QWidget> manager;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && manager && w != manager) {
            opened << w->windowTitle();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        }
    });
    closer.start(5);
    // Waits until the window is active and the focused widget belongs to it, so the name read
    // afterwards is the window's own starting focus.
    const auto focusIn = [](QWidget* w) {
        const auto inWindow = [w] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == w; };
        return QTest::qWaitForWindowActive(w) && QTest::qWaitFor(inWindow);
    };
    ModalDriver modal;
    // Left with the focus on "..." by the close box.
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) {
        // Tab from the template list reaches "...", the SB_Selections button; the close box then
        // leaves the manager with the focus there.
        ASSERT_TRUE(gridkeys::FocusReady(w->findChild<QWidget*>("GrpListComboBox")));
        gridkeys::Press(Qt::Key_Tab);
        EXPECT_EQ(tabwalk::FocusName(), "SB_Selections");
        static_cast<QDialog*>(w)->reject();
    });
    MainForm->CM_Templates->trigger();
    EXPECT_EQ(modal.Pending(), 0u);
    struct Case {
        const char* box;  // given the focus; none: where the window starts
        const char* start;
    } cases[] = {{nullptr, "GrpTypeComboBox"}, {"GrpTypeComboBox", "GrpTypeComboBox"},
                 {"GrpListComboBox", "GrpListComboBox"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ClearRefreshFlags();
        QString start;
        modal.Expect("ProjGroupingsForm", [&](QWidget* w) {
            manager = w;
            if (c.box)
                ASSERT_TRUE(gridkeys::FocusReady(w->findChild<QWidget*>(c.box)));
            else
                ASSERT_TRUE(focusIn(w)) << "the window never took the focus";
            start = tabwalk::FocusName();
            // Queued so that the key arrives once the callback has returned and the dialog is back
            // in its event loop.
            QTimer::singleShot(0, [] { gridkeys::Press(Qt::Key_Return); });
        });
        MainForm->CM_Templates->trigger();
        EXPECT_EQ(modal.Pending(), 0u);
        EXPECT_EQ(start, c.start);
        // OK marks the chemical templates for the open C vs T window, so this flag shows that
        // Return acted as OK.
        EXPECT_TRUE(RefreshFlags[rcChemicalTemplates][rwCvsT]) << "Return did not act as OK";
        EXPECT_EQ(opened, QStringList());
        opened.clear();
    }
    // Cleared so that the closer leaves alone the member editor opened below.
    manager = nullptr;

    QString started;
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) {
        QTimer::singleShot(0, static_cast<TProjGroupingsForm*>(w)->SB_Selections, &QToolButton::click);
    });
    modal.Expect("ProjTemplateItemsForm", [&](QWidget* w) {
        // Escape closes the editor; if the focus never arrives the window is rejected instead,
        // which leaves started empty and fails the last check.
        if (focusIn(w)) {
            started = tabwalk::FocusName();
            gridkeys::Press(Qt::Key_Escape);
        } else {
            static_cast<QDialog*>(w)->reject();
        }
    });
    modal.Expect("ProjGroupingsForm", [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    MainForm->CM_Templates->trigger();
    EXPECT_EQ(modal.Pending(), 0u);
    EXPECT_EQ(started, "StnSrcList");
}
