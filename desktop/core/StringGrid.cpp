#include "StringGrid.h"

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {}

QModelIndex TStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex from = currentIndex();
    const QModelIndex to = QTableWidget::moveCursor(cursorAction, modifiers);
    if (!from.isValid() || !to.isValid() || (cursorAction != MoveNext && cursorAction != MovePrevious))
        return to;
    // The view goes round from the last cell to the first (and back): none
    // there, so that the key moves the focus on.
    const auto before = [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() < b.row() || (a.row() == b.row() && a.column() < b.column());
    };
    const bool wrapped = cursorAction == MoveNext ? !before(from, to) : !before(to, from);
    return wrapped ? QModelIndex() : to;
}
