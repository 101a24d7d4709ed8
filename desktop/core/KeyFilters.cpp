#include "KeyFilters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <utility>

TKeyPressFilter::TKeyPressFilter(QObject* parent, std::function<bool(QObject*, QKeyEvent*)> take)
    : QObject(parent), take_(std::move(take))
{
}

bool TKeyPressFilter::eventFilter(QObject* object, QEvent* event)
{
    return event->type() == QEvent::KeyPress && take_(object, static_cast<QKeyEvent*>(event));
}

namespace {

// The program's buttons are no auto-default buttons (Return in a box goes to
// a dialog's default button only), and outside a dialog Qt gives a focused
// button nothing for Return. Grids and other controls keep the key.
bool PressFocusedButton(QObject* object, QKeyEvent* key)
{
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button || button->isCheckable() || !button->hasFocus() || !button->isEnabled() ||
        !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
        return false;
    button->click();
    return true;
}

void InstallReturnPressesButtons()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new TKeyPressFilter(app, PressFocusedButton));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallReturnPressesButtons)
