#pragma once
// "Importing COORDINATES": which coordinate field a column of the import
// holds. The length-unit and coordinate-system lists stay hidden.

#include <QDialog>

class QComboBox;
class QPushButton;

class TImportCoordsForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportCoordsForm(QWidget* parent = nullptr);
    ~TImportCoordsForm() override;

    QComboBox *CoordFldComboBox, *LengthUnitComboBox, *CoordSysComboBox;
    QPushButton *OKBtn, *CancelBtn;

    // Refuses an empty field or unit choice (the dialog stays open).
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TImportCoordsForm* ImportCoordsForm;
