#pragma once
// The organic and inorganic property editors of the CHEMbase window: one
// chemical at a time from the CHEMbase working copy (its current row), the
// property copy open in GlobalBaseDM->GeneralTable and the redox copy in
// GlobalBaseDM->RDXbaseBackupTable. Every step writes the shown chemical's
// changed fields into the working copies first.

#include <QDialog>
#include <QHash>
#include <QSet>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TCHEMbasePropsForm : public QDialog {
    Q_OBJECT
public:
    TCHEMbasePropsForm(bool organic, QWidget* parent);
    ~TCHEMbasePropsForm() override;

    void FormShow();
    void TopBtnClick();
    void BackBtnClick();
    void NextbtnClick();
    void BottomBtnClick();
    void OkBtnClick();
    void CancelBtnClick();
    void SB_EditCASNoClick();
    void REFbaseBtnClick();
    void reject() override; // the close box acts as Cancel

    // The flag of a changed field (e.g. "MW", "LONG_NAME", "RDC_VAR").
    bool FieldChanged(const QString& field) const { return changed_.contains(field); }

    QGroupBox *SpecsGroupBox, *PropsGroupBox, *StoichiometryGroupBox;
    QLineEdit *LongNameEditBox, *ShortNameEditBox, *CASNoEditBox, *FormulaEditBox, *nHalogensEditBox, *MWEditBox,
        *KocEditBox, *SolEditBox, *RDC_EditBox, *OXC_EditBox;
    QToolButton* SB_EditCASNo;
    QComboBox *UnitsComboBox, *HalogensComboBox, *MWRefComboBox, *KocRefComboBox, *SolRefComboBox, *RDC_RefComboBox,
        *OXC_RefComboBox;
    QCheckBox *RDC_CheckBox, *OXC_CheckBox;
    QPushButton *OkBtn, *TopBtn, *BackBtn, *NextBtn, *BottomBtn, *CancelBtn, *REFbaseBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum TGroup { Chem, Props, Rdx };
    void LocateNewRecordAndDisplayInfo();
    bool SeekCurrentRecord();
    void FillFormComponents();
    void SetIndicesForAllRefComboBoxes();
    void FillAllRefComboBoxes();
    void DefineButtonSettings();
    void PostRecordModifications();
    void PostCHEMbaseFields();
    void PostPROPbaseFields();
    void PostRDXbaseFields();
    void CloseTempTables();
    void Step(int how);
    void Mark(TGroup group, const QString& field);
    void NumericChanged(QLineEdit* edit, TGroup group, const QString& field);
    void HalogenChanged(int index);
    void RedoxCheckClick(bool donor);
    void SetEnabledColour(QWidget* w, bool on);
    QString NameCheck(QLineEdit* edit, bool longName, const QString& text);

    bool organic_;
    bool filling_ = false;
    bool dying_ = false;
    bool recordChanged_[3] = {false, false, false};
    QSet<QString> changed_;
    QHash<QLineEdit*, QString> entered_;
};

class TCHEMbaseOrganicsForm : public TCHEMbasePropsForm {
    Q_OBJECT
public:
    explicit TCHEMbaseOrganicsForm(QWidget* parent = nullptr) : TCHEMbasePropsForm(true, parent) {}
};

class TCHEMbaseInorganicsForm : public TCHEMbasePropsForm {
    Q_OBJECT
public:
    explicit TCHEMbaseInorganicsForm(QWidget* parent = nullptr) : TCHEMbasePropsForm(false, parent) {}
};

TCHEMbaseOrganicsForm* GetCHEMbaseOrganicsForm();
TCHEMbaseInorganicsForm* GetCHEMbaseInorganicsForm();
