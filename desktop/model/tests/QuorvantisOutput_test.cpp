/*
 * Exercises the Quorvantis output viewer against the run folder that the OutputViewer fixture
 * fills: the mass-balance grid, the concentration table and its column choice, the text export,
 * the chart series, the streamtube levels, the contours map and the menu switching on activation.
 * Free functions are called directly on a QTableWidget. Form checks build a TQuorvantisOutputForm,
 * call InitializeComponents first, and then drive it through its page control and combo boxes.
 * Messages() returns the reports gathered since its last call, so it is called once to assert and
 * once to discard. ModelOutputsStale, RefreshFlags, MainForm and the streamtube levels are shared
 * globals that the checks set and restore in places.
 */
#include "QuorvantisOutput.h"
#include "QuorvantisStreamtubeState.h"
#include "QuorvantisUtils.h"
#include "ModelTestSupport.h"
#include "OutputViewerTestSupport.h"

#include "../../maps/tests/MapsTestSupport.h"

#include "DataModules.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "RefreshFlags.h"
#include "ScriptedDialogs.h"
#include "Units.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QImage>
#include <QPainter>

#include "MapUtils.h"

#include <gtest/gtest.h>

#include <memory>

using namespace model_test;
using maps_test::C;

namespace {

// Cell takes the column first and the row second. Here the grid has three rows: the titles in row
// 0 and one row per solute. Column 0 holds the labels and column 1 holds the percent error.
TEST_F(OutputViewer, MassBalanceShowsEachSoluteErrorAndUndefinedForNoNumber)
{
    QTableWidget grid;
    EXPECT_TRUE(DrawMassBalanceGrid(&grid));
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(Cell(&grid, 0, 0), "Chemical");
    EXPECT_EQ(Cell(&grid, 1, 0), "% Error");
    EXPECT_EQ(Cell(&grid, 0, 1), "TCE");
    // The error is written in scientific form with three decimals, while a DCE entry that is not a
    // number shows as "undefined" rather than being left blank.
    EXPECT_EQ(Cell(&grid, 1, 1), "1.234E+01");
    EXPECT_EQ(Cell(&grid, 0, 2), "DCE");
    EXPECT_EQ(Cell(&grid, 1, 2), "undefined");
    EXPECT_TRUE(Messages().isEmpty());

    // Stale outputs: the file counts as missing.
    ModelOutputsStale = true;
    // With stale outputs the file is treated as absent: the call still returns true, the value
    // cells are emptied, and one error naming the method is reported.
    EXPECT_TRUE(DrawMassBalanceGrid(&grid));
    EXPECT_EQ(Cell(&grid, 1, 1), "");
    EXPECT_EQ(Messages(), QStringList{"ERROR: FENMAR.MAS file does not exist; "
                                      "QuorvantisOutputForm.DrawMassBalanceGridValues"});

    // An empty last line stops the initialisation.
    ModelOutputsStale = false;
    // The file holds a header line and then a line of blanks. That blank last line makes the call
    // return false and report the file as invalid, unlike the stale case, which still returns
    // true.
    WriteText(run + "FENMAR.MAS", "  Time   TCE   DCE\r\n   \r\n");
    EXPECT_FALSE(DrawMassBalanceGrid(&grid));
    EXPECT_EQ(Messages(),
              QStringList{"ERROR: invalid FENMAR.MAS file; QuorvantisOutputForm.DrawMassBalanceGridValues"});

    // No simulated species: two rows of titles only, nothing read.
    PrimarySpeciesCount = 0;
    // With no primary species the file is not read at all, so even the invalid file just written
    // raises no message, and the grid keeps only its two title rows.
    EXPECT_TRUE(DrawMassBalanceGrid(&grid));
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(Cell(&grid, 0, 1), "");
    EXPECT_TRUE(Messages().isEmpty());
}

// Column 0 holds the distances and column 1 the stations, followed by one column per solute. Row 0
// holds the names, row 1 the units, and rows 2 to 5 the four cell blocks of 25 ft, whose centres
// run from 12.5 to 87.5.
TEST_F(OutputViewer, TableHoldsDistancesStationsAndValuesWithoutOverrun)
{
    QTableWidget grid;
    // The second argument is a save-time index whose files carry the number one higher. Index 1
    // reads the *_0002.DAT files, which the later rewrite of S02_0002.DAT changes, and index 2
    // reads the *_0003.DAT files.
    DrawOutputDataGrid(&grid, 1, "ft", "ug/L");
    ASSERT_EQ(grid.rowCount(), 6);
    ASSERT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(Cell(&grid, 0, 0), "  X");
    EXPECT_EQ(Cell(&grid, 1, 0), "Stations");
    EXPECT_EQ(Cell(&grid, 2, 0), "TCE");
    EXPECT_EQ(Cell(&grid, 0, 1), "  (ft)");
    EXPECT_EQ(Cell(&grid, 3, 1), "(ug/L)");
    EXPECT_EQ(Cell(&grid, 0, 2), "  " + FloatToText3(12.5));
    EXPECT_EQ(Cell(&grid, 0, 5), "  " + FloatToText3(87.5));
    EXPECT_EQ(Cell(&grid, 1, 2), "");
    EXPECT_EQ(Cell(&grid, 1, 3), "MW-1");
    EXPECT_EQ(Cell(&grid, 1, 4), "MW-2");
    // Concentrations are trimmed of FloatToText4's padding, while the distance texts and their
    // unit keep two leading spaces.
    EXPECT_EQ(Cell(&grid, 2, 2), FloatToText4(8).trimmed());
    EXPECT_EQ(Cell(&grid, 3, 5), FloatToText4(0.2).trimmed());
    EXPECT_TRUE(Messages().isEmpty());

    // The last save time: surplus lines reported once and dropped, a missing
    // file of one solute named while the other is filled.
    DrawOutputDataGrid(&grid, 2, "ft", "ug/L");
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(Cell(&grid, 2, 2), FloatToText4(12.5).trimmed());
    EXPECT_EQ(Cell(&grid, 2, 5), FloatToText4(3).trimmed());
    // The DCE column stays empty because S02_0003.DAT is absent. That absence is the second
    // message, after the corrupt-file report.
    EXPECT_EQ(Cell(&grid, 3, 2), "");
    const QStringList m = Messages();
    ASSERT_EQ(m.size(), 2) << m.join('\n').toStdString();
    EXPECT_EQ(m[0], "ERROR - output file is corrupt: no. of grid block cells is inconsistent; "
                    "QuorvantisUtils.GetStreamtubeCellConcs.");
    EXPECT_TRUE(m[1].contains("S02_0003.DAT")) << m[1].toStdString();

    // A short file leaves the cells it does not reach empty.
    WriteText(run + "S02_0002.DAT", DataFile({0.8, 0.6}));
    DrawOutputDataGrid(&grid, 1, "ft", "ug/L");
    EXPECT_EQ(Cell(&grid, 3, 3), FloatToText4(0.6).trimmed());
    EXPECT_EQ(Cell(&grid, 3, 4), "");
    EXPECT_TRUE(Messages().isEmpty());
}

// Both cases end in the same single message. The titles are still written, but no distance or
// value cell is filled.
TEST_F(OutputViewer, TableWithoutRunFilesOrWithStaleOutputsReadsNothing)
{
    // The second pass keeps the file removed by the first pass, so it sees stale outputs on top of
    // the missing file.
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale);
        if (stale)
            ModelOutputsStale = true;
        else
            QFile::remove(run + "S01_0001.DAT");
        QTableWidget grid;
        DrawOutputDataGrid(&grid, 1, "ft", "ug/L");
        EXPECT_EQ(Messages(), QStringList{"No PostFENMAR files were created during the simulation."});
        EXPECT_EQ(Cell(&grid, 2, 0), "TCE");
        EXPECT_EQ(Cell(&grid, 0, 2), "");
        EXPECT_EQ(Cell(&grid, 2, 2), "");
    }
}

// With 4 blocks of 25, columns go to blocks 1 to 3 at X = (b − 0.5) × 25, giving 12.5 and 62.5 for
// blocks 1 and 3. A station name becomes the label. A block without a station gets the ID 00000
// and the name "undefined", and Extra holds the block number.
TEST_F(OutputViewer, DataTableColumns)
{
    std::vector<TAbscissaValuesSpec> values(201);
    std::vector<TCvsXAbscissaSpec> abscissas(201);
    int count = -1;
    // count starts at -1, so the assertion shows that the call sets it.
    SelectDataTableColumns(200, 4, CellStnAssocs, values, abscissas, count, 25);
    ASSERT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(values[1].X, 12.5);
    EXPECT_DOUBLE_EQ(values[3].X, 62.5);
    EXPECT_EQ(values[2].Label, "MW-1");
    EXPECT_EQ(abscissas[1].ID, "00000");
    EXPECT_EQ(abscissas[1].Name, "undefined");
    EXPECT_EQ(abscissas[3].ID, "00002");
    EXPECT_EQ(abscissas[3].Extra, 3);

    // Two cell blocks: one column, block 1.
    SelectDataTableColumns(200, 2, CellStnAssocs, values, abscissas, count, 25);
    // Two blocks give a single column, for block 1, so, as with four blocks, the last block gets
    // no column.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(abscissas[1].Extra, 1);

    // 1000 blocks: every 6th block and the stations, never beyond 199 columns.
    for (auto& a : CellStnAssocs)
        a = TCellStnAssocSpec{};
    CellStnAssocs[500].StnID = "00001";
    SelectDataTableColumns(200, 1000, CellStnAssocs, values, abscissas, count, 1);
    // For 1000 blocks of 1, blocks 1, 7, 13 … 997 give 167 columns, and the station block 500 adds
    // one, for 168. That station sits in order between block 499 (column 84, which is 1 + 6 × 83)
    // and block 505 (column 86).
    EXPECT_EQ(count, 168);
    EXPECT_EQ(abscissas[2].Extra, 7);
    EXPECT_EQ(abscissas[84].Extra, 499);
    EXPECT_EQ(abscissas[85].Extra, 500);
    EXPECT_EQ(abscissas[86].Extra, 505);
    CellStnAssocs.fill(TCellStnAssocSpec{});
    for (int b = 1; b <= 1000; b += 2)
        CellStnAssocs[b].StnID = "00001";
    SelectDataTableColumns(200, 1000, CellStnAssocs, values, abscissas, count, 1);
    // Stations on the 500 odd blocks exceed the limit, so the count stops at 199, one below the
    // first argument.
    EXPECT_EQ(count, 199);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(OutputViewer, ExportWritesTheTableOfTheChosenSaveTime)
{
    TQuorvantisOutputForm form;
    form.InitializeComponents();
    Messages();
    const QString file = folder + "table.txt";

    // Never shown: no save time, nothing written.
    dialogs->expectFile(file);
    // Before the table page has been shown there is no save time, so the export returns false and
    // writes nothing, even though the dialog has a file name scripted.
    EXPECT_FALSE(form.ExportDataTable());
    EXPECT_FALSE(QFile::exists(file));

    form.PageControl->setCurrentWidget(form.Pg_Table);
    // Showing the table page selects the last save time, 365 days, and sets OutputTimeSaveIndex to
    // 3.
    EXPECT_EQ(form.TableTimeSaveComboBox->currentText(), FloatToText3(365));
    EXPECT_EQ(OutputTimeSaveIndex, 3);
    form.TableTimeSaveComboBox->setCurrentIndex(0);
    // Choosing another entry leaves OutputTimeSaveIndex at 3. The export below still follows the
    // combo box: its values 4…1 are not the 12.5…6 that index 3 gives the chart.
    EXPECT_EQ(OutputTimeSaveIndex, 3);
    Messages();
    dialogs->expectFile(file);
    EXPECT_TRUE(form.ExportDataTable());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every field is followed by a tab, including the last one, and lines end in CRLF. Distances
    // lose the grid's padding, blocks without a station leave that field empty, and all four
    // blocks are listed.
    const QByteArray expected = "X\tStations\tTCE\tDCE\t\r\n"
                                "(ft)\t\t(ug/L)\t(ug/L)\t\r\n"
                                "12.5\t\t4\t0.4\t\r\n"
                                "37.5\tMW-1\t3\t0.3\t\r\n"
                                "62.5\tMW-2\t2\t0.2\t\r\n"
                                "87.5\t\t1\t0.1\t\r\n";
    EXPECT_EQ(f.readAll(), expected);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(OutputViewer, SeriesTitlesKindsAndChartValues)
{
    TQuorvantisOutputForm form;
    form.InitializeComponents();
    EXPECT_EQ(form.PageControl->tabText(0), "Mass Balance");
    EXPECT_EQ(form.PageControl->tabText(2), "Chart Series");
    EXPECT_EQ(form.PageControl->tabText(4), "Table");
    EXPECT_TRUE(Messages().isEmpty());
    // The fixture offers one sampling event.
    EXPECT_EQ(form.EventComboBox->count(), 1);

    // A new series is of the model kind 0 and is titled with its number and "undefined" until a
    // solute is chosen. Its show check box stays disabled until then.
    form.AddBtnClick();
    ASSERT_EQ(form.SeriesCount, 1);
    EXPECT_EQ(form.Series[1].Kind, 0);
    EXPECT_EQ(form.Series[1].Title, "1.  undefined");
    EXPECT_FALSE(form.SeriesShowCheckBox->isEnabled());
    form.SoluteComboBox->setCurrentIndex(0);
    // The title and legend come from the chosen solute and the current save time, 365, and
    // Reserved records the save index 3.
    EXPECT_EQ(form.Series[1].Title, "1.  [MODEL] TCE:  365");
    EXPECT_EQ(form.Series[1].LegendTitle, "TCE [model]");
    EXPECT_EQ(form.Series[1].Reserved, 3);
    EXPECT_TRUE(form.SeriesShowCheckBox->isEnabled());
    EXPECT_TRUE(form.SeriesShowCheckBox->isChecked());

    form.AddBtnClick();
    // Switching to field data sets Kind 1, resets the chemical to 00000 and Reserved to -1, and
    // swaps the solute combo box for the event combo box.
    form.FieldRadioButton->click();
    EXPECT_EQ(form.Series[2].Kind, 1);
    EXPECT_EQ(form.Series[2].ChemicalID, "00000");
    EXPECT_EQ(form.Series[2].Reserved, -1);
    EXPECT_FALSE(form.SeriesShowCheckBox->isEnabled());
    EXPECT_TRUE(form.SoluteComboBox->isHidden());
    EXPECT_FALSE(form.EventComboBox->isHidden());
    EXPECT_EQ(form.SeriesChemLabel->text(), "Field Analyte");
    // Choosing a chemical sets its ID, but the title stays "undefined" until an event is also
    // chosen.
    form.ChemicalComboBox->setCurrentIndex(1);   // TCE (alphabetical order)
    {
        const QStringList m = Messages();
        EXPECT_TRUE(m.isEmpty()) << m.join('|').toStdString();
    }
    EXPECT_EQ(form.Series[2].ChemicalID, "00010");
    EXPECT_EQ(form.Series[2].Title, "2.  undefined");
    form.EventComboBox->setCurrentIndex(0);
    EXPECT_EQ(form.Series[2].Title, "2.  [FIELD] TCE:  June 2020");
    EXPECT_EQ(form.Series[2].LegendTitle, "TCE [field]");
    EXPECT_TRUE(form.SeriesShowCheckBox->isEnabled());

    // The chart: the model profile at the cell blocks, the field value at
    // MW-1 and no point for the empty CONC at MW-2.
    form.PageControl->setCurrentWidget(form.Pg_Chart);
    ASSERT_EQ(form.AbscissaCount, 3);
    EXPECT_EQ(form.Series[1].ConcTexts[1], "12.5");
    EXPECT_EQ(form.Series[1].ConcTexts[3], "6");
    EXPECT_EQ(form.Series[2].ConcTexts[1], "");
    EXPECT_EQ(form.Series[2].ConcTexts[2], "25");
    EXPECT_EQ(form.Series[2].ConcTexts[3], "");
    EXPECT_TRUE(form.Stored.Valid);

    // A chemical edit: no chart until the viewer is activated, which rebuilds it.
    RefreshFlags[rcChemicals][rwModelInput] = true;
    // With the chemicals flag set, RefreshChart only invalidates the chart. FormActivate then
    // consumes the flag and rebuilds it, keeping the series title.
    form.RefreshChart();
    EXPECT_FALSE(form.Stored.Valid);
    form.FormActivate();
    EXPECT_FALSE(RefreshFlags[rcChemicals][rwModelInput]);
    EXPECT_TRUE(form.Stored.Valid);
    EXPECT_EQ(form.Series[2].Title, "2.  [FIELD] TCE:  June 2020");

    // A new initialisation keeps the series while the species stay.
    form.InitializeComponents();
    EXPECT_EQ(form.SeriesCount, 2);
    SpeciesListChanged = true;
    form.InitializeComponents();
    EXPECT_EQ(form.SeriesCount, 0);
    EXPECT_EQ(form.SeriesListBox->count(), 0);
}

TEST_F(OutputViewer, ActivationSwitchesTheMenusAndConsumesItsSixFlags)
{
    TMainForm main;
    // The global MainForm points at a local TMainForm while the menus are checked, and it is put
    // back before the flag checks.
    TMainForm* saved = MainForm;
    MainForm = &main;
    TQuorvantisOutputForm form;
    form.InitializeComponents();
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale);
        ModelOutputsStale = stale;
        TMainForm::SetMenuVisible(main.QuorvantisMenu, false);
        TMainForm::SetMenuVisible(main.PelkDozaRorMenu, true);
        form.FormActivate();
        EXPECT_TRUE(TMainForm::MenuVisible(main.QuorvantisMenu));
        EXPECT_FALSE(TMainForm::MenuVisible(main.DiagramsMenu));
        EXPECT_FALSE(TMainForm::MenuVisible(main.PelkDozaRorMenu));
        // The domain map shows in both passes. The streamtube map, the chart and the export menu
        // show only when the outputs are current.
        EXPECT_TRUE(main.BMP_DomainMap->isVisible());
        EXPECT_EQ(main.BMP_StreamtubeMap->isVisible(), !stale);
        EXPECT_EQ(main.BMP_CvsXChart->isVisible(), !stale);
        EXPECT_EQ(main.BM_Export->menuAction()->isVisible(), !stale);
    }
    MainForm = saved;

    // The six watched categories of the model windows' column are consumed;
    // the others are left for their readers.
    for (int cat = 1; cat <= RefreshCategoryCount; ++cat)
        RefreshFlags[cat][rwModelInput] = true;
    form.FormActivate();
    for (int cat = 1; cat <= RefreshCategoryCount; ++cat) {
        const bool watched = cat == rcStations || cat == rcStationCoords || cat == rcChemicalTemplates
                             || cat == rcFlowpathTemplates || cat == rcChemicals || cat == rcChemistryEvents;
        EXPECT_EQ(RefreshFlags[cat][rwModelInput], !watched) << cat;
        RefreshFlags[cat][rwModelInput] = false;
    }
}

} // namespace

TEST_F(OutputViewer, StreamtubeLevelsTitleAndCellConcs)
{
    // The levels survive between calls, so they are reset before each case that needs them unset.
    ResetStreamtubeState();
    std::vector<double> concs;
    QStringList messages;
    // Unset levels: 0, the modelled maximum, five intervals.
    CheckStreamtubeSpecs(2, 1, run, GridCellCount, concs, messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_DOUBLE_EQ(StreamtubeCmin, 0.0);
    EXPECT_DOUBLE_EQ(StreamtubeCmax, 8.0);
    EXPECT_DOUBLE_EQ(StreamtubeInterval, 1.6);
    EXPECT_EQ(StreamtubeIntervalCount, 5);
    EXPECT_EQ(StreamtubeIntervals.size(), 5u);
    EXPECT_EQ(concs, (std::vector<double>{8, 6, 4, 2}));
    // Levels once set survive another solute and save time.
    CheckStreamtubeSpecs(1, 2, run, GridCellCount, concs, messages);
    EXPECT_DOUBLE_EQ(StreamtubeCmax, 8.0);
    EXPECT_EQ(concs, (std::vector<double>{0.4, 0.3, 0.2, 0.1}));

    // A missing file: reported once, no cell gets a value.
    ResetStreamtubeState();
    // S02_0003.DAT is absent. This is reported once, and each of the four cells gets
    // UndefinedReal.
    CheckStreamtubeSpecs(3, 2, run, GridCellCount, concs, messages);
    EXPECT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_EQ(concs, (std::vector<double>(4, UndefinedReal)));

    // An all-zero run paints without intervals.
    WriteText(run + "S01_0001.DAT", DataFile({0, 0, 0, 0}));
    ResetStreamtubeState();
    messages.clear();
    CheckStreamtubeSpecs(1, 1, run, GridCellCount, concs, messages);
    EXPECT_EQ(StreamtubeIntervalCount, 0);
    EXPECT_TRUE(StreamtubeIntervals.empty());
    // Surplus lines: the cells filled, reported once.
    messages.clear();
    // (3, 1) reads the TCE file with surplus lines: the four cells are still filled and a single
    // message is added.
    CheckStreamtubeSpecs(3, 1, run, GridCellCount, concs, messages);
    EXPECT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_EQ(concs, (std::vector<double>{12.5, 9, 6, 3}));

    // The solute, time and unit are trimmed before they are inserted, so "365 " and " days" join
    // as "365days". A title without the default's marks comes back only trimmed.
    EXPECT_EQ(StreamtubeMapTitle(DefaultOutputMapTitle, " TCE ", "365 ", " days"),
              QStringLiteral("Simulated TCE Concentrations (t = 365days)"));
    EXPECT_EQ(StreamtubeMapTitle("  No marks ", "TCE", "1", "d"), QStringLiteral("No marks"));
}

TEST_F(OutputViewer, ContoursPageShowsTheLastSaveTimeWithItsTitle)
{
    SetStraightStreamtube();
    TQuorvantisOutputForm form;
    form.InitializeComponents();
    const int page = form.PageControl->indexOf(form.Pg_Contours);
    EXPECT_TRUE(form.PageControl->isTabEnabled(page));
    form.resize(1000, 800);
    form.PageControl->setCurrentIndex(page);
    // Showing the page picks the last of the three save times (index 2) and the first solute. The
    // title and cell values therefore come from S01_0003.DAT.
    form.Pg_ContoursShow();
    EXPECT_EQ(form.ContoursTimeSaveComboBox->currentIndex(), 2);
    EXPECT_EQ(form.ContoursSoluteComboBox->currentText(), "TCE");
    EXPECT_EQ(form.OutputMapPaintBox->Title(), "Simulated TCE Concentrations (t = 365days)");
    EXPECT_EQ(form.OutputMapPaintBox->CellConcs(), (std::vector<double>{12.5, 9, 6, 3}));
    QImage image(1000, 800, QImage::Format_RGB32);
    QPainter p(&image);
    TMapTransform t;
    TMapFrame f;
    // Rendering onto a 1000 × 800 image succeeds, and the map frame spans x from 150 to 700.
    EXPECT_TRUE(form.OutputMapPaintBox->RenderMap(p, 1000, 800, t, f));
    EXPECT_EQ(f.Left, 150);
    EXPECT_EQ(f.Right, 700);
    // Pending events are processed before Messages() is read.
    QCoreApplication::processEvents();
    // The surplus lines are reported once, not again by a second reading.
    const QStringList first = Messages();
    EXPECT_EQ(first.size(), 1) << first.join('|').toStdString();
    // A second reading of the same file adds no report.
    form.RefreshMap();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages().isEmpty());
    // The grid, source and map extents are shared globals, so they are cleared here.
    GridDefined = SourceDefined = false;
    OutputMapXMin = OutputMapXMax = OutputMapYMin = OutputMapYMax = 0;
}
