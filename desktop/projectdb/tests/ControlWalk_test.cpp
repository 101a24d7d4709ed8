// Every menu item and every button of the project window, pressed in turn with
// no project and with one open: each is disabled or opens something (a window,
// a dialog, a message) or visibly changes the map. None is enabled and silent.
#include "Commands.h"
#include "Glyphs.h"
#include "ProjDbTestSupport.h"
#include "ScriptedDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

using namespace projdb_test;

namespace {

// Rejects every modal window that opens and counts them.
class ModalCloser : public QObject {
public:
    // The timer fires only while events are processed, such as in PressEach's processEvents loop
    // or inside a modal's own exec loop. That is how it reaches a modal that blocks trigger() or
    // click() from returning. Rejecting it lets the press return.
    ModalCloser()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ++count;
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                else
                    w->close();
            }
        });
        timer_.start(5);
    }
    // Read by ControlWalkTest::Take. Any rise between two snapshots counts as an answer from the
    // pressed control.
    int count = 0;

private:
    QTimer timer_;
};

// Everything a pressed control can visibly change. extents stays value-initialized when no site
// map is open, so it then never differs.
struct Snapshot {
    size_t dialogs = 0;
    int modals = 0;
    int paints = 0;
    QList<QMdiSubWindow*> windows;
    QStringList panels;
    QList<QWidget*> topLevels;
    TMapExtents extents{};
    // Every field must match. windows and topLevels are compared in order as pointer lists, so
    // opening, closing or reordering a window breaks equality.
    bool operator==(const Snapshot& o) const
    {
        return dialogs == o.dialogs && modals == o.modals && paints == o.paints && windows == o.windows &&
               panels == o.panels && topLevels == o.topLevels && extents == o.extents;
    }
};

// Items whose job is to show windows that are already shown: they answer by
// leaving a window active.
bool ShowsWindows(const QAction* a)
{
    const QString n = a->objectName();
    return n == "PM_SiteMap" || n == "WM_Tile" || n == "WM_Cascade" || n.isEmpty(); // window list entries
}

} // namespace

class ControlWalkTest : public WithProjectDbCommands<ProjDbTest> {
protected:

    // Panels 0 to 2 of the main window are read. Only visible top-level widgets are listed, so a
    // window that appears or hides changes the snapshot.
    Snapshot Take(const pd::ScriptedDialogs& dlg, const ModalCloser& modals, const PaintCounter& paints) const
    {
        Snapshot s;
        s.dialogs = dlg.calls().size();
        s.modals = modals.count;
        s.paints = paints.count;
        s.windows = MainForm->MdiArea->subWindowList();
        for (int i = 0; i < 3; ++i)
            s.panels << MainForm->PanelText(i);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                s.topLevels << w;
        if (SiteMapForm)
            s.extents = SiteMapForm->MapView->Extents();
        return s;
    }

    // The enabled, visible items of the menu bar (opening each menu first, as
    // a user does), submenus entered.
    QList<QAction*> OfferedItems()
    {
        QList<QAction*> items;
        // A std::function is used so the lambda can call itself for submenus. Emitting aboutToShow
        // first lets each menu update its items' enabled state as it would for a real open. The
        // items of a disabled submenu are never collected.
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            emit m->aboutToShow();
            for (QAction* a : m->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                if (a->menu()) {
                    if (a->isEnabled())
                        walk(a->menu());
                } else if (a->isEnabled()) {
                    items << a;
                }
            }
        };
        // Hidden top-level menus are skipped entirely, along with everything inside them.
        for (QAction* top : MainForm->menuBar()->actions())
            if (top->isVisible() && top->menu())
                walk(top->menu());
        return items;
    }

    // Presses each control and expects an answer from it.
    void PressEach(const QList<QAction*>& items, const QList<QAbstractButton*>& buttons)
    {
        // In Record mode, dialogs no test scripted are recorded rather than scripted, and the
        // count of recorded calls is part of every snapshot.
        pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
        ModalCloser modals;
        PaintCounter paints;
        // Map repaints count as an answer only while a site map exists. The filter is removed at
        // the end because paints is local and is destroyed when PressEach returns.
        if (SiteMapForm)
            SiteMapForm->MapView->installEventFilter(&paints);
        auto press = [&](const QString& name, const std::function<void()>& fn, bool showsWindows) {
            const Snapshot before = Take(dlg, modals, paints);
            fn();
            QElapsedTimer t;
            t.start();
            bool answered = false;
            // The loop polls for up to 300 ms in 20 ms slices of event processing and stops at the
            // first difference. For example, an item that opens a modal dialog has it rejected by
            // ModalCloser inside processEvents, modals rises by one, and the loop ends.
            while (!answered && t.elapsed() < 300) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                answered = !(Take(dlg, modals, paints) == before);
            }
            // Window items may leave every snapshot field unchanged, because their window is
            // already shown. They pass when a visible sub-window is active afterwards.
            if (showsWindows) {
                QMdiSubWindow* active = MainForm->MdiArea->activeSubWindow();
                answered = answered || (active && active->isVisible());
            }
            EXPECT_TRUE(answered) << name.toStdString() << " is enabled and does nothing";
        };
        // Window list entries have no object name, so their menu text names them in a failure
        // message.
        for (QAction* a : items)
            press(a->objectName().isEmpty() ? a->text() : a->objectName(), [a] { a->trigger(); }, ShowsWindows(a));
        // Visibility and enabled state are checked at press time, so a button that an earlier
        // press disabled is skipped.
        for (QAbstractButton* b : buttons)
            if (b->isVisible() && b->isEnabled())
                press(b->objectName(), [b] { b->click(); }, false);
        if (SiteMapForm)
            SiteMapForm->MapView->removeEventFilter(&paints);
    }

    // The scripted file dialog answers with Site.prj. Its expectations end when dlg leaves scope
    // after the trigger.
    void OpenProject()
    {
        pd::ScriptedDialogs dlg;
        dlg.expectFile(proj + "/Site.prj");
        MainForm->PM_Open->trigger();
    }
    // A new project given two stations with coordinates, open.
    void ProjectWithStations()
    {
        // The new project is closed before its tables are written and reopened afterwards, so the
        // open project reads the two stations from disk. The coordinates are (0,0) and (100,50).
        NewProject();
        MainForm->PM_Close->trigger();
        MakeTable(proj, "STATIONS.dbf", {Fc("STN_ID", 5), Fc("STN_NAME", 30), Fc("ALPH_ORD", 100)},
                  {{"ByStnID", "STN_ID"}}, {{"00001", "MW-1", ""}, {"00002", "MW-2", ""}});
        MakeTable(proj, "CRD00001.dbf", {Fc("STN_ID", 5), Fc("CRD_FIELD1", 15), Fc("CRD_FIELD2", 15)},
                  {{"ByStnID", "STN_ID"}}, {{"00001", "0", "0"}, {"00002", "100", "50"}});
        OpenProject();
    }
    void NewProject()
    {
        // The file dialog is answered with Site.prj and the success message is expected.
        // ModalDriver fills in the description and creation forms in that order of appearance.
        pd::ScriptedDialogs dlg;
        ModalDriver modal;
        dlg.expectFile(proj + "/Site.prj").expectMessage("New Project created successfully!");
        modal.Expect("ProjectDescForm", DescAnswer("R-1", "Site A"));
        modal.Expect("CreateProjectForm", CreationAnswer());
        MainForm->PM_New->trigger();
    }
};

TEST_F(ControlWalkTest, EveryEnabledControlAnswersWithAndWithoutAProject)
{
    // No project: only what works without one is offered; Exit is pressed last.
    QList<QAction*> items = OfferedItems();
    QStringList names;
    for (QAction* a : items)
        names << a->objectName();
    EXPECT_TRUE(names.contains("PM_New"));
    EXPECT_TRUE(names.contains("PM_Open"));
    EXPECT_FALSE(names.contains("WM_Tile")); // no window to arrange
    // Exit is held back because pressing it would hide the main window before the walk ends. It is
    // pressed last.
    items.removeAll(MainForm->PM_Exit);
    PressEach(items, {});

    ProjectWithStations();
    ASSERT_TRUE(SiteMapFormIsOpen);
    items = OfferedItems();
    names.clear();
    for (QAction* a : items)
        names << a->objectName();
    EXPECT_TRUE(names.contains("PM_Description"));
    EXPECT_TRUE(names.contains("PM_Close"));
    EXPECT_TRUE(names.contains("CM_Rounds"));
    EXPECT_TRUE(names.contains("CM_Regions"));
    // Editors not built yet are not offered.
    for (const char* absent : {"DM_New", "BM_New"})
        EXPECT_FALSE(names.contains(absent)) << absent;
    items.removeAll(MainForm->PM_Exit);
    // Close is held back too, since it would remove the site map whose buttons are pressed next.
    items.removeAll(MainForm->PM_Close);
    QList<QAbstractButton*> buttons;
    // Every button on the site map form is collected, including those of MapPanel.
    for (QAbstractButton* b : SiteMapForm->findChildren<QAbstractButton*>())
        if (b != SiteMapForm->MapPanel->SB_ZoomOut) // at zoom level 0 it does nothing, as the map asks
            buttons << b;
    PressEach(items, buttons);

    // Close and Exit answer too.
    MainForm->PM_Close->trigger();
    EXPECT_FALSE(SiteMapFormIsOpen);
    MainForm->PM_Exit->trigger();
    EXPECT_FALSE(MainForm->isVisible());
}

TEST_F(ControlWalkTest, ControlsComeAliveWhenTheirCommandIsRegistered)
{
    // The regional chooser's command as if its window were not built yet.
    UnregisterCommand("SiteMapForm.SB_RegDataClick");
    NewProject();
    ASSERT_TRUE(SiteMapFormIsOpen);
    QToolButton* button = SiteMapForm->SB_RegData;
    // Emitting aboutToShow makes the menu recompute enabled state, as opening it would.
    auto offered = [](QAction* a) {
        emit MainForm->ChemistryMenu->aboutToShow();
        return a->isEnabled();
    };
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(offered(MainForm->CM_Regions));

    int runs = 0;
    RegisterCommand("SiteMapForm.SB_RegDataClick", [&runs] { ++runs; });
    // Registering the command enables both controls at once, with no menu refresh needed.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(MainForm->CM_Regions->isEnabled()); // no menu opened in between
    button->click();
    MainForm->CM_Regions->trigger();
    // The button and the menu item run the same registered callback, once each.
    EXPECT_EQ(runs, 2);

    // Without a project the menu is hidden whatever the registry says.
    MainForm->PM_Close->trigger();
    EXPECT_FALSE(TMainForm::MenuVisible(MainForm->ChemistryMenu));

    // After the command is unregistered and the project reopened, both controls are disabled
    // again.
    UnregisterCommand("SiteMapForm.SB_RegDataClick");
    OpenProject();
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_FALSE(SiteMapForm->SB_RegData->isEnabled());
    EXPECT_FALSE(offered(MainForm->CM_Regions));
}

TEST_F(ControlWalkTest, ClosingTheProjectClearsTheMouseCoordinates)
{
    ProjectWithStations();
    ASSERT_TRUE(SiteMapFormIsOpen);
    TSiteMapView* map = SiteMapForm->MapView;
    // Pending events are processed first so the view has its size before the centre point is
    // computed.
    QCoreApplication::processEvents();
    // A mouse move over the map writes its map coordinates to panel 1. Closing the project must
    // blank panels 0 and 1.
    map->PaintBoxMouseMove(map->width() / 2, map->height() / 2);
    ASSERT_TRUE(MainForm->PanelText(1).startsWith("X = ")) << MainForm->PanelText(1).toStdString();
    MainForm->PM_Close->trigger();
    EXPECT_EQ(MainForm->PanelText(0), "");
    EXPECT_EQ(MainForm->PanelText(1), "");
}

TEST_F(ControlWalkTest, AnEmptyProjectsMapHasNoExtents)
{
    NewProject(); // no stations, no base map
    ASSERT_TRUE(SiteMapFormIsOpen);
    QStringList shown;
    {
        ModalDriver modal;
        // The four extent boxes are read while the dialog is open. It is then rejected, so nothing
        // is saved.
        modal.Expect("MapExtentsForm", [&shown](QWidget* w) {
            for (const char* name : {"Easting1EditBox", "Easting2EditBox", "Northing1EditBox", "Northing2EditBox"})
                shown << w->findChild<QLineEdit*>(name)->text();
            static_cast<QDialog*>(w)->reject();
        });
        SiteMapForm->MapPanel->SB_MapExtents->click();
    }
    EXPECT_EQ(shown, QStringList({"0.0", "0.0", "0.0", "0.0"}));
    EXPECT_EQ(SiteMapXMin, 0.0);
    EXPECT_EQ(SiteMapYMax, 0.0);
    // Zoom to the whole site writes SiteMap.set: "no extents", four zeros.
    SiteMapForm->MapPanel->SB_ZoomFull->click();
    QFile set(proj + "/SiteMap.set");
    ASSERT_TRUE(set.open(QIODevice::ReadOnly));
    set.readLine();
    EXPECT_EQ(QString(set.readLine()).simplified(), "0. 0. 0. 0. 10");
}

TEST_F(ControlWalkTest, EveryButtonShowsAGlyphAndItsHint)
{
    NewProject();
    ASSERT_TRUE(SiteMapFormIsOpen);
    // Every tool button on the form must have an icon, not only those in the hints table.
    for (QToolButton* b : SiteMapForm->findChildren<QToolButton*>())
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString() << " has no glyph";
    const struct {
        QToolButton* button;
        const char* hint;
    } hints[] = {
        {SiteMapForm->SB_Project, "Edit Project Description"},
        {SiteMapForm->SB_Import, "Import text files with stations, coords, and/or chemistry data"},
        {SiteMapForm->SB_Stations, "Edit stations list"},
        {SiteMapForm->SB_Coords, "Edit station coordinates"},
        {SiteMapForm->SB_ProjChemicals, "Edit project chemical list"},
        {SiteMapForm->SB_ProjMCLs, "Edit project MCLs"},
        {SiteMapForm->SB_RndData, "Edit chemistry monitoring events"},
        {SiteMapForm->SB_RegData, "Edit regional concentrations"},
        {SiteMapForm->SB_SiteMapFont, "Station Label Font"},
        {SiteMapForm->MapPanel->SB_ZoomFull, "Zoom to Full Screen"},
        {SiteMapForm->MapPanel->SB_MapExtents, "Edit Map Extents"},
        {SiteMapForm->MapPanel->SB_ZoomIn, "Zoom In"},
        {SiteMapForm->MapPanel->SB_ZoomOut, "Zoom Out"},
        {SiteMapForm->MapPanel->SB_PanLeft, "Pan Left"},
        {SiteMapForm->MapPanel->SB_PanRight, "Pan Right"},
        {SiteMapForm->MapPanel->SB_PanUp, "Pan Up"},
        {SiteMapForm->MapPanel->SB_PanDown, "Pan Down"},
    };
    for (const auto& h : hints)
        EXPECT_EQ(h.button->toolTip(), h.hint) << h.button->objectName().toStdString();
    // The program icon must also load.
    EXPECT_FALSE(ProgramIcon().isNull());
}
