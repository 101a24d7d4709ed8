#pragma once
// "DXF Pen Allocations": the DXF pens of the exported elements of the
// radial-diagram map, edited in the scratch table TEMPTABL.dbf (a work table
// of this process) and copied back into the property set on OK.

#include "DbfGrid.h"

#include <DbfTable.h>

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QStatusBar;

// The ITEM_DESC texts of the rows, in order (the order is the key).
QStringList DxfPenItemDescriptions();
// The pens of the rows, in the same order, from the property set.
std::vector<int> DxfPensFromProperties();
// Gives the pens back by position (row 4 to every axis). True when a pen changed.
bool DxfPensToProperties(const std::vector<int>& pens);
// Highest pen a series line keeps (the property file holds 0..15).
inline constexpr int MaxSeriesLinePen = 15;

class TDxfPenIDForm : public QDialog {
    Q_OBJECT
public:
    explicit TDxfPenIDForm(QWidget* parent = nullptr);
    ~TDxfPenIDForm() override;
    // FormShow, then the modal loop.
    int ShowModal();
    // Creates, fills and opens the scratch table. False when it cannot be opened.
    bool FormShow();
    void OKBtnClick();
    void CancelBtnClick();
    // Gives every row the default pen (after checking it).
    bool ApplyBtnClick();
    // Typing in the default pen box: a text that is no integer is refused at
    // once (the box's text on entering goes back). Leaving the box with an
    // empty text or no integer is refused (CheckOnLeaving).
    void IntegerEditBoxOnChange();

    TDbfGrid* DxfPenDBGrid;
    QLineEdit* DefaultPenIDEditBox;
    QPushButton* ApplyBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QStatusBar* StatusBar;
    pd::DbfTable& Table() { return table_; }

private:
    bool CreateTempTable();
    void CloseTempTableForEditing();
    bool BeforePostProc();
    void RefuseDefaultPen(const QString& message);
    pd::DbfTable table_;
};

void RegisterDxfPenCommands();
