#include "KeyFilters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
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

// No button of the program is an auto-default button: Return in a box or list
// of a dialog presses only the button the window marks as its default (none
// when it marks none), never one Qt picks after the focus. A button is made so
// when it is polished, and every button of a dialog again as the dialog shows,
// before Qt picks among them (a hidden button added late is not yet polished).
class TButtonRules : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* button = qobject_cast<QPushButton*>(object))
                button->setAutoDefault(false);
            break;
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(object))
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    button->setAutoDefault(false);
            break;
        case QEvent::KeyPress:
            return PressFocusedButton(object, static_cast<QKeyEvent*>(event));
        default:
            break;
        }
        return false;
    }

private:
    // Outside a dialog, and for a button that is not auto-default, Qt gives a
    // focused button nothing for Return. Grids and other controls keep the key.
    static bool PressFocusedButton(QObject* object, QKeyEvent* key)
    {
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

void InstallButtonRules()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new TButtonRules(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallButtonRules)

void TabChain(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
