// New, Open, Close and the description editor driven through the main
// window's menus, and the project window's menu switching.
#include "Commands.h"
#include "ProjDbTestSupport.h"
#include "ProjectSchema.h"
#include "ScriptedDialogs.h"
#include "../../testsupport/GridKeys.h"

#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <QtTest/QTest>

using namespace projdb_test;

// The fixture has the project commands registered behind the main window's menu actions, so each
// test drives the real menus.
class ProjectMenusTest : public WithProjectDbCommands<ProjDbTest> {
protected:
    QString prjPath() const { return proj + "/Site.prj"; }
    bool visible(QMenu* m) const { return TMainForm::MenuVisible(m); }

    // The scripted dialogs and the modal driver live until the function ends, so every expectation
    // is in force while the action runs. The modal forms are answered in order: the description
    // form first, then the creation form.
    void NewThroughMenu(const QString& name)
    {
        pd::ScriptedDialogs dlg;
        ModalDriver modal;
        dlg.expectFile(prjPath()).expectMessage("New Project created successfully!");
        modal.Expect("ProjectDescForm", DescAnswer("R-1", name));
        modal.Expect("CreateProjectForm", CreationAnswer());
        MainForm->PM_New->trigger();
    }
    // at(0) throws when the .prj has no row.
    std::string PrjRow() { return Rows(proj, "Site.prj").at(0); }
};

TEST_F(ProjectMenusTest, NewCloseOpenThroughTheMenus)
{
    // Before any project exists, Close is disabled and the Stations menu is hidden.
    EXPECT_FALSE(MainForm->PM_Close->isEnabled());
    EXPECT_FALSE(visible(MainForm->StationsMenu));
    NewThroughMenu("Site A");
    ASSERT_TRUE(SiteMapFormIsOpen);
    QMdiSubWindow* frame = MainForm->FindChild(TChildKind::SiteMap);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->widget(), SiteMapForm);
    EXPECT_EQ(SiteMapForm->windowTitle(), "Project Database");
    EXPECT_TRUE(MainForm->PM_Close->isEnabled());
    EXPECT_TRUE(MainForm->PM_Description->isEnabled());
    EXPECT_TRUE(visible(MainForm->StationsMenu));
    EXPECT_TRUE(visible(MainForm->ChemistryMenu));
    EXPECT_EQ(MainForm->PanelText(0), "Site A");

    MainForm->PM_Close->trigger();
    // Closing deletes the map form through deferred deletion. Running the posted DeferredDelete
    // events makes the destruction happen before the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SiteMapFormIsOpen);
    EXPECT_EQ(SiteMapForm, nullptr);
    EXPECT_EQ(MainForm->FindChild(TChildKind::SiteMap), nullptr);
    EXPECT_EQ(MainForm->PanelText(0), "");
    EXPECT_FALSE(MainForm->PM_Close->isEnabled());
    EXPECT_FALSE(visible(MainForm->StationsMenu));
    EXPECT_TRUE(visible(MainForm->ProjectMenu));
    // The count is the same 25 files that New leaves behind.
    EXPECT_EQ(FilesIn(proj).size(), 25); // closing touches no table

    {
        pd::ScriptedDialogs dlg;
        dlg.expectFile(prjPath());
        // Opening needs only the file dialog. Afterwards the title has the form "name  (All
        // Stations)", with two blanks before the parenthesis.
        MainForm->PM_Open->trigger();
    }
    EXPECT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(MainForm->PanelText(0), "Site A");
    EXPECT_EQ(SiteMapTitle, "Site A  (All Stations)");
}

// Registering the commands makes no dialog: each is made when first used.
TEST_F(ProjectMenusTest, DialogsAreMadeOnFirstUse)
{
    // Collects the object names of every QDialog child of the main window, sorted and joined, so
    // the result can be compared as one string.
    auto dialogs = [] {
        QStringList names;
        for (QDialog* d : MainForm->findChildren<QDialog*>())
            names << d->objectName();
        names.sort();
        return names.join(", ").toStdString();
    };
    EXPECT_EQ(dialogs(), "");
    NewThroughMenu("Site A");
    ASSERT_TRUE(SiteMapFormIsOpen);
    EXPECT_EQ(dialogs(), "CreateProjectForm, ProjectDescForm");
}

TEST_F(ProjectMenusTest, ProjectWindowSwitchesTheMenus)
{
    NewThroughMenu("Site A");
    ASSERT_TRUE(SiteMapFormIsOpen);
    auto* other = new QWidget;
    other->setWindowTitle("Trend Analysis:  C vs. T");
    // Activating a window of another kind hides the project menus. Reactivating the map shows them
    // again along with three more.
    QMdiSubWindow* trend = MainForm->AddMdiChild(other, TChildKind::CvsT);
    MainForm->MdiArea->setActiveSubWindow(trend);
    for (QMenu* m : {MainForm->ProjectMenu, MainForm->GlobalMenu, MainForm->StationsMenu, MainForm->ChemistryMenu})
        EXPECT_FALSE(visible(m)) << m->objectName().toStdString();

    MainForm->MdiArea->setActiveSubWindow(MainForm->FindChild(TChildKind::SiteMap));
    for (QMenu* m : {MainForm->ProjectMenu, MainForm->GlobalMenu, MainForm->StationsMenu, MainForm->ChemistryMenu,
                     MainForm->DiagramsMenu, MainForm->PelkDozaRorMenu, MainForm->QuorvantisMenu})
        EXPECT_TRUE(visible(m)) << m->objectName().toStdString();

    // Closing the project leaves the other window open.
    MainForm->PM_Close->trigger();
    // Only the project's own window goes away. The trend window is still found afterwards.
    EXPECT_NE(MainForm->FindChild(TChildKind::CvsT), nullptr);
    EXPECT_FALSE(SiteMapFormIsOpen);
}

TEST_F(ProjectMenusTest, ReturnInTheDescriptionEditorPressesOk)
{
    NewThroughMenu("Site A");
    ASSERT_TRUE(SiteMapFormIsOpen);
    {
        ModalDriver modal;
        modal.Expect("ProjectDescForm", [](QWidget* w) {
            auto* f = static_cast<TProjectDescForm*>(w);
            // The Return key is sent only once the box really has focus, so it reaches the editor
            // and acts as OK.
            ASSERT_TRUE(gridkeys::FocusReady(f->ProjLocDBEdit));
            f->ProjLocDBEdit->setText("Riverside");
            QTest::keyClick(f->ProjLocDBEdit, Qt::Key_Return);
        });
        MainForm->PM_Description->trigger();
    }
    EXPECT_EQ(PrjRow(), "|R-1|Site A||Riverside|||2.2|0100|");
}

TEST_F(ProjectMenusTest, DescriptionEditorOkAndCancel)
{
    NewThroughMenu("Site A");
    ASSERT_TRUE(SiteMapFormIsOpen);
    const std::string before = PrjRow();

    // Cancel keeps the row as it was.
    {
        ModalDriver modal;
        modal.Expect("ProjectDescForm", [](QWidget* w) {
            auto* f = static_cast<TProjectDescForm*>(w);
            EXPECT_EQ(f->ProjNameDBEdit->text(), "Site A");
            // When the reference and the name are already filled, the focus starts on OK.
            EXPECT_EQ(f->focusWidget(), f->OKBtn); // reference and name filled
            f->ProjNameDBEdit->setText("Changed");
            f->CancelBtn->click();
        });
        MainForm->PM_Description->trigger();
    }
    EXPECT_EQ(PrjRow(), before);
    EXPECT_EQ(MainForm->PanelText(0), "Site A");

    // OK stores the boxes; the panel and the map title follow.
    {
        ModalDriver modal;
        modal.Expect("ProjectDescForm", [](QWidget* w) {
            auto* f = static_cast<TProjectDescForm*>(w);
            f->ProjNameDBEdit->setText("Renamed");
            f->ProjClientDBEdit->setText("ACME");
            // Forty characters are typed, but only 30 are kept in the stored row.
            f->ProjMgrDBEdit->setText(QString(40, 'm')); // the box holds 30
            f->OKBtn->click();
        });
        MainForm->PM_Description->trigger();
    }
    EXPECT_EQ(PrjRow(), "|R-1|Renamed|||ACME|" + std::string(30, 'm') + "|2.2|0100|");
    EXPECT_EQ(MainForm->PanelText(0), "Renamed");
    EXPECT_EQ(SiteMapTitle, "Renamed  (All Stations)");
    // After OK the work folder's scratch table is left with no rows.
    EXPECT_TRUE(Rows(WorkTableFolder(), "TEMPTABL.dbf").empty()); // the scratch table made empty again

    // The project window's own button; with only a reference the name box
    // takes the focus.
    {
        ModalDriver modal;
        modal.Expect("ProjectDescForm", [](QWidget* w) {
            auto* f = static_cast<TProjectDescForm*>(w);
            // Clearing the name through the map's own button leaves only the reference, so the
            // next showing puts the focus in the name box.
            f->ProjNameDBEdit->clear();
            f->OKBtn->click();
        });
        SiteMapForm->SB_Project->click();
    }
    {
        ModalDriver modal;
        modal.Expect("ProjectDescForm", [](QWidget* w) {
            auto* f = static_cast<TProjectDescForm*>(w);
            EXPECT_EQ(f->focusWidget(), f->ProjNameDBEdit);
            f->CancelBtn->click();
        });
        SiteMapForm->SB_Project->click();
    }

    // A name of blanks.
    {
        ModalDriver modal;
        modal.Expect("ProjectDescForm", [](QWidget* w) {
            auto* f = static_cast<TProjectDescForm*>(w);
            // A name made only of blanks counts as no name. The panel shows a placeholder, and the
            // map title drops the name part.
            f->ProjNameDBEdit->setText("   ");
            f->OKBtn->click();
        });
        MainForm->PM_Description->trigger();
    }
    EXPECT_EQ(MainForm->PanelText(0), "Project Name Not Defined");
    EXPECT_EQ(SiteMapTitle, "All Stations");
}

TEST_F(ProjectMenusTest, DescriptionOfAProjectFileWithoutARow)
{
    NewThroughMenu("Site A");
    ASSERT_TRUE(SiteMapFormIsOpen);
    {
        pd::DbfTable t;
        t.setDatabaseName(proj.toStdString());
        t.setTableName("Site.prj");
        // With the row gone, the editor opens blank with the focus on the reference box. OK then
        // stores a row holding only the reference and the name, without the version fields that
        // New writes.
        t.emptyTable();
    }
    ModalDriver modal;
    modal.Expect("ProjectDescForm", [](QWidget* w) {
        auto* f = static_cast<TProjectDescForm*>(w);
        EXPECT_EQ(f->ProjRefDBEdit->text(), "");
        EXPECT_EQ(f->focusWidget(), f->ProjRefDBEdit);
        f->ProjRefDBEdit->setText("R-9");
        f->ProjNameDBEdit->setText("Fresh");
        f->OKBtn->click();
    });
    MainForm->PM_Description->trigger();
    EXPECT_EQ(Rows(proj, "Site.prj"), std::vector<std::string>({"|R-9|Fresh|||||||"}));
    EXPECT_EQ(MainForm->PanelText(0), "Fresh");
}

TEST_F(ProjectMenusTest, DescriptionOkWithoutChangesKeepsTheRowAsStored)
{
    NewThroughMenu("Site A");
    ASSERT_TRUE(SiteMapFormIsOpen);
    {
        pd::DbfTable t;
        t.setDatabaseName(proj.toStdString());
        t.setTableName("Site.prj");
        t.open();
        t.first();
        t.edit();
        // The name is stored with leading blanks. The panel keeps them, but the map title is built
        // from the trimmed name.
        t.setString("PRJ_NAME", "  Site A");
        t.setString("PRJ_DESC", " north plume");
        t.post();
        t.close();
    }
    const std::string before = PrjRow();
    ModalDriver modal;
    modal.Expect("ProjectDescForm", [](QWidget* w) {
        auto* f = static_cast<TProjectDescForm*>(w);
        EXPECT_EQ(f->ProjNameDBEdit->text(), "  Site A");
        f->OKBtn->click();
    });
    MainForm->PM_Description->trigger();
    EXPECT_EQ(PrjRow(), before);
    EXPECT_EQ(MainForm->PanelText(0), "  Site A");
    EXPECT_EQ(SiteMapTitle, "Site A  (All Stations)");
}

TEST_F(ProjectMenusTest, DescriptionThatCannotBeStoredKeepsTheEditorOpen)
{
    NewThroughMenu("Site A");
    ASSERT_TRUE(SiteMapFormIsOpen);
    // A .prj whose client field is not a text field: "ACME" cannot be stored.
    std::vector<pd::DbfFieldDef> fields = ProjectDescFields(TProjDescRequired::None);
    for (pd::DbfFieldDef& f : fields)
        if (f.name == "PRJ_CLIENT")
            f.type = pd::DbfFieldType::Date, f.width = 8;
    DeleteTableFiles(proj, "Site.prj");
    MakeTable(proj, "Site.prj", fields, {}, {{"", "R-1", "Site A"}});
    const std::string before = PrjRow();

    pd::ScriptedDialogs dlg;
    // An expectation with no text accepts any message.
    dlg.expectMessage();
    bool stayedOpen = false;
    ModalDriver modal;
    modal.Expect("ProjectDescForm", [&](QWidget* w) {
        auto* f = static_cast<TProjectDescForm*>(w);
        f->ProjNameDBEdit->setText("Renamed");
        f->ProjClientDBEdit->setText("ACME");
        f->OKBtn->click();
        // The form is checked right after OK. A failed store leaves the form visible, and Cancel
        // then closes it without changing the row or the panel.
        stayedOpen = f->isVisible();
        if (stayedOpen)
            f->CancelBtn->click();
    });
    SiteMapForm->SB_Project->click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(PrjRow(), before);
    EXPECT_EQ(MainForm->PanelText(0), "Site A");
}
