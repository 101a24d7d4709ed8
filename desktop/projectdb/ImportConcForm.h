#pragma once
// "Importing CONCENTRATIONS": the chemical, the monitoring event and the unit
// of a concentration column of the import.

#include <QDialog>

class QComboBox;
class QPushButton;

class TImportConcForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportConcForm(QWidget* parent = nullptr);
    ~TImportConcForm() override;

    QComboBox *ChemicalComboBox, *RoundComboBox, *ConcUnitComboBox;
    QPushButton *OKBtn, *CancelBtn;

    // Checks chemical, event and unit in this order; the first failure is
    // shown and the dialog stays open.
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TImportConcForm* ImportConcForm;
