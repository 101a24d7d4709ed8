#include "Glyphs.h"

#include <QAbstractButton>
#include <QPixmap>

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
