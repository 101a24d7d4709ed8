#pragma once
// The sequential decay-rate tool: the total first-order rate of each member
// of a transformation chain (a parent and its daughter products) split into
// a degradation and a production rate, on the scratch table SEQRATES.dbf (a
// work table of this process) that exists only while the dialog is shown.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class TDbfGrid;
namespace pd {
class DbfTable;
}

// Fills the rates of a chain table (SEQRATES.dbf layout, open, in record
// order): the parent's degradation rate is its total rate; each daughter's
// production rate is -(M / M') (C' / C) d' with the previous row's stored
// (rounded) degradation rate d', and its degradation rate the total less
// that. The first row that is not usable gets "undefined" and ends the
// calculation, as does an empty parent concentration.
void CalculateDegradationAndProductionValues(pd::DbfTable& table);

class TFO_SequentialForm : public QDialog {
    Q_OBJECT
public:
    explicit TFO_SequentialForm(QWidget* parent = nullptr);

    QString ChemTemplateID = QStringLiteral("00000");
    std::vector<QString> TemplateIDs;
    QStringList PickNames;
    std::vector<QString> PickIDs;
    bool InsertAllowed = false, DeleteAllowed = false;

    QComboBox *ChemTemplateComboBox, *VariableComboBox;
    QLabel *VariableLabel, *NoteLabel;
    QToolButton *SB_EditChemTemplate, *SB_CalcRates;
    QPushButton *AppendBtn, *DeleteBtn, *OKBtn, *CancelBtn;
    TDbfGrid* DBGrid;

    // Shows the dialog modally (registered as FO_SequentialForm.ShowModal).
    static void ShowModal();

    void FormShow();
    void FormClose();
    void FillChemTemplateComboBox();
    void ChemTemplateComboBoxChange();
    void SB_EditChemTemplateClick();
    void SetChemicalPickList();
    bool CreateTempTable();
    void OpenTempTableForEditing();
    void FillDBGrid();
    void SB_CalcRatesClick();
    void AppendBtnClick();
    void DeleteBtnClick();
    void VariableComboBoxChange();
    bool BeforeInsertProc();
    void AfterInsertProc();
    bool BeforeDeleteProc();
    void AfterDeleteProc();
    bool BeforePostProc();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool checksAttached_ = false;
    void AttachChecks(bool on);
};

// Created at the first showing, owned by the main window.
extern QPointer<TFO_SequentialForm> FO_SequentialForm;

// The two conversion dialogs of the hidden conversions submenu: controls
// only, OK and Cancel close them.
class TVelocityConvertForm : public QDialog {
    Q_OBJECT
public:
    explicit TVelocityConvertForm(QWidget* parent = nullptr);
};

class TRateConversionForm : public QDialog {
    Q_OBJECT
public:
    explicit TRateConversionForm(QWidget* parent = nullptr);
};

// Registers FO_SequentialForm.ShowModal, VelocityConvertForm.ShowModal and
// RateConversionForm.ShowModal.
void RegisterSequentialCommands();
