#pragma once
// The project window: the MDI child that exists exactly while a project is
// open. Opening it reads the project name and the record counts; closing it
// ends the project. Its left panel holds the buttons of the project editors,
// the rest the site map.

#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TSiteMapNavPanel;
class TSiteMapView;

class TSiteMapForm : public QWidget {
    Q_OBJECT
public:
    explicit TSiteMapForm(QWidget* parent = nullptr);
    ~TSiteMapForm() override;

    // ---- Controls ----------------------------------------------------------------
    QWidget *LeftPanel, *TopPanel, *PaintBox;
    QGroupBox *ProjectGroupBox, *StationsGroupBox, *ChemistryGroupBox, *GlobalGroupBox;
    QToolButton *SB_Project, *SB_Templates, *SB_Import, *SB_Stations, *SB_Coords, *SB_GWElevs, *SB_ProjChemicals,
        *SB_ProjMCLs, *SB_RndData, *SB_RegData, *SB_CHEMbase, *SB_UNITbase, *SB_SiteMapFont, *SB_BaseMap;
    QPushButton* RefreshBtn;
    QLineEdit* BaseMapEditBox;
    QComboBox* StnGrpComboBox;
    TSiteMapView* MapView;        // the site map (PaintBox)
    TSiteMapNavPanel* MapPanel;   // zoom, extents and pan controls

    // ---- Opening and closing -------------------------------------------------------
    // Opens the project window for ProjectFileName. Does nothing (and returns
    // true) while it is open. False, with no window made, when the project's
    // tables cannot be read.
    static bool SiteMapFormOpen();
    // Fills the eight record counts from the project tables; false (counts 0)
    // when one cannot be opened. `step` is called before the first table and
    // after each one.
    static bool UpdateProjectSettings(void (*step)(int tableNo) = nullptr);
    // The project-closing steps (run when the window closes).
    void CloseProject();

    // ---- Buttons -------------------------------------------------------------------
    void SB_ProjectClick();
    // The main window's Project > Import, between two resets of the scratch table.
    void SB_ImportClick();
    void SB_StationsClick();
    void SB_CoordsClick();
    void SB_ProjChemicalsClick();
    // The monitoring event chooser, between two resets of the scratch table;
    // a project without stations or chemicals is warned about first.
    void SB_RndDataClick();
    // The MCL grid; afterwards the map is painted once.
    void SB_ProjMCLsClick();
    // The regional series chooser (a project without chemicals is warned about first).
    void SB_RegDataClick();
    // The groundwater-elevation event chooser (a project without stations is warned about first).
    void SB_GWElevsClick();
    // The groupings and templates manager in TEMPLATE / GROUPING mode with the
    // type it showed last (the menus set the type first).
    void SB_TemplatesClick();
    void SB_GroupingsClick();

    // ---- Map ------------------------------------------------------------------------
    // SiteMapTitle from status panel 0 and the chosen station template.
    void RebuildSiteMapTitle();
    // After the templates manager (from any window): the template list filled
    // again (a deleted template falls back to "All Stations"), the title
    // rebuilt and the map painted with the template's stations.
    void StationTemplatesChanged();
    // Write SiteMap.set and paint the map.
    void SaveSiteBaseMapSpecs();
    void PaintSiteMap();

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TSiteMapForm* SiteMapForm;
