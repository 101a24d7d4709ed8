#pragma once
// The property window on a private copy of the example site, opened through
// the main window's diagram menu.

#include "Commands.h"
#include "DataModules.h"
#include "DiagramFileCommands.h"
#include "DiagramTestSupport.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "PropertyForm.h"
#include "PropertyUtilityHooks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabWidget>

namespace diagram_test {

class PropertyFormTest : public DiagramWindowTest {
protected:
    void SetUp() override
    {
        DiagramWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!ProjBaseDM)
            ProjBaseDM = new TProjBaseDM;
        MakeMainWindow();
        form->resize(1100, 760);
        form->show();
        QApplication::setActiveWindow(form.get());
        form->SetPanelText(0, "Attenuation Site");
        RegisterCommand("DM_DxfPensClick", [] {});
        RegisterCommand("MapFormOpen", [] {});
        RegisterDiagramCommands();
        form->SetMenuOptions(true);
        pd::DbfTable t;
        SetTableProperties(t, proj, "CHEMLIST.dbf", QString());
        t.open();
        ChemicalCount = t.recordCount();
        t.close();
        bool err = false;
        DefineProjectChemicalArrays(err);
        ASSERT_FALSE(err);
    }
    void TearDown() override
    {
        if (form) {
            PropertiesModified = false;
            if (QMdiSubWindow* w = form->FindChild(TChildKind::RDProperties))
                w->close();
        }
        DiagramWindowTest::TearDown();
    }
    QAction* action(const char* name) const { return form->findChild<QAction*>(name); }

    // New through the diagram menu.
    void NewFile(const QString& name = "first.krd")
    {
        dlg->expectFile(proj + "/" + name);
        action("DM_New")->trigger();
        dlg->verifyAndClear();
        ASSERT_TRUE(PropertyForm);
    }
    // The example set saved to a file, then opened through the diagram menu.
    void OpenExampleSet()
    {
        MakeSet();
        for (int a = 1; a <= NumDiagramAxes; ++a)
            AxisSpecs[a].ShowMajorTicks = true;
        SeriesSpecs[2].LineColor = SeriesSpecs[3].LineColor = 0x0000FF;
        SeriesSpecs[2].Symbols[1].Shape = 1;
        SavePropertiesFile();
        const QString path = PropertyFileName;
        ResetRadialDiagramProperties();
        dlg->expectFile(path);
        action("DM_Open")->trigger();
        dlg->verifyAndClear();
        ASSERT_TRUE(PropertyForm);
    }
    TPropertyForm* W() const { return PropertyForm.data(); }
    void ShowPage(int page)
    {
        W()->PageControl->setCurrentIndex(page);
        QApplication::processEvents();
    }
    // Types into a box and commits the page (the box's exit check runs).
    bool Type(QLineEdit* e, const QString& text)
    {
        QApplication::setActiveWindow(form.get());
        e->setFocus();
        QApplication::processEvents();
        e->setText(text);
        return W()->CommitPages();
    }
    void Choose(QComboBox* c, int item)
    {
        c->setCurrentIndex(item);
        emit c->activated(item);
    }
    QImage Grab(QWidget* w)
    {
        QApplication::processEvents();
        return w->grab().toImage();
    }
    // Saves a picture when PD_SCREENSHOT_DIR names a folder.
    static void Screenshot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("PD_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QApplication::processEvents();
        w->grab().save(dir + "/" + name + ".png");
    }
};

// The property window's test with the example site's 20 stations and 3
// station templates counted, for the station and series lists.
class StationListsTest : public PropertyFormTest {
protected:
    void SetUp() override
    {
        PropertyFormTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StationCount = 20;
        StnTemplateCount = 3;
    }
};

inline int CountColor(const QImage& img, QRgb color)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                ++n;
    return n;
}

} // namespace diagram_test
