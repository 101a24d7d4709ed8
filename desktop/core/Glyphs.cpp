#include "Glyphs.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QPainter>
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

// An icon read from its file when it is first drawn or asked about, so that
// a program icon no window system asks for costs nothing at start-up.
class TDeferredIconEngine : public QIconEngine {
public:
    explicit TDeferredIconEngine(const QString& path) : Path(path) {}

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
        if (!Read) {
            Read = true;
            Picture = LoadIcon(Path);
        }
        return Picture;
    }
    QString Path;
    bool Read = false;
    QIcon Picture;
};

} // namespace

QIcon Glyph(const QString& name)
{
    return LoadIcon(QStringLiteral(":/kaldorin/glyphs/") + name + QStringLiteral(".svg"));
}

QIcon ProgramIcon()
{
    return QIcon(new TDeferredIconEngine(QStringLiteral(":/kaldorin/kaldorin.svg")));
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
