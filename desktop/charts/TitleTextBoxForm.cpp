/*
 * Provides one reusable title dialog. EditTitleText gives it the caller's caption, loads the
 * current text and runs it modally. Only OK writes back, and the text comes back trimmed, so
 * Cancel leaves the caller's text untouched.
 */
#include "TitleTextBoxForm.h"

#include "Glyphs.h"
#include "MainForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TTitleTextBoxForm::TTitleTextBoxForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TitleTextBoxForm"));
    TitleEditBox = new QLineEdit(this);
    TitleEditBox->setObjectName(QStringLiteral("TitleEditBox"));
    TitleEditBox->setMinimumWidth(360);
    // The helper sets OKBtn and CancelBtn, which is why they can be used only after this line.
    auto* buttons = OKCancelButtonRow(this, OKBtn, CancelBtn);
    OKBtn->setDefault(true);
    auto* all = new QVBoxLayout(this);
    all->addWidget(new QLabel(QStringLiteral("Title Text:"), this));
    all->addWidget(TitleEditBox);
    all->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TTitleTextBoxForm* TitleTextBoxForm()
{
    // A QPointer becomes null when its dialog is destroyed, so a new dialog is made on the next
    // call.
    static QPointer<TTitleTextBoxForm> form;
    if (!form)
        form = new TTitleTextBoxForm(MainForm);
    return form;
}

bool EditTitleText(const QString& caption, QString& text)
{
    TTitleTextBoxForm* f = TitleTextBoxForm();
    f->setWindowTitle(caption);
    f->TitleEditBox->setText(text);
    f->TitleEditBox->setFocus();
    if (f->exec() != QDialog::Accepted)
        return false;
    text = f->TitleEditBox->text().trimmed();
    return true;
}
