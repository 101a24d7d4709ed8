#pragma once
// Tab and Shift+Tab pressed as a user presses them in a shown window: the
// controls the focus goes through, by name.

#include "GridKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QStringList>

namespace tabwalk {

// The focused control's object name; a button without one goes by its text.
// The box inside a combo or spin box counts as the combo or spin box.
inline QString FocusName()
{
    const QWidget* w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("(none)");
    if (QWidget* p = w->parentWidget(); p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)))
        w = p;
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().remove(QLatin1Char('&'));
    return QString::fromLatin1(w->metaObject()->className());
}

struct TWalk {
    QStringList forward;   // from `first` on, `first` included
    QStringList backward;  // from the last control reached back to `first`
};

// Gives `first` the focus, presses Tab `steps` times, then Shift+Tab as many
// times. Each press goes to the widget focused at that moment.
inline TWalk Walk(QWidget* first, int steps)
{
    TWalk walk;
    const ::testing::AssertionResult ready = gridkeys::FocusReady(first);
    if (!ready) {
        walk.forward << QStringLiteral("(set-up: ") + QString::fromStdString(ready.message()) + QLatin1Char(')');
        return walk;
    }
    walk.forward << FocusName();
    for (int i = 0; i < steps; ++i) {
        gridkeys::Press(Qt::Key_Tab);
        walk.forward << FocusName();
    }
    walk.backward << FocusName();
    for (int i = 0; i < steps; ++i) {
        gridkeys::Press(Qt::Key_Backtab, Qt::ShiftModifier);
        walk.backward << FocusName();
    }
    return walk;
}

inline QStringList Reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace tabwalk
