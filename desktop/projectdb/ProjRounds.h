#pragma once
// The monitoring event chooser "Groundwater Chemistry Monitoring Events":
// the event, the station and chemical templates and the grid orientation,
// remembered in the event rows of RND_CHEM.dbf; "Edit Data" opens the value
// grid of the event, the speed buttons the event list editor and the
// template manager. The regional and elevation choosers are other
// configurations of TEventChooserConfig.

#include "RoundSingleColumn.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;

// The chosen event ("00000" without events) and templates ("00000": all),
// shared by the choosers and read by the data grids.
extern QString CurrentRoundID, CurrentStnTemplateID, CurrentChemTemplateID;
extern int ChemRoundCount;

// Each of the chooser's lists holds at most this many entries (a template
// list's closing "All ..." entry included).
inline constexpr int MaxChooserEntries = 1000;

struct TEventChooserConfig {
    QString DescTable = QStringLiteral("RND_CHEM.dbf");
    QString IDField = QStringLiteral("RNC_ID");
    QString DescField = QStringLiteral("RNC_DESC");
    QString IDTag = QStringLiteral("ByRncID");
    QString DescTag = QStringLiteral("ByRncDsc");
    QString DataPrefix = QStringLiteral("RNC");
    bool StnTemplates = true, ChemTemplates = true, Orientation = true;
    QString* CurrentID = &CurrentRoundID;
    int* EventCount = &ChemRoundCount; // the list's count after the list editor; may be null
    // "Round" or "Region" in the not-found messages; the table Close's message
    // names (empty: DescTable).
    QString ItemWord = QStringLiteral("Round");
    QString ListWord = QStringLiteral("events"); // in the message of a list beyond its entries
    QString SettingsTableText;
    // Several DEFAULT rows: the last one is chosen (otherwise the first).
    bool LastDefault = false;
    // Closing leaves ProjBaseDM.ChemRndDescTable assigned to DescTable.
    bool AssignDescTableOnClose = true;
};

class TProjRoundsForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjRoundsForm(QWidget* parent = nullptr, TEventChooserConfig config = {});
    ~TProjRoundsForm() override;

    QGroupBox *RoundGroupBox, *StnTemplateGroupBox, *ChemTemplateGroupBox, *ColumnRadioGroup;
    QComboBox *RoundComboBox, *StnTemplateComboBox, *ChemTemplateComboBox;
    QToolButton *SB_Rounds, *SB_StnTemplate, *SB_ChemTemplate;
    QRadioButton *ChemicalsRadio, *StationsRadio;
    QPushButton *DataBtn, *CloseBtn;

    // The id lists parallel to the three lists.
    QStringList RoundIDs, StnTemplateIDs, ChemTemplateIDs;

    // FormShow, the modal showing; the result of the showing.
    int Execute();
    void FormShow();
    void FillRoundComboBox();
    void FillStnTemplateComboBox();
    void FillChemTemplateComboBox();
    void RoundComboBoxChange(int index);
    void StnTemplateComboBoxChange(int index);
    void ChemTemplateComboBoxChange(int index);
    void SetTemplateIndex();
    void ColumnRadioGroupExit();
    void SaveCurrentSettings();
    void SB_RoundsClick();
    void SB_StnTemplateClick();
    void SB_ChemTemplateClick();
    void DataBtnClick();
    void CloseBtnClick();
    // "STATIONS" or "CHEMICALS" as the orientation group shows.
    QString ColumnKind() const;
    // The data grid's configuration for the chosen event.
    virtual TColumnGridConfig GridConfig() const;

    // The modal windows this one opens (tests replace them): the list editor,
    // the data grid (configuration, caption).
    std::function<void()> ShowRoundDescForm;
    std::function<void(const TColumnGridConfig&, const QString&)> ShowDataGrid;

protected:
    // Edit Data's checks after the templates' (messages shown); false stops it.
    virtual bool DataAllowed();

private:
    void FillTemplateComboBox(QComboBox* box, QStringList& ids, QString& current, bool stations);
    void ChooseTemplate(int index, bool stations);
    bool FindEventRow(pd::DbfTable& t, const QString& id);
    // The current event's row of the description table: `set` changes it, or
    // `missing` is shown when it is absent; nothing when the table cannot be
    // opened or is empty.
    void EditCurrentEventRow(const std::function<void(pd::DbfTable&)>& set, const QString& missing);
    // The row at the cursor changed by `set`, posted and written (the table
    // is closed); false when refused (StoreEvents).
    bool PostEventRow(pd::DbfTable& t, const std::function<void(pd::DbfTable&)>& set, bool refusalTold);
    // The posts of `change` written (the table is closed); false when
    // refused. A write the table refuses (a full disk, a save not undone) is
    // told once: not at all for a save not undone when `refusalTold`.
    bool StoreEvents(pd::DbfTable& t, const std::function<void()>& change, bool refusalTold);
    // DEFAULT moves to the row of `id` (the cursor left there); false when
    // no row has it.
    bool MarkDefaultEvent(pd::DbfTable& t, const QString& id);
    // The chosen row's templates become the current ones.
    void TakeTemplates(const pd::DbfTable& t);
    TEventChooserConfig cfg_;
    bool filling_ = false;
};

extern TProjRoundsForm* ProjRoundsForm;
TProjRoundsForm* GetProjRoundsForm();
