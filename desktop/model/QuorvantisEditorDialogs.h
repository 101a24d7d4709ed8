#pragma once
// The model editor's dialogs: grid dimensions and source point, flowpath,
// one station association, one save time, one observation node and the
// domain map's options. Each is made once and shown modally: the editor sets
// what a dialog shows before showing it and reads its boxes after OK (result
// mrOK; Cancel gives mrCancel). The dialogs check each entry as its box is
// left and compute what they show (cell length, cell block, contour levels).

#include "QuorvantisDialogChecks.h"

#include <QDialog>
#include <QString>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// OK and Cancel of the model dialogs: OK first runs the check of the box that
// has the focus.
class TModelDialog : public QDialog {
    Q_OBJECT
public:
    explicit TModelDialog(QWidget* parent);
    ~TModelDialog() override;
    QPushButton *OKBtn, *CancelBtn;
    // Runs the dialog's show handling (done on every show).
    virtual void FormShow() = 0;
    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    QWidget* ButtonRow();
    void OKBtnClick();
    TModelEditChecks checks_;
};

// A number as a box shows it: empty for an undefined real (at or below -1e30)
// and for an integer of 0 or below.
QString ModelRealText(double value);
QString ModelIntText(int value);
// The names of the model's length, time and concentration units and of the
// project coordinate unit.
QString ModelLengthUnitName();
QString ModelTimeUnitName();
QString ModelConcUnitName();
QString ProjectCoordUnitName();

// Runs an open dialog until it gives an existing file: a missing one shows
// "<NAME> could not be found." and the dialog opens again. False on Cancel.
bool BrowseForExistingFile(const QString& title, const QString& defaultExt, const QString& filter,
                           const QString& startFile, QString& fileName);

class TQuorvantisGridForm : public TModelDialog {
    Q_OBJECT
public:
    explicit TQuorvantisGridForm(QWidget* parent = nullptr);
    QGroupBox *DimensionsGroupBox, *SourceGroupBox;
    QLabel *TotalLengthLabel, *nGridCellsLabel, *CellLengthLabel, *TotalWidthLabel, *TotalHeightLabel, *xLabel,
        *yLabel;
    QLineEdit *TotalLengthEditBox, *nGridCellsEditBox, *CellLengthEditBox, *TotalWidthEditBox, *TotalHeightEditBox,
        *xEditBox, *yEditBox;
    void FormShow() override;
    // Total length / number of cells; empty unless both boxes convert.
    void UpdateCellLength();
};

class TQuorvantisFlowpathForm : public TModelDialog {
    Q_OBJECT
public:
    explicit TQuorvantisFlowpathForm(QWidget* parent = nullptr);
    QGroupBox *OptionsRadioGroup, *AngleGroupBox, *FileGroupBox;
    QRadioButton *UniformRadio, *ContoursRadio;
    QButtonGroup* OptionsGroup;
    QLineEdit *FlowpathAngleEditBox, *FlowpathFileEditBox;
    QPushButton* BrowseBtn;
    void FormShow() override;
    // The selected item (0 uniform direction, 1 follow the contours).
    int ItemIndex() const;
    void SetItemIndex(int index);
    void BrowseBtnClick();

private:
    void UpdateGroups();
};

class TQuorvantisStationsForm : public TModelDialog {
    Q_OBJECT
public:
    explicit TQuorvantisStationsForm(QWidget* parent = nullptr);
    // Set by the editor before showing: the association's station and X.
    QString StationID = QStringLiteral("00000");
    double GridX = -1e31;

    QComboBox *TemplateComboBox, *StationComboBox;
    QPushButton *EditTemplatesBtn, *CalcBtn;
    QLabel *xLabel, *TotalLengthLabel;
    QLineEdit *xEditBox, *CellBlockEditBox, *TotalLengthEditBox, *nGridCellsEditBox;
    void FormShow() override;
    // The chosen station's id, "00000" with none.
    QString SelectedStationID() const;
    // The template combo's chosen id ("00000" for all stations).
    QString SelectedTemplateID() const;
    void FillTemplateComboBox();
    void FillStationComboBox();
    void TemplateComboBoxChange();
    void StationComboBoxChange();
    void EditTemplatesBtnClick();
    void UpdateCellBlock();

private:
    void UpdateXBox();
    QString templateID_ = QStringLiteral("00000");
    std::vector<QString> templateIDs_;
    std::vector<QString> stationIDs_, stationNames_;
};

class TQuorvantisTimeSaveForm : public TModelDialog {
    Q_OBJECT
public:
    explicit TQuorvantisTimeSaveForm(QWidget* parent = nullptr);
    double TimeSave = -1e31;   // set by the editor before showing
    QLabel *TimeSaveLabel, *SimulationTimeLabel;
    QLineEdit *TimeSaveEditBox, *SimulationTimeEditBox;
    void FormShow() override;
};

class TQuorvantisObsNodeForm : public TModelDialog {
    Q_OBJECT
public:
    explicit TQuorvantisObsNodeForm(QWidget* parent = nullptr);
    // Set by the editor before showing: the node's station and X.
    QString StationID = QStringLiteral("00000");
    double GridX = -1e31;
    // The node's station after the dialog: the chosen station, "00000" for
    // a node given by its X.
    QString NodeStationID = QStringLiteral("00000");
    // The combo's stations (FillObsNodeStationComboBox): their X and ids.
    std::vector<double> ComboXs;
    std::vector<QString> ComboIDs;

    QGroupBox *OptionsRadioGroup, *NodeGroupBox;
    QRadioButton *StationRadio, *XRadio;
    QButtonGroup* OptionsGroup;
    QComboBox* StationComboBox;
    QLabel *StationLabel, *xLabel, *TotalLengthLabel;
    QLineEdit *xEditBox, *TotalLengthEditBox, *CellBlockEditBox;
    QPushButton* CalcBtn;
    void FormShow() override;
    int ItemIndex() const;
    // Selects an item as a click on it does.
    void OptionsClick(int index);
    void StationComboBoxChange();
    void UpdateCellBlock();

private:
    void ShowOption(int index);
};

class TQuorvantisInputMapForm : public TModelDialog {
    Q_OBJECT
public:
    explicit TQuorvantisInputMapForm(QWidget* parent = nullptr);
    QLineEdit *MapTitleEditBox, *BaseMapEditBox, *GWContoursEditBox, *MinElevEditBox, *MaxElevEditBox,
        *MinContourEditBox, *MaxContourEditBox, *ContourIntervalEditBox;
    QCheckBox *StnSymbolsCheckBox, *StnLabelsCheckBox, *GWContoursCheckBox;
    QGroupBox *DomainRadioGroup, *StnTemplateGroupBox, *ContourFileGroupBox;
    QRadioButton* DomainRadios[4];
    QButtonGroup* DomainGroup;
    QComboBox* StnTemplateComboBox;
    QPushButton *BaseMapBrowseBtn, *GWContoursBrowseBtn;
    // The dialog's contour values (-1e31 without a grid).
    double ContourMinValue = -1e31, ContourMaxValue = -1e31, ContourIntervalValue = -1e31;
    bool StnTemplateVisible = false;

    void FormShow() override;
    int DomainIndex() const;
    // The chosen station template's id ("00000" for all stations).
    QString SelectedTemplateID() const;
    // Reads the grid named in the contour-file box; see the data model.
    void UpdateContourBoxes();
    void BaseMapBrowseBtnClick();
    void GWContoursBrowseBtnClick();

private:
    void UpdateGroups();
    std::vector<QString> templateIDs_;
};

// Each dialog is made once, on first use, with the dialogs' parent (the main
// window), and lives as long as it.
TQuorvantisGridForm* GetQuorvantisGridForm();
TQuorvantisFlowpathForm* GetQuorvantisFlowpathForm();
TQuorvantisStationsForm* GetQuorvantisStationsForm();
TQuorvantisTimeSaveForm* GetQuorvantisTimeSaveForm();
TQuorvantisObsNodeForm* GetQuorvantisObsNodeForm();
TQuorvantisInputMapForm* GetQuorvantisInputMapForm();
