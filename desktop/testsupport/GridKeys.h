#pragma once
// Keys as a user types them: each key goes to the widget that has the focus
// at that moment, and the events it queued run before the next key.

#include <QApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Readable QString and QStringList values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(" | ").toStdString() << '}'; }

namespace gridkeys {

// Waits until the window of `widget` is active and `widget` has the focus,
// as a user waits before typing; under load both come late. With `give` the
// widget is given the focus; without it the focus must come by itself (the
// window's own choice). Fails, saying which, only when either never comes.
inline ::testing::AssertionResult FocusReady(QWidget* widget, bool give = true, int timeoutMs = 20000)
{
    if (!widget)
        return ::testing::AssertionFailure() << "no widget to type into";
    QWidget* window = widget->window();
    const auto name = [](const QWidget* w) {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
            .toStdString();
    };
    if (!window->isVisible())
        return ::testing::AssertionFailure() << "window " << name(window) << " is not shown";
    // Events still queued (another window's activation) may take the focus
    // away again: it counts once it stays after they ran.
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (!window->isActiveWindow()) {
            window->activateWindow();
            (void)QTest::qWaitForWindowActive(window, int(qMax<qint64>(1, deadline.remainingTime())));
        }
        if (give && window->isActiveWindow() && !widget->hasFocus())
            widget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        if (window->isActiveWindow() && widget->hasFocus())
            return ::testing::AssertionSuccess();
        QTest::qWait(10);
    } while (!deadline.hasExpired());
    if (!window->isActiveWindow())
        return ::testing::AssertionFailure() << "window " << name(window) << " never became active";
    const QWidget* focus = QApplication::focusWidget();
    return ::testing::AssertionFailure() << name(widget) << " never got the focus (it is on "
                                         << (focus ? name(focus) : std::string("no widget")) << ")";
}

inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no widget has the focus";
    QTest::keyClick(focus, key, modifiers);
    QApplication::processEvents();
}

inline void Type(const QString& text)
{
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the focus";
        QTest::keyClick(focus, c.toLatin1());
        QApplication::processEvents();
    }
}

// Types a text into the current cell and confirms it with a key.
inline void Enter(const QString& text, Qt::Key key = Qt::Key_Return,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Type(text);
    Press(key, modifiers);
}

} // namespace gridkeys
