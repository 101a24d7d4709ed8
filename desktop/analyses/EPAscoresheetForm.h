#pragma once
// The screening scoresheet: searches the selected monitoring events for the
// lowest or highest value of the indicator chemicals, scores the items of
// EPAscore.dbf (program folder), totals the classes, offers a free search of
// any project chemical and exports the sheet as tab-separated text.

#include "DialogSeam.h"

#include <DbfTable.h>

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TDbfGrid;
class TTwoListChooser;

// Non-detect options (radio position + 2).
inline constexpr int NDHalfMDL = 2, NDMDL = 3, NDZero = 4;
inline constexpr int ScoreClassCount = 5;
inline constexpr int MaxScoreEvents = 10000;

// One background (carbon dioxide, alkalinity, chloride).
struct TScoreBackground {
    QString Text;
    QString UnitID;
    bool Specified = false;
    double Value = 0; // in mg/L ("00010")
};

// What a computation reads: the window's inputs.
struct TScoresheetCriteria {
    QString StnTemplateID = QStringLiteral("00000");
    int NDOption = NDZero;
    int BckSource = 1; // 1 regional series, 2 input values
    QString RegSeriesID = QStringLiteral("00000");
    std::array<TScoreBackground, 3> Backgrounds;
    // The selected events in list order; "00000" for one not resolved.
    std::vector<QString> EventIDs, EventDescs;
};

struct TScoreSearchResult {
    QString Event = QStringLiteral("n/a"), Station = QStringLiteral("n/a"),
            Conc = QStringLiteral("not measured");
};

// The value of a found concentration for the criteria: "<x" gives 0 under
// "zero", x/2 under "0.5*MDL", x under "MDL". An unreadable text shows its
// message and sets ok false.
double GetTargetConcValue(const QString& text, int ndOption, bool& ok);

// The lowest ("CMIN") or highest ("CMAX") value of a project chemical in the
// events, in unitID; a non-detect counts by its limit. Rows without a value
// are passed over.
TScoreSearchResult SearchForChemTargetConcentration(const QString& chemID, const QString& unitID,
                                                    const QString& target, bool includeND,
                                                    const std::vector<QString>& eventIDs,
                                                    const std::vector<QString>& eventDescs,
                                                    const QString& stnTemplateID);

// The events of the "Selected:" lines (each line's data its RNC_ID) in list
// order; an id no longer in RND_CHEM.dbf gives a message and "00000".
void CreateEventIDlist(const QListWidget* list, std::vector<QString>& ids, std::vector<QString>& descs);

// The three backgrounds from the regional series or the typed values.
void SpecifyBackgroundConcentrations(TScoresheetCriteria& c);

// Writes one item's result into the row of ITEM_ID (table open, edits cached).
bool SetScoreSheetDatabase(pd::DbfTable& table, const QString& itemID, const QString& conc,
                           const QString& comment, bool passed);

// The item groups.
void CalcRedoxIndicatorScores(const TScoresheetCriteria& c, pd::DbfTable& table);
void CalcEnvironmentalScores(const TScoresheetCriteria& c, pd::DbfTable& table);
void CalcSubstrateScores(const TScoresheetCriteria& c, pd::DbfTable& table);
void CalcEvidenceScores(TScoresheetCriteria& c, pd::DbfTable& table);

// Every row reset (CONC empty, PASS "no", PASS_BOOL false, SCORE 0, COMMENT
// empty) through the table's cache, applied once.
void ResetScoresheetTable(pd::DbfTable& table);
// The whole sheet: the four groups into the cache, applied once. progress
// gets the positions 2 to 5.
void ComputeScoresheet(TScoresheetCriteria& c, pd::DbfTable& table, const std::function<void(int)>& progress);

// Class totals 1..5 (element 0 unused) and the total. A row of another class
// counts in the total only.
void CalculateScoreSummary(pd::DbfTable& table, std::array<int, ScoreClassCount + 1>& classTotals, int& total);

// The sheet as tab-separated text, a TAB after every field.
bool CreateTextFileFromScoreSheet(pd::DbfTable& table, const QString& fileName);

// The check of a posted PASS on the table's edit buffer. For class 5 sets
// PASS_BOOL and SCORE and gives the change of the row's score.
enum class TPassPost { Accepted, NotYesNo, Locked };
TPassPost CheckPassPost(pd::DbfTable& table, int& scoreChange);

class TEPAscoresheetForm : public QWidget {
    Q_OBJECT
public:
    explicit TEPAscoresheetForm(QWidget* parent = nullptr);
    ~TEPAscoresheetForm() override;

    // ---- window state
    TScoresheetCriteria Criteria;
    std::vector<QString> StnTemplateIDs = std::vector<QString>(10002),
                         RegSeriesIDs = std::vector<QString>(10002);
    QString ParamChemID = QStringLiteral("00000"), ParamUnitID;
    std::array<int, ScoreClassCount + 1> ClassTotals{};
    int TotalScore = 0;
    bool SheetComputed = false, SummaryComputed = false;

    // ---- controls
    QLineEdit* TotalScoreEdit;
    QLabel* ProgressLabel;
    QProgressBar* ProgressBar;
    QTabWidget* PageControl;
    QWidget *Pg_Criteria, *Pg_Scoresheet, *Pg_Summary;
    QComboBox* StnTemplateComboBox;
    QButtonGroup *NDRadioGroup, *BckConcRadioGroup;
    QGroupBox* RegSeriesGroupBox;
    QComboBox* RegionalSeriesComboBox;
    std::array<QGroupBox*, 3> BckGroupBoxes;
    std::array<QCheckBox*, 3> BckConcCheckBoxes;
    std::array<QLineEdit*, 3> BckConcEdits;
    std::array<QComboBox*, 3> BckUnitsComboBoxes;
    TTwoListChooser* EventChooser;
    QListWidget *RndSrcList, *RndDestList;
    TDbfGrid* DBGrid;
    QTableWidget* SummaryGrid;
    QComboBox *ParameterComboBox, *ParamUnitsComboBox, *TargetComboBox;
    QCheckBox* InclNDvaluesCheckBox;
    QPushButton* SearchBtn;
    QLineEdit *ConcResultEdit, *StationResultEdit, *EventResultEdit;
    QMenu* ScoresheetMenu;
    QAction *RM_Export, *RM_Close;
    pd::FileDialog ExportDialog{pd::FileDialogRequest::Mode::Save};

    static void EPAscoresheetFormOpen();
    pd::DbfTable& Table() { return *table_; }

    void SetComponentsForNewForm();
    void FormActivate();
    // The window is closing: the sheet's table closed, the window no longer open.
    void FormClose();
    void InputsChanged();
    void SetBackgroundControls();
    void BckConcCheckBoxClick(int i);
    bool BckConcEditExit(int i);
    void RndIncludeBtnClick();
    void RndExcludeBtnClick();
    void RndIncAllBtnClick();
    void RndExcAllBtnClick();
    void OpenEPAscoresheetTable();
    void DrawScoresheetGrid();
    void CalculateScoreSummary();
    void DrawSummarySheetGrid();
    void Pg_ScoresheetShow();
    void Pg_SummaryShow();
    void ParameterComboBoxChange();
    void ParamUnitsComboBoxChange();
    void ClearSearchResults();
    void SearchBtnClick();
    void RM_ExportClick();
    bool BeforePostProc();

private:
    void BuildControls();
    void ShowTotal();
    pd::DbfTable ownTable_;
    pd::DbfTable* table_;
    QString enteredUnitID_;
    std::array<QString, 3> rememberedText_;
    bool filling_ = false;
    bool closed_ = false;
};

extern TEPAscoresheetForm* EPAscoresheetForm;

// Registers EPAscoresheetFormOpen with the main window's commands.
void RegisterEPAscoresheetCommands();
