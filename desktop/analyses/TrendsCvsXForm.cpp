/*
 * Implements the concentration-versus-distance window on the shared chart frame, handing most work
 * to frame and trend helpers that are given FlowpathTemplateID. The constructor routes every
 * template combo change through RunAtCommandBoundary. A new station template choice updates
 * FlowpathTemplateID, then either rebuilds the chart at once when the chart page is showing or
 * flags it for regeneration. Computing values, drawing the data grid and writing or reading chart
 * files all pass the flowpath id along. Opening a saved chart refills the combos, restores the
 * read templates, rechecks the series and recomputes their values.
 */
#include "TrendsCvsXForm.h"

#include "ChartControls.h"
#include "ChartFiles.h"
#include "Commands.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "TrendUtils.h"
#include "Units.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

TTrendsCvsXForm* TrendsCvsXForm = nullptr;

namespace {

// The code treats this id, like an empty one, as no flowpath template chosen.
const QString kNoID = QStringLiteral("00000");

// Name of a length unit id, looked up in the loaded length-unit lists and trimmed, for axis titles
// and grid headings.
QString LengthUnitText(const QString& id)
{
    return GetUnitNameFromID(LengthUnitName, LengthUnitID, LengthUnitCount, id).trimmed();
}

} // namespace

TTrendsCvsXForm::TTrendsCvsXForm(QWidget* parent) : TChartWindowFrame(TChartWindowKind::CvsX, parent)
{
    setObjectName(QStringLiteral("TrendsCvsXForm"));
    setWindowTitle(QStringLiteral("Trend Analysis:  C vs. X"));
    ConnectTemplateEditButtons([this](bool fromChartPage) { SB_EditStnTemplateClick(fromChartPage); });
    // Wraps each handler so it runs through RunAtCommandBoundary instead of directly inside the Qt
    // signal.
    auto cmd = [](std::function<void()> fn) { return [fn] { RunAtCommandBoundary(fn); }; };
    // Both station template combos share one handler, which is told which of them changed.
    for (QComboBox* c : {StnTemplateComboBox, ChartStnTemplateComboBox})
        connect(c, &QComboBox::currentIndexChanged, this, cmd([this, c] { StnTemplateComboBoxChange(c); }));
    connect(ChemTemplateComboBox, &QComboBox::currentIndexChanged, this, cmd([this] { ChemTemplateComboBoxChange(); }));
}

void TTrendsCvsXForm::FormCreate()
{
    CreateNewChartFormSettings();
}

void TTrendsCvsXForm::TrendsCvsXFormOpen()
{
    OpenOneChartWindow(TrendsCvsXForm, TrendsCvsXFormIsOpen, TChildKind::CvsX);
}

void RegisterTrendsCvsXCommands()
{
    RegisterCommand(QStringLiteral("TrendsCvsXFormOpen"), [] { TTrendsCvsXForm::TrendsCvsXFormOpen(); });
}

void TTrendsCvsXForm::FormClosed()
{
    ForgetChartWindow(this, TrendsCvsXForm, TrendsCvsXFormIsOpen);
}

// ============================================================== templates

void TTrendsCvsXForm::FillStnTemplateComboBox()
{
    // Blocked signals keep clearing and refilling from firing StnTemplateComboBoxChange partway
    // through.
    const QSignalBlocker b1(StnTemplateComboBox), b2(ChartStnTemplateComboBox);
    StnTemplateComboBox->clear();
    ChartStnTemplateComboBox->clear();
    int selected = -1, byDefault = -1;
    // ReadTemplateList fills the combo and reports the current and default positions; on failure
    // both combos stay empty.
    if (!ReadTemplateList(StnTemplateComboBox, TemplateIDs, QStringLiteral("TMP_FLWP.dbf"), "TMF_DESC", "TMF_ID",
                          FlowpathTemplateID, selected, &byDefault))
        return;
    if (StnTemplateComboBox->count() == 0) {
        FlowpathTemplateID = kNoID;
        ShowMessage(QStringLiteral("You must specify a monitoring station flowpath before evaluating C vs. X trends."));
        return;
    }
    // With no current template the default entry is taken; otherwise an unmatched id falls to the
    // last entry, e.g. index 2 of three templates.
    if (selected < 0 && (FlowpathTemplateID == kNoID || FlowpathTemplateID.isEmpty()))
        selected = byDefault;
    if (selected < 0)
        selected = StnTemplateComboBox->count() - 1;
    StnTemplateComboBox->setCurrentIndex(selected);
    // TemplateIDs starts at 1, so combo index 0 maps to TemplateIDs[1].
    FlowpathTemplateID = TemplateIDs[size_t(selected) + 1];
    // The chart page combo mirrors the settings combo's items and selection.
    CopyComboBoxItems(StnTemplateComboBox, ChartStnTemplateComboBox);
    ChartStnTemplateComboBox->setCurrentIndex(selected);
}

void TTrendsCvsXForm::FillChemTemplateComboBox()
{
    FillChemTemplateList(ChemTemplateComboBox, ChemTemplateIDs, ChemTemplateID);
}

void TTrendsCvsXForm::StnTemplateComboBoxChange(QComboBox* sender)
{
    if (!TakeTemplateChoice(sender, TemplateIDs, FlowpathTemplateID, QStringLiteral("TMP_FLWP.dbf"), QStringLiteral("TMF_ID"),
                            {StnTemplateComboBox, ChartStnTemplateComboBox}))
        return;
    Modified = true;
    // On the chart page the chart is rebuilt now and the regenerate flag cleared; elsewhere
    // regeneration waits for the chart page.
    if (PageControl->currentWidget() == Pg_Chart) {
        RegenerateAllChartParams();
        Regenerate = false;
        RefreshChart();
    } else {
        Regenerate = true;
        MarkStale();
    }
}

// ============================================================== chart values

void TTrendsCvsXForm::SetDefaultChartParams()
{
    SetDefaultTrendChartParams(QStringLiteral("Concentration (") + ConcUnitText(ChartConcUnitID) + QStringLiteral(")"),
                               QStringLiteral("Distance (") + LengthUnitText(ChartLengthUnitID) + QStringLiteral(")"));
}

void TTrendsCvsXForm::ComputeSeriesValues()
{
    ComputeFlowpathSeriesValues(FlowpathTemplateID);
}

// ============================================================== data grid

void TTrendsCvsXForm::DrawDataGrid()
{
    DrawFlowpathDataGrid(FlowpathTemplateID, LengthUnitText(ChartLengthUnitID));
}

void TTrendsCvsXForm::DrawDataGridStationValues()
{
    DrawFlowpathDataGridStationValues(FlowpathTemplateID, LengthUnitText(ChartLengthUnitID));
}

void TTrendsCvsXForm::DrawDataGridConcValues()
{
    // Without a flowpath template there are no stations to put values against.
    if (FlowpathTemplateID == kNoID || FlowpathTemplateID.isEmpty())
        return;
    FillCvsXSeriesValues(SeriesCount, StationCount, Series, ChartConcUnitID, Stations);
    DrawFlowpathDataGridConcTexts(false);
}

// ============================================================== chart file

void TTrendsCvsXForm::WriteChartFile(TTextWriter& F)
{
    WriteCvsXChartFile(F, Chart, Legend, Series, SeriesCount, FlowpathTemplateID, ChemTemplateID, ChartConcUnitID,
                       ChartLengthUnitID);
}

bool TTrendsCvsXForm::ReadChartFile(TTextReader& F)
{
    ReadCvsXChartFile(F, Chart, Legend, Series, SeriesCount, FlowpathTemplateID, ChemTemplateID, ChartConcUnitID,
                      ChartLengthUnitID);
    // Reading counts as successful unless a table failed to open.
    return !TableOpenError;
}

void TTrendsCvsXForm::ModifyFormComponentsForOpenedChart()
{
    TChartWindowFrame::ModifyFormComponentsForOpenedChart();
    WaitCursor wait;
    // The templates select the read ids (the first item for one no longer there).
    {
        // Kept because FillStnTemplateComboBox may overwrite FlowpathTemplateID.
        const QString wanted = FlowpathTemplateID;
        FillStnTemplateComboBox();
        SelectReadTemplate(wanted, FlowpathTemplateID, {StnTemplateComboBox, ChartStnTemplateComboBox});
        FillChemTemplateComboBox();
    }
    ShowChartUnits(true);
    // Series component events stay off while the chemical and event combos are refilled, so their
    // change handlers do not run on the refill.
    TurnSeriesComponentEventsOff();
    FillChemicalComboBox();
    FillEventComboBox();
    TurnSeriesComponentEventsOn();
    CheckChemIDsForAllSeries();
    CheckEventIDsForAllSeries();
    DropIncompatibleChemicals();
    ComputeSeriesValues();
    EndOpenedChart();
}
