#pragma once
// The concentration-versus-time trend window: each series is one chemical at
// one monitoring station, plotted at the selected monitoring events in
// start-date order, at the time elapsed since the first of them.

#include "ChartWindowFrame.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
namespace pd {
class DbfTable;
}
class TTwoListChooser;

class TTrendsCvsTForm : public TChartWindowFrame {
    Q_OBJECT
public:
    explicit TTrendsCvsTForm(QWidget* parent = nullptr);

    // ---- window state ---------------------------------------------------------
    QString StnTemplateID = QStringLiteral("00000");
    QString ChartTimeUnitID;
    int EventLabelType = 2;
    // The selected events (ids of the "Selected:" list or of a read chart file).
    int SelEventCount = 0;
    std::vector<QString> SelEventIDs = std::vector<QString>(10001), SelEventDescs = std::vector<QString>(10001),
                         SelEventDates = std::vector<QString>(10001);
    // The event entries in abscissa order (at most 201) and their count.
    std::vector<TCvsXAbscissaSpec> EventEntries = std::vector<TCvsXAbscissaSpec>(MaxAbscissaValues + 1);
    int EventEntryCount = 0;
    // The station combo's lists.
    int StnCount = 0;
    std::vector<QString> StnIDs = std::vector<QString>(10001), StnNames = std::vector<QString>(10001);

    // ---- controls -------------------------------------------------------------
    QWidget* Pg_Events;
    TTwoListChooser* EventChooser;
    QListWidget *RndSrcList, *RndDestList;
    QComboBox *StationComboBox, *StationComboBox2, *StationComboBox3;
    QComboBox *TimeUnitsComboBox, *TimeUnitsComboBox2;
    QComboBox* EventLabelComboBox;
    QLabel* AbscissaValuesLabel;

    // Creates the window when none is open (the main window brings an open
    // one forward); registered as the command TrendsCvsTFormOpen.
    static void TrendsCvsTFormOpen();

    void FormCreate();
    void CreateNewChartFormSettings() override;
    void FormActivate() override;
    void Pg_ChartShow() override;

    // Templates.
    void FillStnTemplateComboBox();
    void FillChemTemplateComboBox() override;
    void StnTemplateComboBoxChange(QComboBox* sender);
    void SB_EditStnTemplateClick();

    // Stations.
    void FillStationComboBox();
    void StationComboBoxChange(int index);
    void SetItemIndexForStationComboBox();
    void ApplyStationComboBoxChangeToAllSeries(QComboBox* sender);
    void CheckStationIDsForAllSeries();

    // Time units and event labels.
    void FillDateUnitsComboBoxes();
    void DateUnitsComboBoxChange(QComboBox* sender);
    void FillEventLabelComboBox();
    void EventLabelComboBoxChange(int index);
    void SetAbscissaValuesCaptionBasedOnEventLabelType();

    // Event lists.
    void FillMonitoringEventListBoxes();
    void RndIncludeBtnClick();
    void RndIncAllBtnClick();
    void RndExcludeBtnClick();
    void RndExcAllBtnClick();
    void SetButtons();
    // The selected events in abscissa order as event entries and abscissa.
    void DefineEventsForAbscissaArray();

    // Data page.
    void DrawDataGrid() override;
    void DrawDataGridTitles();
    void DrawDataGridEventValues();
    void DrawDataGridConcValues() override;

    // Frame members.
    void SetDefaultChartParams() override;
    void FillTemplateComboBoxes() override { FillStnTemplateComboBox(); }
    void ComputeSeriesValues() override;
    void WriteChartFile(TTextWriter& F) override;
    bool ReadChartFile(TTextReader& F) override;
    void ModifyFormComponentsForOpenedChart() override;
    QString SeriesDefinitionText(int n) const override;
    QString FormUnitName() const override { return QStringLiteral("TrendsCvsTForm"); }
    void UpdateSeriesTitle() override;
    void UpdateSeriesShowCheckBox() override;
    void SetItemIndexForChemicalComboBox() override;
    void SetItemIndexForEventComboBox() override { SetItemIndexForStationComboBox(); }
    void FillEventComboBox() override { FillStationComboBox(); }
    void FormClosed() override;
};

// Moves the highlighted lines of `source` to `dest` (each keeping its data),
// then gives `source` the focus and one highlighted line: the position of the
// first line moved, the last line when that is past the end.
void MoveSelected(QListWidget* source, QListWidget* dest);
// Moves every line of `source` to `dest`.
void MoveAll(QListWidget* source, QListWidget* dest);
// The position of the first highlighted line; -1 when none.
int GetFirstSelection(const QListWidget* list);
// Gives the list the focus and highlights line `index` alone (the last line
// when past the end, the first when negative).
void SetItem(QListWidget* list, int index);

// The "Monitoring Events" box of the windows choosing events: a new
// `chooser` (lists RndSrcList and RndDestList, sorted) under its captions.
QGroupBox* NewMonitoringEventsBox(QWidget* parent, TTwoListChooser*& chooser);

// Finds the event of an event-list line (its data is its RNC_ID) in the open
// RND_CHEM.dbf `table`; one not there gives the message "ERROR - Event <the
// line's description> was not found in RND_CHEM.dbf: <where>" and false.
bool LocateListedEvent(pd::DbfTable& table, const QListWidgetItem* item, const QString& where);

// The event entries of the "Selected:" lines (each line's data is its
// RNC_ID) resolved in RND_CHEM.dbf and sorted by date, description and id.
// Returns the count; an id no longer there gives a message and the entry
// "00000", "undefined", "undefined".
int SortedEventsOfList(const QListWidget* list, std::vector<QString>& ids, std::vector<QString>& descs,
                       std::vector<QString>& dates);

extern TTrendsCvsTForm* TrendsCvsTForm;

// Registers TrendsCvsTFormOpen with the main window's commands.
void RegisterTrendsCvsTCommands();
