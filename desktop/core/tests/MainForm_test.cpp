/*
 * Tests for the main MDI window, written with GoogleTest and QTest. They cover the starting states
 * of menu items and top-level menus, and how the three SetMenuOptions calls switch those states.
 * They also cover how the active child window decides which menus show and where a chart window's
 * File menu is merged, Alt mnemonics and the Window list, the close order and cancel paths on
 * exit, and the start-up order of main window, splash and about window. The MainFormTest fixture
 * gives each test a fresh settings folder and a shown TMainForm, which is also stored in the
 * global MainForm. FakeWindow children stand in for real windows and append their close attempts
 * to g_log, which tests compare as whole ordered lists. The Startup tests skip the fixture and
 * build their own windows.
 */
#include "Commands.h"
#include "Declare.h"
#include "FileDialogs.h"
#include "Glyphs.h"
#include "MainForm.h"
#include "MenuMnemonics.h"
#include "ProgramFolder.h"
#include "ScriptedDialogs.h"
#include "ShellUtils.h"
#include "Splash.h"
#include "StartupForms.h"

#include <Scratch.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Shared record of close attempts, cleared in SetUp; tests compare the whole list, so both entry
// order and exact text ("close <Name>", plus " refused") matter.
QStringList g_log;

// An MDI window standing in for the windows built later.
class FakeWindow : public QWidget {
public:
    // openFlag points at one of the program's global is-open flags; it is set true here so the
    // form treats the window as open, and cleared only by an accepted close. refuse makes every
    // close attempt fail.
    FakeWindow(const QString& name, bool* openFlag = nullptr, bool refuse = false)
        : Name(name), OpenFlag(openFlag), Refuse(refuse)
    {
        setWindowTitle(name);
        if (OpenFlag)
            *OpenFlag = true;
    }
    QString Name;
    bool* OpenFlag;
    bool Refuse;

protected:
    // Every attempt is logged, refused or not; a refused close ignores the event so Qt keeps the
    // window, and leaves OpenFlag true.
    void closeEvent(QCloseEvent* e) override
    {
        g_log << "close " + Name + (Refuse ? " refused" : "");
        if (Refuse) {
            e->ignore();
            return;
        }
        if (OpenFlag)
            *OpenFlag = false;
        e->accept();
    }
};

class MainFormTest : public ::testing::Test {
protected:
    // The registry folder is pointed at this test's own folder before TMainForm is built, so
    // settings read or written by the form stay per test; removing the folder first drops
    // leftovers from an earlier run. The global MainForm is set so code reaching the window
    // through it finds this instance.
    void SetUp() override
    {
        SetBuiltInDefaults();
        g_log.clear();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // For example, the test MenusStartInTheirStates gets the folder <scratch
        // root>/maincore_mainform_MenusStartInTheirStates.
        root = QString::fromStdString(pdtest::scratchRoot().string()) + "/maincore_mainform_" + info->name();
        QDir(root).removeRecursively();
        QDir().mkpath(root + "/settings");
        pd::setRegistryFolder(root + "/settings");
        form = std::make_unique<TMainForm>();
        MainForm = form.get();
        form->show();
    }
    // The command names listed are those the tests register, so none leaks into the next test;
    // hooks, document handler and program folder override go back to their defaults before the
    // form is destroyed, and MainForm is cleared afterwards so it never points at a deleted
    // window.
    void TearDown() override
    {
        for (const char* c : {"TrendsCvsTFormOpen", "TrendsCvsXFormOpen", "FO_TracerFormOpen", "FO_BuschekFormOpen",
                              "EPAscoresheetFormOpen", "QuorvantisInputFormOpen", "MapFormOpen",
                              "CommitPropertyFormPages", "SavePropertiesFile", "QuorvantisInputForm.NewFile",
                              "QuorvantisInputForm.OpenFile"})
            UnregisterCommand(c);
        CommandHooks() = TCommandHooks{};
        SetDocumentHandler({});
        pd::setProgramFolderOverride({});
        form.reset();
        MainForm = nullptr;
    }
    // Finds an action by object name anywhere under the form; a missing one records a failure
    // naming it and returns null.
    QAction* action(const char* name) const
    {
        auto* a = form->findChild<QAction*>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // The new child is made active at once, so the form's handling of the active window runs for
    // it exactly as when a user switches windows.
    QMdiSubWindow* open(TChildKind kind, const QString& name, bool* flag = nullptr, bool refuse = false)
    {
        auto* w = new FakeWindow(name, flag, refuse);
        QMdiSubWindow* sub = form->AddMdiChild(w, kind);
        form->MdiArea->setActiveSubWindow(sub);
        return sub;
    }
    // Goes through TMainForm::MenuVisible rather than QMenu::isVisible, which only tells whether
    // the popup itself is open.
    bool visible(QMenu* m) const { return TMainForm::MenuVisible(m); }
    // The enabled state as set; Qt reports hidden actions as disabled.
    static bool enabledAsSet(QAction* a)
    {
        if (a->isVisible())
            return a->isEnabled();
        // Showing the action for a moment exposes the stored enabled flag; hiding it again
        // restores the visibility the test found.
        a->setVisible(true);
        bool e = a->isEnabled();
        a->setVisible(false);
        return e;
    }

    std::unique_ptr<TMainForm> form;
    QString root;
};

// One expected row: an action's object name with its enabled flag (as set) and its visibility.
struct ItemState {
    const char* name;
    bool enabled;
    bool visible;
};

// Checks the states the form has right after construction, before any SetMenuOptions call.
TEST_F(MainFormTest, MenusStartInTheirStates)
{
    EXPECT_EQ(form->windowTitle(), "Pelk DozaRor V1.2");
    const ItemState items[] = {
        {"PM_New", true, true},        {"PM_Open", true, true},         {"PM_SiteMap", false, true},
        {"PM_Description", false, true}, {"PM_Groupings", false, false}, {"PM_Templates", false, false},
        {"PM_Import", false, true},    {"PM_Export", false, false},     {"PM_Close", false, true},
        {"PM_Exit", true, true},       {"GM_CHEMbase", true, true},     {"GM_UNITbase", true, false},
        {"GM_REFbase", true, false},   {"SM_List", true, true},         {"SM_GWElevs", true, false},
        {"CM_Groupings", true, false}, {"CM_Templates", true, true},    {"DM_New", false, true},
        {"DM_Open", false, true},      {"DM_Save", false, true},        {"DM_SaveAs", false, true},
        {"DM_Import", false, false},   {"DM_DxfPens", false, true},     {"DM_Properties", false, true},
        {"DM_Map", false, true},       {"DM_Close", false, true},       {"MM_SourceDefs", false, false},
        {"MM_Flowpaths", false, true}, {"MM_CvsT", false, true},        {"MM_CvsX", false, true},
        {"MM_Tracer", false, true},    {"MM_Buschek", false, true},     {"MM_Sequential", false, true},
        {"MM_Score", false, true},     {"MM_Okravin", true, true},      {"MM_Suldrax", true, true},
        {"MM_Conversions", true, false}, {"MM_Capacity", false, false}, {"MM_CorrectedC", false, false},
        {"BM_New", false, true},       {"BM_Open", false, true},        {"BM_Save", false, true},
        {"BM_Run", false, true},       {"BM_PrintPreview", false, false}, {"BM_Print", false, true},
        {"BM_Export", false, true},    {"BM_Close", false, true},       {"WM_Tile", true, true},
        {"WM_Cascade", true, true},    {"AM_DozaRor", true, true},
    };
    for (const ItemState& s : items) {
        QAction* a = action(s.name);
        // ASSERT stops the test at the first missing action, because the next lines dereference
        // it.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(enabledAsSet(a), s.enabled) << s.name;
        EXPECT_EQ(a->isVisible(), s.visible) << s.name;
    }
    // Each row pairs a top-level menu with its caption (the '&' marks the mnemonic), its expected
    // visibility and the "groupIndex" property on its menu action.
    const struct {
        QMenu* menu;
        const char* caption;
        bool visible;
        int group;
    } tops[] = {
        {form->ProjectMenu, "&Project", true, 20},      {form->GlobalMenu, "&Global", true, 20},
        {form->StationsMenu, "&Stations", false, 60},   {form->ChemistryMenu, "&Chemistry", false, 80},
        {form->DiagramsMenu, "KA&LDORIN", true, 100},   {form->PelkDozaRorMenu, "&LUXOREL", true, 120},
        {form->QuorvantisMenu, "Quorvan&tis", true, 140}, {form->PrefsMenu, "Pr&eferences", false, 160},
        {form->WindowMenu, "&Window", true, 180},       {form->HelpMenu, "&Help", false, 200},
        {form->AboutMenu, "&About", false, 200},
    };
    for (const auto& t : tops) {
        EXPECT_EQ(t.menu->title(), t.caption);
        EXPECT_EQ(visible(t.menu), t.visible) << t.caption;
        // toInt() gives 0 for an unset property, so a menu without "groupIndex" fails here.
        EXPECT_EQ(t.menu->menuAction()->property("groupIndex").toInt(), t.group) << t.caption;
    }
    // The model output shows and hides the line above Export together with it.
    const QList<QAction*> model = form->QuorvantisMenu->actions();
    const qsizetype exportAt = model.indexOf(form->BM_Export->menuAction());
    // indexOf gives -1 when Export is missing; requiring more than 0 also keeps exportAt - 1 a
    // valid index.
    ASSERT_GT(exportAt, 0);
    EXPECT_EQ(model[exportAt - 1], action("BM_ExportLine"));
    EXPECT_TRUE(model[exportAt - 1]->isSeparator());
    EXPECT_EQ(action("MM_Buschek")->text(), "B&uscheck and Alcantar (1995)");
    EXPECT_EQ(action("MM_ConvRates")->text(), "Rate <--> Half-life");
}

TEST_F(MainFormTest, SetMenuOptionsFollowsTheProject)
{
    const char* switched[] = {"PM_Description", "PM_SiteMap", "PM_Groupings", "PM_Templates", "PM_Import",
                              "PM_Export", "PM_ExportXYZ", "PM_ExportTables", "PM_Close", "DM_New", "DM_Open",
                              "MM_SourceDefs", "MM_Flowpaths", "MM_CvsT", "MM_CvsX", "MM_Tracer", "MM_Buschek",
                              "MM_Sequential", "MM_Score", "MM_Capacity", "MM_HaloBal", "MM_Mass", "MM_InstRXN",
                              "MM_CorrectedC", "BM_New", "BM_Open"};
    const char* always[] = {"PM_New", "PM_Open", "PM_Exit", "GM_CHEMbase", "MM_Okravin", "MM_Suldrax"};
    // The true pass runs first, so the false pass shows the switched items really go off again,
    // while the "always" items stay enabled in both passes.
    for (bool value : {true, false}) {
        form->SetMenuOptions(value);
        for (const char* n : switched)
            EXPECT_EQ(enabledAsSet(action(n)), value) << n;
        for (const char* n : always)
            EXPECT_TRUE(enabledAsSet(action(n))) << n;
        EXPECT_EQ(visible(form->StationsMenu), value);
        EXPECT_EQ(visible(form->ChemistryMenu), value);
        // Visibility is untouched by SetMenuOptions: an item hidden from the start stays hidden
        // even when enabled.
        EXPECT_FALSE(action("PM_Groupings")->isVisible()) << "hidden items stay hidden";
        EXPECT_FALSE(action("DM_Save")->isEnabled()) << "diagram file items follow SetRDMenuOptions only";
    }
    // SetMenuOptions(false) was the last call, so the diagram items enabled here show that
    // SetRDMenuOptions works apart from the project state.
    form->SetRDMenuOptions(true);
    for (const char* n : {"DM_Save", "DM_SaveAs", "DM_DxfPens", "DM_Properties", "DM_Map", "DM_Close"})
        EXPECT_TRUE(action(n)->isEnabled()) << n;
    form->SetQuorvantisMenuOptions(true);
    for (const char* n : {"BM_Save", "BM_SaveAs", "BM_Input", "BM_Run", "BM_Output", "BM_PrintSetup",
                          "BM_PrintPreview", "BM_Print", "BM_Export", "BM_Close"})
        EXPECT_TRUE(enabledAsSet(action(n))) << n;
    // BM_New is still off from the last SetMenuOptions(false); SetQuorvantisMenuOptions does not
    // switch it.
    EXPECT_FALSE(action("BM_New")->isEnabled());
}

// The labels checked are hidden template widgets carrying default fonts and colours; the status
// bar part checks panel widths and that the progress bar lives in its own panel.
TEST_F(MainFormTest, TemplatesAndStatusBar)
{
    EXPECT_EQ(form->DefChartTitleFontLabel->font().family(), "Arial");
    EXPECT_EQ(form->DefChartTitleFontLabel->font().pointSize(), 12);
    EXPECT_EQ(form->RDMapAxisRangeLabel->font().pointSize(), 6);
    EXPECT_EQ(form->LegendStnLabel->font().pointSize(), 14);
    EXPECT_EQ(TMainForm::LabelColor(form->AxisNameLabel), QColor(0, 0, 128));
    EXPECT_EQ(form->AxisNameLabel->font().family(), "MS Sans Serif");
    EXPECT_EQ(form->GeneralPaintBox->font().pointSize(), 8);
    EXPECT_FALSE(form->ChemicalListComboBox->isVisible());
    EXPECT_FALSE(form->SiteMapTitleLabel->isVisible());
    EXPECT_FALSE(form->ProgressBar->isVisible());
    EXPECT_EQ(form->ProgressBar->parentWidget(), form->ProgressPanel);
    EXPECT_EQ(form->StatusPanels[0]->width(), 350);
    EXPECT_EQ(form->ProgressPanel->width(), 150);
    form->SetPanelText(0, "Site A");
    EXPECT_EQ(form->PanelText(0), "Site A");
    form->ProgressBar->show();
    form->StatusBarDrawPanel();
    // StatusBarDrawPanel is expected to size the bar to fill the panel; rect() is in the panel's
    // coordinates, matching the child bar's geometry.
    EXPECT_EQ(form->ProgressBar->geometry(), form->ProgressPanel->rect());
}

TEST_F(MainFormTest, GroupMenusFollowTheActiveWindow)
{
    form->SetMenuOptions(true);
    QMdiSubWindow* site = open(TChildKind::SiteMap, "site", &SiteMapFormIsOpen);
    QMdiSubWindow* cvst = open(TChildKind::CvsT, "cvst", &TrendsCvsTFormIsOpen);
    QMdiSubWindow* props = open(TChildKind::RDProperties, "props", &PropertyFormIsOpen);
    QMdiSubWindow* model = open(TChildKind::ModelInput, "model", &QuorvantisInputFormIsOpen);
    QMdiSubWindow* rdmap = open(TChildKind::RDMap, "rdmap", &MapFormIsOpen);

    // Field order matches the seven checks below. Steps 5 and 7 both activate rdmap but expect
    // different menus: after the project window, rdmap keeps KALDORIN and analyses shown, so the
    // result depends on the window active before, not only the active one.
    struct Step {
        QMdiSubWindow* window;
        bool project, global, stations, chemistry, diagrams, analyses, model;
    } steps[] = {
        {site, true, true, true, true, true, true, true},
        {cvst, false, false, false, false, false, true, false},
        {props, false, false, false, false, true, false, false},
        {model, false, false, false, false, false, false, true},
        {rdmap, false, false, false, false, false, false, true},
        {site, true, true, true, true, true, true, true},
        {rdmap, false, false, false, false, true, true, true},
    };
    int n = 0;
    for (const Step& s : steps) {
        form->MdiArea->setActiveSubWindow(s.window);
        ++n;
        EXPECT_EQ(visible(form->ProjectMenu), s.project) << "step " << n;
        EXPECT_EQ(visible(form->GlobalMenu), s.global) << "step " << n;
        EXPECT_EQ(visible(form->StationsMenu), s.stations) << "step " << n;
        EXPECT_EQ(visible(form->ChemistryMenu), s.chemistry) << "step " << n;
        EXPECT_EQ(visible(form->DiagramsMenu), s.diagrams) << "step " << n;
        EXPECT_EQ(visible(form->PelkDozaRorMenu), s.analyses) << "step " << n;
        EXPECT_EQ(visible(form->QuorvantisMenu), s.model) << "step " << n;
    }

    // Closing the project window leaves Project and Global reachable.
    form->MdiArea->setActiveSubWindow(cvst);
    // cvst is active, so the project menus are hidden before the site map closes.
    EXPECT_FALSE(visible(form->ProjectMenu));
    // CloseChild returns true once the window is closed; flushing DeferredDelete then destroys the
    // subwindow, so FindChild and the menu check see it gone.
    ASSERT_TRUE(form->CloseChild(TChildKind::SiteMap));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visible(form->ProjectMenu));
    EXPECT_TRUE(visible(form->GlobalMenu));
    EXPECT_EQ(form->FindChild(TChildKind::SiteMap), nullptr);
}

TEST_F(MainFormTest, ChartWindowFileMenuIsMergedWhileActive)
{
    QMdiSubWindow* cvst = open(TChildKind::CvsT, "cvst", &TrendsCvsTFormIsOpen);
    // The menu is parented to the chart widget, so it is deleted with that widget.
    auto* fileMenu = new QMenu("&File", cvst->widget());
    form->SetChildFileMenu(cvst->widget(), fileMenu);
    QList<QAction*> bar = form->menuBar()->actions();
    int fileAt = bar.indexOf(fileMenu->menuAction());
    ASSERT_GE(fileAt, 0);
    // The merged File menu sits between ChemistryMenu and DiagramsMenu in the bar.
    EXPECT_EQ(bar.at(fileAt + 1), form->DiagramsMenu->menuAction());
    EXPECT_EQ(bar.at(fileAt - 1), form->ChemistryMenu->menuAction());
    QMdiSubWindow* map = open(TChildKind::RDMap, "map", &MapFormIsOpen);
    form->MdiArea->setActiveSubWindow(map);
    EXPECT_FALSE(form->menuBar()->actions().contains(fileMenu->menuAction()));
    form->MdiArea->setActiveSubWindow(cvst);
    EXPECT_TRUE(form->menuBar()->actions().contains(fileMenu->menuAction()));

    // Closing the chart window takes its File menu away, also when the menu outlives the window.
    QMenu loose("&File");
    // This menu is a stack object owned by no window, so it still exists after the chart closes;
    // the final check shows its action is removed from the bar anyway.
    form->SetChildFileMenu(cvst->widget(), &loose);
    ASSERT_TRUE(form->menuBar()->actions().contains(loose.menuAction()));
    // Closing the map leaves cvst as the window whose File menu is in the bar when CloseChild
    // runs.
    map->close();
    form->MdiArea->setActiveSubWindow(cvst);
    ASSERT_TRUE(form->CloseChild(TChildKind::CvsT));
    EXPECT_FALSE(form->menuBar()->actions().contains(loose.menuAction()));
}

TEST_F(MainFormTest, AltLetterReachesEveryShownMenuOnThatLetter)
{
    // MenuMnemonic returns the uppercased letter after a single '&'; "&&" is a literal ampersand,
    // so "R&&D &map" gives 'M', and text with no '&' gives a null QChar.
    EXPECT_EQ(MenuMnemonic("KA&LDORIN"), QChar('L'));
    EXPECT_EQ(MenuMnemonic("Quorvan&tis"), QChar('T'));
    EXPECT_EQ(MenuMnemonic("R&&D &map"), QChar('M'));
    EXPECT_TRUE(MenuMnemonic("Rate <--> Half-life").isNull());

    form->SetMenuOptions(true);
    QApplication::setActiveWindow(form.get());
    // Key clicks reach the menu bar only once the main window really is active, so the test waits
    // for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    // Processing events after the key click lets the popup open before openMenu() looks for it.
    const auto altL = [](QWidget* to) {
        QTest::keyClick(to, Qt::Key_L, Qt::AltModifier);
        QApplication::processEvents();
    };
    const auto closeMenus = [] {
        // Closing a popup can expose another under it, so the loop runs until none is left.
        while (QWidget* p = QApplication::activePopupWidget())
            p->close();
    };
    // A chart window's bar (File / LUXOREL / Window): the hidden KALDORIN
    // takes no Alt+L, the first one opens LUXOREL.
    QMdiSubWindow* cvst = open(TChildKind::CvsT, "cvst", &TrendsCvsTFormIsOpen);
    auto* fileMenu = new QMenu("&File", cvst->widget());
    form->SetChildFileMenu(cvst->widget(), fileMenu);
    // With the chart active, KALDORIN is hidden, so its Alt+L must not be taken and LUXOREL is the
    // only target.
    ASSERT_FALSE(visible(form->DiagramsMenu));
    QApplication::setActiveWindow(form.get());
    altL(form.get());
    EXPECT_EQ(openMenu(), form->PelkDozaRorMenu);
    closeMenus();

    // The project window shows KA&LDORIN and &LUXOREL: Alt+L opens the first,
    // a second Alt+L the other, a third the first again.
    QMdiSubWindow* site = open(TChildKind::SiteMap, "site", &SiteMapFormIsOpen);
    form->MdiArea->setActiveSubWindow(site);
    QApplication::setActiveWindow(form.get());
    // Both menus with the letter L are shown, so Alt+L has two candidates to cycle between.
    ASSERT_TRUE(visible(form->DiagramsMenu) && visible(form->PelkDozaRorMenu));
    altL(form.get());
    EXPECT_EQ(openMenu(), form->DiagramsMenu);
    ASSERT_TRUE(openMenu());
    // The key goes to the open popup, which holds the keyboard while shown, so the cycling is done
    // from inside a menu.
    altL(openMenu());
    EXPECT_EQ(openMenu(), form->PelkDozaRorMenu);
    ASSERT_TRUE(openMenu());
    altL(openMenu());
    EXPECT_EQ(openMenu(), form->DiagramsMenu);
    closeMenus();
}

// The Window menu, opened by Alt+W, lists each window by its number (the
// item's mnemonic) and its title as it is: an '&' in a title is shown, never
// taken as a mnemonic. The number pressed in the open menu brings that window
// to the front.
TEST_F(MainFormTest, WindowMenuShowsTitlesAsTheyAre)
{
    const struct {
        TChildKind kind;
        const char* title;
    } windows[] = {
        {TChildKind::SiteMap, "Site Map"},
        {TChildKind::Buschek, "First-Order Rates:  Buscheck & Alcantar (1995)"},
        {TChildKind::RDMap, "R&&D map & legend"},
    };
    QList<QMdiSubWindow*> subs;
    for (const auto& w : windows)
        subs << open(w.kind, w.title);
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_W, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activePopupWidget(), form->WindowMenu);

    QList<QAction*> listed;
    for (QAction* a : form->WindowMenu->actions())
        if (a->isCheckable())
            listed << a;
    // Only the window entries are checkable, so this picks out the three listed windows in menu
    // order.
    ASSERT_EQ(listed.size(), 3);
    // Each entry reads number, space, title; the '&' and "&&" in the titles appear just as typed.
    const char* shown[] = {"1 Site Map", "2 First-Order Rates:  Buscheck & Alcantar (1995)", "3 R&&D map & legend"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(windows[i].title);
        EXPECT_EQ(listed[i]->iconText().toStdString(), shown[i]); // the text without its mnemonic marks
        // QChar('1' + i) gives '1', '2', '3' for the three entries.
        EXPECT_EQ(MenuMnemonic(listed[i]->text()), QChar('1' + i));
        // open() activated each window in turn, so the last one (index 2) is the active, checked
        // entry.
        EXPECT_EQ(listed[i]->isChecked(), i == 2);
    }

    // Pressing 2 inside the open menu picks the second window's entry: the popup closes and that
    // window comes forward.
    QTest::keyClick(form->WindowMenu, Qt::Key_2);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(form->MdiArea->activeSubWindow(), subs[1]);
}

TEST_F(MainFormTest, AWindowOpenedRightAfterADialogComesToTheFront)
{
    QApplication::setActiveWindow(form.get());
    QMdiSubWindow* site = open(TChildKind::SiteMap, "site", &SiteMapFormIsOpen);
    site->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(form->MdiArea->activeSubWindow(), site);
    // A file dialog takes the activation; the window is made once it is closed,
    // before the main window is active again.
    QWidget dialog;
    // The dialog stands in for a file dialog: it takes activation, then hides before the new child
    // exists.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    dialog.hide();
    // The child is added while neither the dialog nor the main window is active; it must still end
    // up active and at the top of the stacking order.
    auto* props = form->AddMdiChild(new FakeWindow("props", &PropertyFormIsOpen), TChildKind::RDProperties);
    props->showMaximized();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    EXPECT_EQ(form->MdiArea->activeSubWindow(), props);
    EXPECT_EQ(form->MdiArea->subWindowList(QMdiArea::StackingOrder).last(), props);
    EXPECT_EQ(form->ActiveChildKind(), TChildKind::RDProperties);
}

TEST_F(MainFormTest, AnalysisItemsBringForwardOrOpen)
{
    int opened = 0;
    // The open command counts its runs, so a second opening of the window would show as opened ==
    // 2.
    RegisterCommand("TrendsCvsTFormOpen", [&] {
        ++opened;
        open(TChildKind::CvsT, "cvst", &TrendsCvsTFormIsOpen);
    });
    form->SetMenuOptions(true);
    action("MM_CvsT")->trigger();
    EXPECT_EQ(opened, 1);
    QMdiSubWindow* cvst = form->FindChild(TChildKind::CvsT);
    ASSERT_NE(cvst, nullptr);
    // Opening the tracer makes it active, so the next trigger has to bring cvst forward rather
    // than find it already in front.
    open(TChildKind::Tracer, "tracer", &TracerFormIsOpen);
    action("MM_CvsT")->trigger();
    EXPECT_EQ(opened, 1) << "an open window is brought forward, not opened again";
    EXPECT_EQ(form->MdiArea->activeSubWindow(), cvst);
    // A trigger while cvst is already active opens nothing either.
    action("MM_CvsT")->trigger();
    EXPECT_EQ(opened, 1);

    // The scoresheet always starts afresh, without a save question.
    int scores = 0;
    RegisterCommand("EPAscoresheetFormOpen", [&] {
        ++scores;
        open(TChildKind::Scoresheet, QString("score%1").arg(scores), &ScoresheetFormIsOpen);
    });
    // No dialog is scripted, so the second trigger has to close score1 and open score2 without
    // asking anything.
    pd::ScriptedDialogs dlg;
    action("MM_Score")->trigger();
    action("MM_Score")->trigger();
    EXPECT_EQ(scores, 2);
    EXPECT_EQ(g_log, QStringList{"close score1"});
    EXPECT_EQ(form->FindChild(TChildKind::Scoresheet)->windowTitle(), "score2");
}

TEST_F(MainFormTest, MenuMessagesWithoutData)
{
    pd::ScriptedDialogs dlg;
    form->SetMenuOptions(true);
    // Each message is scripted just before the trigger that should raise it; ChemicalCount = 0
    // makes BM_New give the chemical list message.
    dlg.expectMessage("You must define the Project Chemical List before using Quorvantis.");
    ChemicalCount = 0;
    action("BM_New")->trigger();
    dlg.expectMessage("There are no monitoring stations in the Project Database.");
    int groupType = -1;
    CommandHooks().SetGroupingsType = [&](int t) { groupType = t; };
    StationCount = 0;
    // With no stations, the flowpath item shows its message and still passes 2 to the
    // SetGroupingsType hook.
    action("MM_Flowpaths")->trigger();
    EXPECT_EQ(groupType, 2);
    dlg.expectMessage("You must select monitoring stations before viewing the radial diagram map.");
    DiagramHasStations = false;
    form->SetRDMenuOptions(true);
    action("DM_Map")->trigger();
    dlg.verifyAndClear();
    // Three calls means the three messages and nothing more: BM_New opened no file dialog after
    // its message.
    EXPECT_EQ(dlg.calls().size(), 3u) << "no file dialog after the chemical list message";
}

TEST_F(MainFormTest, ModelFileOpenAsksForTheFileAndOpensTheWindows)
{
    // An empty file is made at the path the scripted dialog will return, so the chosen file
    // exists.
    const QString path = root + "/run.QV";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ChemicalCount = 3;
    form->SetMenuOptions(true);
    QStringList steps;
    RegisterCommand("QuorvantisInputFormOpen", [&] {
        steps << "open";
        open(TChildKind::ModelOutput, "output");
        open(TChildKind::ModelInput, "input", &QuorvantisInputFormIsOpen);
    });
    RegisterCommand("QuorvantisInputForm.OpenFile", [&] { steps << "OpenFile " + ModelInputFileName; });
    pd::ScriptedDialogs dlg;
    pd::FileDialogRequest seen;
    dlg.expectFile([&](const pd::FileDialogRequest& r) {
        seen = r;
        // The scripted answer accepts the dialog with the prepared path and filter index 1.
        return pd::FileDialogResult{true, path, 1};
    });
    action("BM_Open")->trigger();
    EXPECT_EQ(seen.title, "Select File to Open");
    EXPECT_EQ(seen.defaultExt, "QV");
    EXPECT_EQ(seen.filter, "Text Document (*.QV)|*.QV|All Files (*.*)|*.*");
    // The window is opened first and only then told to load the file, with ModelInputFileName
    // already holding the chosen path.
    EXPECT_EQ(steps, (QStringList{"open", "OpenFile " + path}));
    // The chosen path is remembered in the settings for the next open.
    EXPECT_EQ(ReadRegistryString(RV_LastQuorvantisInputFile), path);
    EXPECT_TRUE(action("BM_Close")->isEnabled());

    // Close: the input window closes (here it closes alone) and the items are disabled.
    action("BM_Close")->trigger();
    EXPECT_EQ(g_log, QStringList{"close input"});
    // After the close the model items are disabled again, Run among them.
    EXPECT_FALSE(action("BM_Run")->isEnabled());
}

TEST_F(MainFormTest, FailedWorkbookStartShowsTheMessage)
{
    QString seenFile, seenFolder;
    int seenShow = 0;
    // The handler stands in for starting a document; it records what it was asked and returns 2,
    // which the form takes as failure.
    SetDocumentHandler([&](const QString& file, const QString&, const QString& folder, int show) {
        seenFile = file;
        seenFolder = folder;
        seenShow = show;
        return 2;
    });
    // With the override, the workbook folders become <root>/prog/Okravin/ and
    // <root>/prog/Suldrax/.
    pd::setProgramFolderOverride(root + "/prog");
    pd::ScriptedDialogs dlg;
    // The chained expectations are used in order, one for each trigger below.
    dlg.expectMessage("ERROR running OKRAVIN Excel model.").expectMessage("ERROR running SULDRAX Excel model.");
    action("MM_Okravin")->trigger();
    EXPECT_EQ(seenFile, "Okravn4.xls");
    EXPECT_EQ(seenFolder, root + "/prog/Okravin/");
    EXPECT_EQ(seenShow, SW_SHOWMAXIMIZED);
    action("MM_Suldrax")->trigger();
    EXPECT_EQ(seenFile, "Suldx97.xls");
    EXPECT_EQ(seenFolder, root + "/prog/Suldrax/");

    // With the real handler a missing workbook folder fails the same way.
    SetDocumentHandler({});
    // With the built-in handler, <root>/prog was never created, so starting the workbook fails and
    // the same message is expected.
    dlg.expectMessage("ERROR running OKRAVIN Excel model.");
    action("MM_Okravin")->trigger();

    // A started workbook shows nothing.
    SetDocumentHandler([](const QString&, const QString&, const QString&, int) { return 42; });
    // No message is scripted now, so a start result of 42 must lead to no message.
    action("MM_Suldrax")->trigger();
}

// Windows are opened in one order and closed in another: model, cvsx, cvst, tracer, buschek,
// score. The site map window does not show up in the log.
TEST_F(MainFormTest, ExitClosesTheWindowsInOrder)
{
    open(TChildKind::Scoresheet, "score", &ScoresheetFormIsOpen);
    open(TChildKind::CvsT, "cvst", &TrendsCvsTFormIsOpen);
    open(TChildKind::SiteMap, "site", &SiteMapFormIsOpen);
    open(TChildKind::Buschek, "buschek", &BuschekFormIsOpen);
    open(TChildKind::ModelInput, "model", &QuorvantisInputFormIsOpen);
    open(TChildKind::Tracer, "tracer", &TracerFormIsOpen);
    open(TChildKind::CvsX, "cvsx", &TrendsCvsXFormIsOpen);
    pd::ScriptedDialogs dlg;
    EXPECT_TRUE(form->FormCloseQuery());
    EXPECT_EQ(g_log, (QStringList{"close model", "close cvsx", "close cvst", "close tracer", "close buschek",
                                  "close score"}));
}

// With no project and no children, close succeeds at once and no dialog is shown.
TEST_F(MainFormTest, ExitWithNoProjectClosesAtOnce)
{
    pd::ScriptedDialogs dlg;
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(dlg.calls().empty());
}

// Cancel in the save question has to stop the whole exit. Note the trailing space in
// PropertyFileName: the question still reads "Diagram1.krd", the bare file name.
TEST_F(MainFormTest, ExitCancelInTheDiagramQuestionKeepsEverything)
{
    open(TChildKind::RDProperties, "props", &PropertyFormIsOpen);
    open(TChildKind::RDMap, "map", &MapFormIsOpen);
    open(TChildKind::CvsT, "cvst", &TrendsCvsTFormIsOpen);
    PropertiesModified = true;
    PropertyFileName = "/data/site/Diagram1.krd ";
    int commits = 0, saves = 0;
    RegisterCommand("CommitPropertyFormPages", [&] { ++commits; });
    RegisterCommand("SavePropertiesFile", [&] {
        ++saves;
        g_log << "save";
        PropertiesModified = false;
    });
    form->SetRDMenuOptions(true);
    {
        // The dialog script is scoped so its expectations are checked when the block ends, before
        // the next part starts.
        pd::ScriptedDialogs dlg;
        dlg.expectQuestion("Save changes to Diagram1.krd?", pd::Answer::Cancel);
        EXPECT_FALSE(form->close());
    }
    // The pages are committed before the question even when the answer is Cancel; nothing is saved
    // or closed after Cancel.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(g_log.isEmpty());
    EXPECT_TRUE(PropertyFormIsOpen);
    EXPECT_NE(form->FindChild(TChildKind::CvsT), nullptr);
    EXPECT_TRUE(form->isVisible());

    // Yes saves before any other window closes; the map closes, the diagram items go off.
    {
        pd::ScriptedDialogs dlg;
        dlg.expectQuestion("Save changes to Diagram1.krd?", pd::Answer::Yes);
        EXPECT_TRUE(form->FormCloseQuery());
    }
    // Yes saves first, then the map and the chart close in that order; the diagram items are
    // switched off.
    EXPECT_EQ(g_log, (QStringList{"save", "close map", "close cvst"}));
    EXPECT_FALSE(PropertyFormIsOpen);
    EXPECT_FALSE(action("DM_Close")->isEnabled());
}

TEST_F(MainFormTest, ExitStopsWhenAWindowKeepsItself)
{
    // The cvsx window refuses to close.
    open(TChildKind::CvsX, "cvsx", &TrendsCvsXFormIsOpen, /*refuse=*/true);
    open(TChildKind::Tracer, "tracer", &TracerFormIsOpen);
    pd::ScriptedDialogs dlg;
    EXPECT_FALSE(form->close());
    // Exit stops at the refusing window: the tracer is never asked and stays open, and the main
    // window stays shown.
    EXPECT_EQ(g_log, QStringList{"close cvsx refused"});
    EXPECT_NE(form->FindChild(TChildKind::Tracer), nullptr);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainFormTest, SplashOnFirstActivationOnly)
{
    // The splash globals are set as at start-up, with SplashPending marking that the splash has
    // yet to show.
    TitleFormRunning = true;
    TitleFormStep = 1;
    TitleForm = new TTitleForm;
    TitleForm->hide();
    SplashPending = true;
    // ShowSplashScreen shows the title form and clears SplashPending, so the flag keeps a later
    // activation from showing it again.
    form->ShowSplashScreen();
    EXPECT_FALSE(SplashPending);
    EXPECT_TRUE(TitleForm->isVisible());
    TitleForm->hide();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(form.get(), &activate);
    EXPECT_FALSE(TitleForm->isVisible()) << "a later activation does not show the splash again";
    // The test owns the title form it made and clears the global, so no later test sees a deleted
    // window.
    delete TitleForm;
    TitleForm = nullptr;
}

// The program's style draws as the desktop's own: a main window too narrow
// for its menu bar (the overflow button shows its icon) looks the same pixel
// for pixel.
TEST(Startup, ProgramStyleDrawsAsTheDesktopStyle)
{
    // The window is made 180 by 140 so its menu bar overflows; overflow is true only when the
    // bar's extension button is shown with a non-empty icon.
    auto render = [](bool& overflow) {
        QMainWindow w;
        for (const char* title : {"&Project", "&Global", "KA&LDORIN", "&LUXOREL", "Quorvan&tis", "&Window"})
            w.menuBar()->addMenu(title)->addAction("&New");
        w.setCentralWidget(new QMdiArea);
        w.statusBar()->showMessage("Ready");
        w.resize(180, 140);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        // "qt_menubar_ext_button" is the object name Qt gives the menu bar's overflow button.
        auto* button = w.menuBar()->findChild<QToolButton*>("qt_menubar_ext_button");
        overflow = button && button->isVisible() && !button->icon().pixmap(16, 16).isNull();
        return w.grab().toImage();
    };
    const QString desktop = QApplication::style()->name();
    bool plainOverflow = false, programOverflow = false;
    const QImage plain = render(plainOverflow);
    InstallProgramStyle();
    const QImage program = render(programOverflow);
    // The desktop style is put back so later tests draw with it.
    QApplication::setStyle(QStyleFactory::create(desktop));
    EXPECT_TRUE(plainOverflow && programOverflow);
    EXPECT_FALSE(plain.isNull());
    // The two images must match pixel for pixel.
    EXPECT_TRUE(program == plain) << "the program's style draws differently";
}

// The program's start-up: no window but the main window is made before it
// shows; the splash follows its first paint, visible and on top; the about
// window is made when it is first asked for, and only once.
TEST(Startup, MainWindowPaintsBeforeAnyOtherWindowIsMade)
{
    // This test builds its own settings folder instead of using the fixture, since
    // CreateStartupForms makes the main window itself.
    const QString root = QString::fromStdString(pdtest::scratchRoot().string()) + "/maincore_startup";
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/settings");
    pd::setRegistryFolder(root + "/settings");
    SetBuiltInDefaults();
    TitleFormRunning = true;
    TitleFormStep = 1;
    // Windows left by earlier tests are noted here and left out of the "made" list below.
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();

    // What became visible or painted, in order (windows and their children).
    struct Recorder : QObject {
        QStringList seen;
        // Records the first Show and the first Paint of each window, in order; returning false
        // lets every event go on as normal.
        bool eventFilter(QObject* o, QEvent* e) override
        {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w->isWindow() && (e->type() == QEvent::Show || e->type() == QEvent::Paint)) {
                const QString entry = w->objectName() + (e->type() == QEvent::Show ? " shown" : " painted");
                if (!seen.contains(entry))
                    seen << entry;
            }
            return false;
        }
    } recorder;
    // An application-wide filter sees events of every object, including windows made later such as
    // the splash.
    qApp->installEventFilter(&recorder);

    StartFontConfiguration();
    CreateStartupForms();
    ASSERT_NE(MainForm, nullptr);
    EXPECT_EQ(TitleForm, nullptr) << "the splash is not made before the main window shows";
    EXPECT_EQ(AboutKaldorinForm, nullptr);
    QStringList made;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!windowsBefore.contains(w) && w->windowType() != Qt::Popup) // menus aside
            made << w->objectName();
    EXPECT_EQ(made.join(", ").toStdString(), "MainForm") << "only the main window exists before it shows";

    // What the program defers past the first paint (loading the windows of
    // the higher folders) waits for the splash's first picture as well.
    QStringList deferred;
    // The routine notes whether the splash picture was already decoded when it ran, which tests
    // that deferred work waits for that picture too.
    MainForm->AfterFirstPaint([&] {
        deferred << QString("ran, splash picture %1").arg(TitleForm && TitleForm->KaldorinImage->IsDecoded()
                                                               ? "drawn" : "not drawn");
    });
    MainForm->showMaximized();
    MainForm->activateWindow();
    // showMaximized does not paint synchronously, so the deferred routine cannot have run yet.
    EXPECT_TRUE(deferred.isEmpty()) << "nothing deferred runs before the first paint";
    // qWaitFor spins the event loop until the splash appears or the default timeout ends.
    EXPECT_TRUE(QTest::qWaitFor([] { return TitleForm && TitleForm->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !deferred.isEmpty(); }));
    EXPECT_EQ(deferred, QStringList{"ran, splash picture drawn"});
    qApp->removeEventFilter(&recorder);
    ASSERT_NE(TitleForm, nullptr);
    EXPECT_EQ(TitleForm->windowTitle(), "Pelk DozaRor V1.1");
    EXPECT_TRUE(TitleForm->Timer1->isActive());
    EXPECT_TRUE(TitleForm->KaldorinImage->isVisible());
    const qsizetype mainPainted = recorder.seen.indexOf("MainForm painted");
    const qsizetype splashShown = recorder.seen.indexOf("TitleForm shown");
    ASSERT_GE(mainPainted, 0) << recorder.seen.join(", ").toStdString();
    ASSERT_GE(splashShown, 0) << recorder.seen.join(", ").toStdString();
    // The main window's first paint has to come before the splash is shown.
    EXPECT_LT(mainPainted, splashShown) << recorder.seen.join(", ").toStdString();
    EXPECT_FALSE(SplashPending) << "the first activation took the splash's turn";

    // A later activation brings no second splash.
    TTitleForm* splash = TitleForm;
    // Hiding the splash and sending a fresh activation checks that no second splash comes and no
    // new title form is made.
    splash->hide();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(MainForm, &activate);
    QApplication::processEvents();
    EXPECT_EQ(TitleForm, splash);
    EXPECT_FALSE(splash->isVisible());

    // The about window: made on its first use, the same window the next time.
    QStringList aboutTitles;
    // The zero-timer fires inside the modal loop of the about window, records its title and closes
    // it; it must be queued before AM_DozaRorClick, which does not return while the window is
    // open.
    auto closeAbout = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                aboutTitles << w->windowTitle();
                w->close();
            }
        });
    };
    closeAbout();
    MainForm->AM_DozaRorClick();
    // The first click creates the about window and stores it in the global; the second must reuse
    // that same object.
    TAboutKaldorinForm* about = AboutKaldorinForm;
    ASSERT_NE(about, nullptr);
    closeAbout();
    MainForm->AM_DozaRorClick();
    EXPECT_EQ(AboutKaldorinForm, about);
    EXPECT_EQ(aboutTitles, (QStringList{"About KALDORIN V2.1", "About KALDORIN V2.1"}));

    // DestroyStartupForms clears all three globals and TitleFormWanted, so a main window made
    // later shows no splash.
    DestroyStartupForms();
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(TitleForm, nullptr);
    EXPECT_EQ(AboutKaldorinForm, nullptr);
    EXPECT_FALSE(TitleFormWanted) << "a main window made later shows no splash";
}

// A main window whose menu bar, status bar and MDI area fill all of it may
// get no paint event of its own: what waits for the first paint runs anyway.
TEST(Startup, RoutinesWaitingForTheFirstPaintRunWithoutAPaintOfTheMainWindow)
{
    struct NoPaint : QObject {
        int swallowed = 0;
        // Swallows every paint event sent to the window itself; events of its child widgets are
        // not filtered.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() != QEvent::Paint)
                return false;
            ++swallowed;
            return true;
        }
    } noPaint;
    TMainForm window;
    window.installEventFilter(&noPaint);
    int ran = 0;
    window.AfterFirstPaint([&] { ++ran; });
    window.show();
    // A long timeout lets the form fall back to running its routines without any paint reaching
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran > 0; }, 10000)) << "nothing waiting for the first paint ran";
    EXPECT_GT(noPaint.swallowed, 0) << "the window was not kept from painting";
    // A routine added after the first paint has passed still runs, and soon.
    window.AfterFirstPaint([&] { ++ran; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran == 2; })) << "a routine added later runs soon";
    // After 100 ms the count is still 2, so the first routine did not run again.
    QTest::qWait(100);
    EXPECT_EQ(ran, 2);
}

TEST_F(MainFormTest, ExportXYZCreatesTheFileAndRemembersIt)
{
    // A project path is set but nothing is remembered for export, so the dialog has to start in
    // the project's folder.
    ProjectFileName = root + "/proj/Site.prj";
    QDir().mkpath(root + "/proj");
    const QString target = root + "/proj/out.prn";
    pd::ScriptedDialogs dlg;
    pd::FileDialogRequest seen;
    dlg.expectFile([&](const pd::FileDialogRequest& r) {
        seen = r;
        return pd::FileDialogResult{true, target, 1};
    });
    // The message carries the chosen file path after "Exporting to ... ".
    dlg.expectMessage("Exporting to ... " + target);
    form->PM_ExportXYZClick();
    EXPECT_EQ(seen.title, "Export Project Data");
    EXPECT_EQ(seen.defaultExt, "prn");
    EXPECT_EQ(seen.filter, "Text file (*.prn)|*.prn|All Files (*.*)|*.*");
    EXPECT_EQ(seen.initialDir, root + "/proj") << "no remembered file: the project folder";
    // The export creates the chosen file and remembers its path in the settings.
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(ReadRegistryString(RV_LastExportFile), target);
}

TEST_F(MainFormTest, ImportAsksForTheTextFileAndStartsTheWizard)
{
    const QString path = root + "/data.csv";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QString started;
    // The hook receives the file the wizard should start with, in place of the real wizard.
    CommandHooks().StartImportWizard = [&](const QString& p) { started = p; };
    form->SetMenuOptions(true);
    pd::ScriptedDialogs dlg;
    pd::FileDialogRequest seen;
    dlg.expectFile([&](const pd::FileDialogRequest& r) {
        seen = r;
        return pd::FileDialogResult{true, path, 1};
    });
    action("PM_Import")->trigger();
    EXPECT_EQ(seen.title, "Select Text File to Import");
    EXPECT_EQ(seen.defaultExt, "txt");
    EXPECT_EQ(started, path);
    // The chosen file is remembered in the settings for the next import.
    EXPECT_EQ(ReadRegistryString(RV_LastImportFile), path);
}

} // namespace
