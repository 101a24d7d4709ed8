#pragma once
// The concentration-versus-distance trend window: each series is one chemical
// in one monitoring event, plotted at the stations of a flowpath template.

#include "ChartWindowFrame.h"

class TTrendsCvsXForm : public TChartWindowFrame {
    Q_OBJECT
public:
    explicit TTrendsCvsXForm(QWidget* parent = nullptr);

    QString FlowpathTemplateID = QStringLiteral("00000");

    // Creates the window when none is open (the main window brings an open
    // one forward); registered as the command TrendsCvsXFormOpen.
    static void TrendsCvsXFormOpen();

    void FormCreate();
    void FillStnTemplateComboBox();
    void FillChemTemplateComboBox() override;
    void StnTemplateComboBoxChange(QComboBox* sender);

    void SetDefaultChartParams() override;
    void FillTemplateComboBoxes() override { FillStnTemplateComboBox(); }
    void ComputeSeriesValues() override;
    void DrawDataGrid() override;
    void DrawDataGridStationValues() override;
    void DrawDataGridConcValues() override;
    void WriteChartFile(TTextWriter& F) override;
    bool ReadChartFile(TTextReader& F) override;
    void ModifyFormComponentsForOpenedChart() override;
    void FormClosed() override;
};

extern TTrendsCvsXForm* TrendsCvsXForm;

// Registers TrendsCvsXFormOpen with the main window's commands.
void RegisterTrendsCvsXCommands();
