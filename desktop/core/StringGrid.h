#pragma once
// A read-only grid of texts (result tables, reports). Tab and Shift+Tab walk
// its cells as in the list editors' grids and leave it past the last cell or
// before the first, for the next or previous control, instead of wrapping
// round for ever.

#include <QTableWidget>

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};
