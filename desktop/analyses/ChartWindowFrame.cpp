/*
 * Builds and runs a chart window shared by several chart kinds. The kind picks which controls show
 * (ChartFrameElementsOf) and the file dialog values (ChartFileValuesOf). The user defines up to
 * MaxChartSeries series on the Series page (chemical, event, line and symbol), reads their values
 * on the Data page, and sees and styles the drawing on the Chart page, whose property tabs edit
 * Chart and Legend. Each edit sets Modified and calls MarkStale. RefreshChart computes a stored
 * drawing from Chart and Series, and the paint handler only draws that stored copy, posting a
 * refresh when it is stale. Series are 1-based in Series[] while list rows are 0-based, and
 * RefreshFlags tells activation which project lists changed.
 */
#include "ChartWindowFrame.h"

#include "ChartControls.h"
#include "CheckOnLeaving.h"
#include "ComboItemDrawing.h"
#include "Commands.h"
#include "DialogSeam.h"
#include "GeneralUtils.h"
#include "KeyFilters.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "RefreshFlags.h"
#include "StringGrid.h"
#include "TableExport.h"
#include "TextRoom.h"
#include "TrendUtils.h"
#include "Units.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The id meaning "none chosen" for chemicals, events and templates. A series holding it as its
// chemical, or as its event where events are shown, is undefined.
const QString kNoID = QStringLiteral("00000");

// The categories a window watches, in the order activation consumes them.
const int kWatched[] = {rcStations, rcStationCoords, rcFlowpathTemplates, rcChemicalTemplates, rcChemicals,
                        rcChemistryEvents};

} // namespace

// A small boxed colour swatch. It reacts to clicks only through OnChartPanelClick, and its colour
// is set through SetPanelColor.
QFrame* NewChartColorPanel(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::Box);
    f->setFixedSize(32, 20);
    f->setAutoFillBackground(true);
    f->setCursor(Qt::PointingHandCursor);
    return f;
}

namespace {

// A frame that runs `fn` when pressed.
class TClickFilter : public QObject {
public:
    TClickFilter(QObject* parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
    // Consumes mouse releases and runs fn through RunAtCommandBoundary. Every other event passes
    // on, so presses still reach the frame and the action happens on release.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease) {
            RunAtCommandBoundary(fn_);
            return true;
        }
        return false;
    }

private:
    std::function<void()> fn_;
};

} // namespace

// The filter is parented to the panel, so Qt deletes it together with the panel.
void OnChartPanelClick(QFrame* panel, std::function<void()> fn)
{
    panel->installEventFilter(new TClickFilter(panel, std::move(fn)));
}

// Starts from the TChartFrameElements defaults, all kept for C vs X, and switches off what each
// kind lacks. RefreshColumn picks the column of RefreshFlags the window reads: 2 for C vs T, 3 for
// tracer, 4 for Buschek and rwModelInput for model output.
TChartFrameElements ChartFrameElementsOf(TChartWindowKind kind)
{
    TChartFrameElements e;
    switch (kind) {
    case TChartWindowKind::CvsX: break;
    case TChartWindowKind::CvsT:
        e.LengthUnits = e.SeriesEvent = e.StationRows = false;
        e.RefreshColumn = 2;
        break;
    case TChartWindowKind::Tracer:
    case TChartWindowKind::Buschek:
        e.DataPageShown = e.ApplyButtons = e.TableExport = false;
        e.RefreshColumn = kind == TChartWindowKind::Tracer ? 3 : 4;
        break;
    case TChartWindowKind::ModelOutput:
        e.ChartFile = e.Templates = e.ConcUnits = e.LengthUnits = e.SeriesChemical = e.SeriesEvent = false;
        e.StationRows = e.DataPageShown = e.TableExport = false;
        e.RefreshColumn = rwModelInput;
        break;
    }
    return e;
}

// Per kind, gives the value passed as RegistryValue to the file dialogs, the default extension,
// the dialog filter and the default chart title. Model output gets an empty set; its ChartFile
// element is off, so it never saves.
TChartFileValues ChartFileValuesOf(TChartWindowKind kind)
{
    switch (kind) {
    case TChartWindowKind::CvsX:
        return {"LastCvsXChart", "cx", "C vs X Chart (*.cx)|*.cx|All Files (*.*)|*.*", "Concentration vs. Distance"};
    case TChartWindowKind::CvsT:
        return {"LastCvsTChart", "ct", "C vs T Chart (*.ct)|*.ct|All Files (*.*)|*.*", "Concentration vs. Time"};
    case TChartWindowKind::Tracer:
        return {"LastTracerChart", "fot", "Conservative Tracer Chart (*.fot)|*.fot|All Files (*.*)|*.*",
                "Corrected-Concentration vs. Travel Time"};
    case TChartWindowKind::Buschek:
        return {"LastBuschekChart", "fob", "Buschek & Alcantar Chart (*.fob)|*.fob|All Files (*.*)|*.*",
                "Concentration vs. Distance"};
    case TChartWindowKind::ModelOutput: break;
    }
    return {};
}

// Replaces the number before the first '.', skipping the dot and the two characters after it,
// which titles made here fill with spaces. For example, "3.  PCE:  Event" with 2 gives "2.  PCE:
// Event". A title with no dot is kept whole after the new number.
QString RenumberSeriesTitle(const QString& title, int number)
{
    const int dot = title.indexOf(QLatin1Char('.'));
    const QString rest = dot < 0 ? title : title.mid(dot + 3);
    return QString::number(number) + QStringLiteral(".  ") + rest;
}

// ============================================================== construction

TChartWindowFrame::TChartWindowFrame(TChartWindowKind kind, QWidget* parent)
    : QWidget(parent), Kind(kind), Elements(ChartFrameElementsOf(kind)), FileValues(ChartFileValuesOf(kind))
{
    // Qt deletes the window once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // The high-resolution printer lives as long as the window; Printer Setup and Print Chart both
    // use it.
    Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Controls are built before they are connected, because ConnectControls reads the pointers
    // BuildControls sets.
    BuildControls();
    ConnectControls();
}

// closing_ is set first, so the editingFinished and leave checks that clearFocus triggers find the
// window closing and change nothing.
TChartWindowFrame::~TChartWindowFrame()
{
    // The box with the focus is left while the window still exists.
    closing_ = true;
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
}

// Builds the Series, Data and Chart pages, the chart property tabs and the menus. Optional groups
// are created for every kind and only hidden per Elements, so each control pointer is valid
// whatever the kind.
void TChartWindowFrame::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setReadOnly(true);
    top->addWidget(FileNameEdit);
    PageControl = new QTabWidget(this);
    // Stretch 1 gives the page tabs all spare height below the file name box.
    top->addWidget(PageControl, 1);

    // ---- Series page
    Pg_Series = new QWidget;
    PageControl->addTab(Pg_Series, QStringLiteral("Series"));
    auto* sl = new QGridLayout(Pg_Series);
    auto* filter = new QGroupBox(QStringLiteral("Flowpath / Chemical Filter"), Pg_Series);
    auto* fl = new QGridLayout(filter);
    StnTemplateComboBox = new QComboBox(filter);
    ChemTemplateComboBox = new QComboBox(filter);
    SB_EditStnTemplate = new QToolButton(filter);
    SB_EditStnTemplate->setText(QStringLiteral("..."));
    SB_EditStnTemplate->setToolTip(QStringLiteral("Edit flowpath templates"));
    SB_EditChemTemplate = new QToolButton(filter);
    SB_EditChemTemplate->setText(QStringLiteral("..."));
    fl->addWidget(new QLabel(QStringLiteral("Flowpath Template:"), filter), 0, 0);
    fl->addWidget(StnTemplateComboBox, 0, 1);
    fl->addWidget(SB_EditStnTemplate, 0, 2);
    fl->addWidget(new QLabel(QStringLiteral("Chemical Template:"), filter), 1, 0);
    fl->addWidget(ChemTemplateComboBox, 1, 1);
    fl->addWidget(SB_EditChemTemplate, 1, 2);
    sl->addWidget(filter, 0, 0);
    // Elements.Templates is off only for model output, so the filter group is hidden there.
    filter->setVisible(Elements.Templates);
    TabChain({StnTemplateComboBox, SB_EditStnTemplate, ChemTemplateComboBox, SB_EditChemTemplate});

    auto* units = new QGroupBox(QStringLiteral("Units"), Pg_Series);
    auto* ul = new QGridLayout(units);
    ConcUnitsComboBox = new QComboBox(units);
    LengthUnitsComboBox = new QComboBox(units);
    ul->addWidget(new QLabel(QStringLiteral("Concentration:"), units), 0, 0);
    ul->addWidget(ConcUnitsComboBox, 0, 1);
    auto* distLabel = new QLabel(QStringLiteral("Distance:"), units);
    ul->addWidget(distLabel, 1, 0);
    ul->addWidget(LengthUnitsComboBox, 1, 1);
    distLabel->setVisible(Elements.LengthUnits);
    LengthUnitsComboBox->setVisible(Elements.LengthUnits);
    sl->addWidget(units, 1, 0);
    units->setVisible(Elements.ConcUnits);

    auto* seriesBox = new QGroupBox(QStringLiteral("Chart Series"), Pg_Series);
    auto* cl = new QGridLayout(seriesBox);
    SeriesListBox = new QListWidget(seriesBox);
    AddBtn = new QPushButton(QStringLiteral("Add"), seriesBox);
    DeleteBtn = new QPushButton(QStringLiteral("Delete"), seriesBox);
    SB_Up = new QToolButton(seriesBox);
    SB_Up->setArrowType(Qt::UpArrow);
    SB_Up->setToolTip(QStringLiteral("Move item up the list"));
    SB_Down = new QToolButton(seriesBox);
    SB_Down->setArrowType(Qt::DownArrow);
    SB_Down->setToolTip(QStringLiteral("Move item down the list"));
    cl->addWidget(SeriesListBox, 0, 0, 6, 1);
    cl->addWidget(AddBtn, 0, 1);
    cl->addWidget(DeleteBtn, 1, 1);
    cl->addWidget(SB_Up, 2, 1);
    cl->addWidget(SB_Down, 3, 1);
    SeriesLabel = new QLabel(QStringLiteral("Series:"), seriesBox);
    SeriesNameEdit = new QLineEdit(seriesBox);
    SeriesNameEdit->setReadOnly(true);
    cl->addWidget(SeriesLabel, 0, 2);
    cl->addWidget(SeriesNameEdit, 0, 3, 1, 2);

    DefinitionGroupBox = new QGroupBox(QStringLiteral("Definition"), seriesBox);
    auto* dl = new QGridLayout(DefinitionGroupBox);
    ChemicalComboBox = new QComboBox(DefinitionGroupBox);
    EventComboBox = new QComboBox(DefinitionGroupBox);
    SeriesShowCheckBox = new QCheckBox(QStringLiteral("Show Series?"), DefinitionGroupBox);
    dl->addWidget(new QLabel(QStringLiteral("Chemical:"), DefinitionGroupBox), 0, 0);
    dl->addWidget(ChemicalComboBox, 0, 1);
    auto* eventLabel = new QLabel(QStringLiteral("Event:"), DefinitionGroupBox);
    dl->addWidget(eventLabel, 1, 0);
    dl->addWidget(EventComboBox, 1, 1);
    dl->addWidget(SeriesShowCheckBox, 2, 1);
    eventLabel->setVisible(Elements.SeriesEvent);
    EventComboBox->setVisible(Elements.SeriesEvent);
    cl->addWidget(DefinitionGroupBox, 1, 2, 2, 3);

    SeriesLineGroupBox = new QGroupBox(QStringLiteral("Series Line"), seriesBox);
    auto* ll = new QHBoxLayout(SeriesLineGroupBox);
    SeriesLinesCheckBox = new QCheckBox(QStringLiteral("Show?"), SeriesLineGroupBox);
    SeriesLineColorPanel = NewChartColorPanel(SeriesLineGroupBox);
    SeriesLineStyleComboBox = new QComboBox(SeriesLineGroupBox);
    // The line style delegate draws each style in the current series' colour and width, or in
    // black at width 1 when there is no series.
    SeriesLineStyleComboBox->setItemDelegate(new TLineStyleItemDelegate(
        [this] { return CurrentSeries > 0 ? Series[CurrentSeries].LineColor : clBlack; },
        [this] { return CurrentSeries > 0 ? Series[CurrentSeries].LineWidth : 1; }, SeriesLineStyleComboBox));
    SB_LineWeightUp = new QToolButton(SeriesLineGroupBox);
    SB_LineWeightUp->setText(QStringLiteral("+"));
    SB_LineWeightUp->setToolTip(QStringLiteral("Increase line thickness"));
    SB_LineWeightDown = new QToolButton(SeriesLineGroupBox);
    SB_LineWeightDown->setText(QStringLiteral("-"));
    SB_LineWeightDown->setToolTip(QStringLiteral("Decrease line thickness"));
    for (QWidget* w : std::initializer_list<QWidget*>{SeriesLinesCheckBox, SeriesLineColorPanel,
                                                       SeriesLineStyleComboBox, SB_LineWeightUp, SB_LineWeightDown})
        ll->addWidget(w);
    cl->addWidget(SeriesLineGroupBox, 3, 2, 1, 3);

    SeriesSymbolGroupBox = new QGroupBox(QStringLiteral("Series Symbol"), seriesBox);
    auto* yl = new QHBoxLayout(SeriesSymbolGroupBox);
    SymColorPanel = NewChartColorPanel(SeriesSymbolGroupBox);
    SymSameAsLineColor = new QCheckBox(QStringLiteral("Line Color?"), SeriesSymbolGroupBox);
    SymShapeComboBox = new QComboBox(SeriesSymbolGroupBox);
    // Symbol previews use the line colour while ShowSymbols, the same-as-line flag, is set, and
    // the symbol colour otherwise.
    SymShapeComboBox->setItemDelegate(new TSymbolItemDelegate(
        SymShapeComboBox,
        [this] {
            if (CurrentSeries < 1)
                return clBlack;
            const TgChartSeriesSpec& s = Series[CurrentSeries];
            return s.ShowSymbols ? s.LineColor : s.SymbolColor;
        },
        SymShapeComboBox));
    yl->addWidget(SymColorPanel);
    yl->addWidget(SymSameAsLineColor);
    yl->addWidget(SymShapeComboBox);
    cl->addWidget(SeriesSymbolGroupBox, 4, 2, 1, 3);

    MCLGroupBox = new QGroupBox(QStringLiteral("MCL Line"), seriesBox);
    auto* ml = new QHBoxLayout(MCLGroupBox);
    ShowMCLCheckBox = new QCheckBox(QStringLiteral("Show?"), MCLGroupBox);
    ml->addWidget(ShowMCLCheckBox);
    cl->addWidget(MCLGroupBox, 5, 2, 1, 3);
    // The series box spans three rows of column 1, which takes all spare width.
    sl->addWidget(seriesBox, 0, 1, 3, 1);
    sl->setColumnStretch(1, 1);

    // ---- Data page
    Pg_Data = new QWidget;
    PageControl->addTab(Pg_Data, QStringLiteral("Data"));
    auto* pl = new QGridLayout(Pg_Data);
    DataUnitsBox = new QGroupBox(QStringLiteral("Units"), Pg_Data);
    auto* dul = new QGridLayout(DataUnitsBox);
    ConcUnitsComboBox2 = new QComboBox(DataUnitsBox);
    LengthUnitsComboBox2 = new QComboBox(DataUnitsBox);
    dul->addWidget(new QLabel(QStringLiteral("Concentration:"), DataUnitsBox), 0, 0);
    dul->addWidget(ConcUnitsComboBox2, 0, 1);
    auto* dist2 = new QLabel(QStringLiteral("Distance:"), DataUnitsBox);
    dul->addWidget(dist2, 1, 0);
    dul->addWidget(LengthUnitsComboBox2, 1, 1);
    dist2->setVisible(Elements.LengthUnits);
    LengthUnitsComboBox2->setVisible(Elements.LengthUnits);
    DataUnitsBox->setVisible(Elements.ConcUnits);
    pl->addWidget(DataUnitsBox, 0, 0);
    auto* dataApply = new QGroupBox(QStringLiteral("Apply to All Series"), Pg_Data);
    auto* dal = new QGridLayout(dataApply);
    DataApplyChemComboBox = new QComboBox(dataApply);
    DataApplyEventComboBox = new QComboBox(dataApply);
    dal->addWidget(new QLabel(QStringLiteral("Chemical:"), dataApply), 0, 0);
    dal->addWidget(DataApplyChemComboBox, 0, 1);
    dal->addWidget(new QLabel(QStringLiteral("Event:"), dataApply), 1, 0);
    dal->addWidget(DataApplyEventComboBox, 1, 1);
    DataApplyEventComboBox->setVisible(Elements.SeriesEvent);
    dataApply->setVisible(Elements.SeriesChemical);
    pl->addWidget(dataApply, 1, 0);
    DataGridGroupBox = new QGroupBox(QStringLiteral("Series Concentration Data"), Pg_Data);
    auto* gl = new QVBoxLayout(DataGridGroupBox);
    // The grid has no headers and no editing; titles are written into its first rows as ordinary
    // cells.
    DataGrid = new TStringGrid(DataGridGroupBox);
    DataGrid->horizontalHeader()->hide();
    DataGrid->verticalHeader()->hide();
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gl->addWidget(DataGrid);
    pl->addWidget(DataGridGroupBox, 0, 1, 3, 1);
    pl->setColumnStretch(1, 1);

    // ---- Chart page
    Pg_Chart = new QWidget;
    PageControl->addTab(Pg_Chart, QStringLiteral("Chart"));
    auto* chl = new QHBoxLayout(Pg_Chart);
    auto* left = new QWidget(Pg_Chart);
    // 290 is only the starting width. FitChartPropertyPanel widens the panel to fit the title
    // boxes and sets ChartLeftMargin from the result.
    left->setFixedWidth(290);
    ChartPropertyPanel = left;
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    ChartPages = new QTabWidget(left);
    lv->addWidget(ChartPages, 1);
    chl->addWidget(left);
    ChartPanel = new QWidget(Pg_Chart);
    auto* cpl = new QVBoxLayout(ChartPanel);
    cpl->setContentsMargins(0, 0, 0, 0);
    PaintBox = new TChartPaintBox(ChartPanel);
    PaintBox->setMinimumSize(300, 200);
    cpl->addWidget(PaintBox);
    chl->addWidget(ChartPanel, 1);

    Pg_Titles = new QWidget;
    ChartPages->addTab(Pg_Titles, QStringLiteral("Titles"));
    auto* tl = new QGridLayout(Pg_Titles);
    ChartTitleEdit = new QLineEdit(Pg_Titles);
    XTitleEdit = new QLineEdit(Pg_Titles);
    YTitleEdit = new QLineEdit(Pg_Titles);
    ChartTitleFontBtn = new QPushButton(QStringLiteral("Chart Title"), Pg_Titles);
    AxisTitleFontBtn = new QPushButton(QStringLiteral("Axis Titles"), Pg_Titles);
    tl->addWidget(new QLabel(QStringLiteral("Chart Title:"), Pg_Titles), 0, 0);
    tl->addWidget(ChartTitleEdit, 0, 1);
    tl->addWidget(new QLabel(QStringLiteral("X-axis Title:"), Pg_Titles), 1, 0);
    tl->addWidget(XTitleEdit, 1, 1);
    tl->addWidget(new QLabel(QStringLiteral("Y-axis Title:"), Pg_Titles), 2, 0);
    tl->addWidget(YTitleEdit, 2, 1);
    // Each title box refits the panel as its text grows or shrinks.
    for (QLineEdit* e : {ChartTitleEdit, XTitleEdit, YTitleEdit})
        connect(e, &QLineEdit::textChanged, this, [this] { FitChartPropertyPanel(); });
    tl->addWidget(ChartTitleFontBtn, 3, 0);
    tl->addWidget(AxisTitleFontBtn, 3, 1);
    tl->setRowStretch(4, 1);

    Pg_Axis = new QWidget;
    ChartPages->addTab(Pg_Axis, QStringLiteral("Axis"));
    auto* al = new QGridLayout(Pg_Axis);
    AxisSelectComboBox = new QComboBox(Pg_Axis);
    al->addWidget(AxisSelectComboBox, 0, 0, 1, 2);
    int row = 1;
    // Adds a labelled edit and an Auto box on the current row, then advances row. The four range
    // rows therefore land on rows 1 to 4, below the axis selector.
    auto rangeRow = [&](const char* label, QLineEdit*& edit, QCheckBox*& autoBox) {
        al->addWidget(new QLabel(QString::fromLatin1(label), Pg_Axis), row, 0);
        edit = new QLineEdit(Pg_Axis);
        al->addWidget(edit, row, 1);
        autoBox = new QCheckBox(QStringLiteral("Auto"), Pg_Axis);
        al->addWidget(autoBox, row++, 2);
    };
    rangeRow("Minimum:", AxisMinEdit, AxisAutoMinCheckBox);
    rangeRow("Maximum:", AxisMaxEdit, AxisAutoMaxCheckBox);
    rangeRow("Major Unit:", AxisMajorUnitEdit, AxisAutoMajorUnitCheckBox);
    rangeRow("Minor Unit:", AxisMinorUnitEdit, AxisAutoMinorUnitCheckBox);
    AxisMajorTickCheckBox = new QCheckBox(QStringLiteral("Major Ticks"), Pg_Axis);
    AxisMinorTickCheckBox = new QCheckBox(QStringLiteral("Minor Ticks"), Pg_Axis);
    AxisMajorGridCheckBox = new QCheckBox(QStringLiteral("Major Grid"), Pg_Axis);
    AxisMinorGridCheckBox = new QCheckBox(QStringLiteral("Minor Grid"), Pg_Axis);
    AxisLogScaleCheckBox = new QCheckBox(QStringLiteral("Log Scale?"), Pg_Axis);
    AxisReverseCheckBox = new QCheckBox(QStringLiteral("Reverse?"), Pg_Axis);
    al->addWidget(AxisMajorTickCheckBox, row, 0);
    al->addWidget(AxisMinorTickCheckBox, row++, 1);
    al->addWidget(AxisMajorGridCheckBox, row, 0);
    al->addWidget(AxisMinorGridCheckBox, row++, 1);
    al->addWidget(AxisLogScaleCheckBox, row, 0);
    al->addWidget(AxisReverseCheckBox, row++, 1);
    al->setRowStretch(row, 1);
    // Reverse is not offered on C vs X charts.
    AxisReverseCheckBox->setVisible(Kind != TChartWindowKind::CvsX);

    Pg_NonDetects = new QWidget;
    ChartPages->addTab(Pg_NonDetects, QStringLiteral("Non-Detects"));
    auto* nl = new QGridLayout(Pg_NonDetects);
    NDComboBox = new QComboBox(Pg_NonDetects);
    // Items 0 and 1 become NDOption 2 and 3 in the handler, which adds 2 to the index.
    NDComboBox->addItems({QStringLiteral("one-half MDL"), QStringLiteral("MDL")});
    NDdesigComboBox = new QComboBox(Pg_NonDetects);
    NDdesigComboBox->addItems({QStringLiteral("MDL label"), QStringLiteral("inverse ND symbol"),
                               QStringLiteral("unique ND symbol"), QStringLiteral("no change")});
    nl->addWidget(new QLabel(QStringLiteral("Values plotted at:"), Pg_NonDetects), 0, 0);
    nl->addWidget(NDComboBox, 0, 1);
    nl->addWidget(new QLabel(QStringLiteral("Designation:"), Pg_NonDetects), 1, 0);
    nl->addWidget(NDdesigComboBox, 1, 1);
    NDSymbolGroupBox = new QGroupBox(QStringLiteral("Symbol"), Pg_NonDetects);
    auto* nsl = new QHBoxLayout(NDSymbolGroupBox);
    NDSymbolColorPanel = NewChartColorPanel(NDSymbolGroupBox);
    NDsymbolComboBox = new QComboBox(NDSymbolGroupBox);
    NDsymbolComboBox->setItemDelegate(
        new TSymbolItemDelegate(NDsymbolComboBox, [this] { return Chart.NDSymbolColor; }, NDsymbolComboBox));
    nsl->addWidget(NDSymbolColorPanel);
    nsl->addWidget(NDsymbolComboBox);
    nl->addWidget(NDSymbolGroupBox, 2, 0, 1, 2);
    nl->setRowStretch(3, 1);

    Pg_Legend = new QWidget;
    ChartPages->addTab(Pg_Legend, QStringLiteral("Legend"));
    auto* gl2 = new QGridLayout(Pg_Legend);
    ShowLegendCheckBox = new QCheckBox(QStringLiteral("Show Legend?"), Pg_Legend);
    PlacementLabel = new QLabel(QStringLiteral("Placement:"), Pg_Legend);
    LegendAlignmentComboBox = new QComboBox(Pg_Legend);
    LegendCaptionsGroupBox = new QGroupBox(QStringLiteral("Legend Captions"), Pg_Legend);
    auto* lcl = new QVBoxLayout(LegendCaptionsGroupBox);
    SeriesComboBox = new QComboBox(LegendCaptionsGroupBox);
    LegendTitleEdit = new QLineEdit(LegendCaptionsGroupBox);
    lcl->addWidget(SeriesComboBox);
    lcl->addWidget(LegendTitleEdit);
    LegendApplyBtn = new QPushButton(QStringLiteral("Apply"), Pg_Legend);
    ShowXaxisLabelsCheckBox = new QCheckBox(QStringLiteral("Show X-axis labels?"), Pg_Legend);
    gl2->addWidget(ShowLegendCheckBox, 0, 0, 1, 2);
    gl2->addWidget(PlacementLabel, 1, 0);
    gl2->addWidget(LegendAlignmentComboBox, 1, 1);
    gl2->addWidget(LegendCaptionsGroupBox, 2, 0, 1, 2);
    gl2->addWidget(LegendApplyBtn, 3, 1);
    gl2->addWidget(ShowXaxisLabelsCheckBox, 4, 0, 1, 2);
    gl2->setRowStretch(5, 1);

    auto* chartApply = new QGroupBox(QStringLiteral("Apply to All Series"), left);
    auto* cal = new QGridLayout(chartApply);
    ChartApplyChemComboBox = new QComboBox(chartApply);
    ChartApplyEventComboBox = new QComboBox(chartApply);
    cal->addWidget(new QLabel(QStringLiteral("Chemical:"), chartApply), 0, 0);
    cal->addWidget(ChartApplyChemComboBox, 0, 1);
    cal->addWidget(new QLabel(QStringLiteral("Event:"), chartApply), 1, 0);
    cal->addWidget(ChartApplyEventComboBox, 1, 1);
    ChartApplyEventComboBox->setVisible(Elements.SeriesEvent);
    chartApply->setVisible(Elements.SeriesChemical);
    lv->addWidget(chartApply);
    auto* chartTemplate = new QGroupBox(QStringLiteral("FlowPath Template"), left);
    auto* ctl = new QHBoxLayout(chartTemplate);
    ChartStnTemplateComboBox = new QComboBox(chartTemplate);
    SB_ChartEditStnTemplate = new QToolButton(chartTemplate);
    SB_ChartEditStnTemplate->setText(QStringLiteral("..."));
    ctl->addWidget(ChartStnTemplateComboBox, 1);
    ctl->addWidget(SB_ChartEditStnTemplate);
    chartTemplate->setVisible(Elements.Templates);
    lv->addWidget(chartTemplate);
    ApplyBtn = new QPushButton(QStringLiteral("Apply"), left);
    ApplyBtn->setVisible(Elements.ApplyButtons);
    lv->addWidget(ApplyBtn);

    // ---- menus
    FileMenu = new QMenu(QStringLiteral("&File"), this);
    FileMenu->menuAction()->setProperty("groupIndex", 99);
    HM_New = FileMenu->addAction(QStringLiteral("&New"));
    HM_Open = FileMenu->addAction(QStringLiteral("&Open"));
    HM_Save = FileMenu->addAction(QStringLiteral("&Save"));
    HM_SaveAs = FileMenu->addAction(QStringLiteral("Save &As"));
    FileMenu->addSeparator();
    HM_PrinterSetup = FileMenu->addAction(QStringLiteral("Printer Set&up"));
    HM_PrintChart = FileMenu->addAction(QStringLiteral("&Print Chart"));
    FileMenu->addSeparator();
    HM_ExportTable = FileMenu->addAction(QStringLiteral("E&xport Table"));
    FileMenu->addSeparator();
    HM_Close = FileMenu->addAction(QStringLiteral("Close"));
    HM_ExportTable->setVisible(Elements.TableExport);
    ChartPopupMenu = new QMenu(this);
    QAction* pSetup = ChartPopupMenu->addAction(QStringLiteral("Printer Set&up"));
    QAction* pPrint = ChartPopupMenu->addAction(QStringLiteral("&Print Chart"));
    QAction* pExport = ChartPopupMenu->addAction(QStringLiteral("E&xport Table"));
    QAction* pClose = ChartPopupMenu->addAction(QStringLiteral("&Close"));
    pExport->setVisible(Elements.TableExport);
    // Each action runs its handler through RunAtCommandBoundary. Menu entries and popup entries
    // share the same handlers.
    auto run = [this](QAction* a, std::function<void()> fn) {
        connect(a, &QAction::triggered, this, [fn] { RunAtCommandBoundary(fn); });
    };
    run(HM_New, [this] { HM_NewClick(); });
    run(HM_Open, [this] { HM_OpenClick(); });
    run(HM_Save, [this] { HM_SaveClick(); });
    run(HM_SaveAs, [this] { HM_SaveAsClick(); });
    for (QAction* a : {HM_PrinterSetup, pSetup})
        run(a, [this] { HM_PrinterSetupClick(); });
    for (QAction* a : {HM_PrintChart, pPrint})
        run(a, [this] { HM_PrintChartClick(); });
    for (QAction* a : {HM_ExportTable, pExport})
        run(a, [this] { HM_ExportTableClick(); });
    for (QAction* a : {HM_Close, pClose})
        run(a, [this] { HM_CloseClick(); });
    // Right-clicking the drawing opens the popup at the cursor.
    PaintBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PaintBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ChartPopupMenu->popup(PaintBox->mapToGlobal(p)); });
}

void TChartWindowFrame::ConnectControls()
{
    // cmd wraps a handler so that a signal runs it through RunAtCommandBoundary.
    auto cmd = [](std::function<void()> fn) { return [fn] { RunAtCommandBoundary(fn); }; };
    connect(AddBtn, &QPushButton::clicked, this, cmd([this] { AddBtnClick(); }));
    connect(DeleteBtn, &QPushButton::clicked, this, cmd([this] { DeleteBtnClick(); }));
    connect(SB_Up, &QToolButton::clicked, this, cmd([this] { SB_UpClick(); }));
    connect(SB_Down, &QToolButton::clicked, this, cmd([this] { SB_DownClick(); }));
    // Row changes made while seriesEventsOff_ is set come from filling or syncing the list and are
    // ignored.
    connect(SeriesListBox, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!seriesEventsOff_)
            RunAtCommandBoundary([&] { SeriesListBoxClick(r); });
    });
    connect(ChemicalComboBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { RunAtCommandBoundary([&] { ChemicalComboBoxChange(i); }); });
    connect(EventComboBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { RunAtCommandBoundary([&] { EventComboBoxChange(i); }); });
    // The check boxes use clicked rather than toggled, so setChecked calls in
    // UpdateSeriesComponents never write back into the series.
    connect(SeriesShowCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        if (CurrentSeries > 0) {
            Series[CurrentSeries].Show = on;
            Modified = true;
            MarkStale();
        }
    });
    connect(SeriesLinesCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        if (CurrentSeries > 0) {
            Series[CurrentSeries].ShowLine = on;
            Modified = true;
            MarkStale();
        }
    });
    // Combo index 0 is line style 1; index -1, an empty combo, is ignored.
    connect(SeriesLineStyleComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (CurrentSeries > 0 && i >= 0) {
            Series[CurrentSeries].LineStyle = i + 1;
            Modified = true;
            MarkStale();
        }
    });
    connect(SB_LineWeightUp, &QToolButton::clicked, this, cmd([this] { SB_LineWeightUpClick(); }));
    connect(SB_LineWeightDown, &QToolButton::clicked, this, cmd([this] { SB_LineWeightDownClick(); }));
    OnChartPanelClick(SeriesLineColorPanel, [this] { SeriesLineColorPanelClick(); });
    OnChartPanelClick(SymColorPanel, [this] { SymColorPanelClick(); });
    connect(SymSameAsLineColor, &QCheckBox::clicked, this, [this](bool on) {
        if (CurrentSeries < 1)
            return;
        // The symbol starts from the line colour also when the box is cleared.
        TgChartSeriesSpec& s = Series[CurrentSeries];
        s.ShowSymbols = on;
        s.SymbolColor = s.LineColor;
        SetPanelColor(SymColorPanel, s.SymbolColor);
        FillSymbolComboBox();
        Modified = true;
        MarkStale();
    });
    // Items 0..n-1 are the hollow shapes 1..n, items n..2n-1 the solid ones, and 2n is "None".
    // With n = 6, index 8 gives solid shape 3, and index 12 gives shape 7, hollow.
    connect(SymShapeComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (CurrentSeries < 1 || i < 0)
            return;
        TgChartSeriesSpec& s = Series[CurrentSeries];
        if (i == 2 * SymbolShapeCount) {
            s.SymbolShape = SymbolShapeCount + 1;
            s.SymbolSolid = false;
        } else if (i + 1 <= SymbolShapeCount) {
            s.SymbolShape = i + 1;
            s.SymbolSolid = false;
        } else {
            s.SymbolShape = i + 1 - SymbolShapeCount;
            s.SymbolSolid = true;
        }
        // The symbols in use are recounted, so new series avoid the shape and colour this series
        // now takes.
        DefineSymbolsInUse(Series, SeriesCount, Chart, SymbolsInUse);
        Modified = true;
        MarkStale();
    });
    connect(ShowMCLCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        if (CurrentSeries > 0) {
            Series[CurrentSeries].ShowMCL = on;
            Modified = true;
            MarkStale();
        }
    });
    // The apply boxes use activated, which fires only on a user's choice, not on the
    // setCurrentIndex(-1) made while filling them.
    connect(DataApplyChemComboBox, &QComboBox::activated, this,
            [this] { RunAtCommandBoundary([&] { ApplyChemicalComboBoxChangeToAllSeries(DataApplyChemComboBox); }); });
    connect(ChartApplyChemComboBox, &QComboBox::activated, this,
            [this] { RunAtCommandBoundary([&] { ApplyChemicalComboBoxChangeToAllSeries(ChartApplyChemComboBox); }); });
    connect(DataApplyEventComboBox, &QComboBox::activated, this,
            [this] { RunAtCommandBoundary([&] { ApplyEventComboBoxChangeToAllSeries(DataApplyEventComboBox); }); });
    connect(ChartApplyEventComboBox, &QComboBox::activated, this, [this] {
        RunAtCommandBoundary([&] { ApplyEventComboBoxChangeToAllSeries(ChartApplyEventComboBox); });
    });
    // Both concentration boxes share one handler, which also moves the other box to the same item.
    for (QComboBox* c : {ConcUnitsComboBox, ConcUnitsComboBox2})
        connect(c, &QComboBox::currentIndexChanged, this,
                [this, c] { RunAtCommandBoundary([&] { ConcUnitsComboBoxChange(c); }); });
    for (QComboBox* c : {LengthUnitsComboBox, LengthUnitsComboBox2})
        connect(c, &QComboBox::currentIndexChanged, this,
                [this, c] { RunAtCommandBoundary([&] { LengthUnitsComboBoxChange(c); }); });
    // Switching to the Chart page recomputes if needed and draws. Switching to the Data page
    // redraws the grid, unless the kind hides that page.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        QWidget* page = PageControl->currentWidget();
        RunAtCommandBoundary([&] {
            if (page == Pg_Chart)
                Pg_ChartShow();
            else if (page == Pg_Data && Elements.DataPageShown)
                Pg_DataShow();
        });
    });
    connect(ApplyBtn, &QPushButton::clicked, this, cmd([this] { ApplyBtnClick(); }));

    // ---- chart property pages
    // The axis controls that change the range are reloaded after the drawing,
    // so they show the axis as drawn.
    auto axisCheck = [this](QCheckBox* c, void (*routine)(TgChart&, const QCheckBox*, const QComboBox*),
                            bool reload) {
        // routine writes the box's state into the axis picked in AxisSelectComboBox. reload is
        // true for the Auto boxes, so the range edits later show the range the drawing chose.
        connect(c, &QCheckBox::clicked, this, [this, c, routine, reload] {
            routine(Chart, c, AxisSelectComboBox);
            if (reload)
                AxisReload = true;
            ChartPropertyChanged();
        });
    };
    axisCheck(AxisReverseCheckBox, SetAxisReverse, false);
    axisCheck(AxisMajorTickCheckBox, SetAxisMajorTicks, false);
    axisCheck(AxisMinorTickCheckBox, SetAxisMinorTicks, false);
    axisCheck(AxisMajorGridCheckBox, SetAxisMajorGrid, false);
    axisCheck(AxisMinorGridCheckBox, SetAxisMinorGrid, false);
    axisCheck(AxisAutoMinCheckBox, SetAxisAutoMin, true);
    axisCheck(AxisAutoMaxCheckBox, SetAxisAutoMax, true);
    axisCheck(AxisAutoMajorUnitCheckBox, SetAxisAutoMajorUnit, true);
    axisCheck(AxisAutoMinorUnitCheckBox, SetAxisAutoMinorUnit, true);
    // Log scale also needs the abscissa values, and always reloads the axis boxes after drawing.
    connect(AxisLogScaleCheckBox, &QCheckBox::clicked, this, [this] {
        SetAxisLogScale(Chart, AxisLogScaleCheckBox, AxisSelectComboBox, AbscissaCount, AbscissaValues);
        AxisReload = true;
        ChartPropertyChanged();
    });
    connect(AxisSelectComboBox, &QComboBox::currentIndexChanged, this,
            [this] { RefreshChartAxisComponentProperties(); });
    auto rangeEdit = [this](QLineEdit* e, std::function<bool(const QString&)> setter) {
        // On leaving the box, text equal to what it held on entry is ignored. The setter gets that
        // entry text and returns true only when it changed the axis, and only then is the chart
        // redrawn.
        CheckOnLeaving(
            e,
            [this, e, setter](const QString&) {
                if (!closing_ && e->text() != EnteredText(e) && setter(EnteredText(e))) {
                    AxisReload = true;
                    ChartPropertyChanged();
                }
                return QString();
            },
            false);
    };
    rangeEdit(AxisMinEdit, [this](const QString& old) {
        return SetAxisMinFromEdit(Chart, AxisMinEdit, AxisMaxEdit, AxisSelectComboBox, old, AxisAutoMinCheckBox);
    });
    rangeEdit(AxisMaxEdit, [this](const QString& old) {
        return SetAxisMaxFromEdit(Chart, AxisMinEdit, AxisMaxEdit, AxisSelectComboBox, old, AxisAutoMaxCheckBox);
    });
    rangeEdit(AxisMajorUnitEdit, [this](const QString& old) {
        return SetAxisMajorUnitFromEdit(Chart, AxisMajorUnitEdit, AxisSelectComboBox, old,
                                        AxisAutoMajorUnitCheckBox);
    });
    rangeEdit(AxisMinorUnitEdit, [this](const QString& old) {
        return SetAxisMinorUnitFromEdit(Chart, AxisMinorUnitEdit, AxisSelectComboBox, old,
                                        AxisAutoMinorUnitCheckBox);
    });
    auto titleEdit = [this](QLineEdit* e, void (*routine)(TgChart&, const QLineEdit*)) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, routine] {
            if (closing_)
                return;
            // Leaving a box without a change changes nothing.
            const QString before[] = {Chart.Title.Text, Chart.BottomAxis.Title.Text, Chart.LeftAxis.Title.Text};
            // All three titles are compared, because routine writes whichever title belongs to its
            // box.
            routine(Chart, e);
            if (before[0] != Chart.Title.Text || before[1] != Chart.BottomAxis.Title.Text ||
                before[2] != Chart.LeftAxis.Title.Text)
                ChartPropertyChanged();
        });
    };
    titleEdit(ChartTitleEdit, SetChartTitleText);
    titleEdit(XTitleEdit, SetXAxisTitleText);
    titleEdit(YTitleEdit, SetYAxisTitleText);
    connect(ChartTitleFontBtn, &QPushButton::clicked, this, [this] {
        SelectChartTitleFont(Chart);
        ChartPropertyChanged();
    });
    connect(AxisTitleFontBtn, &QPushButton::clicked, this, [this] {
        SelectAxisTitleFont(Chart);
        ChartPropertyChanged();
    });
    connect(NDComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        // "one-half MDL" becomes option 2 and "MDL" option 3. The chart option is copied into
        // every series.
        Chart.NDOption = i + 2;
        for (int s = 1; s <= SeriesCount; ++s)
            Series[s].NDOption = Chart.NDOption;
        ChartPropertyChanged();
    });
    connect(NDdesigComboBox, &QComboBox::currentIndexChanged, this, [this] {
        SetNonDetectDesignation(Chart, NDdesigComboBox, NDSymbolGroupBox);
        ChartPropertyChanged();
    });
    OnChartPanelClick(NDSymbolColorPanel, [this] {
        SelectNonDetectSymbolColor(Chart, NDSymbolColorPanel);
        FillNDSymbolComboBox();
        DefineSymbolsInUse(Series, SeriesCount, Chart, SymbolsInUse);
        ChartPropertyChanged();
    });
    connect(NDsymbolComboBox, &QComboBox::currentIndexChanged, this, [this] {
        SetNonDetectSymbolShape(Chart, NDsymbolComboBox);
        DefineSymbolsInUse(Series, SeriesCount, Chart, SymbolsInUse);
        ChartPropertyChanged();
    });
    connect(ShowLegendCheckBox, &QCheckBox::clicked, this, [this] {
        SetLegendVisible(Legend, ShowLegendCheckBox, LegendAlignmentComboBox, PlacementLabel, LegendCaptionsGroupBox,
                         LegendApplyBtn);
        ChartPropertyChanged();
    });
    connect(LegendAlignmentComboBox, &QComboBox::currentIndexChanged, this, [this] {
        SetLegendPlacement(Legend, LegendAlignmentComboBox);
        ChartPropertyChanged();
    });
    connect(SeriesComboBox, &QComboBox::currentIndexChanged, this,
            [this] { ShowSeriesLegendTitle(SeriesComboBox, Series, SeriesCount, LegendTitleEdit); });
    // The box is read-only when no series is defined. A title whose trimmed text is unchanged, or
    // a number outside 1..SeriesCount, is ignored.
    connect(LegendTitleEdit, &QLineEdit::editingFinished, this, [this] {
        if (closing_ || LegendTitleEdit->isReadOnly())
            return;
        const int n = GetSeriesNumberFromItem(SeriesComboBox->currentText());
        if (n < 1 || n > SeriesCount || Series[size_t(n)].LegendTitle.trimmed() == LegendTitleEdit->text().trimmed())
            return;
        SetSeriesLegendTitle(SeriesComboBox, Series, SeriesCount, LegendTitleEdit);
        ChartPropertyChanged();
    });
    connect(LegendApplyBtn, &QPushButton::clicked, this, [this] {
        SetSeriesLegendTitle(SeriesComboBox, Series, SeriesCount, LegendTitleEdit);
        ChartPropertyChanged();
    });
    connect(ShowXaxisLabelsCheckBox, &QCheckBox::clicked, this, [this] {
        SetShowXAxisLabels(Chart, ShowXaxisLabelsCheckBox);
        ChartPropertyChanged();
    });
}

// ============================================================== new chart

void TChartWindowFrame::InitializeVariables()
{
    // Resets counts and flags. Regenerate and AxisReload start true, so the first view of the
    // Chart page computes values and reloads the axis boxes.
    SeriesCount = 0;
    CurrentSeries = 0;
    Regenerate = true;
    Modified = false;
    AxisReload = true;
    SymbolsInUse.fill(false);
    ChartFileName = QStringLiteral("Untitled");
    Stored = TStoredDrawing();
    HasDrawn = false;
}

// Order matters: variables, file name, template lists, default units, unit boxes, chart defaults,
// then ResetForNewChart. The unit boxes are filled with signals blocked so their handler does not
// run its compatibility checks on every item added.
void TChartWindowFrame::CreateNewChartFormSettings()
{
    WaitCursor wait;
    InitializeVariables();
    FileNameEdit->setText(ChartFileName);
    FillTemplateComboBoxes();
    FillChemTemplateComboBox();
    // A new chart starts in the default concentration unit and the project's coordinate unit.
    ChartConcUnitID = DefaultConcUnitID;
    ChartLengthUnitID = ProjectCoordUnitID;
    for (QComboBox* c : {ConcUnitsComboBox, ConcUnitsComboBox2, LengthUnitsComboBox, LengthUnitsComboBox2}) {
        const QSignalBlocker block(c);
        c->clear();
    }
    {
        const QSignalBlocker b1(ConcUnitsComboBox), b2(ConcUnitsComboBox2), b3(LengthUnitsComboBox),
            b4(LengthUnitsComboBox2);
        FillConcUnitComboBox(ConcUnitsComboBox);
        CopyComboBoxItems(ConcUnitsComboBox, ConcUnitsComboBox2);
        FillLengthUnitComboBox(LengthUnitsComboBox);
        CopyComboBoxItems(LengthUnitsComboBox, LengthUnitsComboBox2);
        SetItemIndexForConcUnitComboBox(ConcUnitsComboBox, ChartConcUnitID);
        SetItemIndexForConcUnitComboBox(ConcUnitsComboBox2, ChartConcUnitID);
        SetItemIndexForLengthUnitComboBox(LengthUnitsComboBox, ChartLengthUnitID);
        SetItemIndexForLengthUnitComboBox(LengthUnitsComboBox2, ChartLengthUnitID);
    }
    InitializeChartSettings(Chart, Legend);
    SetDefaultChartParams();
    ResetForNewChart();
}

// Steps 6 to 9 of new chart settings, shared with the rebuild after Open.
void TChartWindowFrame::ResetForNewChart()
{
    // Attaches the paint handler, sizes the chart panel and fills the property combos. The series
    // lists are then filled with series events off, so the fill does not write into any series.
    AttachChartPaintHandler(PaintBox, [this](QPainter& p, int W, int H) { OnPaintChart(p, W, H); }, this);
    ResizeChartPanel(ChartPanel, ChartLeftMargin, PageControl);
    FillNDSymbolComboBox();
    FillChartPropertyCombos(LegendAlignmentComboBox, AxisSelectComboBox, SeriesComboBox, NDComboBox,
                            NDdesigComboBox, NDsymbolComboBox, SeriesCount, Series, Legend, Chart,
                            NDSymbolColorPanel, NDSymbolGroupBox);
    SetChartComponentProperties();
    TurnSeriesComponentEventsOff();
    FillChemicalComboBox();
    FillEventComboBox();
    FillSeriesListBox();
    TurnSeriesComponentEventsOn();
    UpdateSeriesComponents();
    UpdateListDirectionSpeedButtons();
    // Add and Delete follow the series count, from 0 up to MaxChartSeries.
    DeleteBtn->setEnabled(SeriesCount > 0);
    AddBtn->setEnabled(SeriesCount < MaxChartSeries);
    MarkStale();
}

void TChartWindowFrame::SetChartComponentProperties()
{
    SetChartPropertyControls(Chart, Legend, ChartTitleEdit, XTitleEdit, YTitleEdit, NDComboBox, ShowLegendCheckBox,
                             ShowXaxisLabelsCheckBox, LegendAlignmentComboBox);
    // Placement 4 hides the placement, caption and Apply controls; any other value shows them.
    const bool shown = Legend.Placement != 4;
    PlacementLabel->setVisible(shown);
    LegendAlignmentComboBox->setVisible(shown);
    LegendCaptionsGroupBox->setVisible(shown);
    LegendApplyBtn->setVisible(shown);
    {
        const QSignalBlocker b(SeriesComboBox);
        FillSeriesComboBox();
    }
    RefreshChartAxisComponentProperties();
}

void TChartWindowFrame::FillLineStyleComboBox()
{
    const QSignalBlocker block(SeriesLineStyleComboBox);
    // Refilling makes the delegate redraw its previews in the new colour or width. The selected
    // index is kept across the refill, with signals blocked.
    const int keep = SeriesLineStyleComboBox->currentIndex();
    SeriesLineStyleComboBox->clear();
    for (int i = 1; i <= LineStyleCount; ++i)
        SeriesLineStyleComboBox->addItem(LineStyleNames[i]);
    SeriesLineStyleComboBox->setCurrentIndex(keep);
}

void TChartWindowFrame::FillSymbolComboBox()
{
    const QSignalBlocker block(SymShapeComboBox);
    const int keep = SymShapeComboBox->currentIndex();
    SymShapeComboBox->clear();
    for (int i = 1; i <= SymbolShapeCount; ++i)
        SymShapeComboBox->addItem(SymbolShapeNames[i]);
    for (int i = 1; i <= SymbolShapeCount; ++i)
        SymShapeComboBox->addItem(QStringLiteral("Solid ") + SymbolShapeNames[i]);
    // "None" sits at index 2 × SymbolShapeCount, the index the shape handler maps to shape n + 1.
    SymShapeComboBox->addItem(QStringLiteral("None"));
    SymShapeComboBox->setCurrentIndex(keep);
}

// The non-detect symbol combo: the series symbol items without "None".
void TChartWindowFrame::FillNDSymbolComboBox()
{
    const QSignalBlocker block(NDsymbolComboBox);
    NDsymbolComboBox->clear();
    for (int i = 1; i <= SymbolShapeCount; ++i)
        NDsymbolComboBox->addItem(SymbolShapeNames[i]);
    for (int i = 1; i <= SymbolShapeCount; ++i)
        NDsymbolComboBox->addItem(QStringLiteral("Solid ") + SymbolShapeNames[i]);
    // There is no "None" item here, so the non-detect symbol always has a shape.
    SetItemIndexForSymbolComboBox(NDsymbolComboBox, Chart.NDSymbolShape, Chart.NDSymbolSolid);
}

// ============================================================== series list

void TChartWindowFrame::FillSeriesListBox()
{
    const QSignalBlocker block(SeriesListBox);
    SeriesListBox->clear();
    for (int i = 1; i <= SeriesCount; ++i)
        SeriesListBox->addItem(Series[i].Title);
}

void TChartWindowFrame::TurnSeriesComponentEventsOff()
{
    // The flag covers the list row lambda, and blockSignals covers the direct connections; both
    // are needed.
    seriesEventsOff_ = true;
    for (QObject* o : std::initializer_list<QObject*>{
             SeriesShowCheckBox, SeriesListBox, ChemicalComboBox, EventComboBox, DataApplyChemComboBox,
             DataApplyEventComboBox, SeriesLinesCheckBox, SeriesLineStyleComboBox, SymSameAsLineColor,
             SymShapeComboBox, ShowMCLCheckBox})
        o->blockSignals(true);
}

void TChartWindowFrame::TurnSeriesComponentEventsOn()
{
    seriesEventsOff_ = false;
    for (QObject* o : std::initializer_list<QObject*>{
             SeriesShowCheckBox, SeriesListBox, ChemicalComboBox, EventComboBox, DataApplyChemComboBox,
             DataApplyEventComboBox, SeriesLinesCheckBox, SeriesLineStyleComboBox, SymSameAsLineColor,
             SymShapeComboBox, ShowMCLCheckBox})
        o->blockSignals(false);
}

void TChartWindowFrame::AddBtnClick()
{
    if (SeriesCount >= MaxChartSeries) {
        ShowMessage(QStringLiteral("A chart holds at most %1 series.").arg(MaxChartSeries));
        AddBtn->setEnabled(false);
        return;
    }
    // The new series becomes current, and its list row is added with signals blocked so the row
    // handler does not also run.
    ++SeriesCount;
    CurrentSeries = SeriesCount;
    InitializeChartSeries(SeriesCount, Series, 1, ChartConcUnitID, SymbolsInUse, true);
    {
        const QSignalBlocker block(SeriesListBox);
        SeriesListBox->addItem(Series[SeriesCount].Title);
    }
    UpdateSeriesComponents();
    UpdateListDirectionSpeedButtons();
    DeleteBtn->setEnabled(true);
    AddBtn->setEnabled(SeriesCount < MaxChartSeries);
    Regenerate = true;
    Modified = true;
    MarkStale();
}

// Title and Number are changed together, so the number shown always matches the position.
void TChartWindowFrame::Renumber(int k, int newNumber)
{
    Series[k].Title = RenumberSeriesTitle(Series[k].Title, newNumber);
    Series[k].Number = newNumber;
}

// Shifts each later series down one slot, renumbering it and updating its list row in place.
// Deleting series 2 of 4 moves 3 to 2 and 4 to 3, resets slot 4 and leaves 3 series with series 2
// current.
void TChartWindowFrame::DeleteBtnClick()
{
    if (CurrentSeries < 1 || CurrentSeries > SeriesCount)
        return;
    {
        const QSignalBlocker block(SeriesListBox);
        delete SeriesListBox->takeItem(CurrentSeries - 1);
        for (int k = CurrentSeries + 1; k <= SeriesCount; ++k) {
            Series[k - 1] = Series[k];
            Renumber(k - 1, k - 1);
            // After the removal, row k-2 is the row of the series now in slot k-1.
            if (QListWidgetItem* it = SeriesListBox->item(k - 2))
                it->setText(Series[k - 1].Title);
        }
    }
    // The vacated last slot is reset with a scratch symbol set, so the reset does not mark a
    // symbol as used. SymbolsInUse is recounted from the remaining series below.
    TSymbolsInUse scratch{};
    InitializeChartSeries(SeriesCount, Series, 1, ChartConcUnitID, scratch, false);
    --SeriesCount;
    // Deleting the last series makes the new last one current; deleting the only series leaves 0.
    if (CurrentSeries > SeriesCount)
        CurrentSeries = SeriesCount;
    if (SeriesCount == 0) {
        DeleteBtn->setEnabled(false);
        AddBtn->setFocus();
    }
    AddBtn->setEnabled(true);
    DefineSymbolsInUse(Series, SeriesCount, Chart, SymbolsInUse);
    UpdateSeriesComponents();
    UpdateListDirectionSpeedButtons();
    Regenerate = true;
    Modified = true;
    MarkStale();
}

// Swaps the current series with the one above and renumbers both, so each title matches its
// position. The selection follows the moved series.
void TChartWindowFrame::SB_UpClick()
{
    const int k = CurrentSeries;
    if (k < 2 || k > SeriesCount)
        return;
    std::swap(Series[k - 1], Series[k]);
    Renumber(k - 1, k - 1);
    Renumber(k, k);
    CurrentSeries = k - 1;
    FillSeriesListBox();
    UpdateSeriesComponents();
    UpdateListDirectionSpeedButtons();
    Modified = true;
    MarkStale();
}

void TChartWindowFrame::SB_DownClick()
{
    const int k = CurrentSeries;
    // The current series needs a series below it to move down.
    if (k < 1 || k >= SeriesCount)
        return;
    std::swap(Series[k], Series[k + 1]);
    Renumber(k, k);
    Renumber(k + 1, k + 1);
    CurrentSeries = k + 1;
    FillSeriesListBox();
    UpdateSeriesComponents();
    UpdateListDirectionSpeedButtons();
    Modified = true;
    MarkStale();
}

// With fewer than two series neither arrow works. Otherwise row 0 cannot go up and the last row
// cannot go down.
void TChartWindowFrame::UpdateListDirectionSpeedButtons()
{
    if (SeriesCount < 2) {
        SB_Up->setEnabled(false);
        SB_Down->setEnabled(false);
        return;
    }
    const int row = SeriesListBox->currentRow();
    SB_Up->setEnabled(row != 0);
    SB_Down->setEnabled(row != SeriesCount - 1);
}

// List row r selects series r+1; rows outside the series range are ignored.
void TChartWindowFrame::SeriesListBoxClick(int row)
{
    if (row < 0 || row >= SeriesCount)
        return;
    CurrentSeries = row + 1;
    UpdateSeriesComponents();
    UpdateListDirectionSpeedButtons();
}

// Shows the series controls only when there is a current series. Its values are loaded with series
// events off, so setting each control does not write back into the series.
void TChartWindowFrame::UpdateSeriesComponents()
{
    const bool any = SeriesCount > 0 && CurrentSeries > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{SeriesLabel, SeriesNameEdit, DefinitionGroupBox,
                                                       SeriesLineGroupBox, SeriesSymbolGroupBox, MCLGroupBox})
        w->setVisible(any);
    if (!any)
        return;
    TurnSeriesComponentEventsOff();
    TgChartSeriesSpec& s = Series[CurrentSeries];
    SeriesListBox->setCurrentRow(CurrentSeries - 1);
    SeriesShowCheckBox->setChecked(s.Show);
    SetItemIndexForChemicalComboBox();
    SetItemIndexForEventComboBox();
    // line
    SeriesLinesCheckBox->setChecked(s.ShowLine);
    SetPanelColor(SeriesLineColorPanel, s.LineColor);
    FillLineStyleComboBox();
    SeriesLineStyleComboBox->setCurrentIndex(s.LineStyle - 1);
    ShowMCLCheckBox->setChecked(s.ShowMCL);
    SB_LineWeightDown->setEnabled(s.LineWidth > 1);
    SB_LineWeightUp->setEnabled(s.LineWidth < MaxLineWeight);
    // symbol (ShowSymbols is the record's same-as-line-colour flag)
    SymSameAsLineColor->setChecked(s.ShowSymbols);
    // While the symbol is tied to the line colour, the symbol colour is stored as the line colour.
    if (s.ShowSymbols)
        s.SymbolColor = s.LineColor;
    SetPanelColor(SymColorPanel, s.SymbolColor);
    FillSymbolComboBox();
    SetItemIndexForSymbolComboBox(SymShapeComboBox, s.SymbolShape, s.SymbolSolid);
    UpdateSeriesDefinitionComponents();
    UpdateSeriesTitle();
    UpdateSeriesShowCheckBox();
    TurnSeriesComponentEventsOn();
}

// Builds "chemical:  event" from the names of the series' ids, for the series title.
QString TChartWindowFrame::SeriesDefinitionText(int n) const
{
    QString chem, event;
    GetNameFromIDList(Series[n].ChemicalID, ChemCount, ChemIDs, ChemNames, chem);
    GetNameFromIDList(Series[n].EventID, EventCount, EventIDs, EventDescs, event);
    return chem.trimmed() + QStringLiteral(":  ") + event.trimmed();
}

void TChartWindowFrame::UpdateSeriesTitle()
{
    const int n = CurrentSeries;
    if (n < 1)
        return;
    TgChartSeriesSpec& s = Series[n];
    // A series is defined when its chemical is chosen and, for kinds that show events, its event
    // is too. In C vs T a chemical alone is enough.
    const bool both = s.ChemicalID != kNoID && (!Elements.SeriesEvent || s.EventID != kNoID);
    if (both) {
        s.Title = QString::number(n) + QStringLiteral(".  ") + SeriesDefinitionText(n);
        QString chem;
        GetNameFromIDList(s.ChemicalID, ChemCount, ChemIDs, ChemNames, chem);
        s.LegendTitle = chem.trimmed();
        s.Defined = true;
    } else {
        s.Title = QString::number(n) + QStringLiteral(".  undefined");
        s.Defined = false;
    }
    ShowSeriesTitle(n);
}

void TChartWindowFrame::ShowSeriesTitle(int n)
{
    if (QListWidgetItem* it = SeriesListBox->item(n - 1)) {
        const QSignalBlocker block(SeriesListBox);
        it->setText(Series[n].Title);
    }
    SeriesNameEdit->setText(Series[n].Title);
}

// Re-enabling a disabled box also checks it, silently. An already enabled box keeps its state.
void TChartWindowFrame::EnableSeriesShowCheckBox(bool chosen)
{
    if (!chosen) {
        SeriesShowCheckBox->setEnabled(false);
    } else if (!SeriesShowCheckBox->isEnabled()) {
        SetCheckBoxSilently(SeriesShowCheckBox, true);
        SeriesShowCheckBox->setEnabled(true);
    }
}

void TChartWindowFrame::UpdateSeriesShowCheckBox()
{
    // The box is enabled when the chemical combo has a selection and, where events are shown, the
    // event combo too.
    EnableSeriesShowCheckBox(ChemicalComboBox->currentIndex() >= 0 &&
                             (!Elements.SeriesEvent || EventComboBox->currentIndex() >= 0));
}

void TChartWindowFrame::SB_LineWeightUpClick()
{
    if (CurrentSeries < 1)
        return;
    // The width rises by LineWeightStep and is capped at MaxLineWeight, which also disables the up
    // button.
    int& w = Series[CurrentSeries].LineWidth;
    w += LineWeightStep;
    SB_LineWeightDown->setEnabled(true);
    if (w >= MaxLineWeight) {
        w = MaxLineWeight;
        SB_LineWeightUp->setEnabled(false);
    }
    FillLineStyleComboBox();
    Modified = true;
    MarkStale();
}

void TChartWindowFrame::SB_LineWeightDownClick()
{
    if (CurrentSeries < 1)
        return;
    // The width falls by LineWeightStep with a floor of 1, which disables the down button.
    int& w = Series[CurrentSeries].LineWidth;
    w -= LineWeightStep;
    SB_LineWeightUp->setEnabled(true);
    if (w <= 1) {
        w = 1;
        SB_LineWeightDown->setEnabled(false);
    }
    FillLineStyleComboBox();
    Modified = true;
    MarkStale();
}

void TChartWindowFrame::SeriesLineColorPanelClick()
{
    if (CurrentSeries < 1)
        return;
    // Cancelling the colour dialog changes nothing. A new line colour also becomes the symbol
    // colour while the two are tied.
    TColor color = PanelColor(SeriesLineColorPanel);
    if (!ChooseColor(color))
        return;
    TgChartSeriesSpec& s = Series[CurrentSeries];
    s.LineColor = color;
    SetPanelColor(SeriesLineColorPanel, s.LineColor);
    FillLineStyleComboBox();
    if (s.ShowSymbols) {
        s.SymbolColor = s.LineColor;
        SetPanelColor(SymColorPanel, s.SymbolColor);
        FillSymbolComboBox();
    }
    DefineSymbolsInUse(Series, SeriesCount, Chart, SymbolsInUse);
    Modified = true;
    MarkStale();
}

void TChartWindowFrame::SymColorPanelClick()
{
    // The symbol colour cannot be picked while it is tied to the line colour.
    if (CurrentSeries < 1 || Series[CurrentSeries].ShowSymbols)
        return;
    TColor color = PanelColor(SymColorPanel);
    if (!ChooseColor(color))
        return;
    TgChartSeriesSpec& s = Series[CurrentSeries];
    s.SymbolColor = color;
    SetPanelColor(SymColorPanel, s.SymbolColor);
    FillSymbolComboBox();
    DefineSymbolsInUse(Series, SeriesCount, Chart, SymbolsInUse);
    Modified = true;
    MarkStale();
}

// ============================================================== chemicals and events

void TChartWindowFrame::FillChemicalComboBox()
{
    // With no template, lists every CHEMLIST chemical in ByChemAN order, or "none" when CHEMLIST
    // is empty. With a template, lists the chemicals of TMC<id> in ByOrder, taking each short name
    // from CHEMLIST. ChemIDs and ChemNames are 1-based, so combo row i is ChemIDs[i+1].
    const QSignalBlocker b(ChemicalComboBox);
    ChemicalComboBox->clear();
    ChemCount = 0;
    auto add = [&](const QString& id, const QString& name) {
        // Adding stops once the arrays are full, since slot 0 is never used.
        if (ChemCount + 1 >= static_cast<int>(ChemIDs.size()))
            return;
        ++ChemCount;
        ChemIDs[ChemCount] = id;
        ChemNames[ChemCount] = name;
        ChemicalComboBox->addItem(name);
    };
    pd::DbfTable chem;
    SetTableProperties(chem, ProjectFolder(), QStringLiteral("CHEMLIST.dbf"), QStringLiteral("ByChemAN"));
    OpenTable(chem, TableOpenError);
    // On an open error the combo stays empty and ChemCount stays 0.
    if (TableOpenError)
        return;
    if (ChemTemplateID == kNoID || ChemTemplateID.trimmed().isEmpty()) {
        if (chem.isEmpty()) {
            add(kNoID, QStringLiteral("none"));
        } else {
            for (chem.first(); !chem.eof(); chem.next())
                add(FieldTextTrimmed(chem, "CHEM_ID"), FieldTextTrimmed(chem, "CHEM_SNAME"));
        }
        chem.close();
    } else {
        pd::DbfTable tmc;
        SetTableProperties(tmc, ProjectFolder(), QStringLiteral("TMC") + ChemTemplateID + QStringLiteral(".dbf"),
                           QStringLiteral("ByOrder"));
        OpenTable(tmc, TableOpenError);
        if (!TableOpenError) {
            for (tmc.first(); !tmc.eof(); tmc.next()) {
                const QString id = FieldTextTrimmed(tmc, "CHEM_ID");
                if (LocateField(chem, QStringLiteral("CHEM_ID"), id, false))
                    add(id, FieldTextTrimmed(chem, "CHEM_SNAME"));
                else
                    ShowMessage(QStringLiteral("ERROR - Chemical ID ") + id +
                                QStringLiteral("not found in CHEMLIST.dbf: ") + FormUnitName() + QStringLiteral(".") +
                                QStringLiteral("FillChemicalComboBox"));
            }
            tmc.close();
        }
        chem.close();
    }
    // The apply boxes copy the list with no item selected, so any choice in them is a user's act.
    for (QComboBox* c : {DataApplyChemComboBox, ChartApplyChemComboBox}) {
        const QSignalBlocker bc(c);
        c->clear();
        CopyComboBoxItems(ChemicalComboBox, c);
        c->setCurrentIndex(-1);
    }
}

void TChartWindowFrame::FillEventComboBox()
{
    // Only kinds with events fill this combo. EventCount equals its item count, and EventIDs are
    // 1-based like ChemIDs.
    if (!Elements.SeriesEvent)
        return;
    const QSignalBlocker b(EventComboBox);
    pd::DbfTable t;
    FillComboBoxWithTableFields(t, ProjectFolder(), QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByrNCsd"),
                                pd::DbfTableType::DBase, false, QStringLiteral("RNC_DESC"), QStringLiteral("RNC_ID"),
                                QStringLiteral("RNC_SDATE"), EventComboBox, EventIDs, EventDescs, EventDates);
    EventCount = EventComboBox->count();
    for (QComboBox* c : {DataApplyEventComboBox, ChartApplyEventComboBox}) {
        const QSignalBlocker bc(c);
        c->clear();
        CopyComboBoxItems(EventComboBox, c);
        c->setCurrentIndex(-1);
    }
}

void TChartWindowFrame::SetItemIndexForChemicalComboBox()
{
    if (CurrentSeries < 1)
        return;
    const QSignalBlocker b(ChemicalComboBox);
    TgChartSeriesSpec& s = Series[CurrentSeries];
    const int k = GetIDIndex(s.ChemicalID, ChemCount, ChemIDs);
    // A chemical not in the list gives k = 0, so index -1 clears the selection. The series then
    // loses its chemical and becomes undefined.
    ChemicalComboBox->setCurrentIndex(k - 1);
    if (k < 1) {
        s.ChemicalID = kNoID;
        s.Defined = false;
    } else {
        // With a chemical found, the series is defined when its event is set too, or when the kind
        // has no events.
        s.Defined = !Elements.SeriesEvent || s.EventID != kNoID;
    }
}

void TChartWindowFrame::SetItemIndexForEventComboBox()
{
    if (CurrentSeries < 1 || !Elements.SeriesEvent)
        return;
    const QSignalBlocker b(EventComboBox);
    TgChartSeriesSpec& s = Series[CurrentSeries];
    const int k = GetIDIndex(s.EventID, EventCount, EventIDs);
    EventComboBox->setCurrentIndex(k - 1);
    if (k < 1) {
        s.EventID = kNoID;
        s.Defined = false;
    } else {
        s.Defined = s.ChemicalID != kNoID;
    }
}

// Run after refilling the chemical list. Any series whose chemical is no longer listed becomes
// undefined and loses its legend title.
void TChartWindowFrame::CheckChemIDsForAllSeries()
{
    for (int n = 1; n <= SeriesCount; ++n) {
        TgChartSeriesSpec& s = Series[n];
        if (GetIDIndex(s.ChemicalID, ChemCount, ChemIDs) < 1) {
            s.ChemicalID = kNoID;
            s.Defined = false;
            s.Title = QString::number(n) + QStringLiteral(".  undefined");
            s.LegendTitle.clear();
        }
    }
}

void TChartWindowFrame::CheckEventIDsForAllSeries()
{
    if (!Elements.SeriesEvent)
        return;
    for (int n = 1; n <= SeriesCount; ++n) {
        TgChartSeriesSpec& s = Series[n];
        if (GetIDIndex(s.EventID, EventCount, EventIDs) < 1) {
            s.EventID = kNoID;
            s.Defined = false;
            s.Title = QString::number(n) + QStringLiteral(".  undefined");
            s.LegendTitle.clear();
        }
    }
}

void TChartWindowFrame::ChemicalComboBoxChange(int index)
{
    if (CurrentSeries < 1 || index < 0 || index >= ChemCount)
        return;
    TgChartSeriesSpec& s = Series[CurrentSeries];
    bool ok = false;
    // Index i of the combo is ChemIDs[i+1], because the ids are 1-based.
    CheckChemicalUnitsCompatibility(ChemIDs[index + 1], ChartConcUnitID, ok);
    // An incompatible chemical is refused, and the combo goes back, silently, to the series'
    // previous chemical.
    if (!ok) {
        ShowMessage(ChemicalComboBox->itemText(index) + QStringLiteral(" is not compatible with the ") +
                    QStringLiteral("current units (") + ConcUnitsComboBox->currentText().trimmed() +
                    QStringLiteral(")."));
        const QSignalBlocker b(ChemicalComboBox);
        ChemicalComboBox->setCurrentIndex(GetIDIndex(s.ChemicalID, ChemCount, ChemIDs) - 1);
        return;
    }
    s.ChemicalID = ChemIDs[index + 1];
    UpdateSeriesTitle();
    UpdateSeriesShowCheckBox();
    Regenerate = true;
    Modified = true;
    MarkStale();
}

void TChartWindowFrame::EventComboBoxChange(int index)
{
    if (CurrentSeries < 1 || index < 0 || index >= EventCount)
        return;
    Series[CurrentSeries].EventID = EventIDs[index + 1];
    UpdateSeriesTitle();
    UpdateSeriesShowCheckBox();
    Regenerate = true;
    Modified = true;
    MarkStale();
}

void TChartWindowFrame::ApplyChemicalComboBoxChangeToAllSeries(QComboBox* sender)
{
    const int index = sender->currentIndex();
    if (index < 0 || index >= ChemCount)
        return;
    bool ok = false;
    // The unit check runs once for the chosen chemical before it is put into every series.
    CheckChemicalUnitsCompatibility(ChemIDs[index + 1], ChartConcUnitID, ok);
    if (!ok) {
        ShowMessage(sender->itemText(index) + QStringLiteral(" is not compatible with the ") +
                    QStringLiteral("current units (") + ConcUnitsComboBox->currentText().trimmed() +
                    QStringLiteral(")."));
        return;
    }
    const QString id = ChemIDs[index + 1];
    ApplyToAllSeries([&](TgChartSeriesSpec& s) { s.ChemicalID = id; }, ChemNames[index + 1],
                     sender == ChartApplyChemComboBox);
}

void TChartWindowFrame::ApplyEventComboBoxChangeToAllSeries(QComboBox* sender)
{
    const int index = sender->currentIndex();
    if (index < 0 || index >= EventCount)
        return;
    const QString id = EventIDs[index + 1];
    ApplyToAllSeries([&](TgChartSeriesSpec& s) { s.EventID = id; }, EventDescs[index + 1],
                     sender == ChartApplyEventComboBox);
}

void TChartWindowFrame::ApplyToAllSeries(const std::function<void(TgChartSeriesSpec&)>& set, const QString& name,
                                         bool fromChartPage)
{
    // Each series is made current in turn so UpdateSeriesTitle retitles it; then the previous
    // current series is restored.
    const int keep = CurrentSeries;
    for (int n = 1; n <= SeriesCount; ++n) {
        set(Series[n]);
        CurrentSeries = n;
        UpdateSeriesTitle();
    }
    CurrentSeries = keep;
    FillSeriesListBox();
    UpdateSeriesComponents();
    // The chart title becomes the kind's default plus the chosen name, for example "Concentration
    // vs. Distance (PCE)".
    Chart.Title.Text = FileValues.DefaultTitle + QStringLiteral(" (") + name + QStringLiteral(")");
    Regenerate = true;
    // New values give new automatic axis ranges: the axis boxes follow the drawing.
    AxisReload = true;
    DrawDataGrid();
    // From the Chart page, the legend list and title boxes update and the chart is redrawn at
    // once. From the Data page only the grid redrawn above changes.
    if (fromChartPage) {
        FillSeriesComboBox();
        SetChartTitleEditBoxes(Chart, ChartTitleEdit, XTitleEdit, YTitleEdit);
        RefreshChart();
    }
    Modified = true;
    MarkStale();
}

void TChartWindowFrame::ConcUnitsComboBoxChange(QComboBox* sender)
{
    const int i = sender->currentIndex();
    if (i < 0 || i >= ConcUnitCount)
        return;
    const QString id = ConcUnitID[i + 1];
    bool ok = false;
    // Every series must suit the new unit. If any does not, the sender goes back, silently, to the
    // chart's current unit.
    CheckSeriesUnitsCompatibility(SeriesCount, Series, id, ok);
    if (!ok) {
        ShowMessage(sender->itemText(i) + QStringLiteral(" are invalid units ") +
                    QStringLiteral("for the chart series."));
        const QSignalBlocker b(sender);
        SetItemIndexForConcUnitComboBox(sender, ChartConcUnitID);
        return;
    }
    ChartConcUnitID = id;
    // The Y axis title becomes "Concentration (<unit name>)" and the other unit box is moved to
    // match.
    Chart.LeftAxis.Title.Text = QStringLiteral("Concentration (") +
                                GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, id).trimmed() +
                                QStringLiteral(")");
    QComboBox* other = sender == ConcUnitsComboBox ? ConcUnitsComboBox2 : ConcUnitsComboBox;
    {
        const QSignalBlocker b(other);
        other->setCurrentIndex(i);
    }
    SetChartTitleEditBoxes(Chart, ChartTitleEdit, XTitleEdit, YTitleEdit);
    DrawDataGridConcValues();
    AxisReload = true;
    Modified = true;
    MarkStale();
}

void TChartWindowFrame::LengthUnitsComboBoxChange(QComboBox* sender)
{
    const int i = sender->currentIndex();
    if (i < 0 || i >= LengthUnitCount)
        return;
    // Length units need no compatibility check. The X axis title becomes "Distance (<unit name>)".
    ChartLengthUnitID = LengthUnitID[i + 1];
    Chart.BottomAxis.Title.Text =
        QStringLiteral("Distance (") +
        GetUnitNameFromID(LengthUnitName, LengthUnitID, LengthUnitCount, ChartLengthUnitID).trimmed() +
        QStringLiteral(")");
    QComboBox* other = sender == LengthUnitsComboBox ? LengthUnitsComboBox2 : LengthUnitsComboBox;
    {
        const QSignalBlocker b(other);
        other->setCurrentIndex(i);
    }
    SetChartTitleEditBoxes(Chart, ChartTitleEdit, XTitleEdit, YTitleEdit);
    DrawDataGridStationValues();
    AxisReload = true;
    Modified = true;
    MarkStale();
}

// ============================================================== chart page

void TChartWindowFrame::ShowPage(QWidget* page)
{
    // setCurrentWidget emits currentChanged only on a change, so showing the Chart page while it
    // is already current runs Pg_ChartShow directly.
    if (PageControl->currentWidget() == page) {
        if (page == Pg_Chart)
            RunAtCommandBoundary([this] { Pg_ChartShow(); });
        return;
    }
    PageControl->setCurrentWidget(page);
}

void TChartWindowFrame::Pg_ChartShow()
{
    // Series values are recomputed only when something changed since the last computation; the
    // chart is redrawn either way.
    if (Regenerate) {
        RegenerateAllChartParams();
        Regenerate = false;
    }
    RefreshChart();
}

void TChartWindowFrame::Pg_DataShow()
{
    WaitCursor wait;
    DrawDataGrid();
    // Regenerate is cleared after the grid is drawn, so a later visit to the Chart page does not
    // recompute.
    Regenerate = false;
}

void TChartWindowFrame::RegenerateAllChartParams()
{
    // Recomputes the series values, refills the legend series list silently, reloads the title
    // boxes and asks for the axis boxes to reload after drawing.
    ComputeSeriesValues();
    {
        const QSignalBlocker b(SeriesComboBox);
        FillSeriesComboBox();
    }
    SetChartTitleEditBoxes(Chart, ChartTitleEdit, XTitleEdit, YTitleEdit);
    AxisReload = true;
    MarkStale();
}

void TChartWindowFrame::FillSeriesComboBox()
{
    SeriesComboBox->clear();
    // Only defined series are listed. With none, a "none defined" item makes the legend title box
    // read-only and grey.
    for (int i = 1; i <= SeriesCount; ++i)
        if (Series[i].Defined)
            SeriesComboBox->addItem(Series[i].Title.trimmed());
    if (SeriesComboBox->count() == 0) {
        SeriesComboBox->addItem(QStringLiteral("none defined"));
        SeriesComboBox->setCurrentIndex(0);
        LegendTitleEdit->clear();
        LegendTitleEdit->setStyleSheet(QStringLiteral("background-color: palette(button);"));
        LegendTitleEdit->setReadOnly(true);
    } else {
        SeriesComboBox->setCurrentIndex(0);
        LegendTitleEdit->setStyleSheet(QStringLiteral("background-color: white;"));
        LegendTitleEdit->setReadOnly(false);
        ShowSeriesLegendTitle(SeriesComboBox, Series, SeriesCount, LegendTitleEdit);
    }
}

void TChartWindowFrame::RefreshChartAxisComponentProperties()
{
    // Once the chart has been drawn the boxes show the drawn axes, whose automatic ranges are
    // settled during drawing. Before that they show the settings.
    const TgChart& c = HasDrawn ? DrawnChart : Chart;
    SetChartAxisControls(c, AxisSelectComboBox, AxisMinEdit, AxisMaxEdit, AxisMajorUnitEdit, AxisMinorUnitEdit,
                         AxisAutoMinCheckBox, AxisAutoMaxCheckBox, AxisAutoMajorUnitCheckBox,
                         AxisAutoMinorUnitCheckBox, AxisMajorTickCheckBox, AxisMinorTickCheckBox,
                         AxisMajorGridCheckBox, AxisMinorGridCheckBox, AxisLogScaleCheckBox, AxisReverseCheckBox,
                         true);
}

void TChartWindowFrame::ChartPropertyChanged(bool redraw)
{
    // With redraw set, the chart is recomputed and repainted at once; otherwise the next paint
    // does it.
    Modified = true;
    MarkStale();
    if (redraw)
        RefreshChart();
}

void TChartWindowFrame::MarkStale()
{
    // Invalidates the stored drawing, so the next paint posts a recompute instead of drawing old
    // values.
    Stored.Valid = false;
    PaintBox->Messages().MarkChanged();
}

bool TChartWindowFrame::WatchedFlagSet() const
{
    // True when any watched category is flagged in this window's column. While any flag is set the
    // chart is neither computed nor drawn, until FormActivate or TakeOwnMarks clears it. A column
    // below 1 watches nothing.
    const int col = RefreshColumn();
    if (col < 1)
        return false;
    for (int cat : kWatched) {
        // The C vs T window watches station templates in place of flowpath ones.
        if (Kind == TChartWindowKind::CvsT && cat == rcFlowpathTemplates)
            cat = rcStationTemplates;
        if (RefreshFlags[cat][col])
            return true;
    }
    return false;
}

void TChartWindowFrame::RefreshChart()
{
    TPaintMessages& messages = PaintBox->Messages();
    // Stored is computed only when no watched change is pending. Messages raised while computing
    // are shown after the scope closes.
    if (!WatchedFlagSet()) {
        {
            TPaintMessageScope scope(messages);
            // A property series cannot go on a log concentration axis.
            if (Chart.LeftAxis.LogScale) {
                for (int n = 1; n <= SeriesCount; ++n) {
                    if (Series[n].Defined && IsChemicalAProperty(Series[n].ChemicalID)) {
                        Chart.LeftAxis.LogScale = false;
                        ShowMessage(QStringLiteral(
                            "Warning - At least one data series is based on a Property, not a chemical.  Therefore, "
                            "the Concentration axis cannot be specified as having a log scale.  This has been "
                            "changed automatically."));
                        // The check box changes only when the selected axis entry is the one at
                        // index 1; otherwise only Chart changes.
                        if (AxisSelectComboBox->currentIndex() == 1)
                            SetCheckBoxSilently(AxisLogScaleCheckBox, false);
                        break;
                    }
                }
            }
            Stored.Chart = Chart;
            Stored.Legend = Legend;
            // Minima start at 1e30 so DefineChartSeriesValues can lower them to the smallest
            // plotted values.
            Stored.XMin = 1e30;
            Stored.YMin = 1e30;
            // The C vs T window starts its maxima at -1e30.
            Stored.XMax = Kind == TChartWindowKind::CvsT ? -1e30 : 1e-30;
            Stored.YMax = Stored.XMax;
            // Stored.Chart is passed in and back out, so the computation writes into the same
            // stored copy.
            DefineChartSeriesValues(SeriesCount, AbscissaCount, Stored.Chart, Series, ChartConcUnitID,
                                    AbscissaValues, Stored.XMin, Stored.YMin, Stored.XMax, Stored.YMax,
                                    Stored.Chart);
            Stored.Valid = true;
        }
        messages.ShowPending();
    } else {
        Stored.Valid = false;
    }
    PaintBox->update();
}

void TChartWindowFrame::OnPaintChart(QPainter& p, int W, int H)
{
    // A pending watched change leaves the drawing blank.
    if (WatchedFlagSet())
        return;
    if (!Stored.Valid) {
        // Stale values: the computation runs as a command after the paint.
        if (!refreshPosted_) {
            // refreshPosted_ allows one pending zero-delay refresh however many paints arrive. The
            // refresh runs outside the paint event and is dropped if values were computed
            // meanwhile or the window is closing.
            refreshPosted_ = true;
            QTimer::singleShot(0, this, [this] {
                refreshPosted_ = false;
                if (!Stored.Valid && !closing_)
                    RunAtCommandBoundary([this] { RefreshChart(); });
            });
        }
        return;
    }
    if (Stored.Blank)
        return;
    // Drawing works on copies of the stored extremes. The drawn chart is kept in DrawnChart, so
    // the axis boxes can show the ranges chosen while drawing.
    DrawnChart = Stored.Chart;
    TgChartLegend legend = Stored.Legend;
    double xMin = Stored.XMin, yMin = Stored.YMin, xMax = Stored.XMax, yMax = Stored.YMax;
    RenderChart(p, W, H, DrawnChart, legend, SeriesCount, AbscissaCount, Series, ChartConcUnitID, AbscissaValues,
                Stored.RegressionSeries, Stored.RegressionK, Stored.RegressionC0, Stored.RegressionColor,
                Stored.RegressionWidth, Stored.RegressionStyle, xMin, yMin, xMax, yMax);
    HasDrawn = true;
    // The axis boxes are reloaded once, after the first drawing that follows a request.
    if (AxisReload) {
        AxisReload = false;
        RefreshChartAxisComponentProperties();
    }
}

// ============================================================== file menu

void TChartWindowFrame::ChangeControlFocus()
{
    // If a line edit of this window holds the focus, its leave check and editingFinished run now.
    // Text typed but not yet committed is then applied before asking or saving.
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused)) {
        // Leaving the box runs its exit check before the file is written.
        if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
            CheckEditNow(edit);
            emit edit->editingFinished();
        }
    }
}

// Returns true when the caller may go on: nothing changed, the user said No, or the chart was
// saved. Returns false on Cancel, a cancelled name dialog or a failed write. An untitled chart is
// given a name first.
bool TChartWindowFrame::SaveQuestion()
{
    ChangeControlFocus();
    if (!Modified)
        return true;
    const pd::Answer a = pd::askYesNoCancel(QStringLiteral("Save changes to ") + ExtractFileName(ChartFileName) +
                                            QStringLiteral("?"));
    if (a == pd::Answer::Cancel)
        return false;
    if (a == pd::Answer::No)
        return true;
    // "Untitled" is matched in any letter case.
    if (ChartFileName.toUpper() == QStringLiteral("UNTITLED")) {
        QString name;
        bool ok = false;
        GetFileNameFromSaveDialog(name, ok, SaveDialog, QStringLiteral("Save As"), FileValues.DefaultExt,
                                  FileValues.Filter, FileValues.RegistryValue);
        if (!ok)
            return false;
        ChartFileName = name;
        FileNameEdit->setText(ChartFileName);
    }
    return SaveChartFile();
}

bool TChartWindowFrame::HM_NewClick()
{
    if (!SaveQuestion())
        return false;
    QString name;
    bool ok = false;
    // New also asks for its file name first, through the open dialog. The new chart is marked
    // modified, so closing it asks to save.
    GetFileNameFromOpenDialog(name, ok, OpenDialog, QStringLiteral("NEW"), FileValues.DefaultExt, FileValues.Filter,
                              FileValues.RegistryValue);
    if (!ok)
        return false;
    CreateNewChartFormSettings();
    ChartFileName = name;
    FileNameEdit->setText(ChartFileName);
    ShowPage(Pg_Series);
    Modified = true;
    return true;
}

bool TChartWindowFrame::HM_OpenClick()
{
    if (!SaveQuestion())
        return false;
    QString name;
    bool ok = false;
    GetFileNameFromOpenDialog(name, ok, OpenDialog, QStringLiteral("OPEN"), FileValues.DefaultExt, FileValues.Filter,
                              FileValues.RegistryValue);
    if (!ok)
        return false;
    // Cleared, so only table errors raised while reading this file count.
    TableOpenError = false;
    TTextReader F;
    bool read = F.LoadFromFile(name);
    if (!read)
        ShowMessage(QStringLiteral("ERROR: Could not read ") + name + QStringLiteral("."));
    else
        read = ReadChartFile(F) && !TableOpenError;
    // A read failure or a table error while reading gives a fresh chart. Either way the chart
    // starts unmodified.
    if (!read) {
        ShowMessage(QStringLiteral("The chart file was not opened - a new chart was created."));
        CreateNewChartFormSettings();
    } else {
        ChartFileName = name;
        FileNameEdit->setText(ChartFileName);
        ModifyFormComponentsForOpenedChart();
    }
    ShowPage(Pg_Series);
    Modified = false;
    TableOpenError = false;
    return read;
}

void TChartWindowFrame::ModifyFormComponentsForOpenedChart()
{
    WaitCursor wait;
    // The Series page is selected with signals blocked, so its page handler does not run.
    PageControl->blockSignals(true);
    PageControl->setCurrentWidget(Pg_Series);
    PageControl->blockSignals(false);
    ChartPages->setCurrentWidget(Pg_Axis);
    // The first series becomes current, every series gets Kind 1, and the stored drawing is
    // cleared so the next paint recomputes.
    CurrentSeries = SeriesCount > 0 ? 1 : 0;
    for (int n = 1; n <= SeriesCount; ++n)
        Series[n].Kind = 1;
    Stored = TStoredDrawing();
    HasDrawn = false;
}

void TChartWindowFrame::SelectReadTemplate(const QString& wanted, QString& templateID,
                                           std::initializer_list<QComboBox*> combos)
{
    // TemplateIDs is 1-based. With no templates, templateID is left unchanged.
    const int n = int(TemplateIDs.size()) - 1;
    if (n < 1)
        return;
    // Every combo given is set, silently, to row k-1, and templateID takes that template's id.
    const int k = GetIDIndexOrFirst(wanted, n, TemplateIDs);
    for (QComboBox* c : combos) {
        const QSignalBlocker b(c);
        c->setCurrentIndex(k - 1);
    }
    templateID = TemplateIDs[size_t(k)];
}

void TChartWindowFrame::ShowChartUnits(bool length)
{
    // Signals are blocked so the unit handlers do not re-check the series. The length boxes are
    // set only when asked.
    const QSignalBlocker b1(ConcUnitsComboBox), b2(ConcUnitsComboBox2);
    SetItemIndexForConcUnitComboBox(ConcUnitsComboBox, ChartConcUnitID);
    SetItemIndexForConcUnitComboBox(ConcUnitsComboBox2, ChartConcUnitID);
    if (!length)
        return;
    const QSignalBlocker b3(LengthUnitsComboBox), b4(LengthUnitsComboBox2);
    SetItemIndexForLengthUnitComboBox(LengthUnitsComboBox, ChartLengthUnitID);
    SetItemIndexForLengthUnitComboBox(LengthUnitsComboBox2, ChartLengthUnitID);
}

void TChartWindowFrame::DropIncompatibleChemicals()
{
    // Each incompatible chemical is reported by name and cleared, which leaves its series
    // undefined.
    for (int n = 1; n <= SeriesCount; ++n) {
        TgChartSeriesSpec& s = Series[n];
        if (s.ChemicalID == kNoID)
            continue;
        bool ok = false;
        CheckChemicalUnitsCompatibility(s.ChemicalID, ChartConcUnitID, ok);
        if (!ok) {
            QString name;
            GetNameFromIDList(s.ChemicalID, ChemCount, ChemIDs, ChemNames, name);
            ShowMessage(name + QStringLiteral(" is not compatible with the ") + QStringLiteral("current units (") +
                        ConcUnitsComboBox->currentText().trimmed() + QStringLiteral(")."));
            s.ChemicalID = kNoID;
            s.Defined = false;
        }
    }
}

void TChartWindowFrame::EndOpenedChart()
{
    // After reading a file the controls are rebuilt and symbols recounted. Regenerate is false and
    // AxisReload true, so the next view draws without recomputing values while the axis boxes
    // reload.
    ResetForNewChart();
    DefineSymbolsInUse(Series, SeriesCount, Chart, SymbolsInUse);
    Regenerate = false;
    AxisReload = true;
}

bool TChartWindowFrame::HM_SaveClick()
{
    // An untitled chart asks for a name. The name box shows the chosen name even when the write
    // then fails.
    if (ChartFileName.toUpper() == QStringLiteral("UNTITLED")) {
        QString name;
        bool ok = false;
        GetFileNameFromSaveDialog(name, ok, SaveDialog, QStringLiteral("Save As"), FileValues.DefaultExt,
                                  FileValues.Filter, FileValues.RegistryValue);
        if (!ok)
            return false;
        ChartFileName = name;
    }
    const bool saved = SaveChartFile();
    FileNameEdit->setText(ChartFileName);
    return saved;
}

bool TChartWindowFrame::HM_SaveAsClick()
{
    QString name;
    bool ok = false;
    GetFileNameFromSaveDialog(name, ok, SaveDialog, QStringLiteral("Save As"), FileValues.DefaultExt,
                              FileValues.Filter, FileValues.RegistryValue);
    if (!ok)
        return false;
    ChartFileName = name;
    FileNameEdit->setText(ChartFileName);
    return SaveChartFile();
}

// The file is written whole to a new file that replaces the old one only
// when complete: a failed write leaves the old chart and the modified flag.
bool TChartWindowFrame::SaveChartFile()
{
    // A box edited but not left is applied before the file is written.
    ChangeControlFocus();
    WaitCursor wait;
    TTextWriter F;
    WriteChartFile(F);
    if (!F.SaveToFile(ChartFileName)) {
        ShowMessage(QStringLiteral("ERROR: Could not write ") + ChartFileName + QStringLiteral("."));
        return false;
    }
    // Modified and TableOpenError are cleared only after a successful write.
    Modified = false;
    TableOpenError = false;
    return true;
}

void TChartWindowFrame::HM_PrinterSetupClick()
{
    pd::printerSetupDialog(Printer.get());
}

void TChartWindowFrame::HM_PrintChartClick()
{
    // The values and checks of the drawing, then the printed copy.
    RefreshChart();
    TgChart chart = Chart;
    TgChartLegend legend = Legend;
    PrintChartToPrinter(*Printer, chart, legend, SeriesCount, AbscissaCount, Series, ChartConcUnitID,
                        AbscissaValues, 0, -1e30, -1e30, clBlack, 1, 1);
    PaintBox->update();
}

bool TChartWindowFrame::HM_ExportTableClick()
{
    QString name;
    bool ok = false;
    // The dialog always offers the C vs X table filter and last-file value. The grid is redrawn
    // before export, so it holds current values.
    GetFileNameFromSaveDialog(name, ok, ExportDialog, QStringLiteral("Export Chart Table"), QStringLiteral("txt"),
                              QStringLiteral("C vs X Table (*.txt)|*.txt|All Files (*.*)|*.*"),
                              RV_LastCvsXChartExportTable);
    if (!ok)
        return false;
    WaitCursor wait;
    DrawDataGrid();
    Regenerate = false;
    return ExportStringGrid(name, DataGrid);
}

void TChartWindowFrame::HM_CloseClick()
{
    // When hosted in an MDI frame, the frame is closed, so closeEvent runs through it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

bool TChartWindowFrame::CanClose()
{
    // Kinds without chart files close without a save question.
    return !Elements.ChartFile || SaveQuestion();
}

bool TChartWindowFrame::TakeTemplateChoice(QComboBox* sender, const std::vector<QString>& ids, QString& templateID,
                                           const QString& table, const QString& idField,
                                           std::initializer_list<QComboBox*> linked)
{
    const int i = sender->currentIndex();
    // Combo row i is ids[i+1]. A row outside the list returns false and changes nothing.
    if (i < 0 || size_t(i) + 1 >= ids.size())
        return false;
    templateID = ids[size_t(i) + 1];
    // A real template is marked as the default in its description table; "none" is not. Linked
    // combos move to the same row silently.
    if (templateID != kNoID) {
        pd::DbfTable t;
        bool error = false;
        SetDefaultItemInDescTable(t, ProjectFolder(), table, QStringLiteral("ByGrpID"), pd::DbfTableType::DBase,
                                  idField, templateID, error);
    }
    for (QComboBox* c : linked)
        if (c != sender) {
            const QSignalBlocker b(c);
            c->setCurrentIndex(i);
        }
    return true;
}

void TChartWindowFrame::ChemTemplateComboBoxChange()
{
    // A new chemical template refills the chemical list and reselects the current series' chemical
    // in it.
    if (!TakeTemplateChoice(ChemTemplateComboBox, ChemTemplateIDs, ChemTemplateID, QStringLiteral("TMP_CHEM.dbf"),
                            QStringLiteral("TMC_ID"), {}))
        return;
    FillChemicalComboBox();
    SetItemIndexForChemicalComboBox();
    Modified = true;
}

void TChartWindowFrame::EditTemplates(int typeIndex)
{
    // The temporary table is made before and after the editor runs. TakeOwnMarks then rebuilds
    // from any flags the editor set for this window.
    CreateGeneralTempTable();
    ShowProjGroupingsForm(QStringLiteral("TEMPLATE"), typeIndex);
    CreateGeneralTempTable();
    TakeOwnMarks();
}

void TChartWindowFrame::SB_EditChemTemplateClick()
{
    // Type 1 edits chemical templates and type 2 flowpath templates.
    EditTemplates(1);
    FillChemTemplateComboBox();
    FillChemicalComboBox();
    SetItemIndexForChemicalComboBox();
    Modified = true;
}

void TChartWindowFrame::SB_EditStnTemplateClick(bool fromChartPage)
{
    EditTemplates(2);
    FillTemplateComboBoxes();
    Modified = true;
    // When editing from the Chart page, or while it is shown, values are recomputed and redrawn
    // now. Otherwise Regenerate leaves that for the next view.
    if (fromChartPage || PageControl->currentWidget() == Pg_Chart) {
        RegenerateAllChartParams();
        Regenerate = false;
        RefreshChart();
    } else {
        Regenerate = true;
    }
}

void TChartWindowFrame::ConnectTemplateEditButtons(const std::function<void(bool)>& editStn)
{
    // The three edit buttons are enabled only when the grouping editor command exists. The kind
    // supplies the flowpath edit handler.
    const bool editor = HasCommand(QStringLiteral("ProjGroupingsForm.ShowModal"));
    for (QToolButton* b : {SB_EditStnTemplate, SB_ChartEditStnTemplate, SB_EditChemTemplate})
        b->setEnabled(editor);
    connect(SB_EditStnTemplate, &QToolButton::clicked, this,
            [editStn] { RunAtCommandBoundary([&] { editStn(false); }); });
    connect(SB_ChartEditStnTemplate, &QToolButton::clicked, this,
            [editStn] { RunAtCommandBoundary([&] { editStn(true); }); });
    connect(SB_EditChemTemplate, &QToolButton::clicked, this,
            [this] { RunAtCommandBoundary([this] { SB_EditChemTemplateClick(); }); });
}

void TChartWindowFrame::SetDefaultTrendChartParams(const QString& yTitle, const QString& xTitle)
{
    // π/2 radians makes the Y axis and its title vertical. The Y axis is logarithmic and marks
    // non-detects; the top and right axes are hidden.
    constexpr double halfPi = 1.57079632679;
    Chart.Title.Text = FileValues.DefaultTitle;
    TgChartAxis& y = Chart.LeftAxis;
    y.Angle = halfPi;
    y.NonDetectValues = true;
    y.ShowMajorGrid = false;
    y.LogScale = true;
    y.TickLabels.Angle = 0;
    y.Title.Angle = halfPi;
    y.Title.Text = yTitle;
    TgChartAxis& x = Chart.BottomAxis;
    x.Angle = 0;
    x.NonDetectValues = false;
    x.ShowMajorGrid = false;
    x.TickLabels.Angle = 0;
    x.Title.Angle = 0;
    x.Title.Text = xTitle;
    Chart.TopAxis.Angle = halfPi;
    Chart.TopAxis.Visible = false;
    Chart.RightAxis.Visible = false;
}

// ============================================================== flowpath data page

void TChartWindowFrame::SetCell(QTableWidget* grid, int col, int row, const QString& text)
{
    // Cells outside the grid's current size are ignored, so callers may write before the rows are
    // grown.
    if (row >= grid->rowCount() || col >= grid->columnCount())
        return;
    grid->setItem(row, col, new QTableWidgetItem(text));
}

QString TChartWindowFrame::ConcUnitText(const QString& id)
{
    return GetUnitNameFromID(ConcUnitName, ConcUnitID, ConcUnitCount, id).trimmed();
}

void TChartWindowFrame::ComputeFlowpathSeriesValues(const QString& templateID)
{
    // Without a template there are no stations and no abscissae, so later loops draw nothing.
    if (templateID == kNoID || templateID.isEmpty()) {
        StationCount = AbscissaCount = 0;
        return;
    }
    AbscissaCount =
        FillCvsXAbscissaArray(StationCount, Stations, AbscissaValues, CoordUnitID, ChartLengthUnitID, templateID);
    FillCvsXSeriesValues(SeriesCount, StationCount, Series, ChartConcUnitID, Stations);
}

void TChartWindowFrame::DrawFlowpathDataGrid(const QString& templateID, const QString& lengthUnit)
{
    // Column 0 holds station names, column 1 distances, and each series a column after them. Five
    // rows start the grid; more are added when station values are drawn.
    DataGrid->clear();
    DataGrid->setColumnCount(SeriesCount + 2);
    DataGrid->setRowCount(5);
    for (int c = 0; c < SeriesCount + 2; ++c)
        DataGrid->setColumnWidth(c, 100);
    DrawFlowpathDataGridTitles(lengthUnit);
    if (templateID != kNoID && !templateID.isEmpty()) {
        DrawDataGridStationValues();
        DrawDataGridConcValues();
    }
}

void TChartWindowFrame::DrawFlowpathDataGridTitles(const QString& lengthUnit)
{
    // Rows 0 to 2 are headers: row 0 holds the event date, row 1 the chemical, row 2 the unit. Ids
    // not found are reported and cleared, which leaves their series undefined.
    SetCell(DataGrid, 0, 1, QStringLiteral("Stations"));
    SetCell(DataGrid, 1, 1, QStringLiteral("Distance"));
    SetCell(DataGrid, 1, 2, QStringLiteral("(") + lengthUnit + QStringLiteral(")"));
    pd::DbfTable events, chems;
    SetTableProperties(events, ProjectFolder(), QStringLiteral("RND_CHEM.dbf"), QStringLiteral("ByRncID"));
    OpenTable(events, TableOpenError);
    // On a table open error the titles stop, leaving the series columns blank.
    if (TableOpenError)
        return;
    SetTableProperties(chems, ProjectFolder(), QStringLiteral("CHEMLIST.dbf"), QStringLiteral("ByChemID"));
    OpenTable(chems, TableOpenError);
    if (TableOpenError)
        return;
    for (int i = 1; i <= SeriesCount; ++i) {
        TgChartSeriesSpec& s = Series[i];
        QString row0 = QStringLiteral("undefined");
        if (s.EventID != kNoID) {
            if (LocateField(events, QStringLiteral("RNC_ID"), s.EventID, false)) {
                row0 = FieldTextTrimmed(events, "RNC_SDATE");
            } else {
                ShowMessage(QStringLiteral("ERROR - Event ID ") + s.EventID +
                            QStringLiteral(" was not found in RND_CHEM.dbf: ") + FormUnitName() +
                            QStringLiteral(".DrawDataGridTitles"));
                s.EventID = kNoID;
                s.Defined = false;
            }
        }
        SetCell(DataGrid, i + 1, 0, row0);
        QString row1 = QStringLiteral("undefined");
        if (s.ChemicalID != kNoID) {
            if (LocateField(chems, QStringLiteral("CHEM_ID"), s.ChemicalID, false)) {
                row1 = FieldTextTrimmed(chems, "CHEM_SNAME");
                SetCell(DataGrid, i + 1, 2, QStringLiteral("(") + ConcUnitText(ChartConcUnitID) + QStringLiteral(")"));
            } else {
                ShowMessage(QStringLiteral("ERROR - Chemical ID ") + s.ChemicalID +
                            QStringLiteral(" was not found in CHEMLIST.dbf: ") + FormUnitName() +
                            QStringLiteral(".DrawDataGridTitles"));
                s.ChemicalID = kNoID;
                s.Defined = false;
            }
        }
        SetCell(DataGrid, i + 1, 1, row1);
    }
}

void TChartWindowFrame::DrawFlowpathDataGridStationValues(const QString& templateID, const QString& lengthUnit)
{
    if (templateID == kNoID || templateID.isEmpty())
        return;
    AbscissaCount =
        FillCvsXAbscissaArray(StationCount, Stations, AbscissaValues, CoordUnitID, ChartLengthUnitID, templateID);
    SetCell(DataGrid, 1, 2, QStringLiteral("(") + lengthUnit + QStringLiteral(")"));
    // Station rows start at row 3. AbscissaValues holds only stations with an id, so next counts
    // those separately. With stations 1, 2 and 3 where 2 has no id, rows 3 and 5 get values 1 and
    // 2, and row 4 reads "undefined".
    DataGrid->setRowCount(StationCount + 3);
    int next = 0;
    for (int r = 1; r <= StationCount; ++r) {
        const TCvsXAbscissaSpec& e = Stations[r];
        if (e.ID != kNoID && next < AbscissaCount) {
            ++next;
            SetCell(DataGrid, 0, r + 2, AbscissaValues[next].Label);
            SetCell(DataGrid, 1, r + 2, FloatToText3(AbscissaValues[next].X));
        } else {
            SetCell(DataGrid, 0, r + 2, e.Name.trimmed().isEmpty() ? QStringLiteral("undefined") : e.Name.trimmed());
            SetCell(DataGrid, 1, r + 2, QStringLiteral("undefined"));
        }
    }
    MarkStale();
}

void TChartWindowFrame::DrawFlowpathDataGridConcTexts(bool corrected)
{
    for (int i = 1; i <= SeriesCount; ++i) {
        // k counts only stations with an id, matching the 1-based index of ConcTexts and
        // SourceConcTexts. Stations without an id show "n/a".
        int k = 0;
        if (Series[i].ChemicalID != kNoID)
            SetCell(DataGrid, i + 1, 2, QStringLiteral("(") + ConcUnitText(ChartConcUnitID) + QStringLiteral(")"));
        for (int r = 1; r <= StationCount; ++r) {
            if (Stations[r].ID != kNoID) {
                ++k;
                QString text = corrected ? Series[i].SourceConcTexts[size_t(k)] : Series[i].ConcTexts[size_t(k)];
                // Corrected values come from SourceConcTexts, and a blank one shows "undefined".
                if (corrected && text.trimmed().isEmpty())
                    text = QStringLiteral("undefined");
                SetCell(DataGrid, i + 1, r + 2, text);
            } else {
                SetCell(DataGrid, i + 1, r + 2, QStringLiteral("n/a"));
            }
        }
    }
    MarkStale();
}

void TChartWindowFrame::ShowAsChildWindow(TChildKind kind)
{
    // The Series page is selected without running its handler. Activation and menu-command-ended
    // signals are filtered to this window. With a main form the window becomes a maximised MDI
    // child; otherwise it shows on its own.
    PageControl->blockSignals(true);
    PageControl->setCurrentWidget(Pg_Series);
    PageControl->blockSignals(false);
    ChartPages->setCurrentWidget(Pg_Axis);
    if (MainForm) {
        QObject::connect(MainForm, &TMainForm::ChildActivated, this, [this](QWidget* w, TChildKind) {
            if (w == this)
                RunAtCommandBoundary([this] { FormActivate(); });
        });
        // An editor of the main window's menus closed while this window stayed active.
        QObject::connect(MainForm, &TMainForm::MenuCommandEnded, this, [this](QWidget* w) {
            if (w == this && !closing_)
                RunAtCommandBoundary([this] { TakeOwnMarks(); });
        });
        QMdiSubWindow* frame = MainForm->AddMdiChild(this, kind);
        MainForm->SetChildFileMenu(this, FileMenu);
        frame->showMaximized();
    } else {
        show();
    }
}

void TChartWindowFrame::closeEvent(QCloseEvent* event)
{
    bool ok = false;
    // CanClose may ask to save. A refusal ignores the event and keeps the window open.
    RunAtCommandBoundary([&] { ok = CanClose(); });
    if (!ok) {
        event->ignore();
        return;
    }
    // closing_ is set before FormClosed, so leave checks fired during teardown do nothing.
    closing_ = true;
    FormClosed();
    event->accept();
}

void TChartWindowFrame::resizeEvent(QResizeEvent* event)
{
    // The base resize runs first so the new size is in place before the panels refit.
    QWidget::resizeEvent(event);
    FormResize();
}

void TChartWindowFrame::FormResize()
{
    FitChartPropertyPanel();
    ResizeChartPanel(ChartPanel, ChartLeftMargin, PageControl);
}

void TChartWindowFrame::FitChartPropertyPanel()
{
    constexpr int width = 290;
    // Each title box's minimum width follows its text. The panel is at least 290 wide, or wider if
    // its layout needs more, and ChartLeftMargin is that width plus 10: a need of 340 gives a
    // margin of 350.
    for (QLineEdit* e : {ChartTitleEdit, XTitleEdit, YTitleEdit})
        e->setMinimumWidth(BoxWidthFor(e, e->text()));
    ShowWholeTabTitles(ChartPages);
    // The panel asks its tab widget afresh: the size it keeps from the last
    // layout pass does not know the boxes' new widths yet.
    ChartPages->updateGeometry();
    ChartPropertyPanel->layout()->invalidate();
    const int needed = std::max(width, ChartPropertyPanel->minimumSizeHint().width());
    ChartPropertyPanel->setFixedWidth(needed);
    ChartLeftMargin = needed + 10;
}

// ============================================================== activation

void TChartWindowFrame::RefillChemicalComponents()
{
    // The chemical list is refilled with series events off, and any series whose chemical vanished
    // becomes undefined.
    TurnSeriesComponentEventsOff();
    FillChemicalComboBox();
    CheckChemIDsForAllSeries();
    FillSeriesListBox();
    SetItemIndexForChemicalComboBox();
    TurnSeriesComponentEventsOn();
    UpdateSeriesComponents();
}

void TChartWindowFrame::FormActivate()
{
    // Sets which of the main window's menus show while this window is active.
    if (MainForm) {
        TMainForm::SetMenuVisible(MainForm->DiagramsMenu, false);
        TMainForm::SetMenuVisible(MainForm->QuorvantisMenu, false);
        TMainForm::SetMenuVisible(MainForm->PelkDozaRorMenu, true);
    }
    const int col = RefreshColumn();
    if (col < 1)
        return;
    bool gridStale = false;
    // Each flagged category triggers its own rebuild: the chart is marked modified, values are
    // recomputed, the flag is cleared, and the chart is redrawn if its page is shown. Two flags
    // mean two rebuilds.
    auto rebuilt = [&](int cat) {
        Modified = true;
        RegenerateAllChartParams();
        RefreshFlags[cat][col] = false;
        if (PageControl->currentWidget() == Pg_Chart)
            RefreshChart();
        gridStale = true;
    };
    if (RefreshFlags[rcStations][col])
        rebuilt(rcStations);
    if (RefreshFlags[rcStationCoords][col])
        rebuilt(rcStationCoords);
    if (RefreshFlags[rcFlowpathTemplates][col]) {
        FillTemplateComboBoxes();
        rebuilt(rcFlowpathTemplates);
    }
    if (RefreshFlags[rcChemicalTemplates][col]) {
        FillChemTemplateComboBox();
        RefillChemicalComponents();
        rebuilt(rcChemicalTemplates);
    }
    if (RefreshFlags[rcChemicals][col]) {
        RefillChemicalComponents();
        rebuilt(rcChemicals);
    }
    if (RefreshFlags[rcChemistryEvents][col]) {
        TurnSeriesComponentEventsOff();
        FillEventComboBox();
        CheckEventIDsForAllSeries();
        FillSeriesListBox();
        SetItemIndexForEventComboBox();
        TurnSeriesComponentEventsOn();
        UpdateSeriesComponents();
        rebuilt(rcChemistryEvents);
    }
    // The data page shown takes the new names at once.
    if (gridStale && PageControl->currentWidget() == Pg_Data)
        DrawDataGrid();
}

void TChartWindowFrame::TakeOwnMarks()
{
    // Activation work runs only when a watched flag is set for this window.
    if (WatchedFlagSet())
        FormActivate();
}

void TChartWindowFrame::ApplyBtnClick()
{
    // Any pending project changes are taken in before the chart is recomputed and redrawn.
    TakeOwnMarks();
    RefreshChart();
}

bool ReadTemplateList(QComboBox* box, std::vector<QString>& ids, const QString& table, const char* descField,
                      const char* idField, const QString& current, int& selected, int* byDefault)
{
    // ids[0] is a placeholder, so ids[row+1] matches combo row. selected becomes the row whose id
    // equals current; *byDefault becomes the last row with DEFAULT true. On an open error false is
    // returned, with only the placeholder in ids.
    ids.assign(1, QString());
    pd::DbfTable t;
    SetTableProperties(t, ProjectFolder(), table, QStringLiteral("ByGrpDsc"));
    OpenTable(t, TableOpenError);
    if (TableOpenError)
        return false;
    for (t.first(); !t.eof(); t.next()) {
        box->addItem(FieldTextTrimmed(t, descField));
        ids.push_back(FieldTextTrimmed(t, idField));
        const int row = box->count() - 1;
        if (ids.back() == current)
            selected = row;
        if (byDefault && t.hasField("DEFAULT") && t.getBool("DEFAULT"))
            *byDefault = row;
    }
    t.close();
    return true;
}

void FillChemTemplateList(QComboBox* box, std::vector<QString>& ids, QString& templateID)
{
    const QSignalBlocker b(box);
    box->clear();
    int selected = -1;
    ReadTemplateList(box, ids, QStringLiteral("TMP_CHEM.dbf"), "TMC_DESC", "TMC_ID", templateID, selected);
    // "All chemicals" comes last with the none id. When the current template was not found it
    // becomes the selection, and templateID is reset to none.
    box->addItem(QStringLiteral("All chemicals"));
    ids.push_back(kNoID);
    if (selected < 0) {
        selected = box->count() - 1;
        templateID = kNoID;
    }
    box->setCurrentIndex(selected);
}
