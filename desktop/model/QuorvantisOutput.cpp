/*
 * Builds the model output viewer: a tabbed window with a mass-balance grid, a streamtube contour
 * map, a concentration-by-distance table and a concentration-vs-distance chart, all read from
 * files in the model run folder. When a run ends, QuorvantisModelRunFinished sets runOutdated_
 * through ModelRunFinished, and TakeNewRun then re-initialises the window once before a page is
 * redrawn. While ModelOutputsStale is set, KeepShownOutputs and RebuildOutdatedChartValues keep
 * the pages from reading new values, and the combos are put back to what was last drawn. Window
 * events run through RunAtCommandBoundary. The map box (TOutputMapPaintBox) starts pending contour
 * and flowpath runs, polls them on a timer and repaints when they end, sharing extents and zoom
 * with the viewer through the OutputMap* globals.
 */
#include "QuorvantisOutput.h"

#include "ChartControls.h"
#include "Declare.h"
#include "Commands.h"
#include "DialogSeam.h"
#include "DxfUtils.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "MapNavPanel.h"
#include "NumberFormat.h"
#include "ProjectUtils.h"
#include "QuorvantisMapUtils.h"
#include "SiteMapView.h"
#include "StringGrid.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisGlobals.h"
#include "QuorvantisDomainMap.h"
#include "QuorvantisInput.h"
#include "QuorvantisOutputMapForm.h"
#include "QuorvantisStreamtubeState.h"
#include "QuorvantisUtils.h"
#include "RefreshFlags.h"
#include "TableExport.h"
#include "TrendUtils.h"
#include "Units.h"
#include "WaitCursor.h"

#include <CaseFile.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

// The one viewer window, set by QuorvantisOutputFormOpen; the destructor clears it only when it
// still points at the form being destroyed.
TQuorvantisOutputForm* QuorvantisOutputForm = nullptr;

namespace {

// Written into a series' ChemicalID and EventID whenever its choice is cleared, or its chemical or
// event is no longer found in its list.
const QString kNoID = QStringLiteral("00000");
// Refresh categories that FormActivate checks for the model input: if any is raised, the event and
// chemical lists are refilled and all of these flags are lowered together.
const int kWatchedFlags[] = {rcStations, rcStationCoords, rcChemicalTemplates, rcFlowpathTemplates, rcChemicals,
                             rcChemistryEvents};

// Primary plus product species, clamped to [0, MaxModelSpecies] so loops over SpeciesIndexList
// stay in range; e.g. 30 primary and 40 product with a maximum of 50 gives 50.
int SimulatedSpeciesCount()
{
    return std::clamp(PrimarySpeciesCount + ProductSpeciesCount, 0, MaxModelSpecies);
}

// A cell outside the grid is silently ignored, so callers may write more rows than the grid has
// (e.g. extra distances). The grid takes ownership of the new item and drops any item already in
// that cell.
void SetGridCell(QTableWidget* grid, int col, int row, const QString& text)
{
    if (row < 0 || col < 0 || row >= grid->rowCount() || col >= grid->columnCount())
        return;
    grid->setItem(row, col, new QTableWidgetItem(text));
}

// The file's path when it exists (whatever the case of its name), else empty.
QString ExistingFile(const QString& path)
{
    const QString found = QString::fromStdString(pd::resolveFileNoCase(path.toStdString()));
    // The existence check makes an empty result the single sign of "not found", whatever the
    // resolver returned.
    return QFile::exists(found) ? found : QString();
}

// Messages gathered over several solutes often repeat; each distinct text is shown once, in the
// order it first appears.
void ShowEachOnce(const QStringList& messages)
{
    QStringList shown;
    for (const QString& m : messages) {
        if (shown.contains(m))
            continue;
        shown << m;
        ShowMessage(m);
    }
}

// While the editor window exists, the unit is the editor combo's current text, so the viewer's
// labels follow the editor's current choice. Otherwise it is the name looked up for id among the
// count known units. editorCombo is called only in the first case, because the lambdas passed here
// dereference QuorvantisInputForm.
QString UnitItem(QComboBox* (*editorCombo)(), std::span<const QString> names, std::span<const QString> ids, int count,
                 const QString& id)
{
    if (QuorvantisInputFormExists && QuorvantisInputForm)
        if (QComboBox* c = editorCombo())
            return c->currentText().trimmed();
    return GetUnitNameFromID(names, ids, count, id).trimmed();
}

double SaveTimeOfLine(const QString& line)
{
    return GetTimeSaveValue(line);
}

} // namespace

// ============================================================== plain routines

QString ReadableModelRunFolder()
{
    // Empty while the outputs are stale, so every reader of run files (mass balance, distances,
    // concentrations) finds no file rather than reading a run that no longer matches the inputs.
    return ModelOutputsStale ? QString() : ModelRunFolder;
}

// k is a 1-based position in SpeciesIndexList, which maps it to a ModelSpecies slot; an
// out-of-range k, an out-of-range slot or an undefined species all give "undefined".
QString SimulatedSoluteName(int k)
{
    if (k < 1 || k > SimulatedSpeciesCount())
        return QStringLiteral("undefined");
    const int index = SpeciesIndexList[static_cast<std::size_t>(k)];
    if (index < 1 || index > MaxModelSpecies || !ModelSpecies[static_cast<std::size_t>(index)].Defined)
        return QStringLiteral("undefined");
    return ModelSpecies[static_cast<std::size_t>(index)].ChemName.trimmed();
}

void FillSoluteComboBox(QComboBox* comboBox)
{
    // Signals are blocked so that clearing and refilling does not fire SoluteComboBoxChange and
    // change the current series.
    const QSignalBlocker block(comboBox);
    comboBox->clear();
    for (int k = 1; k <= SimulatedSpeciesCount(); ++k) {
        const int index = SpeciesIndexList[static_cast<std::size_t>(k)];
        // A position whose species index is out of range gets no item.
        if (index > 0 && index <= MaxModelSpecies)
            comboBox->addItem(ModelSpecies[static_cast<std::size_t>(index)].ChemName.trimmed());
    }
}

// index is 1-based, both in and out: below 1 it is set to the number of save-time lines, which
// selects the last save time. E.g. with 5 lines and index 0, index becomes 5 and row 4 is
// selected. With no lines it becomes 0 and the combo is left with no selection.
void FillTimeSaveComboBox(QComboBox* comboBox, int& index)
{
    const QSignalBlocker block(comboBox);
    comboBox->clear();
    const QStringList lines = EditorTimeSaveLines();
    for (const QString& line : lines)
        comboBox->addItem(FloatToText3(SaveTimeOfLine(line)));
    if (index < 1)
        index = static_cast<int>(lines.size());
    comboBox->setCurrentIndex(index - 1);
}

QString EditorTimeUnitItem()
{
    // Each of the three unit helpers gives UnitItem a lambda that reads its combo from the editor,
    // plus the global unit table and the model's unit ID to fall back on.
    return UnitItem([] { return QuorvantisInputForm->TimeUnitsComboBox1; }, TimeUnitName, TimeUnitID, TimeUnitCount,
                    ModelTimeUnitID);
}

QString EditorLengthUnitItem()
{
    return UnitItem([] { return QuorvantisInputForm->LengthUnitsComboBox1; }, LengthUnitName, LengthUnitID,
                    LengthUnitCount, ModelLengthUnitID);
}

QString EditorConcUnitItem()
{
    return UnitItem([] { return QuorvantisInputForm->ConcUnitsComboBox1; }, ConcUnitName, ConcUnitID, ConcUnitCount,
                    ModelConcUnitID);
}

namespace {

// The values of the mass balance; false when the file's last line is empty.
bool DrawMassBalanceGridValues(QTableWidget* grid, int count)
{
    // The path is empty when the outputs are stale or FENMAR.MAS is not in the run folder.
    const QString folder = ReadableModelRunFolder();
    const QString path = folder.isEmpty() ? QString() : ExistingFile(folder + QStringLiteral("FENMAR.MAS"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral(
            "ERROR: FENMAR.MAS file does not exist; QuorvantisOutputForm.DrawMassBalanceGridValues"));
        // A missing file still returns true; only an invalid file stops InitializeComponents.
        return true;
    }
    QString last;
    // Only the last line of the file is kept and used.
    while (!file.atEnd())
        last = QString::fromLatin1(file.readLine());
    if (last.trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("ERROR: invalid FENMAR.MAS file; QuorvantisOutputForm.DrawMassBalanceGridValues"));
        return false;
    }
    // Slots 1..count start at 1e31 and slot 0 is unused; any value at or above 1e30 is shown as
    // "undefined" below.
    std::vector<double> values(static_cast<std::size_t>(count) + 1, 1e31);
    // The fields after the time; a solute the line has none for has no value
    // (the parser would repeat the last field).
    const QStringList fields = last.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    double time = 0.0;
    // valueFields counts the fields after the time. E.g. "10.0 0.5 0.7" has 3 fields with a
    // numeric first one, so 2; solutes 3..count are then reset to the sentinel.
    const int valueFields =
        static_cast<int>(fields.size()) - (!fields.isEmpty() && TryStrToFloat(fields[0], time) ? 1 : 0);
    ParseBlankSeparatedReals(last, PrimarySpeciesCount, ProductSpeciesCount, values);
    for (int k = valueFields + 1; k <= count; ++k)
        values[static_cast<std::size_t>(k)] = 1e31;
    for (int k = 1; k <= count; ++k) {
        const double v = values[static_cast<std::size_t>(k)];
        // Each value is written in column 1 on its solute's row, in scientific notation with three
        // decimals.
        SetGridCell(grid, 1, k, v >= 1e30 ? QStringLiteral("undefined") : FormatFloat(QStringLiteral("0.000E+00"), v));
    }
    return true;
}

// The first value of each line of S01_0001.DAT; false when it is missing.
bool ReadDistances(const QString& folder, std::vector<double>& distances)
{
    // Cleared first, so a false return always leaves the list empty.
    distances.clear();
    const QString path = folder.isEmpty() ? QString() : ExistingFile(folder + QStringLiteral("S01_0001.DAT"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        double v = 0.0;
        // The first blank-separated field of each line is read. The first line whose first field
        // is not a number ends the reading, and the values read so far stay. A file with no
        // numeric line still returns true.
        if (!TryStrToFloat(line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty), v))
            break;
        distances.push_back(v);
    }
    return true;
}

} // namespace

// Lays out two columns, with the headers in row 0 and one row per solute, solute names in column
// 0. With no solutes it keeps two rows and returns true without opening the file. Otherwise it
// returns the value reader's result, which is false only for an invalid file.
bool DrawMassBalanceGrid(QTableWidget* grid)
{
    const int count = SimulatedSpeciesCount();
    grid->clear();
    grid->setColumnCount(2);
    grid->setRowCount(count > 0 ? count + 1 : 2);
    for (int c = 0; c < 2; ++c)
        grid->setColumnWidth(c, 100);
    SetGridCell(grid, 0, 0, QStringLiteral("Chemical"));
    SetGridCell(grid, 1, 0, QStringLiteral("% Error"));
    for (int k = 1; k <= count; ++k)
        SetGridCell(grid, 0, k, SimulatedSoluteName(k));
    if (count < 1)
        return true;
    return DrawMassBalanceGridValues(grid, count);
}

// Lays out row 0 for headers, row 1 for units and rows 2..cells+1 for the grid cells. Column 0
// holds distances, column 1 station names and columns 2..count+1 one solute each. saveItemIndex is
// the 0-based save-time combo index; a negative index stops after the stations.
void DrawOutputDataGrid(QTableWidget* grid, int saveItemIndex, const QString& lengthItem, const QString& concItem)
{
    // clearContents keeps the old row and column counts, so the early return below leaves an empty
    // grid of the previous size.
    grid->clearContents();
    const int count = SimulatedSpeciesCount();
    // Cells are clamped to MaxCellStnAssocs because CellStnAssocs is indexed 1..cells below.
    const int cells = std::clamp(GridCellCount, 0, MaxCellStnAssocs);
    if (count <= 0 || cells <= 0)
        return;
    grid->setColumnCount(count + 2);
    grid->setRowCount(cells + 2);
    for (int c = 0; c < count + 2; ++c)
        grid->setColumnWidth(c, 100);
    SetGridCell(grid, 0, 0, QStringLiteral("  X"));
    SetGridCell(grid, 1, 0, QStringLiteral("Stations"));
    SetGridCell(grid, 0, 1, QStringLiteral("  (") + lengthItem.trimmed() + QStringLiteral(")"));
    for (int k = 1; k <= count; ++k) {
        SetGridCell(grid, k + 1, 0, SimulatedSoluteName(k));
        SetGridCell(grid, k + 1, 1, QStringLiteral("(") + concItem.trimmed() + QStringLiteral(")"));
    }

    // Distances.
    const QString folder = ReadableModelRunFolder();
    std::vector<double> distances;
    // Without the distances file, the table keeps only its headers and units.
    if (!ReadDistances(folder, distances)) {
        ShowMessage(QStringLiteral("No PostFENMAR files were created during the simulation."));
        return;
    }
    // Lines beyond the cell blocks are dropped (the values' reader reports them).
    for (int m = 1; m <= std::min(static_cast<int>(distances.size()), cells); ++m)
        SetGridCell(grid, 0, m + 1, QStringLiteral("  ") + FloatToText3(distances[static_cast<std::size_t>(m - 1)]));

    // Stations.
    TableOpenError = false;
    for (int k = 1; k <= cells; ++k) {
        const QString id = CellStnAssocs[static_cast<std::size_t>(k)].StnID.trimmed();
        // A cell with no station, or with the no-ID value, keeps its station cell blank.
        if (id.isEmpty() || IsNoID(id))
            continue;
        const QString name = GetStationNameFromID(id);
        if (TableOpenError)
            break;
        SetGridCell(grid, 1, k + 1, name);
    }
    if (TableOpenError) {
        TableOpenError = false;
        return;
    }
    if (saveItemIndex < 0)
        return;

    // Values.
    QStringList messages;
    // One buffer of cells values, reused for every solute; only the values that are defined are
    // written, so the other cells stay blank.
    std::vector<double> concs(static_cast<std::size_t>(cells), UndefinedReal);
    for (int k = 1; k <= count; ++k) {
        TDataFileReport report;
        // The reader takes 1-based save-time and solute indices, hence saveItemIndex + 1 and k.
        GetStreamtubeCellConcs(saveItemIndex + 1, k, folder, concs, cells, report);
        // A missing file gives one error per solute and skips that column; the other solutes are
        // still read.
        if (report.Missing) {
            messages << QStringLiteral("ERROR: ") + SimulatedDataFileName(folder, k, saveItemIndex + 1)
                            + QStringLiteral(" file does not exist; QuorvantisOutputForm.DrawDataGridValues");
            continue;
        }
        messages << report.Messages;
        for (int m = 1; m <= cells; ++m) {
            const double c = concs[static_cast<std::size_t>(m - 1)];
            if (!IsUndefinedReal(c))
                SetGridCell(grid, k + 1, m + 1, FloatToText4(c).trimmed());
        }
    }
    // The messages of every solute are shown once the whole table is filled, with duplicates
    // removed.
    ShowEachOnce(messages);
}

// ============================================================== the window

TQuorvantisOutputForm::TQuorvantisOutputForm(QWidget* parent)
    : TChartWindowFrame(TChartWindowKind::ModelOutput, parent)
{
    setObjectName(QStringLiteral("QuorvantisOutputForm"));
    setWindowTitle(QStringLiteral("Quorvantis - Output"));
    ChartLeftMargin = 310;

    // The model file name with the Input button beside it.
    auto* top = static_cast<QVBoxLayout*>(layout());
    // FileNameEdit is moved from the frame's top layout into a row beside the Input button, and
    // the row is put back first.
    top->removeWidget(FileNameEdit);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(FileNameEdit, 1);
    InputBtn = new QPushButton(QStringLiteral("Input"), this);
    InputBtn->setObjectName(QStringLiteral("InputBtn"));
    fileRow->addWidget(InputBtn);
    top->insertLayout(0, fileRow);

    // PageControl's signals stay blocked until the constructor ends, so rearranging tabs and the
    // final setCurrentWidget run no page handler before the window is initialised.
    const QSignalBlocker pages(PageControl);
    // The frame's data page is removed and hidden; the Table page built below is shown instead.
    PageControl->removeTab(PageControl->indexOf(Pg_Data));
    Pg_Data->hide();
    PageControl->setTabText(PageControl->indexOf(Pg_Series), QStringLiteral("Chart Series"));

    Pg_MassBalance = new QWidget;
    Pg_MassBalance->setObjectName(QStringLiteral("Pg_MassBalance"));
    auto* ml = new QVBoxLayout(Pg_MassBalance);
    MassBalanceGrid = new TStringGrid(Pg_MassBalance);
    MassBalanceGrid->setObjectName(QStringLiteral("MassBalanceGrid"));
    ml->addWidget(MassBalanceGrid);
    // Tab order ends up as Mass Balance, Contours, the frame's own pages, then Table last.
    PageControl->insertTab(0, Pg_MassBalance, QStringLiteral("Mass Balance"));

    // The streamtube map with its navigation, options and choice of save
    // time and solute above it and its own status bar below.
    Pg_Contours = new QWidget;
    Pg_Contours->setObjectName(QStringLiteral("Pg_Contours"));
    PageControl->insertTab(1, Pg_Contours, QStringLiteral("Contours"));
    {
        auto* cl = new QVBoxLayout(Pg_Contours);
        OutputMapPaintBox = new TOutputMapPaintBox(Pg_Contours);
        OutputMapPaintBox->setObjectName(QStringLiteral("OutputMapPaintBox"));
        // The navigation panel's callbacks are, in order: zoom to full, edit extents, zoom in,
        // zoom out and pan.
        MapPanel = new TMapNavPanel(OutputMapPaintBox,
                                    {[this] { SB_ZoomFullClick(); }, [this] { SB_MapExtentsClick(); },
                                     [this] { SB_ZoomInClick(); }, [this] { SB_ZoomOutClick(); },
                                     [this](TPanDirection d) { PanMap(d); }},
                                    Pg_Contours);
        ContoursBtn = new QPushButton(QStringLiteral("Options"), Pg_Contours);
        ContoursBtn->setObjectName(QStringLiteral("ContoursBtn"));
        ContoursTimeLabel = new QLabel(QStringLiteral("Simulation time:"), Pg_Contours);
        ContoursTimeSaveComboBox = new QComboBox(Pg_Contours);
        ContoursTimeSaveComboBox->setObjectName(QStringLiteral("ContoursTimeSaveComboBox"));
        ContoursSoluteComboBox = new QComboBox(Pg_Contours);
        ContoursSoluteComboBox->setObjectName(QStringLiteral("ContoursSoluteComboBox"));
        ContoursSoluteComboBox->setMinimumContentsLength(16);
        auto* choice = new QGridLayout;
        choice->addWidget(ContoursTimeLabel, 0, 0);
        choice->addWidget(ContoursTimeSaveComboBox, 0, 1);
        choice->addWidget(new QLabel(QStringLiteral("Solute:"), Pg_Contours), 1, 0);
        choice->addWidget(ContoursSoluteComboBox, 1, 1);
        auto* bar = new QHBoxLayout;
        bar->addWidget(MapPanel);
        bar->addSpacing(20);
        bar->addWidget(ContoursBtn, 0, Qt::AlignVCenter);
        bar->addSpacing(20);
        bar->addLayout(choice);
        bar->addStretch(1);
        cl->addLayout(bar);
        cl->addWidget(OutputMapPaintBox, 1);
        StatusBar = new QStatusBar(Pg_Contours);
        StatusBar->setObjectName(QStringLiteral("StatusBar"));
        StatusBar->setSizeGripEnabled(false);
        StatusPanel0 = new QLabel(StatusBar);
        StatusPanel1 = new QLabel(StatusBar);
        StatusPanel2 = new QLabel(StatusBar);
        StatusPanel0->setMinimumWidth(100);
        StatusPanel1->setMinimumWidth(300);
        StatusBar->addWidget(StatusPanel0);
        StatusBar->addWidget(StatusPanel1);
        StatusBar->addWidget(StatusPanel2, 1);
        cl->addWidget(StatusBar);
        // The map box reports status text by panel number, which must be 0, 1 or 2 to index these
        // three labels.
        OutputMapPaintBox->StatusSink = [this](int panel, const QString& text) {
            QLabel* panels[] = {StatusPanel0, StatusPanel1, StatusPanel2};
            panels[panel]->setText(text);
        };
        connect(ContoursBtn, &QPushButton::clicked, this,
                [this] { RunAtCommandBoundary([this] { ContoursClick(); }); });
    }
    BuildOutputMapPopupMenu();

    Pg_Table = new QWidget;
    Pg_Table->setObjectName(QStringLiteral("Pg_Table"));
    auto* tl = new QVBoxLayout(Pg_Table);
    auto* timeRow = new QHBoxLayout;
    TableTimeLabel = new QLabel(QStringLiteral("Simulation time:"), Pg_Table);
    TableTimeSaveComboBox = new QComboBox(Pg_Table);
    TableTimeSaveComboBox->setObjectName(QStringLiteral("TableTimeSaveComboBox"));
    timeRow->addWidget(TableTimeLabel);
    timeRow->addWidget(TableTimeSaveComboBox);
    timeRow->addStretch(1);
    tl->addLayout(timeRow);
    OutputDataGrid = new TStringGrid(Pg_Table);
    OutputDataGrid->setObjectName(QStringLiteral("OutputDataGrid"));
    tl->addWidget(OutputDataGrid, 1);
    PageControl->addTab(Pg_Table, QStringLiteral("Table"));
    // Row 0 and column 0 of both grids carry the headers themselves, so Qt's headers are hidden
    // and the grids are read-only.
    for (QTableWidget* g : {MassBalanceGrid, OutputDataGrid}) {
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    // The series definition: kind, solute and save time, or chemical and event.
    auto* dl = static_cast<QGridLayout*>(DefinitionGroupBox->layout());
    // The frame's definition labels are hidden. The chemical, event and show widgets are taken out
    // and re-added below the new series-type group: chemical at row 5, event at row 7, show box at
    // row 8.
    for (QLabel* l : DefinitionGroupBox->findChildren<QLabel*>())
        l->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{ChemicalComboBox, EventComboBox, SeriesShowCheckBox})
        dl->removeWidget(w);
    SeriesTypeRadioGroup = new QGroupBox(QStringLiteral("Series"), DefinitionGroupBox);
    auto* rl = new QHBoxLayout(SeriesTypeRadioGroup);
    ModelRadioButton = new QRadioButton(QStringLiteral("model"), SeriesTypeRadioGroup);
    FieldRadioButton = new QRadioButton(QStringLiteral("field"), SeriesTypeRadioGroup);
    rl->addWidget(ModelRadioButton);
    rl->addWidget(FieldRadioButton);
    SeriesChemLabel = new QLabel(QStringLiteral("Model Solute"), DefinitionGroupBox);
    SoluteComboBox = new QComboBox(DefinitionGroupBox);
    SoluteComboBox->setObjectName(QStringLiteral("SoluteComboBox"));
    TimeSaveLabel = new QLabel(QStringLiteral("Save Time"), DefinitionGroupBox);
    ChartTimeSaveComboBox = new QComboBox(DefinitionGroupBox);
    ChartTimeSaveComboBox->setObjectName(QStringLiteral("ChartTimeSaveComboBox"));
    EventLabel = new QLabel(QStringLiteral("Event"), DefinitionGroupBox);
    dl->addWidget(SeriesTypeRadioGroup, 3, 0, 1, 2);
    dl->addWidget(SeriesChemLabel, 4, 0);
    dl->addWidget(SoluteComboBox, 4, 1);
    dl->addWidget(ChemicalComboBox, 5, 1);
    dl->addWidget(TimeSaveLabel, 6, 0);
    dl->addWidget(ChartTimeSaveComboBox, 6, 1);
    dl->addWidget(EventLabel, 7, 0);
    dl->addWidget(EventComboBox, 7, 1);
    dl->addWidget(SeriesShowCheckBox, 8, 1);

    connect(InputBtn, &QPushButton::clicked, this, [this] { RunAtCommandBoundary([this] { InputBtnClick(); }); });
    // The Table and Contours pages redraw themselves; the Mass Balance and Series pages only take
    // a newly finished run. The Chart page is not handled here.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl->currentWidget() == Pg_Table)
            RunAtCommandBoundary([this] { Pg_TableShow(); });
        else if (PageControl->currentWidget() == Pg_Contours)
            RunAtCommandBoundary([this] { Pg_ContoursShow(); });
        else if (PageControl->currentWidget() == Pg_MassBalance || PageControl->currentWidget() == Pg_Series)
            RunAtCommandBoundary([this] { ShowNewRun(); });
    });
    // The map's save time or solute chosen (while the outputs are current).
    for (auto [combo, index] : {std::pair{ContoursTimeSaveComboBox, &OutputTimeSaveIndex},
                                std::pair{ContoursSoluteComboBox, &OutputSoluteIndex}})
        connect(combo, &QComboBox::activated, this, [this, index = index](int i) {
            RunAtCommandBoundary([this, index, i] {
                if (KeepShownOutputs())
                    return;
                *index = i + 1;
                RefreshMap();
            });
        });
    // currentIndexChanged also fires on programmatic changes, which is why FillTimeSaveComboBox
    // blocks this combo's signals while it fills it.
    connect(TableTimeSaveComboBox, &QComboBox::currentIndexChanged, this,
            [this] { RunAtCommandBoundary([this] { TableTimeSaveComboBoxChange(); }); });
    connect(ModelRadioButton, &QRadioButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { SeriesTypeRadioGroupClick(0); }); });
    connect(FieldRadioButton, &QRadioButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { SeriesTypeRadioGroupClick(1); }); });
    connect(SoluteComboBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { RunAtCommandBoundary([this, i] { SoluteComboBoxChange(i); }); });
    connect(ChartTimeSaveComboBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { RunAtCommandBoundary([this, i] { ChartTimeSaveComboBoxChange(i); }); });
    // The blocker from above is still in scope, so selecting this page runs no handler.
    PageControl->setCurrentWidget(Pg_MassBalance);
}

TQuorvantisOutputForm::~TQuorvantisOutputForm()
{
    // Only the registered form clears the globals, so destroying some other instance leaves them
    // set.
    if (QuorvantisOutputForm == this) {
        QuorvantisOutputForm = nullptr;
        QuorvantisOutputFormExists = false;
    }
}

// Resets the window for the current run. When the species list changed, or on the first call, the
// map title, series, symbols and stored drawing are reset as well. If the mass-balance file is
// invalid it returns before the lists are refilled; SpeciesListChanged and firstInitialization_
// then stay set, so the next call repeats that reset.
void TQuorvantisOutputForm::InitializeComponents()
{
    WaitCursor wait;
    runOutdated_ = false;
    const bool changed = SpeciesListChanged || firstInitialization_;
    if (changed) {
        OutputMapTitle = DefaultOutputMapTitle;
        SeriesCount = 0;
        CurrentSeries = 0;
        Regenerate = true;
        AxisReload = true;
        SymbolsInUse.fill(false);
        Stored = TStoredDrawing();
        HasDrawn = false;
    }
    ChartConcUnitID = ModelConcUnitID;
    ChartLengthUnitID = ModelLengthUnitID;
    ResetStreamtubeState();
    // The map's navigation starts afresh: no zoom window, the default pan step.
    OutputMapZoomLevel = 0;
    OutputMapPanOffset = DefaultPanOffset;
    // A zoom window being picked or dragged is abandoned, since the extents are about to change.
    if (OutputMapPaintBox->ZoomWindowMode() || OutputMapPaintBox->Dragging())
        OutputMapPaintBox->SetZoomWindowMode(false);
    OutputMapPaintBox->ResetMessages();
    MapPanel->ShowPanOffset(OutputMapPanOffset);
    FileNameEdit->setText(ModelInputFileName.trimmed());

    {
        const QSignalBlocker block(PageControl);
        // Signals are blocked so that switching to the Mass Balance page does not re-enter
        // ShowNewRun.
        PageControl->setCurrentWidget(Pg_MassBalance);
    }
    // The grid is drawn here, so the Mass Balance page needs no handler of its own in
    // ShowCurrentPage.
    if (!DrawMassBalanceGrid(MassBalanceGrid))
        return;

    // The model's base map; the map's extents are computed only when invalid,
    // so a zoomed view survives.
    if (ModelBaseMapDefined) {
        bool ok = false;
        // A base map whose files fail the check is treated as undefined from here on.
        CheckBaseMapFiles(ok, ModelBaseMapFile, ModelBaseMapExtFile, ModelBaseMapMapFile);
        ModelBaseMapDefined = ok;
    }
    bool invalid = false;
    MapExtentsInvalid(invalid, OutputMapXMin, OutputMapXMax, OutputMapYMin, OutputMapYMax);
    if (invalid)
        UpdateMapDimensions();

    if (changed) {
        FillMonitoringEventComboBox();
        FillSoluteComboBox(SoluteComboBox);
        InitializeChartSettings(Chart, Legend);
        SetDefaultChartParams();
        ResetForNewChart();
        DeleteBtn->setEnabled(SeriesCount > 0);
        // These flags are lowered only once the lists and chart have been rebuilt.
        SpeciesListChanged = false;
        firstInitialization_ = false;
    }
}

void TQuorvantisOutputForm::ModelRunFinished()
{
    // Both flags are raised even while the viewer is hidden; FormActivate's ShowNewRun and
    // RebuildOutdatedChartValues pick them up later.
    OutputChartOutdated = true;
    runOutdated_ = true;
    const bool active = MainForm ? MainForm->ActiveChildKind() == TChildKind::ModelOutput : isActiveWindow();
    if (active)
        QTimer::singleShot(0, this, [this] {
            RunAtCommandBoundary([this] { ShowNewRun(); });
        });
}

bool TQuorvantisOutputForm::TakeNewRun()
{
    // Stale outputs (a failed run, inputs changed meanwhile): the pages keep what they show.
    if (!runOutdated_ || ModelOutputsStale)
        return false;
    // Taken once per finished run. InitializeComponents switches to Mass Balance, so the page
    // shown before is restored without firing page handlers; a true return tells callers to
    // redraw.
    runOutdated_ = false;
    QWidget* page = PageControl->currentWidget();
    InitializeComponents();
    const QSignalBlocker block(PageControl);
    PageControl->setCurrentWidget(page);
    return true;
}

void TQuorvantisOutputForm::ShowNewRun()
{
    if (TakeNewRun())
        ShowCurrentPage();
}

// Redraws whichever page is current after a new run has been taken; nothing is done for the Mass
// Balance page, which InitializeComponents has already drawn.
void TQuorvantisOutputForm::ShowCurrentPage()
{
    QWidget* page = PageControl->currentWidget();
    if (page == Pg_Contours)
        Pg_ContoursShow();
    else if (page == Pg_Table)
        Pg_TableShow();
    else if (page == Pg_Chart)
        Pg_ChartShow();
    else if (page == Pg_Series)
        UpdateSeriesComponents();
}

void TQuorvantisOutputForm::InputBtnClick()
{
    if (MainForm)
        MainForm->BringForward(TChildKind::ModelInput);
}

void TQuorvantisOutputForm::ClearRunValues()
{
    // The solutes stay, their figures go.
    for (int r = 1; r < MassBalanceGrid->rowCount(); ++r)
        delete MassBalanceGrid->takeItem(r, 1);
    OutputDataGrid->clearContents();
    OutputMapPaintBox->ClearRun();
    // The chart keeps its series, without a point, until a run is read.
    AbscissaCount = StationCount = 0;
    Regenerate = true;
    MarkStale();
    PaintBox->update();
}

// Returns true while the outputs are stale, after clearing the run's figures. The three combos are
// set back to the indices last drawn; an index that is negative or past the combo's end leaves the
// combo as it is. Signals are blocked, so restoring a combo does not trigger a redraw.
bool TQuorvantisOutputForm::KeepShownOutputs()
{
    if (!ModelOutputsStale)
        return false;
    ClearRunValues();
    // A choice made meanwhile goes back to what the pages show.
    const auto back = [](QComboBox* combo, int index) {
        if (index >= 0 && index < combo->count() && combo->currentIndex() != index) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(index);
        }
    };
    back(TableTimeSaveComboBox, tableShownIndex_);
    back(ContoursTimeSaveComboBox, mapShownTimeIndex_);
    back(ContoursSoluteComboBox, mapShownSoluteIndex_);
    return true;
}

void TQuorvantisOutputForm::DrawTable()
{
    WaitCursor wait;
    // Stored before drawing, so KeepShownOutputs can restore this choice later.
    tableShownIndex_ = TableTimeSaveComboBox->currentIndex();
    DrawOutputDataGrid(OutputDataGrid, tableShownIndex_, EditorLengthUnitItem(), EditorConcUnitItem());
}

void TQuorvantisOutputForm::Pg_TableShow()
{
    // A finished run is taken before the stale check, so a run that completed since the last view
    // is drawn.
    TakeNewRun();
    if (KeepShownOutputs())
        return;
    TableTimeLabel->setText(QStringLiteral("Simulation time (") + EditorTimeUnitItem() + QStringLiteral("):"));
    // OutputTimeSaveIndex is shared with the map page; when it is below 1, it is set here to the
    // last save time.
    FillTimeSaveComboBox(TableTimeSaveComboBox, OutputTimeSaveIndex);
    DrawTable();
}

void TQuorvantisOutputForm::Pg_ContoursShow()
{
    TakeNewRun();
    if (KeepShownOutputs())
        return;
    WaitCursor wait;
    // The extents are recomputed from the base-map files only when the current ones are unusable,
    // so a zoomed view is kept.
    if (!MapExtentsUsable(OutputMapXMin, OutputMapXMax, OutputMapYMin, OutputMapYMax)) {
        CheckModelBaseMapFiles(ModelBaseMapFile, ModelBaseMapExtFile, ModelBaseMapMapFile, ModelBaseMapDefined,
                               OutputMapXMin, OutputMapXMax, OutputMapYMin, OutputMapYMax, 0.15);
    }
    ContoursTimeLabel->setText(QStringLiteral("Simulation time (") + EditorTimeUnitItem() + QStringLiteral("):"));
    FillTimeSaveComboBox(ContoursTimeSaveComboBox, OutputTimeSaveIndex);
    FillSoluteComboBox(ContoursSoluteComboBox);
    // An index past the refilled list falls back to the first solute; e.g. index 4 after the list
    // shrank to 3 solutes gives 1.
    if (OutputSoluteIndex < 1 || OutputSoluteIndex > ContoursSoluteComboBox->count())
        OutputSoluteIndex = 1;
    ContoursSoluteComboBox->setCurrentIndex(OutputSoluteIndex - 1);
    RefreshMap();
}

void TQuorvantisOutputForm::RefreshMap()
{
    // The extents are pushed from the globals every time, because the extents dialog, zoom-to-full
    // and the first initialisation change only the globals.
    OutputMapPaintBox->SetExtents({OutputMapXMin, OutputMapXMax, OutputMapYMin, OutputMapYMax});
    // Stale outputs: the levels and concentrations shown stay; only the view changes.
    if (ModelOutputsStale) {
        OutputMapPaintBox->PaintMap();
        return;
    }
    // Stored so KeepShownOutputs can restore the choices later. With no selection the combo gives
    // -1, so the box gets index 0 and fills the map with undefined values.
    mapShownTimeIndex_ = ContoursTimeSaveComboBox->currentIndex();
    mapShownSoluteIndex_ = ContoursSoluteComboBox->currentIndex();
    const QString title =
        StreamtubeMapTitle(OutputMapTitle, ContoursSoluteComboBox->currentText(),
                           ContoursTimeSaveComboBox->currentText(), EditorTimeUnitItem());
    OutputMapPaintBox->RefreshMap(ContoursTimeSaveComboBox->currentIndex() + 1,
                                  ContoursSoluteComboBox->currentIndex() + 1, title);
}

void TQuorvantisOutputForm::UpdateMapDimensions()
{
    CheckModelBaseMapFiles(ModelBaseMapFile, ModelBaseMapExtFile, ModelBaseMapMapFile, ModelBaseMapDefined,
                           OutputMapXMin, OutputMapXMax, OutputMapYMin, OutputMapYMax, 0.15);
}

void TQuorvantisOutputForm::SB_ZoomFullClick()
{
    // The extents are recomputed from the base-map files, and the data are read again with the
    // refresh.
    UpdateMapDimensions();
    RefreshMap();
}

void TQuorvantisOutputForm::SB_MapExtentsClick()
{
    bool ok = false;
    // The dialog edits the global extents in place; on cancel nothing is repainted.
    EditModelMapExtents(OutputMapXMin, OutputMapXMax, OutputMapYMin, OutputMapYMax, ok);
    if (ok)
        RefreshMap();
}

void TQuorvantisOutputForm::SB_ZoomInClick()
{
    // Toggles the rubber-band mode; ZoomWindowDone stores the picked extents and repaints.
    OutputMapPaintBox->SetZoomWindowMode(!OutputMapPaintBox->ZoomWindowMode());
}

void TQuorvantisOutputForm::SB_ZoomOutClick()
{
    // The box first takes the current global extents. When it refuses to zoom out, nothing
    // changes; otherwise the new extents are stored back and the map repainted without reading
    // concentrations again.
    OutputMapPaintBox->SetExtents({OutputMapXMin, OutputMapXMax, OutputMapYMin, OutputMapYMax});
    if (!OutputMapPaintBox->ZoomOutClick())
        return;
    OutputMapPaintBox->StoreExtents();
    OutputMapPaintBox->PaintMap();
}

void TQuorvantisOutputForm::PanMap(TPanDirection direction)
{
    OutputMapPaintBox->SetExtents({OutputMapXMin, OutputMapXMax, OutputMapYMin, OutputMapYMax});
    // Pans by OutputMapPanOffset map units in the given direction, following the same push, try
    // and store order as zooming out.
    if (!OutputMapPaintBox->PanBy(direction, OutputMapPanOffset))
        return;
    OutputMapPaintBox->StoreExtents();
    OutputMapPaintBox->PaintMap();
}

void TQuorvantisOutputForm::SB_PanLeftClick()
{
    PanMap(TPanDirection::Left);
}

void TQuorvantisOutputForm::SB_PanRightClick()
{
    PanMap(TPanDirection::Right);
}

void TQuorvantisOutputForm::SB_PanUpClick()
{
    PanMap(TPanDirection::Up);
}

void TQuorvantisOutputForm::SB_PanDownClick()
{
    PanMap(TPanDirection::Down);
}

// The dialog's choices are applied only on OK. Title, save time and solute are taken when chosen.
// The three levels are taken only when all of them parse; otherwise all are set to -1 so the
// defaults are computed again. The page is redrawn even after a cancel.
void TQuorvantisOutputForm::ContoursClick()
{
    TQuorvantisOutputMapForm* form = GetQuorvantisOutputMapForm();
    if (form->exec() == mrOK) {
        OutputMapTitle = form->MapTitleEditBox->text().trimmed();
        if (form->TimeSaveComboBox->currentIndex() >= 0)
            OutputTimeSaveIndex = form->TimeSaveComboBox->currentIndex() + 1;
        if (form->SoluteComboBox->currentIndex() >= 0)
            OutputSoluteIndex = form->SoluteComboBox->currentIndex() + 1;
        double cmin = 0, cmax = 0, interval = 0;
        if (TryStrToFloat(form->MinConcEditBox->text().trimmed(), cmin)
            && TryStrToFloat(form->MaxConcEditBox->text().trimmed(), cmax)
            && TryStrToFloat(form->IntervalEditBox->text().trimmed(), interval)) {
            StreamtubeCmin = cmin;
            StreamtubeCmax = cmax;
            StreamtubeInterval = interval;
        } else {
            // The defaults are computed again.
            StreamtubeCmin = StreamtubeCmax = StreamtubeInterval = -1.0;
            StreamtubeIntervalCount = -1;
        }
    }
    // The page's combos show the chosen save time and solute; the map is read again.
    Pg_ContoursShow();
}

void TQuorvantisOutputForm::TableTimeSaveComboBoxChange()
{
    if (KeepShownOutputs())
        return;
    // A changed save time redraws the table unless the outputs are stale, in which case the combo
    // is put back.
    DrawTable();
}

void TQuorvantisOutputForm::PrintChart()
{
    // Printed before the Chart page was shown again: its values first.
    TakeNewRun();
    RebuildOutdatedChartValues();
    // The frame prints whatever values were rebuilt just above.
    HM_PrintChartClick();
}

bool TQuorvantisOutputForm::ExportDataTable()
{
    QString name;
    bool ok = false;
    // The file name is asked first; a cancelled dialog returns false before anything is read.
    GetFileNameFromSaveDialog(name, ok, ExportDialog, QStringLiteral("Export Chart Table"), QStringLiteral("txt"),
                              QStringLiteral("C vs X Table (*.txt)|*.txt|All Files (*.*)|*.*"),
                              RV_LastQuorvantisCvsXChartExportTable);
    if (!ok)
        return false;
    WaitCursor wait;
    TakeNewRun();
    // A table never shown has no save time: nothing is written.
    if (TableTimeSaveComboBox->currentIndex() < 0)
        return false;
    // Stale outputs: the table as shown.
    if (!KeepShownOutputs())
        DrawTable();
    // Returns whether the grid could be written to the chosen file.
    return ExportStringGrid(name, OutputDataGrid);
}

void TQuorvantisOutputForm::FillMonitoringEventComboBox()
{
    const QSignalBlocker b(EventComboBox);
    pd::DbfTable t;
    // Fills the event combo from RND_CHEM.dbf in the project folder: descriptions are shown, while
    // IDs, descriptions and dates go into parallel lists. Signals are blocked throughout.
    FillComboBoxWithTableFields(t, ProjectFolder(), QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByRncSD"),
                                pd::DbfTableType::DBase, false, QStringLiteral("RNC_DESC"), QStringLiteral("RNC_ID"),
                                QStringLiteral("RNC_SDATE"), EventComboBox, EventIDs, EventDescs, EventDates);
    // EventCount is the number of items actually added.
    EventCount = EventComboBox->count();
}

// ---- series

bool TQuorvantisOutputForm::SeriesDefinedByRules(const TgChartSeriesSpec& s) const
{
    if (IsNoID(s.ChemicalID))
        return false;
    return s.Kind == 1 ? !IsNoID(s.EventID) : s.Reserved > 0;
}

// Gets the two parts of a series title. A field series uses its chemical name and event
// description. A model series uses the solute combo's text at the species' position and the save
// time formatted from its Reserved line. A name that cannot be found is left empty.
void TQuorvantisOutputForm::SeriesNames(const TgChartSeriesSpec& s, QString& name, QString& second) const
{
    if (s.Kind == 1) {
        GetNameFromIDList(s.ChemicalID, ChemCount, ChemIDs, ChemNames, name);
        GetNameFromIDList(s.EventID, EventCount, EventIDs, EventDescs, second);
    } else {
        const int k = GetSpeciesListPosition(s.ChemicalID, ModelSpecies, SpeciesIndexList, SimulatedSpeciesCount());
        name = k > 0 ? SoluteComboBox->itemText(k - 1) : QString();
        const QStringList lines = EditorTimeSaveLines();
        second = s.Reserved >= 1 && s.Reserved <= lines.size()
                     ? FloatToText3(SaveTimeOfLine(lines[s.Reserved - 1]))
                     : QString();
    }
    name = name.trimmed();
    second = second.trimmed();
}

void TQuorvantisOutputForm::AddBtnClick()
{
    const int before = SeriesCount;
    TChartWindowFrame::AddBtnClick();
    // Refused (a full chart): no series was added.
    if (SeriesCount == before || CurrentSeries != SeriesCount)
        return;
    // A new series starts as a model series with no solute, no event and no save time;
    // UpdateSeriesComponents then gives it the last save time through FillTimeSaveComboBox.
    TgChartSeriesSpec& s = Series[SeriesCount];
    s.Kind = 0;
    s.ChemicalID = s.EventID = kNoID;
    s.Reserved = -1;
    UpdateSeriesComponents();
    Regenerate = true;
}

// Builds the series title, e.g. "2.  [MODEL] X:  100" with legend "X [model]"; an incomplete
// series is titled "2.  undefined". Defined is kept in step with the title.
void TQuorvantisOutputForm::UpdateSeriesTitle()
{
    const int n = CurrentSeries;
    if (n < 1 || n > SeriesCount)
        return;
    TgChartSeriesSpec& s = Series[n];
    if (SeriesDefinedByRules(s)) {
        QString name, second;
        SeriesNames(s, name, second);
        const QString tag = s.Kind == 1 ? QStringLiteral("[FIELD]") : QStringLiteral("[MODEL]");
        s.Title = QString::number(n) + QStringLiteral(".  ") + tag + QStringLiteral(" ") + name + QStringLiteral(":  ")
                  + second;
        s.LegendTitle = name + QStringLiteral(" ") + tag.toLower();
        s.Defined = true;
    } else {
        s.Title = QString::number(n) + QStringLiteral(".  undefined");
        s.Defined = false;
    }
    ShowSeriesTitle(n);
}

void TQuorvantisOutputForm::UpdateSeriesShowCheckBox()
{
    if (CurrentSeries < 1 || CurrentSeries > SeriesCount)
        return;
    // The show box is enabled only for a series that meets the definition rules.
    EnableSeriesShowCheckBox(SeriesDefinedByRules(Series[CurrentSeries]));
}

// Loads the current series into the definition widgets with their signals blocked, so change
// handlers do not mark the chart stale. An ID no longer found in its list is reset to kNoID. For a
// model series, a Reserved of -1 becomes the last save time. Only the widgets for the series' kind
// stay visible.
void TQuorvantisOutputForm::UpdateSeriesDefinitionComponents()
{
    if (CurrentSeries < 1 || CurrentSeries > SeriesCount)
        return;
    TgChartSeriesSpec& s = Series[CurrentSeries];
    const bool field = s.Kind == 1;
    {
        const QSignalBlocker b1(ModelRadioButton), b2(FieldRadioButton);
        ModelRadioButton->setChecked(!field);
        FieldRadioButton->setChecked(field);
    }
    const QSignalBlocker b3(SoluteComboBox), b4(ChartTimeSaveComboBox), b5(ChemicalComboBox), b6(EventComboBox);
    if (field) {
        SeriesChemLabel->setText(QStringLiteral("Field Analyte"));
        const int c = GetIDIndex(s.ChemicalID, ChemCount, ChemIDs);
        // A chemical that is not found gives index -1, which leaves the combo with no selection.
        ChemicalComboBox->setCurrentIndex(c - 1);
        if (c < 1)
            s.ChemicalID = kNoID;
        const int e = GetIDIndex(s.EventID, EventCount, EventIDs);
        EventComboBox->setCurrentIndex(e - 1);
        if (e < 1)
            s.EventID = kNoID;
    } else {
        SeriesChemLabel->setText(QStringLiteral("Model Solute"));
        const int k = GetSpeciesListPosition(s.ChemicalID, ModelSpecies, SpeciesIndexList, SimulatedSpeciesCount());
        SoluteComboBox->setCurrentIndex(k - 1);
        if (k < 1)
            s.ChemicalID = kNoID;
        // Reserved is passed by reference and is updated when it is below 1.
        FillTimeSaveComboBox(ChartTimeSaveComboBox, s.Reserved);
    }
    s.Defined = SeriesDefinedByRules(s);
    SoluteComboBox->setVisible(!field);
    TimeSaveLabel->setVisible(!field);
    ChartTimeSaveComboBox->setVisible(!field);
    ChemicalComboBox->setVisible(field);
    EventLabel->setVisible(field);
    EventComboBox->setVisible(field);
}

void TQuorvantisOutputForm::SeriesTypeRadioGroupClick(int kind)
{
    if (CurrentSeries < 1 || CurrentSeries > SeriesCount)
        return;
    TgChartSeriesSpec& s = Series[CurrentSeries];
    // Choosing the kind the series already has keeps its choices.
    if (s.Kind == kind)
        return;
    s.Kind = kind;
    // A change of kind discards the earlier choices, since IDs and save times mean different
    // things for model and field series.
    s.ChemicalID = s.EventID = kNoID;
    s.Reserved = -1;
    UpdateSeriesComponents();
    Regenerate = true;
    MarkStale();
}

void TQuorvantisOutputForm::SoluteComboBoxChange(int index)
{
    if (CurrentSeries < 1 || index < 0 || index >= SimulatedSpeciesCount())
        return;
    // The combo index is 0-based, while SpeciesIndexList is 1-based.
    const int species = SpeciesIndexList[static_cast<std::size_t>(index + 1)];
    if (species < 1 || species > MaxModelSpecies)
        return;
    Series[CurrentSeries].ChemicalID = ModelSpecies[static_cast<std::size_t>(species)].ChemID;
    UpdateSeriesTitle();
    UpdateSeriesShowCheckBox();
    Regenerate = true;
    MarkStale();
}

void TQuorvantisOutputForm::ChartTimeSaveComboBoxChange(int index)
{
    if (CurrentSeries < 1 || index < 0)
        return;
    // Stored 1-based, matching the save-time lines that SeriesNames reads.
    Series[CurrentSeries].Reserved = index + 1;
    UpdateSeriesTitle();
    UpdateSeriesShowCheckBox();
    Regenerate = true;
    MarkStale();
}

void TQuorvantisOutputForm::ChemicalComboBoxChange(int index)
{
    if (CurrentSeries < 1 || index < 0 || index >= ChemCount)
        return;
    TgChartSeriesSpec& s = Series[CurrentSeries];
    bool ok = false;
    // A chemical whose units do not fit the chart's concentration unit is refused: the message is
    // shown and the combo silently goes back to the series' previous chemical, or to no selection.
    CheckChemicalUnitsCompatibility(ChemIDs[index + 1], ChartConcUnitID, ok);
    if (!ok) {
        ShowMessage(ChemicalComboBox->itemText(index) + QStringLiteral(" is not compatible with the ")
                    + QStringLiteral("current units (") + EditorConcUnitItem() + QStringLiteral(")."));
        const QSignalBlocker b(ChemicalComboBox);
        ChemicalComboBox->setCurrentIndex(GetIDIndex(s.ChemicalID, ChemCount, ChemIDs) - 1);
        return;
    }
    // ChemIDs is 1-based, hence index + 1.
    s.ChemicalID = ChemIDs[index + 1];
    UpdateSeriesTitle();
    UpdateSeriesShowCheckBox();
    Regenerate = true;
    MarkStale();
}

// ---- chart

void TQuorvantisOutputForm::RebuildOutdatedChartValues()
{
    // Stale outputs: the values shown stay until a run completes.
    if (ModelOutputsStale)
        return;
    if (OutputChartOutdated) {
        // A finished run forces regeneration once; the flag is lowered so later calls rebuild only
        // on Regenerate.
        Regenerate = true;
        OutputChartOutdated = false;
    }
    if (Regenerate) {
        RegenerateAllChartParams();
        Regenerate = false;
    }
}

void TQuorvantisOutputForm::Pg_ChartShow()
{
    TakeNewRun();
    // Stale outputs: the chart is drawn with its series but without points.
    if (ModelOutputsStale) {
        ClearRunValues();
        RefreshChart();
        return;
    }
    RebuildOutdatedChartValues();
    TChartWindowFrame::Pg_ChartShow();
}

void TQuorvantisOutputForm::SetDefaultChartParams()
{
    // The axis titles come from the chart's concentration and length units, which
    // InitializeComponents copies from the model's units.
    SetDefaultTrendChartParams(
        QStringLiteral("Concentration (") + ConcUnitText(ChartConcUnitID) + QStringLiteral(")"),
        QStringLiteral("Distance (")
            + GetUnitNameFromID(LengthUnitName, LengthUnitID, LengthUnitCount, ChartLengthUnitID).trimmed()
            + QStringLiteral(")"));
    Chart.Title.Text = QStringLiteral("Quorvantis Concentration vs. Distance");
}

void TQuorvantisOutputForm::ComputeSeriesValues()
{
    if (ModelOutputsStale)
        return;
    // Chooses the abscissas and stations from the grid cells, then reads each series' values from
    // the readable run folder; with stale outputs nothing is read.
    SelectDataTableColumns(200, GridCellCount, CellStnAssocs, AbscissaValues, Stations, AbscissaCount,
                           GridCellLength);
    StationCount = AbscissaCount;
    QStringList messages;
    FillDataTableSeriesValues(SeriesCount, AbscissaCount, GridCellCount, SimulatedSpeciesCount(), SpeciesIndexList,
                              ModelSpecies, ChartConcUnitID, Stations, Series, ReadableModelRunFolder(), messages);
    // Read messages are shown once each after all series are filled.
    ShowEachOnce(messages);
}

// ---- activation and closing

void TQuorvantisOutputForm::FormActivate()
{
    if (MainForm) {
        TMainForm::SetMenuVisible(MainForm->QuorvantisMenu, true);
        TMainForm::SetMenuVisible(MainForm->DiagramsMenu, false);
        TMainForm::SetMenuVisible(MainForm->PelkDozaRorMenu, false);
    }
    // The menu items follow the stale state before the new run, if any, is taken.
    SetModelOutputMenuItems(ModelOutputsStale);
    ShowNewRun();
    if (ModelOutputsStale)
        ClearRunValues();
    bool any = false;
    for (int cat : kWatchedFlags)
        any = any || RefreshFlags[cat][rwModelInput];
    if (!any)
        return;
    for (int cat : kWatchedFlags)
        RefreshFlags[cat][rwModelInput] = false;
    // The series widgets' events are off while the lists are refilled, so refilling them does not
    // rewrite the current series.
    TurnSeriesComponentEventsOff();
    FillMonitoringEventComboBox();
    FillChemicalComboBox();
    // A field series whose chemical or event left its list becomes undefined.
    for (int n = 1; n <= SeriesCount; ++n) {
        TgChartSeriesSpec& s = Series[n];
        if (s.Kind != 1)
            continue;
        if (GetIDIndex(s.ChemicalID, ChemCount, ChemIDs) < 1)
            s.ChemicalID = kNoID;
        if (GetIDIndex(s.EventID, EventCount, EventIDs) < 1)
            s.EventID = kNoID;
        s.Defined = SeriesDefinedByRules(s);
    }
    FillSeriesListBox();
    TurnSeriesComponentEventsOn();
    UpdateSeriesComponents();
    // Stale outputs: the values are read again once a run has completed.
    Regenerate = ModelOutputsStale;
    if (!ModelOutputsStale)
        RegenerateAllChartParams();
    if (PageControl->currentWidget() == Pg_Chart)
        RefreshChart();
}

void TQuorvantisOutputForm::closeEvent(QCloseEvent* event)
{
    // Lowered first and raised again on every path that keeps the window open.
    QuorvantisOutputFormExists = false;
    if (QuorvantisInputFormExists && QuorvantisInputForm) {
        bool closed = false;
        // Closing the viewer also closes the editor, through the main window when the editor is
        // one of its children.
        if (MainForm && MainForm->FindChild(TChildKind::ModelInput))
            closed = MainForm->CloseChild(TChildKind::ModelInput);
        else
            closed = QuorvantisInputForm->close();
        // The editor may still exist after close returns, e.g. when its save question was
        // cancelled.
        if (!closed || QuorvantisInputFormExists) {
            // The editor's save question was cancelled: both windows stay.
            QuorvantisOutputFormExists = true;
            event->ignore();
            return;
        }
    }
    QuorvantisInputFormIsOpen = false;
    TChartWindowFrame::closeEvent(event);
    // The frame may also refuse the close; the flag then goes back up.
    if (!event->isAccepted())
        QuorvantisOutputFormExists = true;
}

// ============================================================== opening

void QuorvantisOutputFormOpen()
{
    // Only one viewer exists; opening again while it is open does nothing.
    if (QuorvantisOutputFormExists && QuorvantisOutputForm)
        return;
    auto* form = new TQuorvantisOutputForm;
    QuorvantisOutputForm = form;
    QuorvantisOutputFormExists = true;
    // The first initialisation computes the map's extents.
    OutputMapXMin = OutputMapXMax = OutputMapYMin = OutputMapYMax = 0;
    // The model is read after this: the first initialisation is the Output button's.
    if (MainForm) {
        // Every activation of this child runs FormActivate at a command boundary.
        QObject::connect(MainForm, &TMainForm::ChildActivated, form, [form](QWidget* w, TChildKind) {
            if (w == form)
                RunAtCommandBoundary([form] { form->FormActivate(); });
        });
        MainForm->AddMdiChild(form, TChildKind::ModelOutput)->showMaximized();
    } else {
        form->show();
    }
}

void CloseQuorvantisOutputForm()
{
    // Does nothing when no viewer is open.
    if (!QuorvantisOutputFormExists || !QuorvantisOutputForm)
        return;
    if (MainForm && MainForm->FindChild(TChildKind::ModelOutput))
        MainForm->CloseChild(TChildKind::ModelOutput);
    else
        QuorvantisOutputForm->close();
}

void QuorvantisModelRunFinished()
{
    // With no viewer open, only the chart is marked outdated; the first initialisation of a later
    // viewer draws the new run anyway.
    if (QuorvantisOutputFormExists && QuorvantisOutputForm)
        QuorvantisOutputForm->ModelRunFinished();
    else
        OutputChartOutdated = true;
}

void ShowQuorvantisOutputForm()
{
    if (!QuorvantisOutputForm)
        return;
    // Always re-initialises, even when no new run has finished, then brings the viewer to the
    // front.
    QuorvantisOutputForm->InitializeComponents();
    if (MainForm)
        MainForm->BringForward(TChildKind::ModelOutput);
    else
        QuorvantisOutputForm->raise();
}

void RegisterQuorvantisOutputCommands()
{
    // Each command does nothing while no viewer exists.
    RegisterCommand(QStringLiteral("QuorvantisOutputForm.PrintChart"), [] {
        if (QuorvantisOutputForm)
            QuorvantisOutputForm->PrintChart();
    });
    RegisterCommand(QStringLiteral("QuorvantisOutputForm.PrintMap"), [] {
        if (QuorvantisOutputForm)
            QuorvantisOutputForm->PrintMap();
    });
    RegisterCommand(QStringLiteral("QuorvantisOutputForm.ExportDataTable"), [] {
        if (QuorvantisOutputForm)
            QuorvantisOutputForm->ExportDataTable();
    });
    // The save times the viewer and its map list: the editor's list box.
    SetEditorTimeSaveLines([] {
        QStringList lines;
        if (QuorvantisInputForm)
            for (int i = 0; i < QuorvantisInputForm->TimeSaveListBox->count(); ++i)
                lines << QuorvantisInputForm->TimeSaveListBox->item(i)->text();
        return lines;
    });
}

// ------------------------------------------------------------ streamtube map

double OutputMapXMin = 0, OutputMapXMax = 0, OutputMapYMin = 0, OutputMapYMax = 0;

// Shared with the map box through UseZoomLevel; InitializeComponents resets it to 0.
int OutputMapZoomLevel = 0;
double OutputMapPanOffset = 10.0;

namespace {

// The colour DrawLayers uses for contour lines.
constexpr TColor kContourBlue = 0xFF0000;

} // namespace

TOutputMapPaintBox::TOutputMapPaintBox(QWidget* parent) : TMapCanvas(parent)
{
    // The zoom level lives in the global, so it survives re-initialising the box.
    UseZoomLevel(&OutputMapZoomLevel);
    LegendBoxTextLabel = new QLabel(this);
    LegendBoxTextLabel->setObjectName(QStringLiteral("LegendBoxTextLabel"));
    // The hidden label only supplies the legend font in DrawTitleAndLegend.
    LegendBoxTextLabel->hide();
    runTimer_ = new QTimer(this);
    // The timer runs only while a contour or flowpath run is going on, polling every 300 ms.
    runTimer_->setInterval(300);
    connect(runTimer_, &QTimer::timeout, this, [this] { PollRuns(); });
}

TOutputMapPaintBox::~TOutputMapPaintBox() = default;

bool TOutputMapPaintBox::FitExtents(int W, int H, TMapTransform& t, TMapFrame& f) const
{
    return FitStreamtubeMapExtents(W, H, extents_, t, f);
}

void TOutputMapPaintBox::StoreExtents()
{
    // Writes the box's extents back to the globals so that the viewer's next SetExtents keeps the
    // zoom or pan.
    OutputMapXMin = extents_.XMin;
    OutputMapXMax = extents_.XMax;
    OutputMapYMin = extents_.YMin;
    OutputMapYMax = extents_.YMax;
}

void TOutputMapPaintBox::ZoomWindowDone()
{
    // Repainted without computing the levels again.
    StoreExtents();
    PaintMap();
}

void TOutputMapPaintBox::RefreshMap(int saveTimeIndex, int soluteIndex, const QString& title)
{
    // Reported to the message set only when the save time or solute differs from the one shown.
    if (saveTimeIndex != shownTime_ || soluteIndex != shownSolute_)
        messages_.MarkChanged();
    shownTime_ = saveTimeIndex;
    shownSolute_ = soluteIndex;
    title_ = title;
    // A drawn run brings the legend back after ClearRun.
    noRun_ = false;
    QStringList texts;
    const QString folder = ReadableModelRunFolder();
    // Both indices are 1-based; either one below 1 leaves every cell undefined instead of reading
    // files.
    if (saveTimeIndex >= 1 && soluteIndex >= 1)
        CheckStreamtubeSpecs(saveTimeIndex, soluteIndex, folder, GridCellCount, concs_, texts);
    else
        concs_.assign(static_cast<std::size_t>(std::max(GridCellCount, 0)), UndefinedReal);
    for (const QString& t : texts)
        messages_.Add(t);
    PaintMap();
}

void TOutputMapPaintBox::ClearRun()
{
    // Every cell becomes undefined and the legend is hidden until RefreshMap is called again.
    concs_.assign(static_cast<std::size_t>(std::max(GridCellCount, 0)), UndefinedReal);
    noRun_ = true;
    Invalidate();
}

void TOutputMapPaintBox::PrepareLayers()
{
    // Captured here so the legend uses the editor's unit as it is at painting time.
    concUnit_ = EditorConcUnitItem();
    // With unusable extents no layer is loaded, and whatever was loaded before stays.
    if (!MapExtentsUsable(extents_))
        return;
    TPaintMessageScope scope(messages_);
    LoadModelMapLayers(baseMap_, stations_);
    // The contour lines present now; a pending run is started first (it
    // removes the old lines) and the lines are read again when it ends.
    contours_.clear();
    if (ContourLayerShown()) {
        if (ContourRunPending) {
            SetDefaultContourLevels();
            if (RunContourProgram()) {
                contourRunning_ = true;
                runTimer_->start();
            }
        }
        // The lines of a run that failed may be cut short: they are left out.
        const QString bln = ExistingFile(ContourRunFolder() + QStringLiteral("CONTOUR.bln"));
        if (!bln.isEmpty() && ReadRunFolderState(ContourRunFolder()) != TRunState::Failed)
            contours_ = ReadContourLineFile(bln);
    }
    // The track of this model's flowpath run, started first when pending; a
    // run that goes on repaints the map when it ends.
    track_.clear();
    flowpathGridFound_ = false;
    // Only flowpath option 2 uses a track; option 1 draws a straight grid from the source in
    // DrawLayers.
    if (GridDefined && SourceDefined && FlowpathOption == 2) {
        flowpathGridFound_ = ModelFileExists(FlowpathGridFile);
        if (!flowpathGridFound_) {
            ShowMessage(MissingFlowpathGridMessage(FlowpathGridFile.trimmed()));
        } else {
            StartPendingFlowpathRun();
            QString failure;
            if (PollModelFlowpathRun(failure) && ModelFlowpathRunState() == TLineRunState::Failed)
                ShowMessage(FlowpathRunFailedMessage(failure));
            flowRunning_ = ModelFlowpathRunState() == TLineRunState::Running;
            // The timer keeps polling until the flowpath run is over, then PollRuns repaints.
            if (flowRunning_)
                runTimer_->start();
            if (ModelFlowpathRunState() == TLineRunState::Ended)
                track_ = ModelFlowpathTrack();
        }
    }
}

void TOutputMapPaintBox::PaintMap()
{
    // The layers are reloaded before every repaint, so a finished run's lines appear on the next
    // paint.
    PrepareLayers();
    messages_.ShowPending();
    Invalidate();
}

void TOutputMapPaintBox::PollRuns()
{
    bool ended = false;
    QString status;
    // NoStatus means the contour run is still going, or none was started; any other state ends it.
    const TRunState contour = contourRunning_ ? ReadRunFolderState(ContourRunFolder(), &status) : TRunState::NoStatus;
    if (contour != TRunState::NoStatus) {
        contourRunning_ = false;
        ended = true;
        if (contour == TRunState::Failed)
            ShowMessage(QStringLiteral("The contour run failed: ") + status.trimmed());
    }
    // The domain map may have seen the flowpath run end first.
    QString failure;
    if (PollModelFlowpathRun(failure) && ModelFlowpathRunState() == TLineRunState::Failed)
        ShowMessage(FlowpathRunFailedMessage(failure));
    if (flowRunning_ && ModelFlowpathRunState() != TLineRunState::Running) {
        flowRunning_ = false;
        ended = true;
    }
    // The timer stops only when neither run is still going.
    if (!contourRunning_ && !flowRunning_)
        runTimer_->stop();
    // One repaint for whichever runs ended; PrepareLayers then reads their results.
    if (ended)
        PaintMap();
}

void TOutputMapPaintBox::DrawLayers(QPainter* p, const TMapTransform& t, QByteArray* dxf)
{
    // The same drawing serves the screen (painter, no DXF) and DXF export (no painter).
    TModelMapPen pen;
    pen.Canvas = p;
    pen.Dxf = dxf;
    pen.ToDxf = dxf != nullptr;
    // Station symbols and labels are drawn only on screen, never into DXF.
    if (p && !dxf && (ShowStnLabels || ShowStnSymbols))
        DrawStationSymbolsAndLabels(*p, 4, 4, ShowStnSymbols, ShowStnLabels, t, stations_,
                                    {SiteMapLabelFont().ToQFont(), SiteMapLabelFont().ToQColor()});
    // Read only while the layer is shown.
    pen.Color = kContourBlue;
    pen.Width = 1;
    DrawContourLines(pen, t, contours_);
    // Without both a grid and a source, only contours and stations are drawn.
    if (!GridDefined || !SourceDefined)
        return;
    pen.Color = clBlack;
    pen.Width = 1;
    // A straight grid needs flowpath option 1 and a GridLength above -1e30; a variable grid needs
    // option 2, the grid file found and a track of at least two points.
    if (FlowpathOption == 1 && GridLength > -1e30)
        DrawStraightConcGrid(GridCellCount, pen, GridWidth, GridCellLength, FlowpathAngle, SourceX, SourceY, t,
                             StreamtubeIntervals, StreamtubeIntervalCount, concs_);
    else if (FlowpathOption == 2 && flowpathGridFound_ && track_.size() >= 2)
        DrawVariableConcGrid(GridCellCount, pen, GridWidth, GridCellLength, GridLength, track_, t,
                             StreamtubeIntervals, StreamtubeIntervalCount, concs_);
}

// The title is centred above the frame. factor is 1 on screen and 2 when printing, scaling the
// title gap and the legend metrics. No legend is drawn when no run is shown.
void TOutputMapPaintBox::DrawTitleAndLegend(QPainter& p, int W, const TMapFrame& f, int factor)
{
    const QFont titleFont = SiteMapTitleMapFont().Font;
    const QFontMetrics fm(titleFont, p.device());
    p.setPen(SiteMapTitleMapFont().Color);
    DrawCenteredLabel(p, title_, titleFont, (f.Left + f.Right) / 2, f.Top - fm.height() - 10 * factor);
    if (noRun_)
        return;
    DrawIntervalLegend(p, f.Right, f.Top, f.Bottom, static_cast<int>(std::trunc(0.85 * W)),
                       TLegendMetrics{}.Scaled(factor), LegendBoxTextLabel->font(), concUnit_, StreamtubeIntervals,
                       StreamtubeIntervalCount);
}

void TOutputMapPaintBox::DrawMapBody(QPainter& p, int W, int H, const TMapTransform& t, const TMapFrame& f)
{
    // The base map comes first, so the layers are drawn over it.
    if (ModelBaseMapDefined && !baseMap_.IsEmpty()) {
        const TMapFont textFont = BaseMapTextMapFont();
        DrawBaseMap(baseMap_, p, static_cast<int>(std::trunc(0.55 * W)), t, extents_.XMax - extents_.XMin,
                    textFont.Font, textFont.Color);
        DrawMapFrameAndMargins(p, 0, 0, W, H, f, clBlack, clWhite, 0);
    }
    DrawLayers(&p, t, nullptr);
    DrawMapFrameAndMargins(p, 0, 0, W, H, f, clBlack, clWhite, 0);
}

bool TOutputMapPaintBox::RenderMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f)
{
    // Nothing is painted when the extents cannot be fitted to W by H.
    if (!FitExtents(W, H, t, f))
        return false;
    TPaintMessageScope scope(messages_);
    DrawFilledRectangle(p, clBlack, clWhite, 0, 0, W, H, 0);
    DrawMapBody(p, W, H, t, f);
    DrawTitleAndLegend(p, W, f, 1);
    DrawMapFrame(p, 0, 0, W, H, clBlack, 0);
    // Messages raised while painting are shown later, outside the paint.
    messages_.ShowPendingLater(this);
    return true;
}

// Unlike RenderMap, draws no background fill and no outer frame, and uses the doubled title and
// legend scale.
bool TOutputMapPaintBox::PrintMapOn(QPainter& p, int W, int H)
{
    TMapTransform t;
    TMapFrame f;
    if (!FitExtents(W, H, t, f))
        return false;
    TPaintMessageScope scope(messages_);
    DrawMapBody(p, W, H, t, f);
    DrawTitleAndLegend(p, W, f, 2);
    return true;
}

bool TOutputMapPaintBox::PrintMap(QPrinter& printer)
{
    if (!MapExtentsUsable(extents_))
        return false;
    // The page is laid out in the screen's resolution, so that the pixel
    // sizes of symbols and legend boxes keep their size on paper.
    const int resolution = printer.resolution();
    printer.setResolution(logicalDpiX());
    QPainter p;
    if (!p.begin(&printer)) {
        // The printer's resolution is restored on every path, including a failed begin.
        printer.setResolution(resolution);
        ShowMessage(QStringLiteral("The streamtube map could not be printed - the printer is not available."));
        return false;
    }
    bool printed = false;
    {
        WaitCursor wait;
        printed = PrintMapOn(p, printer.width(), printer.height());
    }
    const bool ended = p.end();
    printer.setResolution(resolution);
    messages_.ShowPending();
    // True only when both the drawing and ending the print job succeeded.
    return printed && ended;
}

QByteArray TOutputMapPaintBox::MapDxf()
{
    // The layers are written with no painter and a default transform; ModelMapDxf supplies the
    // extents and messages.
    return ModelMapDxf(extents_, messages_, [this](QByteArray& F) { DrawLayers(nullptr, TMapTransform{}, &F); });
}

void TOutputMapPaintBox::ExportMapToDXF()
{
    // Nothing is exported while the extents are unusable.
    if (!MapExtentsUsable(extents_))
        return;
    ExportModelMapDxf([this] { return MapDxf(); });
}

void TOutputMapPaintBox::ShowPopupMenu(const QPoint& globalPos)
{
    // Does nothing until the viewer sets OnPopup in BuildOutputMapPopupMenu.
    if (OnPopup)
        OnPopup(globalPos);
}

// ---- the viewer's map commands

void TQuorvantisOutputForm::BuildOutputMapPopupMenu()
{
    OutputMapPopupMenu = new QMenu(this);
    OutputMapPopupMenu->setObjectName(QStringLiteral("OutputMapPopupMenu"));
    OMPM_PrinterSetup = OutputMapPopupMenu->addAction(QStringLiteral("Printer Set&up"));
    OMPM_Print = OutputMapPopupMenu->addAction(QStringLiteral("&Print"));
    OutputMapPopupMenu->addSeparator();
    OMPM_Export = OutputMapPopupMenu->addAction(QStringLiteral("E&xport"));
    OutputMapPopupMenu->addSeparator();
    SMPM_Close = OutputMapPopupMenu->addAction(QStringLiteral("&Close"));
    connect(OMPM_PrinterSetup, &QAction::triggered, this, [this] { HM_PrinterSetupClick(); });
    connect(OMPM_Print, &QAction::triggered, this, [this] { RunAtCommandBoundary([this] { PrintMap(); }); });
    connect(OMPM_Export, &QAction::triggered, this,
            [this] { RunAtCommandBoundary([this] { ExportMapToDXF(); }); });
    connect(SMPM_Close, &QAction::triggered, this, [this] { HM_CloseClick(); });
    // The map box hands right clicks to this menu at the global position.
    OutputMapPaintBox->OnPopup = [this](const QPoint& at) { OutputMapPopupMenu->popup(at); };
}

void TQuorvantisOutputForm::PrepareMapState()
{
    // Showing the Contours page takes a new run, refills the choices and re-reads the map before
    // it is printed or exported.
    Pg_ContoursShow();
}

bool TQuorvantisOutputForm::PrintMap(QPrinter& printer)
{
    PrepareMapState();
    return OutputMapPaintBox->PrintMap(printer);
}

void TQuorvantisOutputForm::PrintMap()
{
    PrepareMapState();
    // Unusable extents end the command before any printer dialog is shown.
    if (!MapExtentsUsable(OutputMapPaintBox->Extents()))
        return;
    // A cancelled dialog prints nothing.
    if (!pd::printDialog(Printer.get()))
        return;
    OutputMapPaintBox->PrintMap(*Printer);
}

void TQuorvantisOutputForm::ExportMapToDXF()
{
    PrepareMapState();
    OutputMapPaintBox->ExportMapToDXF();
}
