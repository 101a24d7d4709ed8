#pragma once
// Plain routines shared by the model editor, its dialogs, the output viewer,
// the model maps and the radial diagrams: combo fillers in template order,
// edit validation, cell blocks and re-association after a grid change, list
// titles, save-time lines, solute lookups, the readers of the simulated data
// files S<jj>_<iiii>.DAT, concentration intervals and the species allocation
// of a run.

#include "ChartControls.h"
#include "QuorvantisGlobals.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

// ------------------------------------------------------------ combo fillers
// The project chemicals (CHEMLIST.dbf, order ByChemAN), or those of the
// chemical template TMC<id>.dbf in its order, without measured properties.
// ids and names run parallel to the combo's items. An empty chemical list
// gives the one item "none" with id "00000".
void FillChemicalComboBoxBasedOnTemplate(QComboBox* comboBox, std::vector<QString>& ids,
                                         std::vector<QString>& names, const QString& templateID);
// The project stations (STATIONS.dbf, order ByStnAN), or those of the flowpath
// template TMF<id>.dbf in its order.
void FillStationComboBoxBasedOnTemplate(QComboBox* comboBox, std::vector<QString>& ids,
                                        std::vector<QString>& names, const QString& templateID);
// The names of the stations of slots 1..cellCount, in cell-block order, with
// each slot's X and station id.
void FillObsNodeStationComboBox(QComboBox* comboBox, std::span<const TCellStnAssocSpec> assocs, int cellCount,
                                std::vector<double>& xs, std::vector<QString>& ids);

// ------------------------------------------------------------ edit validation
// Called when an edit box is left. True when the text may be stored. A
// refusal shows its message, puts oldText back, focuses and selects the box.
// A box empty on entry and still empty gives false without a message.
bool ValidateModelRealEdit(QLineEdit* edit, bool zeroNotAllowed, bool nonNegative, const QString& oldText);
bool ValidateModelIntegerEdit(QLineEdit* edit, bool zeroNotAllowed, bool nonNegative, const QString& oldText);
// SetCheckBoxSilently is the chart engine's (ChartControls.h).

// ------------------------------------------------------------ cell blocks
// trunc(x / (gridLength / cellCount)) + 1; an x at the grid's end stays in
// the last block. Without a grid: the message and 0. A failed division gives 0.
int GetCellBlockNumber(int cellCount, double gridLength, double x);
// "<n>.  <station name> at X = <x>"; a station the project does not know
// shows a message and leaves the title empty.
void GetStnAssocTitle(int number, const QString& stationID, QString& title, double x);
// "<n>.  X = <x>", then "  (<station name>)" when the node names a station.
void GetObsNodeTitle(int number, const QString& stationID, QString& title, double x);
// After a grid change: each slot's association moves to the block of its X;
// one beyond the new length, or one that another moves onto, is dropped with
// a message and the count lowered. Slots are visited 1..slotCount upwards
// (ascending) or downwards.
void ReassociateStations(int cellCount, std::span<TCellStnAssocSpec> assocs, int slotCount, int& assocCount,
                         bool ascending, double gridLength);
// The same for observation nodes (a node is present when its X >= 0).
void ReassociateObsNodes(int cellCount, std::span<TCellStnAssocSpec> nodes, int slotCount, int& nodeCount,
                         bool ascending, double gridLength);

// ------------------------------------------------------------ solute lookups
void InitializeModelSpecies(int position, std::span<TModelSpeciesSpec> species, const QString& concUnitID);
bool IsModelSpecies(const QString& chemID, int count, std::span<const TModelSpeciesSpec> species);
// First 1-based position with the chemical, 0 when none.
int GetSpeciesIndex(const QString& chemID, int count, std::span<const TModelSpeciesSpec> species);
// First 1-based position of the text in list[1..count], 0 when none.
int GetStringListIndex(const QString& text, int count, std::span<const QString> list);
// First k in 1..count with species[indexList[k]] of this chemical, -1 when none.
int GetSpeciesListPosition(const QString& chemID, std::span<const TModelSpeciesSpec> species,
                           std::span<const int> indexList, int count);

// ------------------------------------------------------------ species allocation
// The simulated solutes as positions in `species`: the primary solutes in list
// order, then the halogen products. A halogen product that is no model solute
// sets `error` with its message.
void DefineSpeciesIndexList(int speciesCount, std::span<const TModelSpeciesSpec> species,
                            std::span<int> indexList, bool& error, int& productCount, int& primaryCount,
                            std::vector<QString>& productIDs, std::vector<QString>& primaryIDs);

// ------------------------------------------------------------ save times
// "Time = " and the text, its integer part right-aligned in 7 columns.
QString FormatTimeSaveEntry(const QString& text);
// The number after the first "=", -1e31 when there is none.
double GetTimeSaveValue(const QString& line);
// The save-time list box is kept in numeric order (it must not sort its
// texts); each line keeps the time it was made from, so a line shown rounded
// gives back its full value.
// Adds a line made from `text` for `value` at its place in numeric order.
void AddTimeSaveLine(QListWidget* listBox, const QString& text, double value);
// The time of one line of the list.
double TimeSaveLineValue(const QListWidget* listBox, int row);
// The times of the list, at most 1001.
void ReadTimeSaveList(const QListWidget* listBox, int& count, std::vector<double>& times);
// Clears the list and adds every time not above simulationTime, in numeric
// order, each shown with FloatToText3.
void FillTimeSaveListBox(QListWidget* listBox, int count, std::span<const double> times, double simulationTime);

// ------------------------------------------------------------ simulated data files
// S<jj>_<iiii>.DAT in `folder` (which ends in a separator). The readers take
// an empty folder for outputs that no longer belong to the inputs: every file
// then counts as missing.
QString SimulatedDataFileName(const QString& folder, int speciesPosition, int saveTimeIndex);

// What a data-file reader found, besides its values: the messages to show
// (a missing file, surplus lines, a corrupt line), for the caller to show
// outside any paint.
struct TDataFileReport {
    bool Missing = false;
    int LineCount = 0;        // lines read (up to a corrupt one)
    bool Corrupt = false;     // a line without three numbers
    QString CorruptMessage;   // its message (also in Messages)
    QStringList Messages;
};

// The largest concentration of the file, 0 when it is below 0 or the file has
// no line or is missing. Clears TableOpenError first.
double GetSimulatedCmax(int saveTimeIndex, int speciesPosition, const QString& folder, TDataFileReport& report);
// concs[k] := the concentration of line k + 1 for k < cellCount; cells the
// file does not reach get -1e31. Lines beyond cellCount are reported once.
void GetStreamtubeCellConcs(int saveTimeIndex, int speciesPosition, const QString& folder, std::span<double> concs,
                            int cellCount, TDataFileReport& report);
// The concentration of line cellBlock of the file in ModelRunFolder, by
// FloatToText4; empty when the file is shorter or missing.
void GetAssocStnConcStr(int saveTimeIndex, int cellBlock, int speciesPosition, QString& text,
                        TDataFileReport& report);

// ------------------------------------------------------------ intervals and grids
// One coloured concentration interval of the output map.
struct TSTintervalSpecs {
    QString Label;
    double Low = 0.0;
    double High = 0.0;
    TColor Color = clBlack;
};
using TSTintervalList = std::vector<TSTintervalSpecs>;

// 0-based index of the first interval with Low <= value <= High, -1 when none.
int FindConcInterval(const TSTintervalList& intervals, int count, double value);
// The grid's lowest and highest value and the interval that divides them into
// levelCount levels (0 for fewer than two levels). False when the grid
// header cannot be read.
bool GetGridContourLevels(const QString& gridFile, int levelCount, double& lowest, double& highest,
                          double& interval);

// The model menu's output entries: Print > Domain Map always visible; Print >
// Streamtube Map, Print > C vs. X Chart, Export and the line above it only
// when the outputs belong to the inputs (`stale` False).
void SetModelOutputMenuItems(bool stale);

// Registers the routines the radial diagrams call (ModelHooks).
void RegisterModelHooks();

// ------------------------------------------------------------ model run
// Writes the run files of the model globals into `runFolder` (ending in a
// separator) in the order BTN, ADV, DSP, SSM, RCT, SDB, RDB, HEXLAR.IN,
// FENMAR.IN, Run.BAT, OSTRA.IN, then starts the batch; every step runs only
// while TableOpenError is False (cleared first). Fills SpeciesIndexList and
// the species counts. True when every step succeeded. `dateText` and
// `timeText` ("yyyy-mm-dd", "hh:mm:ss") go into the FENMAR.BTN header.
bool ExecuteModelRun(std::span<const double> saveTimes, const QString& runFolder, const QString& projectName,
                     const QString& dateText, const QString& timeText);

// ------------------------------------------------------------ output data table
// The cell blocks the output chart and table show: every step-th block from 1
// and every block with a station, at most maxColumns - 1 of blocks
// 1..cellCount - 1. Column c (from 1) gets in abscissaValues the station name,
// the block's middle distance and -1e31, in abscissas the station id ("00000"
// and "undefined" without a station), its name and the block (Extra).
void SelectDataTableColumns(int maxColumns, int cellCount, std::span<const TCellStnAssocSpec> assocs,
                            std::span<TAbscissaValuesSpec> abscissaValues, std::span<TCvsXAbscissaSpec> abscissas,
                            int& columnCount, double cellLength);
// The point texts of the output chart's series 1..seriesCount for columns
// 1..columnCount: a field series (Kind 1) from RNC<event>.dbf at the columns'
// stations, a model series (Kind 0, save time in Reserved) from its data file
// in `folder`. An empty folder reads no data file (each counts as missing).
// The readers' messages are added to `messages`.
void FillDataTableSeriesValues(int seriesCount, int columnCount, int cellCount, int speciesCount,
                               std::span<const int> indexList, std::span<const TModelSpeciesSpec> species,
                               const QString& concUnitID, std::span<const TCvsXAbscissaSpec> abscissas,
                               std::span<TgChartSeriesSpec> chartSeries, const QString& folder, QStringList& messages);
