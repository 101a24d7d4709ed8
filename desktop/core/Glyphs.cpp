#include "Glyphs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>

#include <functional>
#include <utility>

namespace {

QIcon LoadIcon(const QString& path)
{
    QIcon icon(path);
    // Without the SVG icon engine the icon exists but draws nothing.
    if (icon.pixmap(16, 16).isNull())
        return {};
    return icon;
}

// An icon read when it is first drawn or asked about: a program icon that no
// window system asks for, or a style icon that no window shows, costs nothing.
class TDeferredIconEngine : public QIconEngine {
public:
    explicit TDeferredIconEngine(std::function<QIcon()> read) : Read(std::move(read)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    QIconEngine* clone() const override { return new TDeferredIconEngine(*this); }

private:
    const QIcon& Icon()
    {
        if (Read) {
            Picture = Read();
            Read = nullptr;
        }
        return Picture;
    }
    std::function<QIcon()> Read;
    QIcon Picture;
};

// The desktop's own style, whose icon for the overflow button of a menu bar
// is read when that button first shows: reading it loads every picture
// reader the platform has.
class TProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (!option && (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)) {
            QPointer<QStyle> base(baseStyle());
            return QIcon(new TDeferredIconEngine([base, icon] { return base ? base->standardIcon(icon) : QIcon(); }));
        }
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

} // namespace

QIcon Glyph(const QString& name)
{
    return LoadIcon(QStringLiteral(":/kaldorin/glyphs/") + name + QStringLiteral(".svg"));
}

void InstallProgramStyle()
{
    QApplication::setStyle(new TProgramStyle);
}

QIcon ProgramIcon()
{
    return QIcon(new TDeferredIconEngine([] { return LoadIcon(QStringLiteral(":/kaldorin/kaldorin.svg")); }));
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
