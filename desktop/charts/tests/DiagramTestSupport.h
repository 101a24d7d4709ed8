#pragma once
// Test helpers of the radial diagrams: a private copy of the example site with
// its own program folder, a small property set on it, and table edits.

#include "Commands.h"
#include "Declare.h"
#include "DiagramProperties.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProgramFolder.h"
#include "PropertyUtilityHooks.h"
#include "Registry.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include "../../testsupport/ProjectCopies.h"

#include <DbfTable.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace diagram_test {

inline constexpr double kPi = 3.14159265358;

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file of the charts tests' golden folder in the source tree.
inline QString GoldenFile(const QString& name)
{
    return qEnvironmentVariable("PD_SOURCE_DIR", ".") + "/desktop/charts/tests/golden/" + name;
}

class DiagramTest : public ::testing::Test {
protected:
    QString root, prog, proj;
    std::unique_ptr<pd::ScriptedDialogs> dlg;

    void SetUp() override
    {
        SetBuiltInDefaults();
        SetDefaultRDFonts();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = qEnvironmentVariable("PD_TEST_TMP", QDir::tempPath()) + "/diagram_" + info->test_suite_name() + "_"
               + info->name() + "_" + QString::number(QCoreApplication::applicationPid());
        QDir(root).removeRecursively();
        prog = root + "/prog";
        proj = root + "/proj";
        for (const QString& d : {prog, proj, root + "/settings"})
            QDir().mkpath(d);
        pd::setRegistryFolder(root + "/settings");
        pd::setProgramFolderOverride(prog);
        if (!projectcopy::ExampleBuilt())
            GTEST_SKIP() << "the build has not written the example site";
        ASSERT_TRUE(projectcopy::CopyProject(projectcopy::ExampleFolder(), proj));
        ASSERT_NO_THROW(pdtest::copyGlobalTables(prog.toStdString()));
        ProjectFileName = proj + "/AttenuationSite.prj";
        bool err = false;
        DefineUnitArrays(err);
        ASSERT_FALSE(err);
        dlg = std::make_unique<pd::ScriptedDialogs>();
    }
    void TearDown() override
    {
        dlg.reset();
        pd::setProgramFolderOverride({});
        QDir(root).removeRecursively();
    }

    // Stations 00001, 00002, 00020; axes PCE, Iron(II), none; a regional
    // series and the events 00001 and 00002.
    void MakeSet()
    {
        ResetRadialDiagramProperties();
        PropertyFileName = proj + "/test.krd";
        const char* stations[][2] = {{"00001", "MW-1"}, {"00002", "MW-2"}, {"00020", "MW-20"}};
        NumDiagrams = RDStationIDCount = 3;
        for (int k = 1; k <= 3; ++k) {
            DiagramSpecs[std::size_t(k)] = TDiagramSpec();
            DiagramSpecs[std::size_t(k)].StationID = stations[k - 1][0];
            DiagramSpecs[std::size_t(k)].StationName = stations[k - 1][1];
            RDStationIDs[std::size_t(k)] = stations[k - 1][0];
        }
        NumDiagramAxes = 3;
        const char* axes[][2] = {{"00001", "PCE"}, {"00010", "Iron(II)"}, {"00000", ""}};
        for (int a = 1; a <= 3; ++a) {
            SetDefaultAxisSpec(a, AxisSpecs);
            AxisSpecs[std::size_t(a)].ChemID = axes[a - 1][0];
            AxisSpecs[std::size_t(a)].AxisName = axes[a - 1][1];
        }
        SpreadDefaultAxisAngles();
        NumDiagramSeries = 3;
        const char* series[][3] = {{"Upgradient Background", "00000", "00001"}, {"2019 Q1", "00001", "00000"},
                                   {"2019 Q2", "00002", "00000"}};
        for (int j = 1; j <= 3; ++j) {
            SetDefaultSeriesSpec(j);
            SeriesSpecs[std::size_t(j)].SeriesName = series[j - 1][0];
            SeriesSpecs[std::size_t(j)].RoundID = series[j - 1][1];
            SeriesSpecs[std::size_t(j)].RegionID = series[j - 1][2];
        }
        RDRegionIDCount = 1;
        RDRegionIDs[1] = "00001";
        RDRoundIDCount = 2;
        RDRoundIDs[1] = "00001";
        RDRoundIDs[2] = "00002";
        RDModelSeriesCount = 0;
        DiagramHasStations = DiagramHasSeries = true;
        PropertiesModified = false;
    }

    void DeleteRow(const QString& table, const QString& field, const QString& value)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, table, QString());
        t.open();
        ASSERT_TRUE(LocateField(t, field, value, true)) << value.toStdString();
        t.deleteRecord();
        t.close();
    }
    void SetField(const QString& table, const QString& keyField, const QString& key, const QString& field,
                  const QString& value)
    {
        pd::DbfTable t;
        SetTableProperties(t, proj, table, QString());
        t.open();
        ASSERT_TRUE(LocateField(t, keyField, key, true)) << key.toStdString();
        t.edit();
        SetFieldText(t, field, value);
        t.post();
        t.close();
    }
    void RemoveTable(const QString& table)
    {
        ASSERT_TRUE(QFile::remove(proj + "/" + table));
        QFile::remove(proj + "/" + table + ".pdx");
    }
};

// A menu item of a window, expected to be there.
inline QAction* FindAction(const QObject* window, const char* name)
{
    auto* a = window->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
}

// Drops the property window's commands after RegisterDiagramCommands, for
// tests of the other diagram windows.
inline void DropPropertyWindowCommands()
{
    for (const char* c : {"PropertyFormOpen", "CommitPropertyFormPages", "CommitPropertyFormPagesForMap",
                          "StnLabelForm.ShowModal"})
        UnregisterCommand(c);
}

// Drops the commands and hooks the diagram menu, its windows and the tests'
// stand-ins registered; the property window counts as closed.
inline void DropDiagramCommands()
{
    for (const char* c : {"DM_SaveClick", "DM_SaveAsClick", "SavePropertiesFile", "CommitPropertyFormPages",
                          "CommitPropertyFormPagesForMap", "PropertyFormOpen", "StnLabelForm.ShowModal",
                          "DM_DxfPensClick", "MapFormOpen"})
        UnregisterCommand(c);
    CommandHooks() = TCommandHooks{};
    PropertyUtilityHooks() = {};
    PropertyFormIsOpen = false;
}

// A diagram test on the main window (MainForm) and its diagram menu; the
// commands are dropped and the window closed after the test.
class DiagramWindowTest : public DiagramTest {
protected:
    std::unique_ptr<TMainForm> form;

    // The main window, not shown yet.
    void MakeMainWindow()
    {
        form = std::make_unique<TMainForm>();
        MainForm = form.get();
    }
    void TearDown() override
    {
        if (form) {
            DropDiagramCommands();
            form.reset();
            MainForm = nullptr;
        }
        DiagramTest::TearDown();
    }
    QAction* action(const char* name) const { return FindAction(form.get(), name); }
};

} // namespace diagram_test
