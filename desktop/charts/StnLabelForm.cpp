/*
 * Edits the diagram map's station label offset and its two label angles in one modal dialog, kept
 * as a single instance under the main window. ShowStnLabelForm fills the boxes from the global
 * properties, turning the angles from radians to degrees, then runs the dialog. OK hands the three
 * texts to StoreStnLabelTexts, which checks all three before storing any of them. A bad text
 * therefore leaves every property as it was and keeps the dialog open.
 */
#include "StnLabelForm.h"

#include "CheckOnLeaving.h"
#include "Declare.h"
#include "GeneralUtils.h"
#include "MainForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr double kPi = 3.14159265358;

// Turns degrees into radians, then normalizes; by the header's rule, 450 degrees (7.854 radians)
// is kept as 90 degrees (1.571 radians).
double DegreesToAngle(double degrees)
{
    return NormalizeAngle(degrees * kPi / 180);
}
} // namespace

QString StoreStnLabelTexts(const QString& offset, const QString& axisAngle, const QString& textAngle)
{
    const TLeaveCheck check = RealBoxCheck();
    // Every text is checked before any is converted, so one bad angle stores nothing; the first
    // message found is returned.
    for (const QString* t : {&offset, &axisAngle, &textAngle}) {
        const QString m = check(t->trimmed());
        if (!m.isEmpty())
            return m;
    }
    // Trimmed exactly as the checked texts were, so each converted value is the text the check
    // accepted.
    const double o = StrToFloat(offset.trimmed());
    const double a = StrToFloat(axisAngle.trimmed());
    const double t = StrToFloat(textAngle.trimmed());
    // The offset is stored as typed, a percentage of the reference axis length; only the angles
    // are converted.
    RDMapStnLabelOffset = o;
    RDMapStnLabelAxisAngle = DegreesToAngle(a);
    RDMapStnLabelTextAngle = DegreesToAngle(t);
    return {};
}

TStnLabelForm::TStnLabelForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StnLabelForm"));
    setWindowTitle(QStringLiteral("Station Label Offset"));
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaximumWidth(90);
        return e;
    };
    OffsetEditBox = box("OffsetEditBox");
    AxisAngleEditBox = box("AxisAngleEditBox");
    TextAngleEditBox = box("TextAngleEditBox");
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Offset:")), 0, 0);
    grid->addWidget(OffsetEditBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Axis Angle:")), 1, 0);
    grid->addWidget(AxisAngleEditBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Text Angle:")), 2, 0);
    grid->addWidget(TextAngleEditBox, 2, 1);
    auto* note = new QLabel(QStringLiteral("Note - Enter Offset as Percentage of Length of Reference Axis."), this);
    note->setWordWrap(true);
    auto* all = new QVBoxLayout(this);
    all->addWidget(note);
    all->addLayout(grid);
    all->addWidget(OKBtn, 0, Qt::AlignRight);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
}

void TStnLabelForm::FillFromProperties()
{
    OffsetEditBox->setText(FloatToStr(RDMapStnLabelOffset));
    // Radians back to degrees with one decimal; a stored 4.71238898 shows as 270.0.
    AxisAngleEditBox->setText(FloatToStrF(RDMapStnLabelAxisAngle * 180 / kPi, ffFixed, 15, 1));
    TextAngleEditBox->setText(FloatToStrF(RDMapStnLabelTextAngle * 180 / kPi, ffFixed, 15, 1));
}

void TStnLabelForm::OKBtnClick()
{
    const QString m = StoreStnLabelTexts(OffsetEditBox->text(), AxisAngleEditBox->text(), TextAngleEditBox->text());
    // On a message the dialog stays open with the typed texts, so they can be corrected.
    if (!m.isEmpty()) {
        ShowMessage(m);
        return;
    }
    accept();
}

TStnLabelForm* StnLabelForm()
{
    // A QPointer becomes null when its dialog is destroyed, so the next call builds a fresh dialog
    // rather than using a dangling pointer.
    static QPointer<TStnLabelForm> form;
    if (!form)
        form = new TStnLabelForm(MainForm);
    return form;
}

bool ShowStnLabelForm()
{
    TStnLabelForm* f = StnLabelForm();
    f->FillFromProperties();
    f->OffsetEditBox->setFocus();
    return f->exec() == QDialog::Accepted;
}
