#pragma once
// The axis angle helpers of the axes list and the property window: the
// direction of a click seen from a diagram centre, the axis nearest to it,
// and the defaults applied when an axis gets a new chemical.

#include "Declare.h"

class QLineEdit;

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
