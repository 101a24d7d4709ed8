/*
 * Edits the radial diagram's axis list in a dialog. FormShow loads the global NumDiagramAxes,
 * CurrentAxis, RefAxis and AxisSpecs into the Temp members, and the buttons, combos and picture
 * clicks change only those. OKBtnClick writes them back and applies chemical defaults to each axis
 * whose chemical changed, while Cancel just rejects. Axes are 1-based in the spec arrays and
 * appear 0-based in AxisComboBox. Insert, append and delete shift specs in place, keep RefAxis on
 * the same axis, renumber titles and respace angles from the first axis angle, and PaintPicture
 * stores the centre that PictureClick measures click angles from.
 */
#include "AxesListForm.h"

#include "PropertyForm.h"

#include "DiagramProperties.h"
#include "MapUtils.h"

#include "CheckOnLeaving.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ProjectUtils.h"
#include "WaitCursor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Angles throughout are radians, and kTwoPi is one full turn.
constexpr double kPi = 3.14159265358;
constexpr double kTwoPi = 6.28318530716;

// The picture of the axes.
class TAxesPicture : public QWidget {
public:
    TAxesPicture(TAxesListForm* form, QWidget* parent) : QWidget(parent), form_(form)
    {
        setObjectName(QStringLiteral("PaintBox"));
        setMinimumSize(260, 260);
        setCursor(Qt::ArrowCursor);
    }

protected:
    // Painting and left clicks are forwarded to the form, which holds all the state.
    void paintEvent(QPaintEvent*) override { form_->PaintPicture(this); }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            form_->PictureClick(e->position().toPoint());
    }

private:
    // Not owned; the form is the widget's parent as well.
    TAxesListForm* form_;
};

// Combo text for an axis: its title when it has no chemical, otherwise its chemical name.
QString AxisItem(const TAxisSpec& a)
{
    return IsNoID(a.ChemID.trimmed()) ? a.AxisTitle : a.AxisName;
}
} // namespace

double GetClickAngle(double ClickY, double ClickX, double CentreY, double CentreX)
{
    const double dx = ClickX - CentreX;
    const double dy = ClickY - CentreY;
    // A click exactly on the centre has no direction and returns 0.
    if (dx == 0 && dy == 0)
        return 0.0;
    // a is the angle against the horizontal in [0, pi/2], and the quadrant tests below unfold it.
    // For example, dx=1, dy=-1 gives a=pi/4 and returns 2pi-pi/4=7pi/4, while dx=-1, dy=0 returns
    // pi.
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
    // Stays 1 when Count is 0 or less, because the loop then never runs.
    AxisNo = 1;
    double best = kTwoPi;
    for (int i = 1; i <= std::clamp(Count, 0, MaxDiagramAxes); ++i) {
        const double hi = std::max(Axes[std::size_t(i)].Angle, ClickAngle);
        const double lo = std::min(Axes[std::size_t(i)].Angle, ClickAngle);
        // Distance measured directly between the two angles.
        const double d1 = hi - lo;
        // Distance going the other way round through 0. For an axis at 0.1 and a click at 6.2, d1
        // is 6.1 but d2 is about 0.18, so the axis is picked.
        const double d2 = kTwoPi - hi + lo;
        // The strict < means a later axis must be strictly closer to win.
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
    // Radians to degrees with no decimals; for example, pi/2 shows as "90".
    Edit->setText(FloatToStrF(Angle / kPi * 180, ffFixed, 3, 0));
}

void ApplyAxisChemical(int N)
{
    if (N < 1 || N > MaxDiagramAxes)
        return;
    WaitCursor wait;
    // CurrentAxis is set before the PropertyForm calls below run.
    CurrentAxis = N;
    TAxisSpec& a = AxisSpecs[std::size_t(N)];
    a.LogScale = DefaultAxisLogScale;
    a.Direction = DefaultAxisDirection;
    if (PropertyForm)
        PropertyForm->ShowAxisChemicalDefaults();
    // Range and units are recalculated only when the axis has a chemical and the property window
    // exists.
    if (!IsNoID(a.ChemID.trimmed()) && PropertyForm) {
        PropertyForm->RecalculateAxisRange();
        PropertyForm->RecalculateAxisUnits();
    }
}

// ------------------------------------------------------------ the dialog

TAxesListForm::TAxesListForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AxesListForm"));
    setWindowTitle(QStringLiteral("Axes List"));
    AxisComboBox = new QComboBox(this);
    AxisComboBox->setObjectName(QStringLiteral("AxisComboBox"));
    NumAxesEditBox = new QLineEdit(this);
    NumAxesEditBox->setObjectName(QStringLiteral("NumAxesEditBox"));
    // Read-only and unfocusable: the count changes only through the buttons.
    SetEditReadOnly(NumAxesEditBox, true);
    NumAxesEditBox->setFocusPolicy(Qt::NoFocus);
    NumAxesEditBox->setMaximumWidth(50);
    NewChemComboBox = new QComboBox(this);
    NewChemComboBox->setObjectName(QStringLiteral("NewChemComboBox"));
    FirstAngleEditBox = new QLineEdit(this);
    FirstAngleEditBox->setObjectName(QStringLiteral("FirstAngleEditBox"));
    FirstAngleEditBox->setMaximumWidth(70);
    SB_RecalcAngles = new QToolButton(this);
    SB_RecalcAngles->setObjectName(QStringLiteral("SB_RecalcAngles"));
    SB_RecalcAngles->setText(QStringLiteral("Re-calc"));
    SB_RecalcAngles->setToolTip(QStringLiteral("Re-calculate Axis Angles"));
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    InsertBeforeBtn = button("InsertBeforeBtn", QStringLiteral("Insert Before"));
    InsertAfterBtn = button("InsertAfterBtn", QStringLiteral("Insert After"));
    DeleteBtn = button("DeleteBtn", QStringLiteral("Delete"));
    AppendBtn = button("AppendBtn", QStringLiteral("Append"));
    OKBtn = button("OKBtn", QStringLiteral("OK"));
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"));
    PaintBox = new TAxesPicture(this, this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Current Axis:"), this), 0, 0);
    grid->addWidget(AxisComboBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("No. of Axes:"), this), 1, 0);
    grid->addWidget(NumAxesEditBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("New Chemical:"), this), 2, 0);
    grid->addWidget(NewChemComboBox, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("First Axis Angle:"), this), 3, 0);
    grid->addWidget(FirstAngleEditBox, 3, 1);
    grid->addWidget(SB_RecalcAngles, 3, 2);
    auto* edits = new QHBoxLayout;
    for (QPushButton* b : {InsertBeforeBtn, InsertAfterBtn, DeleteBtn, AppendBtn})
        edits->addWidget(b);
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(edits);
    left->addStretch();
    auto* ok = new QHBoxLayout;
    ok->addStretch();
    ok->addWidget(OKBtn);
    ok->addWidget(CancelBtn);
    left->addLayout(ok);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left);
    all->addWidget(PaintBox, 1);

    connect(InsertBeforeBtn, &QPushButton::clicked, this, [this] { InsertBeforeClick(); });
    connect(InsertAfterBtn, &QPushButton::clicked, this, [this] { InsertAfterClick(); });
    connect(AppendBtn, &QPushButton::clicked, this, [this] { AppendClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteClick(); });
    // activated fires only on a user's choice, so the setCurrentIndex calls elsewhere do not reach
    // these handlers.
    connect(NewChemComboBox, &QComboBox::activated, this, [this](int i) { NewChemicalChange(i); });
    connect(AxisComboBox, &QComboBox::activated, this, [this](int i) { AxisComboChange(i); });
    // Typing enables Re-calc; leaving the box or pressing Re-calc applies the angle.
    connect(FirstAngleEditBox, &QLineEdit::textEdited, this, [this] { SB_RecalcAngles->setEnabled(true); });
    connect(FirstAngleEditBox, &QLineEdit::editingFinished, this, [this] { ApplyFirstAngle(); });
    connect(SB_RecalcAngles, &QToolButton::clicked, this, [this] { ApplyFirstAngle(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    // Cancel only rejects. AxisSpecs is untouched because edits went to the Temp members.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TAxesListForm::FormShow(const QComboBox* chemicals)
{
    // Counts are clamped into range; for example, NumDiagramAxes 0 becomes 1 axis, and CurrentAxis
    // 5 with 3 axes becomes 3.
    TempAxisCount = std::clamp(NumDiagramAxes, 1, MaxDiagramAxes);
    TempCurrentAxis = std::clamp(CurrentAxis, 1, TempAxisCount);
    TempRefAxis = std::clamp(RefAxis, 1, TempAxisCount);
    TempAxisSpecs = AxisSpecs;
    // Flags are cleared on every slot, so OK applies chemical defaults only to axes whose chemical
    // is picked in this session.
    for (int i = 1; i <= MaxDiagramAxes; ++i)
        TempAxisSpecs[std::size_t(i)].ChemChanged = false;
    // Filling the chooser must not trigger NewChemicalChange.
    const QSignalBlocker block(NewChemComboBox);
    NewChemComboBox->clear();
    if (chemicals)
        for (int i = 0; i < chemicals->count(); ++i)
            NewChemComboBox->addItem(chemicals->itemText(i));
    NewChemComboBox->setEnabled(NewChemComboBox->count() > 0);
    // The angle box shows axis 1's angle, and Re-calc stays off until the text is edited.
    ShowAngleInEdit(FirstAngleEditBox, TempAxisSpecs[1].Angle);
    SB_RecalcAngles->setEnabled(false);
    Refresh();
}

void TAxesListForm::Refresh()
{
    {
        const QSignalBlocker block(AxisComboBox);
        AxisComboBox->clear();
        for (int i = 1; i <= TempAxisCount; ++i)
            AxisComboBox->addItem(AxisItem(TempAxisSpecs[std::size_t(i)]));
        // Axis number n sits at combo index n-1.
        AxisComboBox->setCurrentIndex(TempCurrentAxis - 1);
    }
    {
        const QSignalBlocker block(NewChemComboBox);
        // The chooser shows no selection, so it acts as a picker rather than a display of the
        // current axis's chemical.
        NewChemComboBox->setCurrentIndex(-1);
    }
    NumAxesEditBox->setText(QString::number(TempAxisCount));
    PaintBox->update();
}

bool TAxesListForm::RoomForAxis()
{
    if (TempAxisCount < MaxDiagramAxes)
        return true;
    ShowMessage(QStringLiteral("A radial diagram can have at most 20 axes."));
    return false;
}

void TAxesListForm::Retitle(int from)
{
    // Titles follow positions, so every shift renumbers them; each title is cut to
    // RDAxisTitleLength.
    for (int i = std::max(from, 1); i <= TempAxisCount; ++i)
        TempAxisSpecs[std::size_t(i)].AxisTitle =
            (QStringLiteral("Axis No. ") + QString::number(i)).left(RDAxisTitleLength);
}

void TAxesListForm::NewAxis(int slot)
{
    // The slot already holds a neighbour's spec copied by the caller, so fields not reset here are
    // inherited from that neighbour.
    TAxisSpec& a = TempAxisSpecs[std::size_t(slot)];
    a.AxisTitle = (QStringLiteral("Axis No. ") + QString::number(slot)).left(RDAxisTitleLength);
    a.AxisName.clear();
    a.ChemID = QStringLiteral("00000");
    a.ChemIndex = 0;
    a.AxisOption = DefaultAxisOption;
    a.UnitID = DefaultConcUnitID;
    a.NDOption = DefaultNDOption;
    a.LogScale = false;
    a.StartValue = 0;
    a.EndValue = 10.0;
    // std::max prevents division by zero; an interval count of 5 gives a major unit of 2 and a
    // minor unit of 1.
    a.MajorUnit = 10.0 / std::max(1, DefaultAxisIntervalCount);
    a.MinorUnit = a.MajorUnit / 2;
    a.ShowMinorTicks = false;
    a.ShowMajorTicks = true;
    // The copied tick lengths take the sign of the new flags (negative = hidden).
    a.MinorTickLength = -std::fabs(a.MinorTickLength);
    a.MajorTickLength = std::fabs(a.MajorTickLength);
    a.Direction = 1.0;
    // Marked so that OKBtnClick runs ApplyAxisChemical for the new axis.
    a.ChemChanged = true;
    ++TempAxisCount;
    Retitle(1);
    // When the angle text is not a number, its message is shown and the axes are still respaced
    // from the stored first angle.
    if (!ApplyFirstAngle())
        RespaceAxisAngles(TempAxisCount, TempAxisSpecs);
    Refresh();
}

void TAxesListForm::InsertBeforeClick()
{
    if (!RoomForAxis())
        return;
    // A reference axis at or after the insert point moves up one slot with the shift.
    if (TempRefAxis >= TempCurrentAxis)
        ++TempRefAxis;
    // Copies from the top down so that no slot is overwritten before it is copied. With 3 axes and
    // current 2, slot 4 gets 3, slot 3 gets 2, and then slot 2 becomes the new axis.
    for (int i = TempAxisCount; i >= TempCurrentAxis; --i)
        TempAxisSpecs[std::size_t(i + 1)] = TempAxisSpecs[std::size_t(i)];
    NewAxis(TempCurrentAxis);
}

void TAxesListForm::InsertAfterClick()
{
    if (!RoomForAxis())
        return;
    // The new axis lands after the current one, so only a reference axis beyond it moves.
    if (TempCurrentAxis < TempRefAxis)
        ++TempRefAxis;
    ++TempCurrentAxis;
    for (int i = TempAxisCount; i >= TempCurrentAxis; --i)
        TempAxisSpecs[std::size_t(i + 1)] = TempAxisSpecs[std::size_t(i)];
    // The new slot is seeded from the axis it follows. When the current axis was last, the loop is
    // empty and only this copy runs.
    TempAxisSpecs[std::size_t(TempCurrentAxis)] = TempAxisSpecs[std::size_t(TempCurrentAxis - 1)];
    NewAxis(TempCurrentAxis);
}

void TAxesListForm::AppendClick()
{
    if (!RoomForAxis())
        return;
    // The appended axis becomes current and is seeded from the previous last axis; RefAxis is
    // unaffected.
    TempCurrentAxis = TempAxisCount + 1;
    TempAxisSpecs[std::size_t(TempCurrentAxis)] = TempAxisSpecs[std::size_t(TempAxisCount)];
    NewAxis(TempCurrentAxis);
}

void TAxesListForm::DeleteClick()
{
    if (TempAxisCount <= 1) {
        ShowMessage(QStringLiteral("You must keep at least one axis."));
        return;
    }
    // Deleting the reference axis makes axis 1 the reference; deleting one before it shifts its
    // number down.
    if (TempCurrentAxis == TempRefAxis)
        TempRefAxis = 1;
    else if (TempCurrentAxis < TempRefAxis)
        --TempRefAxis;
    // Shifts the later specs down over the deleted slot.
    for (int i = TempCurrentAxis; i < TempAxisCount; ++i)
        TempAxisSpecs[std::size_t(i)] = TempAxisSpecs[std::size_t(i + 1)];
    // When the last axis is deleted, the current axis moves to the new last one.
    if (TempCurrentAxis == TempAxisCount)
        --TempCurrentAxis;
    // The vacated top slot is reset before the count drops.
    SetDefaultAxisSpec(TempAxisCount, TempAxisSpecs);
    --TempAxisCount;
    Retitle(1);
    RespaceAxisAngles(TempAxisCount, TempAxisSpecs);
    Refresh();
}

void TAxesListForm::NewChemicalChange(int item)
{
    // item is 0-based while AxisChemIDs is 1-based; out-of-range items are ignored.
    if (item < 0 || item + 1 > MaxAxisChemIDs)
        return;
    TAxisSpec& a = TempAxisSpecs[std::size_t(TempCurrentAxis)];
    a.ChemChanged = true;
    a.AxisName = NewChemComboBox->itemText(item).trimmed().left(RDAxisNameLength);
    a.ChemID = AxisChemIDs[std::size_t(item + 1)];
    a.ChemIndex = item;
    // The unit is taken from the project chemical only when one exists at that index and is not
    // blank; otherwise the axis keeps its unit.
    if (item + 1 <= MaxProjectChemicals && !ProjChemUnitID[std::size_t(item + 1)].trimmed().isEmpty())
        a.UnitID = ProjChemUnitID[std::size_t(item + 1)];
    // Only this item's text changes, so a full Refresh is not needed.
    AxisComboBox->setItemText(TempCurrentAxis - 1, AxisItem(a));
    {
        const QSignalBlocker block(NewChemComboBox);
        NewChemComboBox->setCurrentIndex(-1);
    }
    AxisComboBox->setFocus();
    PaintBox->update();
}

void TAxesListForm::AxisComboChange(int item)
{
    // Combo index back to an axis number, kept within 1..TempAxisCount.
    TempCurrentAxis = std::clamp(item + 1, 1, TempAxisCount);
    PaintBox->update();
}

bool TAxesListForm::ApplyFirstAngle()
{
    // An empty message means the text is a valid number.
    const QString m = RealBoxCheck()(FirstAngleEditBox->text());
    if (!m.isEmpty()) {
        ShowMessage(m);
        // The box is reset from the stored angle and selected so that the user can retype.
        ShowAngleInEdit(FirstAngleEditBox, TempAxisSpecs[1].Angle);
        FirstAngleEditBox->setFocus();
        FirstAngleEditBox->selectAll();
        return false;
    }
    bool error = false;
    // The error flag is not checked. The box is then rewritten from the stored value in whole
    // degrees.
    GetAngleFromEdit(FirstAngleEditBox, TempAxisSpecs[1].Angle, error);
    ShowAngleInEdit(FirstAngleEditBox, TempAxisSpecs[1].Angle);
    // All other axes are spread from the new first angle.
    RespaceAxisAngles(TempAxisCount, TempAxisSpecs);
    PaintBox->update();
    return true;
}

void TAxesListForm::PictureClick(const QPoint& pos)
{
    const int H = PaintBox->height();
    // Screen y grows downwards, so both y values are flipped against the height to match
    // GetClickAngle's upward y. Centre comes from the last PaintPicture.
    const double angle = GetClickAngle(H - pos.y(), pos.x(), H - Centre.y(), Centre.x());
    int n = 1;
    FindNearestAxis(TempAxisSpecs, TempAxisCount, n, angle);
    TempCurrentAxis = n;
    // The index is set silently, since TempCurrentAxis is already updated.
    const QSignalBlocker block(AxisComboBox);
    AxisComboBox->setCurrentIndex(n - 1);
    PaintBox->update();
}

void TAxesListForm::PaintPicture(QWidget* box)
{
    QPainter p(box);
    const int w = box->width(), h = box->height();
    p.fillRect(0, 0, w, h, Qt::white);
    double scale = 0, xo = 0, yo = 0;
    // A 400-unit square of world space is fitted to half of the shorter side. For w=400 and h=300,
    // scale is 0.375, xo is 125 and yo is 75.
    if (double(h) / w <= 1) {
        scale = h * 0.5 / 400;
        xo = w * 0.5 - scale * 200;
        yo = h * 0.25;
    } else {
        scale = w * 0.5 / 400;
        xo = w * 0.25;
        yo = h * 0.5 - scale * 200;
    }
    // The world window starts at 9800 across and 10200 up, so the centre at 10000,10000 is 200
    // units into the 400-unit square.
    const double xMin = 9800, yMax = 10200;
    int cx = 0, cy = 0;
    WorldToScreen(cx, cy, xo, yo, 10000, 10000, xMin, yMax, scale);
    Centre = QPoint(cx, cy);
    const QFont font = MainForm ? MainForm->AxisNameLabel->font() : QFont();
    const QColor fontColor = MainForm ? TMainForm::LabelColor(MainForm->AxisNameLabel) : QColor(Qt::black);
    p.setFont(font);
    const QFontMetrics fm(font, box);
    const int fh = FontHeight(font, p);
    for (int i = 1; i <= TempAxisCount; ++i) {
        const TAxisSpec& a = TempAxisSpecs[std::size_t(i)];
        const bool current = i == TempCurrentAxis;
        double dx = 0, dy = 0;
        // Axis lines are 100 world units long; labels sit further out, at 115.
        AxisPoint(dx, dy, a.Angle, 100);
        int ex = 0, ey = 0;
        WorldToScreen(ex, ey, xo, yo, 10000 + dx, 10000 + dy, xMin, yMax, scale);
        // The current axis is drawn red at width 2; the others are navy at width 0.
        p.setPen(QPen(current ? QColor(255, 0, 0) : QColor(0, 0, 128), current ? 2 : 0));
        p.drawLine(cx, cy, ex, ey);
        QString text = QStringLiteral("(") + QString::number(i) + QStringLiteral(")");
        if (!IsNoID(a.ChemID.trimmed()))
            text += QStringLiteral(" ") + a.AxisName;
        text = text.trimmed();
        AxisPoint(dx, dy, a.Angle, 115);
        int lx = 0, ly = 0;
        WorldToScreen(lx, ly, xo, yo, 10000 + dx, 10000 + dy, xMin, yMax, scale);
        int hc = 0, vc = 0;
        // Label anchoring depends on the axis direction in degrees.
        GetLabelAlignment(a.Angle * 180 / kPi, hc, vc);
        ApplyLabelAlignment(lx, ly, hc, vc, fh, fm.horizontalAdvance(text));
        QColor c = fontColor;
        // The current label takes red, or navy when the font colour is already red, so it always
        // differs from the other labels.
        if (current)
            c = fontColor == QColor(255, 0, 0) ? QColor(0, 0, 128) : QColor(255, 0, 0);
        p.setPen(c);
        TextOutRotated(p, lx, ly, text, 0);
    }
}

void TAxesListForm::OKBtnClick()
{
    // Pending text in the angle box is applied first; an invalid number keeps the dialog open.
    if (FirstAngleEditBox->hasFocus() && !ApplyFirstAngle())
        return;
    NumDiagramAxes = TempAxisCount;
    for (int i = 1; i <= TempAxisCount; ++i)
        AxisSpecs[std::size_t(i)] = TempAxisSpecs[std::size_t(i)];
    // Chemical defaults run per changed axis, with each flag cleared once applied.
    for (int i = 1; i <= TempAxisCount; ++i) {
        if (AxisSpecs[std::size_t(i)].ChemChanged) {
            AxisSpecs[std::size_t(i)].ChemChanged = false;
            CurrentAxis = i;
            ApplyAxisChemical(i);
        }
    }
    // The user's current axis replaces the CurrentAxis values set by ApplyAxisChemical in the
    // loop.
    CurrentAxis = TempCurrentAxis;
    RefAxis = TempRefAxis;
    PropertiesModified = true;
    accept();
}

TAxesListForm* AxesListForm()
{
    // The single dialog is parented to MainForm; QPointer turns null if the dialog is destroyed,
    // so a new one is made on the next call.
    static QPointer<TAxesListForm> form;
    if (!form)
        form = new TAxesListForm(MainForm);
    return form;
}
