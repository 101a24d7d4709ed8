#pragma once
// The output viewer's test fixture: a project of two stations, two chemicals
// and one chemistry event, a model of two solutes on four cell blocks with
// three save times, and the run folder of a run that ended well.

#include "ModelTestSupport.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisOutput.h"
#include "QuorvantisStreamtubeState.h"
#include "QuorvantisUtils.h"

#include "../../maps/tests/MapsTestSupport.h"

#include "DataModules.h"
#include "GeneralUtils.h"
#include "ProjectUtils.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace model_test {

using maps_test::C;

inline QByteArray DataFile(std::initializer_list<double> concs)
{
    return StreamtubeDataFile(concs, 12.5, 25);
}

inline QString Cell(const QTableWidget* grid, int col, int row)
{
    const QTableWidgetItem* it = grid->item(row, col);
    return it ? it->text() : QString();
}

// Two solutes (TCE, DCE), four cell blocks of 25 ft with MW-1 at block 2 and
// MW-2 at block 3, three save times (100, 200, 365 days) and a run folder
// of a run that ended well; S02_0003.DAT is missing and S01_0003.DAT has two
// lines too many. One field event with TCE at MW-1 and an empty CONC at MW-2.
class OutputViewer : public ::testing::Test {
protected:
    QString folder, run;
    std::unique_ptr<pd::ScriptedDialogs> dialogs;

    void SetUp() override
    {
        if (!ProjBaseDM)
            ProjBaseDM = new TProjBaseDM;
        ResetModel();
        folder = TestScratchFolder();
        run = folder + "run/";
        QDir().mkpath(run);
        maps_test::MakeProject(folder, {{"00001", "MW-1", "0", "0"}, {"00002", "MW-2", "0", "0"}});
        maps_test::MakeTable(folder, "CHEMLIST.dbf", {C("CHEM_ID", 5), C("CHEM_SNAME", 30), C("ALPH_ORD", 100)},
                             {{"ByChemID", "CHEM_ID"}, {"ByChemAN", "ALPH_ORD"}},
                             {{"00010", "TCE", "TCE"}, {"00011", "DCE", "DCE"}});
        maps_test::MakeTable(folder, "RND_CHEM.dbf", {C("RNC_ID", 5), C("RNC_DESC", 40), C("RNC_SDATE", 10)},
                             {{"ByRncID", "RNC_ID"}, {"ByRncSD", "RNC_SDATE"}},
                             {{"00001", "June 2020", "06/01/2020"}});
        maps_test::MakeTable(folder, "RNC00001.dbf",
                             {C("STN_ID", 5), C("CHEM_ID", 5), C("CONC", 15), C("UNIT_ID", 5)},
                             {{"ByStnID", "STN_ID"}, {"ByChemID", "CHEM_ID"}},
                             {{"00001", "00010", "25", "00010"}, {"00002", "00010", "", "00010"}});
        ConcUnitCount = 1;
        ConcUnitID[1] = "00010";
        ConcUnitName[1] = "ug/L";
        ConcUnitType[1] = "1";
        ConcUnitBase[1] = "00010";
        ConcUnitConv[1] = "1";
        // The project chemicals as the project arrays hold them.
        SetProjectChemicals({{"00011", "DCE"}, {"00010", "TCE"}}, "00010");
        LengthUnitCount = 1;
        LengthUnitID[1] = "00022";
        LengthUnitName[1] = "ft";
        SetDaysTimeUnit();
        ModelConcUnitID = "00010";
        ModelLengthUnitID = "00022";

        DefinePrimarySpecies({{"00010", " TCE "}, {"00011", "DCE"}});
        GridCellCount = 4;
        GridLength = 100;
        GridCellLength = 25;
        CellStnAssocs[2].StnID = "00001";
        CellStnAssocs[3].StnID = "00002";

        ModelRunFolder = run;
        ModelOutputsStale = false;
        WriteText(run + "FENMAR.MAS", "  Time   TCE   DCE\r\n   365.0  1.23449E+01  abc\r\n");
        WriteText(run + "BATCHRUN.STS", "OK\r\n");
        WriteText(run + "S01_0001.DAT", DataFile({4, 3, 2, 1}));
        WriteText(run + "S02_0001.DAT", DataFile({0.4, 0.3, 0.2, 0.1}));
        WriteText(run + "S01_0002.DAT", DataFile({8, 6, 4, 2}));
        WriteText(run + "S02_0002.DAT", DataFile({0.8, 0.6, 0.4, 0.2}));
        WriteText(run + "S01_0003.DAT", DataFile({12.5, 9, 6, 3, 77, 88}));
        QuorvantisInputFormExists = true;
        SetEditorTimeSaveLines([] { return QStringList{"Time =     100", "Time =     200", "Time =     365"}; });
        SpeciesListChanged = true;
        dialogs = std::make_unique<pd::ScriptedDialogs>(pd::ScriptedDialogs::Unscripted::Record);
    }
    void TearDown() override
    {
        dialogs.reset();
        QuorvantisInputFormExists = false;
        ModelOutputsStale = true;
        for (auto& a : CellStnAssocs)
            a = TCellStnAssocSpec{};
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A straight streamtube, 20 wide, from the source (100, 250) along the x
    // axis, on an output map of 0..1000 by 0..500.
    static void SetStraightStreamtube()
    {
        GridDefined = SourceDefined = true;
        FlowpathOption = 1;
        GridWidth = 20;
        FlowpathAngle = 0;
        SourceX = 100;
        SourceY = 250;
        OutputMapXMin = 0;
        OutputMapXMax = 1000;
        OutputMapYMin = 0;
        OutputMapYMax = 500;
    }
    QStringList Messages()
    {
        const QStringList t = dialogs->texts();
        dialogs->clearCalls();
        return t;
    }
};

} // namespace model_test
