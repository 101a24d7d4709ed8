#pragma once
// Keys as a user types them: each key goes to the widget that has the focus
// at that moment, and the events it queued run before the next key.

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString and QStringList values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(" | ").toStdString() << '}'; }

namespace gridkeys {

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
