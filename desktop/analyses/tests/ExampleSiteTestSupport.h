#pragma once
// The analyses windows' tests on a private copy of the build's example site:
// the copy, the program folder's tables, opening it through the main window's
// Project menu, choosing in combos and closing the chart windows.

#include "ChartWindowFrame.h"
#include "DataModules.h"
#include "MainForm.h"
#include "ScriptedDialogs.h"
#include "Declare.h"

#include "../../projectdb/tests/EditorTestSupport.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace analyses_test {

// The example site into `proj` and the program folder's tables (only) into
// `prog`.
inline void CopyExampleSite(const QString& proj, const QString& prog)
{
    ASSERT_TRUE(projectcopy::CopyProject(projectcopy::ExampleFolder(), proj));
    ASSERT_NO_THROW(pdtest::copyGlobalTables(prog.toStdString()));
}

// Opens the copy in `proj` through the main window's Open command.
inline void OpenExampleProject(const QString& proj)
{
    {
        pd::ScriptedDialogs dlg(pd::ScriptedDialogs::Unscripted::Record);
        dlg.expectFile(proj + "/AttenuationSite.prj");
        MainForm->PM_Open->trigger();
    }
    ASSERT_TRUE(SiteMapFormIsOpen);
}

// The data modules made and the copy of the example site opened; the test is
// skipped when the build has not written the example.
inline void OpenExampleSiteCopy(const QString& proj, const QString& prog)
{
    if (!DozaRorDM)
        DozaRorDM = new TDozaRorDM;
    if (!projectcopy::ExampleBuilt())
        GTEST_SKIP() << "the build has not written the example site";
    ASSERT_NO_FATAL_FAILURE(CopyExampleSite(proj, prog));
    ASSERT_NO_FATAL_FAILURE(OpenExampleProject(proj));
}

// Chooses the item with `text`.
inline void Select(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
}

// Closes a chart window left open (if any) without its save question.
inline void CloseChartWindow(TChartWindowFrame* w, TChildKind kind)
{
    if (!w)
        return;
    pd::ScriptedDialogs quiet(pd::ScriptedDialogs::Unscripted::Record);  // never a real box
    w->Modified = false;
    MainForm->CloseChild(kind);
}

} // namespace analyses_test
