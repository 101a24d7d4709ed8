/*
 * Builds the name dialog of the groupings manager. Prepare runs before each showing: it fills the
 * combo box with the names to compare against and switches the title and captions between new and
 * edit mode. OKBtnClick reads those names back out of the combo box and lets
 * TGroupingsManager::CheckItemName decide, accepting only when the check passes. One shared
 * instance lives in GrpItemNameForm; GetGrpItemNameForm makes it on demand and the destructor
 * clears it.
 */
#include "GrpItemName.h"

#include "MainForm.h"
#include "ProjGroupings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TGrpItemNameForm* GrpItemNameForm = nullptr;

TGrpItemNameForm::TGrpItemNameForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("GrpItemNameForm");
    resize(440, 208);
    NameLabel = new QLabel("New Name:");
    NameEditBox = new QLineEdit;
    NameEditBox->setObjectName("NameEditBox");
    // Names are capped at 40 characters at entry.
    NameEditBox->setMaxLength(40);
    ListLabel = new QLabel("Existing Groupings:");
    ListComboBox = new QComboBox;
    ListComboBox->setObjectName("ListComboBox");
    ListComboBox->setMaxVisibleItems(12);
    OKBtn = new QPushButton("OK");
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel");
    CancelBtn->setObjectName("CancelBtn");
    auto* grid = new QGridLayout(this);
    grid->addWidget(NameLabel, 0, 0);
    grid->addWidget(NameEditBox, 0, 1);
    grid->addWidget(ListLabel, 1, 0);
    grid->addWidget(ListComboBox, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(OKBtn, &QPushButton::clicked, this, &TGrpItemNameForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TGrpItemNameForm::Prepare(bool newMode, const QString& typeName, const QString& entryName,
                               const QStringList& others)
{
    typeName_ = typeName;
    ListComboBox->clear();
    ListComboBox->addItems(others);
    // No entry is preselected, so the list shows the other names without putting one in the box.
    ListComboBox->setCurrentIndex(-1);
    if (newMode) {
        setWindowTitle(QStringLiteral("New ") + typeName);
        NameEditBox->clear();
        ListLabel->setText("Existing Groupings:");
        NameLabel->setText("New Name:");
    } else {
        setWindowTitle(QStringLiteral("Edit name for ") + entryName.toUpper() + QStringLiteral(" ") + typeName);
        // Edit mode starts from the current name with its surrounding blanks trimmed, while the
        // title shows it upper-cased.
        NameEditBox->setText(entryName.trimmed());
        ListLabel->setText("Other Groupings:");
        NameLabel->setText("Edit Name:");
    }
    NameEditBox->setFocus();
}

void TGrpItemNameForm::OKBtnClick()
{
    QStringList others;
    // Between Prepare and OK, the compared names are kept only in the combo box, so they are read
    // back from it here.
    for (int i = 0; i < ListComboBox->count(); ++i)
        others << ListComboBox->itemText(i);
    if (!TGroupingsManager::CheckItemName(NameEditBox->text(), others, typeName_)) {
        // On refusal the dialog stays open and focus goes back to the name box.
        NameEditBox->setFocus();
        return;
    }
    accept();
}

TGrpItemNameForm::~TGrpItemNameForm()
{
    // Only the registered instance clears the global pointer.
    if (GrpItemNameForm == this)
        GrpItemNameForm = nullptr;
}

TGrpItemNameForm* GetGrpItemNameForm()
{
    if (!GrpItemNameForm)
        GrpItemNameForm = new TGrpItemNameForm(MainForm);
    return GrpItemNameForm;
}
