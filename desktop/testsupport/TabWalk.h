#pragma once
// Tab and Shift+Tab pressed as a user presses them in a shown window: the
// controls the focus goes through, by name.

#include "GridKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QStringList>
#include <QTableWidget>

namespace tabwalk {

// The box inside a combo or spin box counts as the combo or spin box.
inline QWidget* Control(QWidget* w)
{
    QWidget* p = w ? w->parentWidget() : nullptr;
    return p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) ? p : w;
}

// A control's object name; a button without one goes by its text.
inline QString ControlName(QWidget* w)
{
    w = Control(w);
    if (!w)
        return QStringLiteral("(none)");
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().remove(QLatin1Char('&'));
    return QString::fromLatin1(w->metaObject()->className());
}

inline QString FocusName() { return ControlName(QApplication::focusWidget()); }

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

// Where the focus goes by Tab from the grid's last cell and by Shift+Tab
// from its first (a combo or spin box for the box inside it): the grid
// itself when it keeps the focus.
struct TGridExits {
    QWidget* after = nullptr;
    QWidget* before = nullptr;
};

inline ::testing::AssertionResult LeaveGrid(QTableWidget* grid, TGridExits& exits)
{
    if (!grid || grid->rowCount() == 0 || grid->columnCount() == 0)
        return ::testing::AssertionFailure() << "the grid has no cells";
    const struct {
        int row, column;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget** reached;
    } presses[] = {{grid->rowCount() - 1, grid->columnCount() - 1, Qt::Key_Tab, Qt::NoModifier, &exits.after},
                   {0, 0, Qt::Key_Backtab, Qt::ShiftModifier, &exits.before}};
    for (const auto& p : presses) {
        // The window's activation may fill the grid again: the cell is
        // chosen once the grid has the focus.
        const ::testing::AssertionResult ready = gridkeys::FocusReady(grid);
        if (!ready)
            return ready;
        grid->setCurrentCell(p.row, p.column);
        QApplication::processEvents();
        if (!grid->hasFocus() || grid->currentRow() != p.row || grid->currentColumn() != p.column)
            return ::testing::AssertionFailure() << "the grid is not on cell " << p.row << "," << p.column;
        gridkeys::Press(p.key, p.modifiers);
        *p.reached = Control(QApplication::focusWidget());
    }
    return ::testing::AssertionSuccess();
}

inline QStringList Reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace tabwalk
