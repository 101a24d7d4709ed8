#include "AxesListForm.h"

#include "PropertyForm.h"

#include "GeneralUtils.h"
#include "WaitCursor.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358;
constexpr double kTwoPi = 6.28318530716;
} // namespace

double GetClickAngle(double ClickY, double ClickX, double CentreY, double CentreX)
{
    const double dx = ClickX - CentreX;
    const double dy = ClickY - CentreY;
    if (dx == 0 && dy == 0)
        return 0.0;
    const double a = dx == 0 ? kPi / 2 : std::atan(std::fabs(dy) / std::fabs(dx));
    if (dx >= 0 && dy >= 0)
        return a;
    if (dx < 0 && dy > 0)
        return kPi - a;
    if (dx < 0)
        return kPi + a;
    return kTwoPi - a;
}

void FindNearestAxis(const TAxisSpecs& Axes, int Count, int& AxisNo, double ClickAngle)
{
    AxisNo = 1;
    double best = kTwoPi;
    for (int i = 1; i <= std::clamp(Count, 0, MaxDiagramAxes); ++i) {
        const double hi = std::max(Axes[std::size_t(i)].Angle, ClickAngle);
        const double lo = std::min(Axes[std::size_t(i)].Angle, ClickAngle);
        const double d1 = hi - lo;
        const double d2 = kTwoPi - hi + lo;
        if (d1 < best) {
            AxisNo = i;
            best = d1;
        }
        if (d2 < best) {
            AxisNo = i;
            best = d2;
        }
    }
}

void ShowAngleInEdit(QLineEdit* Edit, double Angle)
{
    Edit->setText(FloatToStrF(Angle / kPi * 180, ffFixed, 3, 0));
}

void ApplyAxisChemical(int N)
{
    if (N < 1 || N > MaxDiagramAxes)
        return;
    WaitCursor wait;
    CurrentAxis = N;
    TAxisSpec& a = AxisSpecs[std::size_t(N)];
    a.LogScale = DefaultAxisLogScale;
    a.Direction = DefaultAxisDirection;
    if (PropertyForm)
        PropertyForm->ShowAxisChemicalDefaults();
    if (!IsNoID(a.ChemID.trimmed()) && PropertyForm) {
        PropertyForm->RecalculateAxisRange();
        PropertyForm->RecalculateAxisUnits();
    }
}
