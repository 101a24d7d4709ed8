#pragma once
// The template member editor: the stations or chemicals of the project in two
// lists, the available ones and the template's members in their order; the
// members are moved between the lists and within the chosen one. OK rewrites
// the item table <prefix><id>.dbf and the association lists, each once.
//
// TGrpItemsEditor is the logic of both member editors (the grouping editor
// is the same without ordering); it works on the settings of GrpState().

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TTwoListChooser;

// GrpItemIDs holds this many stations or chemicals.
inline constexpr int MaxGrpItems = 1000;

class TGrpItemsEditor {
public:
    explicit TGrpItemsEditor(bool ordered) : ordered_(ordered) {}

    struct TItem {
        QString ID, Name;
        bool IsMember = false, WasMember = false, Selected = false;
        int Position = 0;
    };
    std::vector<TItem> Items;   // in the member list's natural name order
    bool Sorted = false;        // "Sort Alphabetically"

    // DefineItemListArrays (the renumbering of ORDER_FLD written at once).
    // False, with a message, when the editor must not open.
    bool DefineItemListArrays();

    // The two lists as shown: item indices per line.
    std::vector<int> SrcMap, DestMap;
    QStringList SrcLines() const;
    QStringList DestLines() const;
    int MemberCount() const { return int(DestMap.size()); }
    // FillSrcDestListBoxes from the arrays (members by position, or by name
    // when sorted or unordered).
    void FillSrcDestListBoxes();

    // Highlights by line (the lists' selections).
    void SetSrcSelected(int line, bool on);
    void SetDestSelected(int line, bool on);
    bool SrcSelected(int line) const { return Items[size_t(SrcMap[size_t(line)])].Selected; }
    bool DestSelected(int line) const { return Items[size_t(DestMap[size_t(line)])].Selected; }
    void SelectDestOnly(int line);
    // The chooser's highlights into the editor; the editor's lists into the chooser.
    void ReadSelections(const TTwoListChooser& chooser);
    void ShowLists(TTwoListChooser& chooser) const;

    // Transfers.
    void StnIncludeBtnClick();
    void StnExcludeBtnClick();
    void StnIncAllBtnClick();
    void StnExcAllBtnClick();

    // SortCheckBoxClick.
    void SetSorted(bool sorted);
    // MoveSelectedItemsToNewPosition (1-based target line).
    void MoveSelectedItemsToNewPosition(int p);
    // The 1-based line of the topmost highlighted member; 0 when none.
    int FirstDestSelection() const;

    enum class TMoveMode { Top, Bottom, Position };
    // ApplyBtnClick; false when the position was refused (message shown,
    // positionText set to "1").
    bool ApplyBtnClick(TMoveMode mode, QString& positionText);
    void SB_UpRowClick();
    void SB_DownRowClick();
    // PosnEditBoxChange: false (message, text "1") for a text that is not blank
    // and not an integer from 1 to the member count.
    bool PosnEditBoxChange(QString& text) const;
    bool ApplyEnabled() const;

    // A drag within the chosen list: the target line for the line under the
    // pointer (-1 below the last line); lowered to the member count. The drop
    // raises a target below 1 to 1.
    int DragTarget(int lineUnderPointer) const;
    void DropOnDest(int lineUnderPointer);

    // OKBtnClick: SaveItemSelections and SaveItemAssociations. False when
    // nothing was stored (a table could not be opened, a list would overflow).
    bool OKBtnClick();

private:
    void DefineSelectionsFieldBasedOnListBoxItems(const std::vector<int>& dest);
    bool ordered_;
};

class TProjTemplateItemsForm : public QDialog {
    Q_OBJECT
public:
    explicit TProjTemplateItemsForm(QWidget* parent = nullptr);
    ~TProjTemplateItemsForm() override;

    QLabel *TitleLabel, *Label1, *TemplateLabel;
    TTwoListChooser* Chooser;
    QCheckBox* SortCheckBox;
    QGroupBox* MovingItemsGroupBox;
    QToolButton *SB_UpRow, *SB_DownRow;
    QRadioButton *TopRadioButton, *BottomRadioButton, *PosnRadioButton;
    QLineEdit* PosnEditBox;
    QPushButton *ApplyBtn, *OKBtn, *CancelBtn;
    TGrpItemsEditor Editor{true};

    // FormShow, the modal showing; true on OK.
    bool Execute();
    // Shows the editor's lists in the chooser.
    void ShowLists();
    void ApplyBtnClick();
    void OKBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadSelections();
    void SetMoveMode(TGrpItemsEditor::TMoveMode mode);
};

extern TProjTemplateItemsForm* ProjTemplateItemsForm;
TProjTemplateItemsForm* GetProjTemplateItemsForm();
