#pragma once
// "Axes List": the axes of the property set edited on a working copy
// (TempAxisSpecs): insert, append, delete, each axis's chemical and the first
// axis angle, with a small picture of the axes to pick one by clicking. Also
// the angle helpers shared with the property window.

#include "Declare.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// Direction of the click point seen from the centre, in [0, 2 pi),
// counter-clockwise from east, y counted upwards.
double GetClickAngle(double ClickY, double ClickX, double CentreY, double CentreX);
// The axis 1..Count whose Angle is closest to ClickAngle (ties keep the
// earlier axis).
void FindNearestAxis(const TAxisSpecs& Axes, int Count, int& AxisNo, double ClickAngle);
// Angle in whole degrees in the box.
void ShowAngleInEdit(QLineEdit* Edit, double Angle);
// After the chemical of axis N changed: CurrentAxis = N, the default log
// scale and direction, the property window's unit, log and reverse controls,
// and for an axis with a chemical a fresh range and units.
void ApplyAxisChemical(int N);

class TAxesListForm : public QDialog {
    Q_OBJECT
public:
    explicit TAxesListForm(QWidget* parent = nullptr);
    // The working copy from the property set; the chemical combo's items
    // copied from `chemicals`.
    void FormShow(const QComboBox* chemicals);
    void InsertBeforeClick();
    void InsertAfterClick();
    void AppendClick();
    void DeleteClick();
    void NewChemicalChange(int item);
    void AxisComboChange(int item);
    // The first axis angle from its box and the others spread from it; false
    // (after the message) for a text that is not a number.
    bool ApplyFirstAngle();
    void PictureClick(const QPoint& pos);
    void OKBtnClick();
    void PaintPicture(QWidget* box);

    int TempAxisCount = 0, TempCurrentAxis = 1, TempRefAxis = 1;
    QComboBox *AxisComboBox, *NewChemComboBox;
    QLineEdit *NumAxesEditBox, *FirstAngleEditBox;
    QToolButton* SB_RecalcAngles;
    QPushButton *InsertBeforeBtn, *InsertAfterBtn, *DeleteBtn, *AppendBtn, *OKBtn, *CancelBtn;
    QWidget* PaintBox;
    QPoint Centre;

private:
    bool RoomForAxis();
    void NewAxis(int slot);
    void Retitle(int from);
    void Refresh();
};

TAxesListForm* AxesListForm();
