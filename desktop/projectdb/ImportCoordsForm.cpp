/*
 * Builds the modal "Importing COORDINATES" dialog. The caller fills the visible coordinate-field
 * box and the two hidden boxes for length unit and coordinate system. OK returns 1 only when a
 * coordinate field is chosen and the hidden unit box holds a unit other than "None"; Cancel
 * returns 2. The user cannot change the hidden unit box here, so unless the caller has selected a
 * real unit, OK is always refused.
 */
#include "ImportCoordsForm.h"

#include "GeneralUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TImportCoordsForm* ImportCoordsForm = nullptr;

TImportCoordsForm::TImportCoordsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ImportCoordsForm");
    setWindowTitle("Importing COORDINATES");
    setModal(true);
    CoordFldComboBox = new QComboBox;
    CoordFldComboBox->setObjectName("CoordFldComboBox");
    CoordFldComboBox->setMinimumWidth(160);
    LengthUnitComboBox = new QComboBox;
    LengthUnitComboBox->setObjectName("LengthUnitComboBox");
    // Hidden, but it stays in the grid and OKBtnClick still checks it.
    LengthUnitComboBox->hide();
    CoordSysComboBox = new QComboBox;
    CoordSysComboBox->setObjectName("CoordSysComboBox");
    // OKBtnClick does not read this box.
    CoordSysComboBox->hide();
    OKBtn = new QPushButton("OK");
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel");
    CancelBtn->setObjectName("CancelBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Coordinate Axis:"), 0, 0);
    grid->addWidget(CoordFldComboBox, 0, 1);
    grid->addWidget(LengthUnitComboBox, 1, 1);
    grid->addWidget(CoordSysComboBox, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(new QLabel("NOTE - all coordinates are assumed to have consistent units."));
    top->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TImportCoordsForm::OKBtnClick);
    // Cancel returns 2, distinct from the 1 of OK; closing with Escape goes through
    // QDialog::reject and returns 0.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

TImportCoordsForm::~TImportCoordsForm()
{
    if (ImportCoordsForm == this)
        ImportCoordsForm = nullptr;
}

void TImportCoordsForm::showEvent(QShowEvent* event)
{
    // Each opening starts at the first box, not where the last one ended.
    CoordFldComboBox->setFocus();
    QDialog::showEvent(event);
}

void TImportCoordsForm::OKBtnClick()
{
    if (CoordFldComboBox->currentIndex() < 0) {
        ShowMessage("You did not specify a coordinate field.");
        return;
    }
    // An empty length-unit table leaves only "None": no unit to store.
    const int unit = LengthUnitComboBox->currentIndex();
    // The comparison trims and ignores case, so " None" also counts as no unit.
    if (unit < 0 || LengthUnitComboBox->itemText(unit).trimmed().compare("NONE", Qt::CaseInsensitive) == 0) {
        ShowMessage("You did not specify the units for length.");
        return;
    }
    done(1);
}
