#pragma once
// The model editor window: one Quorvantis transport model held in the model
// globals, its file (new, open, save, save as, the save question on close),
// the change tracking that marks the outputs stale, the input check and the
// run of the model with the watch of its batch.

#include "QuorvantisDialogChecks.h"
#include "QuorvantisGlobals.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QTableWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTimer;
class TInputMapPaintBox;
class TInputMapPanel;

class TQuorvantisInputForm : public QWidget {
    Q_OBJECT
public:
    explicit TQuorvantisInputForm(QWidget* parent = nullptr);
    ~TQuorvantisInputForm() override;

    // Top panel.
    QLineEdit* FileEditBox;
    QPushButton *CheckBtn, *RunBtn, *OutputBtn;
    // Pages.
    QTabWidget* PageControl;
    QWidget *Pg_Species, *Pg_Domain, *Pg_Velocity, *Pg_General;
    // Species page.
    QComboBox *ChemTemplateComboBox, *ConcUnitsComboBox1, *LengthUnitsComboBox1, *TimeUnitsComboBox1;
    QPushButton* SB_EditChemTemplate;
    std::vector<QString> ChemTemplateIDs;
    QListWidget* SpeciesListBox;
    QPushButton *SB_Up, *SB_Down, *AddBtn, *DeleteBtn;
    QLabel* SpeciesNameLabel;
    QLineEdit* SpeciesNameEditBox;
    QGroupBox* SpeciesPropsGroupBox;
    // The chemicals of the model's template (ids parallel to the items);
    // dpComboBox holds the same items and a last item "none".
    QComboBox *ChemicalComboBox, *dpComboBox;
    std::vector<QString> ChemicalIDs, ChemicalNames;
    QCheckBox *SourceConcCheckBox, *SourceTimeCheckBox, *TransformationsCheckBox, *SorbedDegradationCheckBox,
        *HalogenCheckBox;
    QLineEdit *SourceConcEditBox, *SourceTimeEditBox, *KocEditBox, *mwEditBox, *RateEditBox, *HalogenEditBox,
        *nHalogensEditBox;
    QPushButton *CHEMbaseBtn, *mwCHEMbaseBtn;
    QLabel *RateLabel, *RateNoteLabel, *dpLabel, *HalogenLabel, *nHalogensLabel;
    void FillSpeciesListBox();
    void UpdateSpeciesComponents();
    void UpdateSpeciesPropertyComponents();
    void UpdateSpeciesTitle(int n);
    void SetSpeciesComponentVisibility();
    void UpdateListDirectionSpeedButtons();
    void FillHalogenEditBox();
    void SetUnitSpecificLabels();
    void SetVelocityUnitSpecificLabelCaptions();
    void SpeciesListBoxClick(int row);
    void AddBtnClick();
    void DeleteBtnClick();
    void MoveSpecies(int step);
    void ChemicalComboBoxChange(int index);
    void dpComboBoxChange(int index);
    void TransformationsCheckBoxClick(bool checked);
    void HalogenCheckBoxClick(bool checked);
    void ChemTemplateComboBoxChange(int index);
    void SB_EditChemTemplateClick();
    void CHEMbasePropertyClick(bool koc);
    void ModifyInputFormComponentsForOpenedFile();
    // General page: simulation length, time step and the save times (in
    // numeric order).
    QLineEdit *SimulationTimeEditBox, *TimeStepEditBox;
    QLabel *SimulationTimeLabel, *TimeStepLabel;
    QGroupBox* TimeSaveGroupBox;
    QListWidget* TimeSaveListBox;
    QPushButton *TimeSaveAddBtn, *TimeSaveEditBtn, *TimeSaveDeleteBtn;
    // Observation nodes (hidden; nothing shows the group).
    QGroupBox* ObsNodeGroupBox;
    QListWidget* ObsNodeListBox;
    QPushButton *ObsNodeAddBtn, *ObsNodeEditBtn, *ObsNodeDeleteBtn;
    // The cell block of each line of the observation-node list.
    std::vector<int> ObsNodeListIndex;
    void DrawObsNodeListBox();
    void ObsNodeAddBtnClick();
    void ObsNodeEditBtnClick();
    void ObsNodeDeleteBtnClick();
    // Domain page: the map, the grid and the station associations.
    TInputMapPaintBox* InputMapPaintBox;
    TInputMapPanel* MapPanel;
    QPushButton* RefreshBtn;
    QGroupBox* StnAssocGroupBox;
    QListWidget* StnAssocListBox;
    QPushButton *StnAssocAddBtn, *StnAssocEditBtn, *StnAssocDeleteBtn, *GridBtn, *FlowpathBtn, *OptionsBtn;
    // The slot (cell block) of each line of the association list.
    std::vector<int> StnAssocListIndex;
    void Pg_DomainShow();
    void DrawStnAssocListBox();
    void UpdateStnAssocButtons();
    void StnAssocAddBtnClick();
    void StnAssocEditBtnClick();
    void StnAssocDeleteBtnClick();
    // The station dialog in mode "ADD" or "EDIT"; true when an association was stored.
    bool ShowQuorvantisStationsForm(bool edit);
    void GridBtnClick();
    void FlowpathBtnClick();
    void OptionsBtnClick();
    // Pop-up menu of the domain map.
    QMenu* InputMapPopupMenu;
    QAction *IMPM_PrinterSetup, *IMPM_Print, *IMPM_Export, *IMPM_Close;
    void IMPM_PrinterSetupClick();
    // Closes the output viewer, whose closing closes the editor too.
    void IMPM_CloseClick();
    // The print dialog, then the domain map on the printer.
    void PrintMap();
    void ExportMapToDXF();
    void Pg_GeneralShow();
    // Velocity page.
    QRadioButton *vInputK, *vInputQ, *vInputV;
    QGroupBox *kinGroupBox, *qnGroupBox, *vGroupBox;
    QLineEdit *kinConductivityEditBox, *kinGradientEditBox, *kinPorosityEditBox, *kinVelocityEditBox;
    QLineEdit *qnDischargeEditBox, *qnPorosityEditBox, *qnVelocityEditBox, *vVelocityEditBox;
    QPushButton *SB_kinVelocityCalc, *SB_qnVelocityCalc;
    QComboBox *vInputLengthUnitsComboBox, *vInputTimeUnitsComboBox;
    QLabel *kinConductivityLabel, *kinVelocityLabel, *qnDischargeLabel, *qnVelocityLabel, *vVelocityLabel,
        *DispersivityLabel, *DiffusionLabel;
    QLineEdit *DispersivityEditBox1, *DiffusionEditBox, *focEditBox1, *BulkDensityEditBox, *TotalPorosityEditBox;
    QCheckBox* RetardationCheckBox1;
    QTableWidget* KocGrid;
    QPushButton* KocGridApplyBtn;
    // Vc per solute, -1 when undefined.
    std::vector<double> ContaminantVelocities;
    void Pg_VelocityShow();
    void vInputRadioGroupClick(int mode);
    void VelocityCalcClick(int mode);
    void DrawKocGrid();
    void DrawKocGridValues();
    void TimeSaveAddBtnClick();
    void TimeSaveEditBtnClick();
    void TimeSaveDeleteBtnClick();

    void CreateNewModelInputFormSettings();
    // The base-map check on the model's drawing: the map extents and ModelBaseMapDefined.
    void UpdateMapDimensions();
    void NewFile();
    void OpenFile();
    // False when the file could not be written (the old file is left whole).
    bool SaveFile();
    void SaveFileAs();
    void UpdateRunComponentSettings();
    // Stores a pending edit: the focused box runs its exit check.
    void ChangeControlFocus();
    // A run input changed: modified, outputs stale, controls follow.
    void MarkRunInputChanged();
    QStringList TimeSaveLines() const;
    // The times of the save-time lines (each line shows its time rounded).
    std::vector<double> TimeSaveValues() const;

    void CheckBtnClick();
    void RunBtnClick();
    void RunQuorvantisSimulation();
    // True while a started batch has not reported its end.
    bool RunPending() const { return runPending_; }
    // Reads the run folder's status once (the timer calls it while pending).
    void PollRunStatus();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void InitializeVariables();
    void FillUnitsComboBoxes();
    void FillChemicalTemplateComboBox();
    void FillChemicalComboBoxes();
    void BuildSpeciesPage();
    void BuildDomainPage();
    void BuildGeneralPage();
    void BuildVelocityPage();
    void TimeSavesChanged();
    TModelEditChecks checks_;
    bool runPending_ = false;
    bool inputChangedWhilePending_ = false;
    // The outputs' state the diagrams and the viewer were last told of.
    bool outputsStaleShown_ = false;
    QTimer* runTimer_;
    std::unique_ptr<QPrinter> printer_;
    bool ShowObsNodeForm(bool edit);
    // The Edit and Delete buttons of the association and observation-node
    // lists: `missing` when no entry `selected` is chosen, `show` the entry's
    // dialog, `draw` the list.
    void EditCellAssoc(int selected, const QString& missing, bool (TQuorvantisInputForm::*show)(bool),
                       void (TQuorvantisInputForm::*draw)());
    void DeleteCellAssoc(std::array<TCellStnAssocSpec, MaxCellStnAssocs + 1>& list, int& count, int selected,
                         const QString& missing, void (TQuorvantisInputForm::*draw)());
};

extern TQuorvantisInputForm* QuorvantisInputForm;

// ------------------------------------------------------------ page rules
// After a new simulation time: lines beyond it are removed (last first); the
// last remaining line becomes the simulation time, or it is added as the only
// line. `text` is the simulation time as entered.
void ApplySimulationTimeToSaveTimes(QListWidget* listBox, double simulationTime, const QString& text);

// The title with its position replaced by `position` (the text after the
// first ".  " kept).
QString RenumberedTitle(const QString& title, int position);
// Appends a new undefined solute and selects it; a 32nd is refused with its
// message and false.
bool AddModelSpecies();
// Removes the solute at `position`; the following ones move up and are
// renumbered; the last entry is reset.
void DeleteModelSpecies(int position);

// The velocity of the input mode from its terms (0 K, i, n; 1 q, n). A term
// not above 0 gives its refusal message and false; a failed calculation gives
// velocity -1 and false without a message.
bool CalculateVelocity(int mode, double conductivity, double gradient, double discharge, double porosity,
                       double& velocity, QString& refusal);

// Creates the editor (in the main window when there is one) unless it is open.
void OpenQuorvantisInputForm();

// Registers the model menu's commands of the editor.
void RegisterQuorvantisInputCommands();
