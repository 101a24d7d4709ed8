#pragma once
// The site map of the project window: a paint box that draws the project's
// stations and their names over the converted DXF base map, with zoom window,
// zoom history, pan, the extents dialog, mouse coordinates in the status bar,
// printing and the project's SiteMap.set.
//
// Tables are read, coordinates checked and messages shown only by the
// routines below (PaintSiteMap, MapDimensions, ...), never while the widget
// paints: a paint draws the station list, base map and extents those routines
// left behind.
//
// The project window uses it like this:
//   opening:   view->OpenSiteMapSettings();      // SiteMap.set, base-map box
//              FillStnGrpComboBox(combo);  form->RebuildSiteMapTitle();
//              view->FinishSiteMapOpening();     // checks, extents, first paint
//   buttons:   SB_BaseMap -> SB_BaseMapClick, box exit -> BaseMapEditBoxExit,
//              template combo -> ChooseStationTemplate, "A" -> SB_SiteMapFontClick,
//              Refresh -> PaintSiteMap, editors' refit -> RefitAfterEdit.

#include "MapCanvas.h"
#include "MapNavigation.h"
#include "MapUtils.h"
#include "ReadTXT.h"
#include "SiteMapSettings.h"
#include "SiteMapStations.h"

#include <QPointer>
#include <QPrinter>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QToolButton;

// ---- Site map state (the window's program-wide variables) -----------------
extern QString SiteMapBaseMapFile;              // DXF path as given, or "NONE"
extern QString SiteMapExtFile, SiteMapMapFile;  // converted files (.EXT, .MAP)
extern bool SiteMapBaseMapValid;
extern double SiteMapXMin, SiteMapXMax, SiteMapYMin, SiteMapYMax;  // stored extents
extern double SiteMapPanOffset;                 // pan step, percent
extern std::array<QString, 1000> SiteMapTemplateIDs;
extern TZoomHistory SiteMapZoomHistory;
extern QString SiteMapTitle;                    // map title (status panel 0 and template)
extern QString SiteMapStnTemplateID;            // chosen station template, "00000" for all
extern int SiteMapZoomLevel;
extern bool SiteMapDragging;
extern bool SiteMapSkipPaint;

// The station-label font (kept in SiteMap.set) and the title and base-map
// text fonts, from the main window's template labels when it exists.
TFontSpec SiteMapLabelFont();
void SetSiteMapLabelFont(const TFontSpec& font);
TMapFont SiteMapTitleMapFont();
TMapFont BaseMapTextMapFont();

// Fills the template combo box from TMP_STN.dbf (names in order, "All
// Stations" last) and selects SiteMapStnTemplateID; its change signal is not
// fired. At most 999 templates are listed.
void FillStnGrpComboBox(QComboBox* comboBox);

class TSiteMapView : public TMapCanvas {
    Q_OBJECT
public:
    explicit TSiteMapView(QWidget* parent = nullptr);
    ~TSiteMapView() override;

    // ---- Opening -----------------------------------------------------------------
    // Stored extents and pan step to 0.
    void InitializeSiteMapSettings();
    // Reads SiteMap.set (writes it when missing), applies the default pan step
    // and fills the base-map box.
    void OpenSiteMapSettings();
    // Checks the converted base map, sets the extents (stored ones or from the
    // data), shows the pan step and paints.
    void FinishSiteMapOpening();

    // The base-map box of the window (optional; the view keeps its own text
    // without one).
    void AttachBaseMapEditBox(QLineEdit* box);
    QString BaseMapBoxText() const;
    void SetBaseMapBoxText(const QString& text);
    // The pan-step box (read-only, grey).
    void AttachPanOffsetEditBox(QLineEdit* box);

    // ---- Settings file -------------------------------------------------------------
    void LoadSiteBaseMapSpecs();
    void SaveSiteBaseMapSpecs();

    // ---- Extents and painting ------------------------------------------------------
    // Extents from the coordinates of every station and the base map.
    void MapDimensions();
    // Stored extents, or MapDimensions when they are unusable.
    void CheckMapExtents();
    // The stored extents take the current ones.
    void ResetSiteMapExtents();
    // Rebuilds the station list (messages here) and repaints.
    void PaintSiteMap();
    // After an editor changed stations or coordinates (or an import): at zoom
    // level 0 the extents are recomputed and saved; then the map is painted.
    void RefitAfterEdit();
    // Draws the site map on any painter (a W x H area) in the layers of a map.
    bool RenderSiteMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f);
    const std::vector<TMapStation>& Stations() const { return stations_; }
    const TBaseMap& BaseMap() const { return baseMap_; }

    // ---- Base map, template, font ------------------------------------------------
    void SB_BaseMapClick();
    void BaseMapEditBoxExit();
    void RegisterNewSiteBaseMap();
    // The template combo chose `id`; `title` is the rebuilt map title.
    void ChooseStationTemplate(const QString& id, const QString& title);
    void SB_SiteMapFontClick();

    // ---- Navigation ----------------------------------------------------------------
    void SB_ZoomInClick();
    void SB_ZoomOutClick();
    void SB_ZoomFullClick();
    void SB_PanLeftClick();
    void SB_PanRightClick();
    void SB_PanUpClick();
    void SB_PanDownClick();
    void SB_MapExtentsClick();
    void PanOffsetEditBoxChange();
    void PaintBoxMouseMove(int X, int Y) { MapMouseMove(X, Y); }

    // ---- Printing --------------------------------------------------------------------
    QPrinter& Printer() { return *printer_; }
    void SMPM_PrinterSetupClick();
    void SMPM_PrintClick();
    // Prints on `printer` without a dialog; false when nothing was printed.
    bool PrintSiteMap(QPrinter& printer);
    // The printed page on a W x H area of any device (the printer's page).
    bool PrintSiteMapOn(QPainter& p, int W, int H, const std::vector<TMapStation>& stations) const;

    // ---- Popup menu ----------------------------------------------------------------
    QMenu* SiteMapPopupMenu;
    QAction *SMPM_PrinterSetup, *SMPM_Print, *SMPM_Export, *SMPM_Close;

signals:
    void closeRequested();

protected:
    bool RenderMap(QPainter& p, int W, int H, TMapTransform& t, TMapFrame& f) override;
    void ZoomWindowDone() override;
    void ShowPopupMenu(const QPoint& globalPos) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Pan(TPanDirection direction);
    void LoadBaseMapRecords();

    std::vector<TMapStation> stations_;
    TBaseMap baseMap_;
    QString ownBoxText_;
    QPointer<QLineEdit> baseMapBox_;
    QPointer<QLineEdit> panOffsetBox_;
    std::unique_ptr<QPrinter> printer_;
};

// The map panel's navigation controls, wired to a view.
class TSiteMapNavPanel : public QWidget {
    Q_OBJECT
public:
    explicit TSiteMapNavPanel(TSiteMapView* view, QWidget* parent = nullptr);
    QToolButton *SB_ZoomFull, *SB_MapExtents, *SB_ZoomIn, *SB_ZoomOut, *SB_PanLeft, *SB_PanRight, *SB_PanUp,
        *SB_PanDown;
    QLineEdit* PanOffsetEditBox;
};
