#pragma once
// What the two first-order rate windows (conservative tracer and Buscheck and
// Alcantar) share on the chart-window frame: the velocity page with the Koc
// table, the well pairs and their table, the concentrations page, the
// flowpath rates table, the regression line, the four table exports and the
// rate settings of the chart file. Each window switches on its method.

#include "ChartWindowFrame.h"
#include "FirstOrderRates.h"

#include <array>

class QButtonGroup;
class QRadioButton;

// The check of a rate window's number box on leaving it (every value must be
// above 0). Returns the message of a refused text (the old text goes back),
// or an empty text; Accepted is set when Text holds a value to store.
QString ValidRealNumberMessage(const QString& EnteredText, const QString& Text, bool& Accepted, double& Value);

// A stored input as its box shows it: general format when above 0, else empty.
QString RateInputText(double Value);

class TFO_RateForm : public TChartWindowFrame {
    Q_OBJECT
public:
    TFO_RateForm(TChartWindowKind kind, QWidget* parent = nullptr);

    const bool IsTracer;
    TRateMethod Method() const { return IsTracer ? TRateMethod::Tracer : TRateMethod::Buscheck; }

    // ---- state --------------------------------------------------------------
    QString FlowpathTemplateID = QStringLiteral("00000");
    QString TracerID = QStringLiteral("00000");
    bool OrganicHalogen = false;
    int DataGridOption = 1;  // 1 measured, 2 corrected
    int VelocityMode = VelocityTyped;
    double K = -1.0, Gradient = -1.0, Porosity = -1.0, Discharge = -1.0, V = -1.0;
    double Foc = -1.0, BulkDensity = -1.0, TotalPorosity = -1.0;
    bool IncludeRetardation = true;
    bool ReservedFlag = false;
    QString VelocityLengthUnitID, VelocityTimeUnitID, RateUnitID, HalfLifeUnitID, TravelTimeUnitID;
    QString WellA = QStringLiteral("00000"), WellB = QStringLiteral("00000");
    std::vector<QString> StationIDs;
    double SeparationDistance = -1.0;
    std::array<double, MaxChartSeries + 1> Koc{}, Vc{};
    std::array<bool, MaxChartSeries + 1> RegressionValid{};
    int RegressionSeries = 0;
    TColor RegressionColor;
    int RegressionWidth = 2, RegressionStyle = 1;

    // The dispersivity of the Buscheck window, kept for the program run.
    static double Dispersivity;

    // ---- controls -------------------------------------------------------------
    QWidget *Pg_Velocity, *Pg_WellPairs, *Pg_Rates, *Pg_Regression;
    QComboBox *SeriesTracerComboBox, *WellPairTracerComboBox, *ConcTracerComboBox, *RatesTracerComboBox;
    QCheckBox *WellPairHalogenCheckBox, *RatesHalogenCheckBox;
    QButtonGroup* vInputRadioGroup;
    QGroupBox *KinGroupBox, *QnGroupBox, *VGroupBox, *RetardationGroupBox;
    QLineEdit *kinConductivityEditBox, *kinGradientEditBox, *kinPorosityEditBox, *kinVelocityEditBox;
    QLineEdit *qnDischargeEditBox, *qnPorosityEditBox, *qnVelocityEditBox, *vVelocityEditBox;
    QPushButton *SB_kinVelocityCalc, *SB_qnVelocityCalc, *KocGridApplyBtn;
    QLabel *kinConductivityLabel, *qnDischargeLabel, *kinVelocityLabel, *qnVelocityLabel, *vVelocityLabel;
    QComboBox *vInputLengthUnitsComboBox, *vInputTimeUnitsComboBox;
    QLineEdit *focEditBox, *focEditBox2, *focEditBox3, *BulkDensityEditBox, *TotalPorosityEditBox;
    QLineEdit *DispersivityEditBox, *DispersivityEditBox2, *DispersivityEditBox3;
    QLabel *DispersivityLabel, *DispersivityLabel2, *DispersivityLabel3;
    QCheckBox *RetardationCheckBox, *RetardationCheckBox2, *RetardationCheckBox3;
    QTableWidget *KocGrid, *WellPairGrid, *FlowpathRatesGrid;
    QComboBox *WellAComboBox, *WellBComboBox;
    QLineEdit *DistanceEditBox, *TravelTimeEditBox;
    QLabel *DistanceLabel, *TravelTimeLabel;
    QComboBox *SeriesTravelTimeComboBox, *WellPairTravelTimeComboBox;
    QComboBox *WellPairRateComboBox, *WellPairHalfLifeComboBox, *RatesRateComboBox, *RatesHalfLifeComboBox;
    QComboBox* WellPairNDComboBox;
    QPushButton *WellPairApplyBtn, *FlowpathRatesApplyBtn, *ChartApplyBtn;
    QComboBox* DataGridConcOptionsComboBox;
    QComboBox* RatesStnTemplateComboBox;
    QComboBox *RegressionSeriesComboBox, *RegressionLineStyleComboBox;
    QFrame* RegressionLineColorPanel;
    QToolButton *SB_LineWeightUp2, *SB_LineWeightDown2;
    QLineEdit *SlopeEditBox, *InterceptEditBox;
    QGroupBox* RegressionLineGroupBox;
    QMenu* ExportMenu;
    QAction *HM_ExportVelocities, *HM_ExportWellPairs, *HM_ExportConcTable, *HM_ExportRates;

    // ---- routines -------------------------------------------------------------
    void FormCreate();
    void InitializeRateVariables();
    void CreateNewChartFormSettings() override;

    // tracer
    void FillTracerComboBoxes();
    void SetItemIndexForTracerComboBoxes();
    void TracerComboBoxChange(QComboBox* sender);
    bool TracerIsAChemicalSpecies(const QString& chemID) const;
    void SetOrganicHalogenCheckBox();
    void OrganicHalogenCheckBoxClick(QCheckBox* sender);

    // velocity page
    void Pg_VelocityShow();
    void vInputRadioGroupClick(int mode);
    void SetVelocityInputGroupBoxVisibility();
    void SetVelocityInputParameterBoxes();
    void InitializeVelocityVariables();
    void FillTimeUnitsComboBoxes();
    void FillVelocityLengthUnitsComboBox();
    void SetDistanceUnitSpecificLabelCaptions();
    void SetVelocityUnitSpecificLabelCaptions();
    QString VelocityUnitsText() const;
    bool SB_kinVelocityCalcClick();
    bool SB_qnVelocityCalcClick();
    void RetardationCheckBoxClick(QCheckBox* sender);
    void SetRetardationCheckBoxes();
    void SetFocEditBoxes();
    void SetDispersivityEditBoxes();
    void DrawKocGrid();
    void DrawKocGridValues();

    // well pairs
    void Pg_WellPairsShow();
    void FillWellPairComboBoxes();
    void WellComboBoxChange(bool wellA);
    void CalcWellPairSeparationDistance();
    void FillTracerTravelTimeEditBox();
    void DrawWellPairRatesGrid();

    // concentrations, rates, chart
    void Pg_ConcentrationsShow();
    void Pg_RatesShow();
    // False when no tracer is chosen (the message is shown).
    bool DrawFlowpathRatesGrid();
    void FillRegressionSeriesComboBox();
    void RegressionSeriesComboBoxChange(int index);
    void RegenerateRegressionLineParams();
    void SetRegressionLineComponentVisibility();
    void RegressionLineColorPanelClick();
    void ChangeRegressionLineWeight(int step);
    // The coefficients of the regression line from the rates table.
    void RegressionCoefficients(double& Slope, double& Intercept);

    // exports
    bool ExportGrid(int which);

    // rate routines
    double GetDegradationRate(double a, double b, double c, double d, double e = 0) const;
    double GetDegradationHalfLife(double Rate) const;

    // ---- frame hooks -----------------------------------------------------------
    void SetDefaultChartParams() override;
    void FillTemplateComboBoxes() override { FillStnTemplateComboBox(); }
    void FillChemTemplateComboBox() override;
    void FillStnTemplateComboBox();
    void StnTemplateComboBoxChange(QComboBox* sender);
    void ComputeSeriesValues() override;
    void DrawDataGrid() override;
    void DrawDataGridStationValues() override;
    void DrawDataGridConcValues() override;
    void WriteChartFile(TTextWriter& F) override;
    bool ReadChartFile(TTextReader& F) override;
    void ModifyFormComponentsForOpenedChart() override;
    void ModifyFormComponentsForOpenedFO_Buschek();
    QString FormUnitName() const override;
    void Pg_ChartShow() override;
    void RefreshChart() override;
    void HM_PrintChartClick() override;
    void DeleteBtnClick() override;
    void SB_UpClick() override;
    void SB_DownClick() override;
    void ChemicalComboBoxChange(int index) override;
    // The tracer boxes refilled too, the chosen tracer kept.
    void RefillChemicalComponents() override;
    void ApplyChemicalComboBoxChangeToAllSeries(QComboBox* sender) override;
    void ConcUnitsComboBoxChange(QComboBox* sender) override;
    void LengthUnitsComboBoxChange(QComboBox* sender) override;

protected:
    void BuildRateControls();
    void ConnectRateControls();
    void RealBox(QLineEdit* edit, double& field, std::function<void()> after);
    void SetWellPairColumn(int col, int row, const QString& text);
    QString TimeUnitIDOf(QComboBox* c, bool inverse) const;
    // Moves the points of every series to their travel times.
    void ConvertPointsToTravelTime(double& XMin, double& XMax);
    bool blockTracer_ = false;
    bool creating_ = false;
};
