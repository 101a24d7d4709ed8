/*
 * Builds the modal "Importing CONCENTRATIONS" dialog with three combo boxes for chemical, round
 * and unit, which the caller fills. OK ends the dialog with result 1, and only once all three
 * boxes hold a choice. Cancel ends it with 2, so callers tell the two apart by the exec result.
 * Focus goes back to the chemical box each time the dialog is shown.
 */
#include "ImportConcForm.h"

#include "GeneralUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TImportConcForm* ImportConcForm = nullptr;

namespace {

// Makes one named combo box with the common minimum width of 220.
QComboBox* List(const char* name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setMinimumWidth(220);
    return c;
}

// A box counts as unanswered when nothing is selected or when the selected text, trimmed and in
// any case, is "NONE"; for example " none " is refused.
bool NoChoice(const QComboBox* box)
{
    return box->currentIndex() < 0 || box->currentText().trimmed().compare("NONE", Qt::CaseInsensitive) == 0;
}

} // namespace

TImportConcForm::TImportConcForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ImportConcForm");
    setWindowTitle("Importing CONCENTRATIONS");
    setModal(true);
    ChemicalComboBox = List("ChemicalComboBox");
    RoundComboBox = List("RoundComboBox");
    ConcUnitComboBox = List("ConcUnitComboBox");
    OKBtn = new QPushButton("OK");
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel");
    CancelBtn->setObjectName("CancelBtn");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Chemical:"), 0, 0);
    grid->addWidget(ChemicalComboBox, 0, 1);
    grid->addWidget(new QLabel("Monitoring Round:"), 1, 0);
    grid->addWidget(RoundComboBox, 1, 1);
    grid->addWidget(new QLabel("Concentration Units:"), 2, 0);
    grid->addWidget(ConcUnitComboBox, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TImportConcForm::OKBtnClick);
    // Cancel returns 2, distinct from the 1 of OK; closing with Escape goes through
    // QDialog::reject and returns 0 instead.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

TImportConcForm::~TImportConcForm()
{
    if (ImportConcForm == this)
        ImportConcForm = nullptr;
}

void TImportConcForm::showEvent(QShowEvent* event)
{
    // Each opening starts at the first box, not where the last one ended.
    ChemicalComboBox->setFocus();
    QDialog::showEvent(event);
}

void TImportConcForm::OKBtnClick()
{
    if (NoChoice(ChemicalComboBox)) {
        ShowMessage("You did not specify a chemical.");
        return;
    }
    if (NoChoice(RoundComboBox)) {
        ShowMessage("You did not specify the monitoring round.");
        return;
    }
    // The unit box has no "NONE" check: any selected entry passes, unlike chemical and round.
    if (ConcUnitComboBox->currentIndex() < 0) {
        ShowMessage("You did not specify the units for concentration.");
        return;
    }
    done(1);
}
