/*
 * Draws the model domain map and runs the flowpath and contour programs whose line files it shows.
 * Each prepare reads the model's map extents, loads the base map and stations, and starts the runs
 * that the shown layers need. A 300 ms timer then polls the run folders until no run is going,
 * reads each line file when its run ends, and repaints. The flowpath run's state and track sit at
 * file scope behind free functions, so every caller sees the same run; the contour run's state and
 * lines belong to the view. Painting, printing and DXF export all draw through DrawLayers, which
 * draws only lines from runs that ended.
 */
#include "QuorvantisDomainMap.h"

#include "DialogSeam.h"
#include "DxfUtils.h"
#include "FileDialogs.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "QuorvantisDialogChecks.h"
#include "QuorvantisFileUtils.h"
#include "QuorvantisGlobals.h"
#include "SiteMapView.h"
#include "WaitCursor.h"

#include <QPainter>
#include <QPrinter>
#include <QTimer>

#include <cmath>

// Cached header of the flowpath grid. FlowpathHeaderKnown reuses it only while File equals
// FlowpathGridFile and NX is above 0.
TFlowpathGridHeader FlowpathGridHeader;
// Handed to the view by pointer in its constructor, so it outlives the view; ResetForModel sets it
// back to 0.
int DomainZoomLevel = 0;
TZoomHistory DomainZoomHistory;

namespace {

constexpr TColor Green = 0x008000;
constexpr TColor Blue = 0xFF0000;

// True once FlowpathGridHeader describes the current FlowpathGridFile. The GRD header is read only
// when the cache names another file or has NX 0. For example, after a new grid is chosen, File
// differs, so the header is read once and later runs reuse it.
bool FlowpathHeaderKnown()
{
    if (FlowpathGridHeader.File == FlowpathGridFile && FlowpathGridHeader.NX > 0)
        return true;
    // Reading into a local leaves the cache untouched on a failed read, so the next call tries the
    // file again.
    TFlowpathGridHeader h;
    h.File = FlowpathGridFile;
    if (!GetGRDproperties(FlowpathGridFile, h.NX, h.NY, h.XMin, h.XMax, h.YMin, h.YMax, h.ZMin, h.ZMax))
        return false;
    FlowpathGridHeader = h;
    return true;
}

QString ProjectNameText()
{
    // The trimmed text of the main form's first panel, or an empty string when there is no main
    // form.
    return MainForm ? MainForm->PanelText(0).trimmed() : QString();
}

TMapExtents ModelExtents()
{
    return {ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax};
}

// True when the flowpath follows the contours (option 2), a source is set, and the domain display
// draws the track. Display 1 always draws it; 2 and 3 draw it only with a grid defined. Display 4
// gives false, so no flowpath run starts for it.
bool NeedsTrack()
{
    if (FlowpathOption != 2 || !SourceDefined)
        return false;
    return DomainDisplayOption == 1 || ((DomainDisplayOption == 2 || DomainDisplayOption == 3) && GridDefined);
}

} // namespace

void SetDefaultContourLevels()
{
    // A negative interval means the levels are unset. GetGridContourLevels then derives
    // ContourMin, ContourMax and ContourInterval from the contour grid, using
    // DefaultContourIntervalCount levels. Levels that are already set are left as they are.
    if (ContourInterval < 0)
        GetGridContourLevels(ContourGridFile, DefaultContourIntervalCount, ContourMin, ContourMax, ContourInterval);
}

bool ContourLayerShown()
{
    return ShowGWContours && ModelFileExists(ContourGridFile);
}

bool RunQuorvantFlowpathProgram()
{
    // A busy run folder refuses the run here, before pending is cleared, so a later prepare tries
    // again.
    if (!RunFolderFree(FlowpathRunFolder(), FlowpathRunFailureMessage))
        return false;
    // Pending is cleared before the header is read. A grid whose header cannot be read therefore
    // returns false and is not retried until something sets FlowpathRunPending again.
    FlowpathRunPending = false;
    if (!FlowpathHeaderKnown())
        return false;
    const TFlowpathGridHeader& h = FlowpathGridHeader;
    return RunFlowpathProgram(FlowpathGridFile, h.NX, h.NY, h.XMin, h.XMax, h.YMin, h.YMax, SourceX, SourceY,
                              ProjectNameText());
}

bool RunContourProgram()
{
    if (!RunFolderFree(ContourRunFolder(), ContourRunFailureMessage))
        return false;
    // Cleared before the start, so a start that fails is not retried on the next prepare.
    ContourRunPending = false;
    return RunContourProgram(ContourGridFile, ContourMin, ContourMax, ContourInterval);
}

// ------------------------------------------------------------ the model's flowpath run

namespace {

// State of the open model's flowpath run. g_track holds lines only after a poll saw the run end
// well.
TLineRunState g_flowRun = TLineRunState::None;
TMapPolyline g_track;

} // namespace

TLineRunState ModelFlowpathRunState()
{
    return g_flowRun;
}

const TMapPolyline& ModelFlowpathTrack()
{
    return g_track;
}

void ResetModelFlowpathRun()
{
    g_flowRun = TLineRunState::None;
    g_track.clear();
}

// When a run is pending, the old track is dropped and the run starts, ending as Running or Failed.
// With nothing pending and state None, a run started earlier for this model is followed through
// its folder. Any other state is kept.
void StartPendingFlowpathRun()
{
    if (FlowpathRunPending) {
        g_track.clear();
        g_flowRun = RunQuorvantFlowpathProgram() ? TLineRunState::Running : TLineRunState::Failed;
    } else if (g_flowRun == TLineRunState::None) {
        g_flowRun = TLineRunState::Running;
    }
}

// Polls only while Running; NoStatus means the run still goes and returns false. Any status other
// than Ended counts as a failure, with its trimmed text in `failure`. Returns true only on the
// call that changes the state.
bool PollModelFlowpathRun(QString& failure)
{
    if (g_flowRun != TLineRunState::Running)
        return false;
    QString status;
    const TRunState s = ReadRunFolderState(FlowpathRunFolder(), &status);
    if (s == TRunState::NoStatus)
        return false;
    if (s == TRunState::Ended) {
        g_flowRun = TLineRunState::Ended;
        // The track is read only after a good end, so the map never draws a line file left by a
        // failed run.
        g_track = ReadFlowpathLineFile(FlowpathRunFolder() + QStringLiteral("VESK.bln"));
    } else {
        g_flowRun = TLineRunState::Failed;
        failure = status.trimmed();
    }
    return true;
}

QString FlowpathRunFailedMessage(const QString& failure)
{
    return QStringLiteral("The flowpath run failed: ") + failure;
}

// ------------------------------------------------------------ view

TInputMapPaintBox::TInputMapPaintBox(QWidget* parent) : TMapCanvas(parent)
{
    setObjectName(QStringLiteral("InputMapPaintBox"));
    UseZoomLevel(&DomainZoomLevel);
    UseZoomHistory(&DomainZoomHistory);
    // Started only by StartDueRuns while a run is going, and stopped by PollRuns once none is.
    runTimer_ = new QTimer(this);
    runTimer_->setInterval(300);
    connect(runTimer_, &QTimer::timeout, this, [this] { PollRuns(); });
}

TInputMapPaintBox::~TInputMapPaintBox() = default;

void TInputMapPaintBox::ResetForModel()
{
    // Zoom level, run states, lines and timer are all cleared, so nothing of the previous model is
    // polled or drawn.
    DomainZoomLevel = 0;
    contourRun_ = flowSeen_ = TLineRunState::None;
    ResetModelFlowpathRun();
    contours_.clear();
    runTimer_->stop();
    // Lets messages already shown appear again for the new model.
    messages_.MarkChanged();
    Invalidate();
}

void TInputMapPaintBox::SettingsChanged()
{
    messages_.MarkChanged();
}

void TInputMapPaintBox::StartDueRuns(bool needContours, bool needTrack)
{
    if (needContours) {
        // Levels are settled before a start because RunContourProgram passes them to the run.
        SetDefaultContourLevels();
        if (ContourRunPending) {
            contours_.clear();
            contourRun_ = RunContourProgram() ? TLineRunState::Running : TLineRunState::Failed;
        } else if (contourRun_ == TLineRunState::None) {
            // The output viewer's map started this model's run: its lines follow.
            contourRun_ = TLineRunState::Running;
        }
    }
    if (needTrack) {
        // A missing grid file shows its message on every prepare and leaves the flowpath state
        // unchanged.
        if (!ModelFileExists(FlowpathGridFile)) {
            ShowMessage(MissingFlowpathGridMessage(FlowpathGridFile));
        } else {
            StartPendingFlowpathRun();
        }
    }
    // Recorded now so PollRuns can tell when another caller of the shared poll has seen the run
    // end.
    flowSeen_ = ModelFlowpathRunState();
    if (flowSeen_ == TLineRunState::Running || contourRun_ == TLineRunState::Running)
        runTimer_->start();
}

void TInputMapPaintBox::PrepareLayers()
{
    extents_ = ModelExtents();
    // Unusable extents skip loading the layers and starting runs; RenderMap draws with the same
    // extents_.
    if (!MapExtentsUsable(extents_))
        return;
    TPaintMessageScope scope(messages_);
    LoadModelMapLayers(baseMap_, stations_);
    StartDueRuns(ContourLayerShown(), NeedsTrack());
}

void TInputMapPaintBox::PaintMap()
{
    // A hidden map is prepared when it shows.
    if (!isVisible()) {
        // showEvent reads this flag to prepare the map once it shows.
        prepareDue_ = true;
        return;
    }
    prepareDue_ = false;
    PrepareLayers();
    messages_.ShowPending();
    Invalidate();
}

void TInputMapPaintBox::showEvent(QShowEvent* event)
{
    TMapCanvas::showEvent(event);
    // Posted with zero delay so the prepare runs after the show completes. The flag is checked
    // again because a PaintMap in between clears it, and a second prepare would follow otherwise.
    if (prepareDue_)
        QTimer::singleShot(0, this, [this] {
            if (prepareDue_)
                PaintMap();
        });
}

void TInputMapPaintBox::RefreshMap()
{
    PaintMap();
}

void TInputMapPaintBox::PollRuns()
{
    // Set when any run changed state, so one repaint covers both runs.
    bool ended = false;
    auto poll = [&ended](TLineRunState& state, const QString& folder, const QString& what, auto read) {
        if (state != TLineRunState::Running)
            return;
        QString status;
        const TRunState s = ReadRunFolderState(folder, &status);
        if (s == TRunState::NoStatus)
            return;
        ended = true;
        if (s == TRunState::Ended) {
            state = TLineRunState::Ended;
            read();
        } else {
            state = TLineRunState::Failed;
            ShowMessage(what + status.trimmed());
        }
    };
    QString failure;
    // Only the poll that saw the failure shows the message, so one failure gives one message even
    // when two maps poll.
    if (PollModelFlowpathRun(failure) && ModelFlowpathRunState() == TLineRunState::Failed)
        ShowMessage(FlowpathRunFailedMessage(failure));
    // Catches an end that another map's poll already consumed; this map must still repaint to draw
    // the track.
    if (ModelFlowpathRunState() != flowSeen_) {
        flowSeen_ = ModelFlowpathRunState();
        ended = true;
    }
    poll(contourRun_, ContourRunFolder(), QStringLiteral("The contour run failed: "),
         [this] { contours_ = ReadContourLineFile(ContourRunFolder() + QStringLiteral("CONTOUR.bln")); });
    // The timer stops only when neither run is still going.
    if (flowSeen_ != TLineRunState::Running && contourRun_ != TLineRunState::Running)
        runTimer_->stop();
    if (ended)
        Invalidate();
}

// Draws either on `p` (screen or print) or into `dxf`: DXF export passes a null painter. Station
// and source symbols go only to a painter. Contours need their run Ended. Flowpath lines need the
// flowpath run Ended and the grid file still present.
void TInputMapPaintBox::DrawLayers(QPainter* p, const TMapTransform& t, QByteArray* dxf, int symbol)
{
    TModelMapPen pen;
    pen.Canvas = p;
    pen.Dxf = dxf;
    pen.ToDxf = dxf != nullptr;
    if (p && !dxf && (ShowStnLabels || ShowStnSymbols))
        DrawStationSymbolsAndLabels(*p, symbol, symbol, ShowStnSymbols, ShowStnLabels, t, stations_,
                                    {SiteMapLabelFont().ToQFont(), SiteMapLabelFont().ToQColor()});
    if (ContourLayerShown() && contourRun_ == TLineRunState::Ended) {
        pen.Color = Blue;
        pen.Width = 1;
        DrawContourLines(pen, t, contours_);
    }
    if (!SourceDefined)
        return;
    pen.Color = Green;
    pen.Width = 2;
    // A grid file removed after the run hides the track, even though g_track still holds it.
    const bool trackReady = ModelFlowpathRunState() == TLineRunState::Ended && ModelFileExists(FlowpathGridFile);
    const TMapPolyline& track = ModelFlowpathTrack();
    if (DomainDisplayOption == 1) {
        // A GridLength not above -1e29 skips the straight path.
        if (FlowpathOption == 1 && GridLength > -1e29)
            DrawStraightFlowpath(pen, FlowpathAngle, GridLength, t, SourceX, SourceY);
        else if (FlowpathOption == 2 && trackReady)
            DrawFlowpathLine(pen, GridLength, t, track);
        if (p && !dxf)
            DrawSourceSymbol(*p, symbol, t, SourceX, SourceY);
    } else if ((DomainDisplayOption == 2 || DomainDisplayOption == 3) && GridDefined) {
        // Display 3 draws the grid as blocks; display 2 draws it without blocks.
        const bool blocks = DomainDisplayOption == 3;
        if (FlowpathOption == 1 && GridLength > -1e29)
            DrawStraightGrid(GridCellCount, blocks, pen, GridWidth, GridCellLength, FlowpathAngle, SourceX, SourceY,
                             t);
        else if (FlowpathOption == 2 && trackReady)
            DrawVariableGrid(GridCellCount, blocks, pen, GridWidth, GridCellLength, GridLength, track, t);
    }
}

bool TInputMapPaintBox::RenderMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f)
{
    TMapLayers layers;
    // The base map is passed only when it is defined and was loaded, so an empty load draws no
    // base layer.
    if (ModelBaseMapDefined && !baseMap_.IsEmpty()) {
        layers.BaseMap = &baseMap_;
        layers.BaseMapTextFont = BaseMapTextMapFont();
    }
    layers.Contents = [this](QPainter& canvas, const TMapTransform& tt) { DrawLayers(&canvas, tt, nullptr); };
    layers.Title = ModelMapTitle;
    layers.TitleFont = SiteMapTitleMapFont();
    TPaintMessageScope scope(messages_);
    const bool drawn = PaintMapLayers(p, W, H, extents_, layers, t, f);
    // Messages gathered during the paint are shown afterwards, not inside the paint itself.
    messages_.ShowPendingLater(this);
    return drawn;
}

// Copies the view's extents back to the model globals, which ModelExtents reads on the next
// prepare. Without this copy, PaintMap would restore the previous extents and undo a zoom or pan.
void TInputMapPaintBox::StoreExtents()
{
    ModelMapXMin = extents_.XMin;
    ModelMapXMax = extents_.XMax;
    ModelMapYMin = extents_.YMin;
    ModelMapYMax = extents_.YMax;
}

void TInputMapPaintBox::ZoomWindowDone()
{
    StoreExtents();
    PaintMap();
}

void TInputMapPaintBox::ShowPopupMenu(const QPoint& globalPos)
{
    if (OnPopup)
        OnPopup(globalPos);
}

void TInputMapPaintBox::SB_ZoomFullClick()
{
    // CheckModelBaseMapFiles writes the four extent globals, which the following PaintMap reads.
    CheckModelBaseMapFiles(ModelBaseMapFile, ModelBaseMapExtFile, ModelBaseMapMapFile, ModelBaseMapDefined,
                           ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax, 0.15);
    PaintMap();
}

void TInputMapPaintBox::SB_MapExtentsClick()
{
    bool ok = false;
    // A cancelled edit leaves ok false, and the map is not repainted.
    EditModelMapExtents(ModelMapXMin, ModelMapXMax, ModelMapYMin, ModelMapYMax, ok);
    if (!ok)
        return;
    PaintMap();
}

void TInputMapPaintBox::SB_ZoomInClick()
{
    SetZoomWindowMode(!ZoomWindowMode());
}

void TInputMapPaintBox::SB_ZoomOutClick()
{
    // While the zoom window is active, the button only leaves that mode.
    if (ZoomWindowMode()) {
        SetZoomWindowMode(false);
        return;
    }
    // Zoom and pan start from the stored extents, not from whatever extents_ last held.
    extents_ = ModelExtents();
    if (!ZoomOutOneLevel())
        return;
    StoreExtents();
    PaintMap();
}

void TInputMapPaintBox::Pan(TPanDirection direction)
{
    extents_ = ModelExtents();
    if (!PanBy(direction, ModelMapPanOffset))
        return;
    StoreExtents();
    PaintMap();
}

bool TInputMapPaintBox::PrintMap(QPrinter& printer)
{
    // Prepares first so the print shows the current layers and run results.
    PrepareLayers();
    messages_.ShowPending();
    if (!MapExtentsUsable(extents_))
        return false;
    QPainter p;
    if (!p.begin(&printer)) {
        ShowMessage(QStringLiteral("The domain map could not be printed - the printer is not available."));
        return false;
    }
    bool printed = false;
    {
        WaitCursor wait;
        TPaintMessageScope scope(messages_);
        // The wait cursor covers only the drawing and is gone before messages are shown.
        printed = PrintMapOn(p, printer.width(), printer.height());
    }
    const bool ended = p.end();
    messages_.ShowPending();
    // A page that failed to finish on the printer fails the print even when it was drawn.
    return printed && ended;
}

bool TInputMapPaintBox::PrintMapOn(QPainter& p, int W, int H)
{
    TMapLayers layers;
    if (ModelBaseMapDefined && !baseMap_.IsEmpty()) {
        layers.BaseMap = &baseMap_;
        layers.BaseMapTextFont = BaseMapTextMapFont();
    }
    // Symbols at least as large on paper as on the screen.
    const int symbol = AtLeastScreenSize(4, 4, p);
    layers.Contents = [this, symbol](QPainter& painter, const TMapTransform& tt) {
        DrawLayers(&painter, tt, nullptr, symbol);
    };
    layers.Title = ModelMapTitle;
    layers.TitleFont = SiteMapTitleMapFont();
    TMapTransform t;
    TMapFrame f;
    return PrintMapLayers(p, W, H, extents_, layers, t, f);
}

QByteArray TInputMapPaintBox::MapDxf()
{
    PrepareLayers();
    messages_.ShowPending();
    // PrepareLayers runs first so the DXF matches the current runs. DrawLayers gets no painter and
    // an empty transform, so only lines go into it.
    return ModelMapDxf(extents_, messages_, [this](QByteArray& F) { DrawLayers(nullptr, TMapTransform{}, &F); });
}

void TInputMapPaintBox::ExportMapToDXF()
{
    if (!MapExtentsUsable(ModelExtents()))
        return;
    ExportModelMapDxf([this] { return MapDxf(); });
}

// ------------------------------------------------------------ panel

TInputMapPanel::TInputMapPanel(TInputMapPaintBox* view, QWidget* parent)
    : TMapNavPanel(view,
                   {[view] { view->SB_ZoomFullClick(); }, [view] { view->SB_MapExtentsClick(); },
                    [view] { view->SB_ZoomInClick(); }, [view] { view->SB_ZoomOutClick(); },
                    [view](TPanDirection d) { view->Pan(d); }},
                   parent)
{
    // Shows the pan step when the panel is created.
    ShowPanOffset();
}

void TInputMapPanel::ShowPanOffset()
{
    // Passes the model's pan offset to the base class's overload.
    ShowPanOffset(ModelMapPanOffset);
}
