/*
 * A modal dialog edits the easting and northing ranges of a map in four line edits. SetExtents
 * fills the boxes and moves focus to OK. After exec returns Accepted, GetExtents parses the four
 * texts in box order and stops at the first one that is not a number. EditMapExtents runs these
 * steps in that order and writes to the caller's extents only when all four texts convert.
 */
#include "MapExtentsForm.h"

#include "DialogSeam.h"
#include "NumberFormat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMapExtentsForm::TMapExtentsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("MapExtentsForm");
    setWindowTitle("Map Extents");
    // Each box is parented to the dialog, so the dialog owns it and deletes it along with the
    // form.
    auto box = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    Easting1EditBox = box("Easting1EditBox");
    Easting2EditBox = box("Easting2EditBox");
    Northing1EditBox = box("Northing1EditBox");
    Northing2EditBox = box("Northing2EditBox");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Easting:"), 0, 0);
    grid->addWidget(Easting1EditBox, 0, 1);
    grid->addWidget(new QLabel("to"), 0, 2);
    grid->addWidget(Easting2EditBox, 0, 3);
    grid->addWidget(new QLabel("Northing:"), 1, 0);
    grid->addWidget(Northing1EditBox, 1, 1);
    grid->addWidget(new QLabel("to"), 1, 2);
    grid->addWidget(Northing2EditBox, 1, 3);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    // As the default button, OK is pressed by Enter typed in any of the boxes, so Enter accepts
    // the dialog.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
}

void TMapExtentsForm::SetExtents(const TMapExtents& e)
{
    // Fixed notation with one digit after the point, so 1234.56 shows as 1234.6; OK takes focus so
    // that Enter accepts the values unchanged.
    Easting1EditBox->setText(FloatToStrF(e.XMin, ffFixed, 15, 1));
    Easting2EditBox->setText(FloatToStrF(e.XMax, ffFixed, 15, 1));
    Northing1EditBox->setText(FloatToStrF(e.YMin, ffFixed, 15, 1));
    Northing2EditBox->setText(FloatToStrF(e.YMax, ffFixed, 15, 1));
    OKBtn->setFocus();
}

bool TMapExtentsForm::GetExtents(TMapExtents& e, QString& badText) const
{
    double v[4];
    const QLineEdit* boxes[4] = {Easting1EditBox, Easting2EditBox, Northing1EditBox, Northing2EditBox};
    // The boxes are read as Easting1, Easting2, Northing1, Northing2; the first text that fails is
    // handed back and `e` is left as it was.
    for (int i = 0; i < 4; ++i) {
        if (!TryStrToFloat(boxes[i]->text(), v[i])) {
            badText = boxes[i]->text();
            return false;
        }
    }
    e = {v[0], v[1], v[2], v[3]};
    return true;
}

bool EditMapExtents(TMapExtents& e)
{
    TMapExtentsForm form(pd::dialogParent());
    form.SetExtents(e);
    // Cancel, or closing the window, returns false without reading the boxes.
    if (form.exec() != QDialog::Accepted)
        return false;
    // Parsing into a local copy keeps the caller's extents unchanged when a text fails.
    TMapExtents edited;
    QString bad;
    if (!form.GetExtents(edited, bad)) {
        pd::showMessage(bad + QStringLiteral(" is not a valid number."));
        return false;
    }
    e = edited;
    return true;
}
