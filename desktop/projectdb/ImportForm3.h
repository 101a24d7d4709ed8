#pragma once
// Step 3 of the text import wizard: every column of the split file gets its
// meaning (skipped, station names, a coordinate, or one chemical in one event
// with one unit) in the column records of the wizard state.

#include "ImportStepForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
struct TImportColumnSpec;
class TImportPreviewGrid;

class TImportForm3 : public TImportStepForm {
    Q_OBJECT
public:
    explicit TImportForm3(QWidget* parent = nullptr);
    ~TImportForm3() override;

    QLineEdit* ColumnDescEditBox;
    QToolButton* SB_EditDesc;
    QGroupBox* ColumnOptionsGroupBox;
    QRadioButton *RB_Stations, *RB_Coords, *RB_Conc, *RB_Skip;

    // The current column, 1-based.
    int CurrentColumn() const { return currentColumn_; }

    void FormShow() override;
    void FillImportFileStringGrid();
    // Makes column n (1-based) current.
    void ChangeColumnIndex(int n);
    void SetColumnDescEditBox();
    void SetGridColumnTitleString(int n);
    // Shows the current column's type without running a handler.
    void SetRadioButtonValues();
    void RB_SkipClick();
    void RB_StationsClick();
    void RB_CoordsClick();
    void RB_ConcClick();
    void SB_EditDescClick();
    void SetCoordsFormComboBoxIndices(const TImportColumnSpec& column);
    void SetConcFormComboBoxIndices(const TImportColumnSpec& column);
    void NextBtnClick();

private:
    void ColumnChanged(int n);
    void EditCoords(bool fromRecord);
    void EditConc(bool fromRecord);
    int currentColumn_ = 1;
};

extern TImportForm3* ImportForm3;
