/*
 * Acts as the base dialog for the four text-import wizard steps: it sets the "Step n of 4" title
 * and creates the preview label, the preview grid and the Cancel, Back and Next buttons. Cancel
 * closes with ImportResultCancel and Back with ImportResultBack; Next is not connected here.
 * ButtonRow lays out the three buttons aligned right, and showEvent calls FormShow.
 */
#include "ImportStepForm.h"

#include "ImportPreviewGrid.h"
#include "ImportUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

TImportStepForm::TImportStepForm(const char* name, int step, const QString& nextCaption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Text Import Wizard - Step %1 of 4").arg(step));
    setModal(true);
    resize(640, 480);

    PreviewLabel = new QLabel;
    PreviewLabel->setObjectName("PreviewLabel");
    ImportFileStringGrid = new TImportPreviewGrid;

    CancelBtn = new QPushButton("Cancel");
    CancelBtn->setObjectName("CancelBtn");
    BackBtn = new QPushButton("<--  Back");
    BackBtn->setObjectName("BackBtn");
    NextBtn = new QPushButton(nextCaption);
    NextBtn->setObjectName("NextBtn");
    NextBtn->setDefault(true);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ImportResultCancel); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { done(ImportResultBack); });
}

QHBoxLayout* TImportStepForm::ButtonRow()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {CancelBtn, BackBtn, NextBtn})
        buttons->addWidget(b);
    return buttons;
}

void TImportStepForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window,
    // so FormShow runs only when the program itself shows the dialog.
    if (!event->spontaneous())
        FormShow();
}
