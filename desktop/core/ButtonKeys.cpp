// Return and Enter press the push or tool button that has the focus, in every
// window: the program's buttons are no auto-default buttons (Return in a box
// goes to a dialog's default button only), and outside a dialog Qt gives a
// focused button nothing for Return. Grids and other controls keep the key.

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

class TReturnPressesButtons : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(object);
        if (!button || button->isCheckable() || !button->hasFocus() || !button->isEnabled() ||
            !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
            return false;
        button->click();
        return true;
    }
};

void InstallReturnPressesButtons()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new TReturnPressesButtons(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallReturnPressesButtons)
