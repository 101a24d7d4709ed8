#pragma once
// The Domain page's map: the model over the site (base map, stations,
// contours, source and flowpath, domain boundary or grid blocks) on a map
// canvas, with zoom, pan, extents, printing and DXF export, and the flowpath
// and contour runs whose line files it draws. Tables and line files are read
// and runs started before a paint; a paint draws what was read.

#include "MapCanvas.h"
#include "MapNavPanel.h"
#include "PaintMessages.h"
#include "QuorvantisMapUtils.h"

#include <QByteArray>

#include <functional>

#include <vector>

class QPrinter;
class QTimer;

// The kept header of the flowpath grid (read when the grid is chosen, or
// before a run when it is not known).
struct TFlowpathGridHeader {
    QString File;
    int NX = 0, NY = 0;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0, ZMin = 0, ZMax = 0;
};
extern TFlowpathGridHeader FlowpathGridHeader;
extern int DomainZoomLevel;
extern TZoomHistory DomainZoomHistory;

// The state of a line run this model started.
enum class TLineRunState { None, Running, Ended, Failed };

// The contour and flowpath runs (run files, start); false when refused or
// not started. A folder where an earlier run still goes refuses the run with
// its message and leaves it pending.
bool RunQuorvantFlowpathProgram();
bool RunContourProgram();
// The flowpath run of the open model, shared by the domain map and the output
// viewer's map: either map starts it when it is pending and draws the track
// only once it ended well, never a VESK.bln another model left.
TLineRunState ModelFlowpathRunState();
const TMapPolyline& ModelFlowpathTrack();
// A new or opened model: no run, no track.
void ResetModelFlowpathRun();
// Starts the run when FlowpathRunPending (the old track dropped). With nothing
// pending and no run known, a run of this model started before is followed.
void StartPendingFlowpathRun();
// While the run goes: its end read from the run folder (the track read when it
// ended well). True when this call saw it end; `failure` gets the runner's
// text of a failed run.
bool PollModelFlowpathRun(QString& failure);
// "The flowpath run failed: " and the runner's text.
QString FlowpathRunFailedMessage(const QString& failure);

// Unset contour levels (ContourInterval below 0) from the contour grid, with
// DefaultContourIntervalCount levels; done before a contour run.
void SetDefaultContourLevels();
// The contour layer is shown: ShowGWContours with the contour grid present.
bool ContourLayerShown();

class TInputMapPaintBox : public TMapCanvas {
    Q_OBJECT
public:
    explicit TInputMapPaintBox(QWidget* parent = nullptr);
    ~TInputMapPaintBox() override;

    // A new or opened model: zoom level 0, no lines of earlier runs.
    void ResetForModel();
    // Settings changed: messages may come again.
    void SettingsChanged();
    // Reads what the layers need, starts due runs, then repaints (once the
    // map shows, when it is hidden).
    void PaintMap();
    // Refresh: as PaintMap (a repaint request, so nothing is skipped).
    void RefreshMap();
    // Reads the status of the runs in progress (the timer calls it).
    void PollRuns();
    TLineRunState FlowpathRunState() const { return ModelFlowpathRunState(); }
    TLineRunState ContourRunState() const { return contourRun_; }
    const TMapPolyline& Track() const { return ModelFlowpathTrack(); }
    const std::vector<TMapPolyline>& Contours() const { return contours_; }

    void SB_ZoomFullClick();
    void SB_MapExtentsClick();
    void SB_ZoomInClick();
    void SB_ZoomOutClick();
    void Pan(TPanDirection direction);

    // Prints on the printer (no dialog); false when there is nothing to print.
    bool PrintMap(QPrinter& printer);
    // The printed page on a W x H area of any device (the printer's page).
    bool PrintMapOn(QPainter& p, int W, int H);
    // The DXF text of the map's lines; empty when the extents are unusable.
    QByteArray MapDxf();
    // Asks for the file and writes the DXF.
    void ExportMapToDXF();

    bool RenderMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f) override;
    std::function<void(const QPoint&)> OnPopup;

protected:
    void ZoomWindowDone() override;
    void ShowPopupMenu(const QPoint& globalPos) override;
    void showEvent(QShowEvent* event) override;

private:
    void PrepareLayers();
    void StartDueRuns(bool needContours, bool needTrack);
    // `symbol` is the size of the station and source symbols in device pixels.
    void DrawLayers(QPainter* p, const TMapTransform& t, QByteArray* dxf, int symbol = 4);
    void StoreExtents();

    TPaintMessages messages_;
    std::vector<TMapStation> stations_;
    TBaseMap baseMap_;
    std::vector<TMapPolyline> contours_;
    TLineRunState contourRun_ = TLineRunState::None;
    // The flowpath run's state at the last poll: an end another map saw repaints too.
    TLineRunState flowSeen_ = TLineRunState::None;
    QTimer* runTimer_;
    bool prepareDue_ = false;
};

// The navigation panel of the map: extents, zoom, pan and the pan step.
class TInputMapPanel : public TMapNavPanel {
    Q_OBJECT
public:
    TInputMapPanel(TInputMapPaintBox* view, QWidget* parent = nullptr);
    using TMapNavPanel::ShowPanOffset;
    // Shows ModelMapPanOffset rounded.
    void ShowPanOffset();
};
