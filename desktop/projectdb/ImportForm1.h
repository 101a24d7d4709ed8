#pragma once
// Step 1 of the text import wizard: the raw lines of the file, the start row
// and the data type (delimited or fixed width).

#include "ImportStepForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TImportPreviewGrid;

class TImportForm1 : public TImportStepForm {
    Q_OBJECT
public:
    explicit TImportForm1(QWidget* parent = nullptr);
    ~TImportForm1() override;

    QGroupBox* DataTypeGroupBox;
    QRadioButton *RB_Delimited, *RB_FixedWidth;
    QLineEdit* ImportRowEditBox;

    void FormShow() override;
    // The preview from the box's start row.
    void FillImportFileStringGrid();
    void ImportRowEditBoxEnter();
    void ImportRowEditBoxChange();
    void FormHide();

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rememberedRow_ = 1;
    bool settingText_ = false;
};

extern TImportForm1* ImportForm1;
