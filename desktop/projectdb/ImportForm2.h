#pragma once
// Step 2 of the text import wizard: the lines split into fields, with the
// delimiters, the consecutive-delimiter box and the text qualifier, or the
// column count of a fixed-width file.

#include "ImportStepForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TImportPreviewGrid;

class TImportForm2 : public TImportStepForm {
    Q_OBJECT
public:
    explicit TImportForm2(QWidget* parent = nullptr);
    ~TImportForm2() override;

    QGroupBox* DelimitedGroupBox;
    QCheckBox *TabCheckBox, *SpaceCheckBox, *SemiColonCheckBox, *CommaCheckBox, *OtherCheckBox;
    QLineEdit* OtherEditBox;
    QCheckBox* ConsecutiveCheckBox;
    QLabel* TextQualifierLabel;
    QComboBox* TextQualifierComboBox;
    QGroupBox* FixedWidthGroupBox;
    QLineEdit* nColsEditBox;

    void FormShow() override;
    // Redraws the preview from the current settings.
    void DrawNewStringGrid();
    // A delimiter box, the Other text, the consecutive box or the qualifier changed.
    void ChangeDelimitProperties();
    void OtherCheckBoxClick();
    // Ticks one delimiter box (0 Tab .. 4 Other) and clears the other four.
    void SetSingleDelimiterSelection(int delimiter);
    void NextBtnClick();

private:
    void ShowLayout();
    bool setting_ = false;
};

extern TImportForm2* ImportForm2;
