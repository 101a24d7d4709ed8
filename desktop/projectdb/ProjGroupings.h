#pragma once
// The groupings and templates manager "Groupings Form" / "Templates Form": the
// groupings (GROUPING) or templates (TEMPLATE) of one type, created, renamed
// and deleted, and the member editor of the selected one. The logic is
// TGroupingsManager; the window binds it to its controls.
//
// Every caller opens the manager through ShowProjGroupingsForm (Commands.h):
// the mode, a type index chosen by the caller (or -1 to keep the last one),
// the modal showing; afterwards the caller refills its own lists. The
// command it runs, ProjGroupingsForm.ShowModal, is ShowGroupingsManager.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

// The lists of one type hold at most this many entries.
inline constexpr int MaxGrpDescEntries = 1000;

// The type settings and the current entry, shared with the member editors.
struct TGrpState {
    QString Mode = QStringLiteral("TEMPLATE"); // "GROUPING" or "TEMPLATE"
    int TypeIndex = 0;                         // 0 stations, 1 chemicals, 2 flowpaths
    QString GrpTypeName;    // "Station Template" ...
    QString GrpDescFile;    // "TMP_STN.dbf" ...
    QString GrpItemPrefix;  // "TMS" ...
    QString GrpListFile;    // "STATIONS.dbf" or "CHEMLIST.dbf"
    QString GrpItemWord;    // "Stn" or "Chem"
    QString GrpNameField;   // "STN_NAME" or "CHEM_SNAME"
    QString GrpListIDField; // "STN_ID" or "CHEM_ID"
    QString GrpAssocFile;   // "StnA_TMS.dbf" ...
    QString CurrentGrpID = QStringLiteral("00000");
    QString CurrentGrpName;
    bool CurrentGrpSorted = true;
    QString GrpItemListTitle;

    bool IsTemplate() const { return Mode == QLatin1String("TEMPLATE"); }
    QString IDField() const { return GrpItemPrefix + QStringLiteral("_ID"); }
    QString DescField() const { return GrpItemPrefix + QStringLiteral("_DESC"); }
    QString ItemField() const { return GrpItemWord + QStringLiteral("_ID"); }
    QString ItemIDTag() const { return QStringLiteral("By") + GrpItemWord + QStringLiteral("ID"); }
    QString ListNameTag() const { return QStringLiteral("By") + GrpItemWord + QStringLiteral("AN"); }
};
TGrpState& GrpState();

// The names of the type list; "Flowpaths" is offered in TEMPLATE mode only.
QStringList GrpTypeNames(const QString& mode);

class TGroupingsManager {
public:
    // CreateSettingsForNewGroupType for the mode and type index of GrpState():
    // settings, the id counter, the list of entries. A GROUPING showing that
    // finds type 2 uses Stations.
    void CreateSettingsForNewGroupType();
    void FillGrpList();

    // The list as the window shows it.
    QStringList Names;          // "None" alone for an empty type
    QStringList IDs;            // "00000" alone for an empty type
    std::vector<bool> Sorted;   // SORT_FLD of each template entry
    int Selected = -1;          // -1: no entry selected
    int GrpMaxID = 0;
    bool IsEmpty() const { return IDs.isEmpty() || IDs.first() == QLatin1String("00000"); }
    // DefineOptionsGroupBoxWidth: Edit Name, Delete and the members button in view.
    bool AllOptions() const { return !IsEmpty() && Selected >= 0; }
    int OptionsWidth() const { return AllOptions() ? 315 : 120; }

    // GrpListComboBoxChange: the entry becomes the DEFAULT row.
    void ChooseEntry(int index);
    // The names the name dialog compares with: all entries (New) or all but
    // the selected one (Edit Name).
    QStringList OtherNames(bool newMode) const;
    // CheckForDuplicateGroupingName and the blank test of the name dialog's OK.
    static bool CheckItemName(const QString& name, const QStringList& others, const QString& typeName);

    // New with a name the dialog accepted: the row, the item table, the
    // refresh flags and count, then the member editor. False when nothing was
    // stored.
    bool NewEntry(const QString& name);
    bool EditEntryName(const QString& name);
    // DeleteBtnClick after the question was answered Yes.
    bool DeleteEntry();
    // The question, then DeleteEntry.
    bool DeleteBtnClick();
    // SB_SelectionsClick: the member editor of the selected entry; in TEMPLATE
    // mode an OK stores SORT_FLD.
    bool SB_SelectionsClick();
    // OKBtnClick: the refresh flag of the template type.
    void OKBtnClick();

    // Opens the member editor on GrpState(); true on OK. The window sets the
    // modal editors; tests set their own.
    std::function<bool()> OpenMemberEditor;

private:
    int RefreshCategory() const;
};

class TProjGroupingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjGroupingsForm(QWidget* parent = nullptr);
    ~TProjGroupingsForm() override;

    QLabel* Label1;
    QComboBox* GrpTypeComboBox;
    QGroupBox* SelectionsGroupBox;
    QComboBox* GrpListComboBox;
    QToolButton* SB_Selections;
    QGroupBox* OptionsGroupBox;
    QPushButton *NewBtn, *EditNameBtn, *DeleteBtn, *OKBtn;
    TGroupingsManager Manager;

    // The type index kept between showings (the combo's item index).
    void SetGroupType(int itemIndex);
    int Execute();

    void GrpTypeComboBoxChange();
    void GrpListComboBoxChange(int index);
    void NewBtnClick();
    void EditNameBtnClick();
    void DeleteBtnClick();
    void SB_SelectionsClick();
    void OKBtnClick();

private:
    void FormShow();
    void ShowList();
    bool filling_ = false;
};

extern TProjGroupingsForm* ProjGroupingsForm;
TProjGroupingsForm* GetProjGroupingsForm();

// The opening protocol: GroupingsFormMode := mode, the type index (when not
// -1), the modal showing. True when closed with OK.
bool ShowGroupingsManager(const QString& mode, int typeIndex = -1);
// The commands and hooks of the manager (ProjGroupingsForm.ShowModal,
// SetGroupingsType).
void RegisterGroupingsCommands();
