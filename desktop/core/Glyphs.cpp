#include "Glyphs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>

namespace {

QIcon LoadIcon(const QString& path)
{
    QIcon icon(path);
    // Without the SVG icon engine the icon exists but draws nothing.
    if (icon.pixmap(16, 16).isNull())
        return {};
    return icon;
}

} // namespace

QIcon Glyph(const QString& name)
{
    return LoadIcon(QStringLiteral(":/kaldorin/glyphs/") + name + QStringLiteral(".svg"));
}

QIcon ProgramIcon()
{
    return LoadIcon(QStringLiteral(":/kaldorin/kaldorin.svg"));
}

void SetButtonGlyph(QAbstractButton* button, const QString& name, const QString& fallback)
{
    const QIcon icon = Glyph(name);
    if (icon.isNull()) {
        button->setIcon({});
        button->setText(fallback);
        return;
    }
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setText(QString());
}

QHBoxLayout* OKCancelButtonRow(QWidget* dialog, QPushButton*& OKBtn, QPushButton*& CancelBtn)
{
    OKBtn = new QPushButton(QStringLiteral("OK"), dialog);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), dialog);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    return buttons;
}
