#pragma once
// The CHEMbase window: the chemicals of one class of the global chemical
// database, listed from the working copy TMP_CHEM.dbf (edits held in memory),
// with the property editors, insertion and deletion; OK writes every change
// into the global tables at once, Cancel (or the close box) drops them. Also
// the insert, CAS number, reference and units windows of the same family.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class TDbfGrid;
class TCHEMbasePropsForm;

class TCHEMbaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TCHEMbaseForm(QWidget* parent = nullptr);

    // Opens the window modally; Accepted after OK wrote the changes.
    int ShowModal();
    // The opening steps; false (after a message) when a global table could
    // not be read: nothing is left behind and the window does not open.
    bool FormShow();

    void EditBtnClick();
    void InsertBtnClick();
    void DeleteBtnClick();
    void OkBtnClick();
    void CancelBtnClick();
    void ListItemsComboBoxChange(int index);
    void SortItemsRadioGroupClick();

    // The property editor of the selected chemical, shown but not run (the
    // Edit button runs it modally); nullptr for "Properties" or no chemical.
    TCHEMbasePropsForm* OpenPropertyEditor();
    // After the property editor closed: the list shows the last chemical edited.
    void AfterPropertyEditor();

    void reject() override; // the close box and Escape act as Cancel

    TDbfGrid* CHEMlistDBGrid;
    QComboBox* ListItemsComboBox;
    QGroupBox* SortItemsRadioGroup;
    QRadioButton *SortByNameRadio, *SortByCasRadio;
    QPushButton *EditBtn, *InsertBtn, *DeleteBtn, *OkBtn, *CancelBtn, *PostBtn, *ExportBtn;
    QStatusBar* StatusBar;

private:
    bool CreateSetOfTempTables();
    bool OpenTempTableForEditing();
    void CloseTempTableForEditing();
    void PostUpdatesToTempTable();
    void CheckComponentSettings();
    void DropEmptyRow();
    void ReloadGrid();
    bool classChosen_ = false;
    bool settingSort_ = false;
};

class TCHEMbaseInsertForm : public QDialog {
    Q_OBJECT
public:
    explicit TCHEMbaseInsertForm(QWidget* parent = nullptr);
    ~TCHEMbaseInsertForm() override;
    void FormShow();
    void OkBtnClick();
    QLineEdit *LongNameEditBox, *ShortNameEditBox, *CASNoEditBox;
    QPushButton *OkBtn, *CancelBtn;

private:
    bool dying_ = false;
};

class TCASNoForm : public QDialog {
    Q_OBJECT
public:
    explicit TCASNoForm(QWidget* parent = nullptr);
    ~TCASNoForm() override;
    void FormShow();
    void OkBtnClick();
    QLineEdit *ChemicalEditBox, *CASNoEditBox;
    QPushButton *OkBtn, *CancelBtn;

private:
    bool dying_ = false;
};

class TREFbaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TREFbaseForm(QWidget* parent = nullptr);
    QPushButton *OkBtn, *CancelBtn;
};

class TUNITbaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TUNITbaseForm(QWidget* parent = nullptr);
};

// Appends a new chemical of the class shown to the working copies and the
// name lists; false (after a message) when CHEMbase is full.
bool InsertCHEMbaseChemical(const QString& longName, const QString& shortName, const QString& casNo);

// The windows, made once with the main window as parent.
TCHEMbaseForm* GetCHEMbaseForm();
TCHEMbaseInsertForm* GetCHEMbaseInsertForm();
TCASNoForm* GetCASNoForm();
TREFbaseForm* GetREFbaseForm();
TUNITbaseForm* GetUNITbaseForm();

// The project window's (and the Global menu's) commands, with or without a project.
void SB_CHEMbaseClick();
void SB_UNITbaseClick();
