#pragma once
// A grid over a pd::DbfTable, usually one with cached updates: the rows of
// the table's view, one column per listed field. Typing into a cell edits the
// current record and posts it through the before-post handler, which may
// cancel the change and refuse the post. The insert and delete keys go
// through the before-insert and before-delete handlers. A row being inserted
// (table in insert state) is shown at its place until it is posted or
// cancelled; leaving it untouched cancels it.
//
// Keys as in a spreadsheet: typing on a cell starts editing it; Enter posts
// the cell and moves down, Tab and Shift+Tab post and move across the
// editable cells; Escape abandons the cell. Down on the last row posts an
// open cell and appends a row, unless the grid's rows are fixed or the
// insert is refused; where a key cannot move on (Enter or Down on the last
// row, Up on the first) the grid beeps. Ctrl+Tab and Ctrl+Shift+Tab
// confirm the cell and leave the grid for the next or previous control. Text
// typed on a read-only cell goes to the row's next editable cell; a new row
// starts in its first editable column. A cell is posted while its editor
// is still being closed, so the view is told of the new rows only after the
// editor is gone; the grid then keeps its current cell (the posted row where
// its order put it, or the refused cell with the typed text) and the focus.
// A row the post moved to another place stays current there: Enter, Down
// or a click that ended its editing does not take the row now at its old
// place.

#include <DbfTable.h>

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <utility>
#include <vector>

struct TDbfGridColumn {
    QString Field;
    QString Title;
    int Width = 100;
    bool ReadOnly = false;
    QStringList PickList; // a drop-down of these texts when not empty
};

class TDbfGrid;

class TDbfGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDbfGridModel(TDbfGrid* grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void Reset();
    // Tells the view the grid's rows changed in place (rows added or removed
    // at the end), which keeps an open editor and the current cell.
    void Sync();

private:
    TDbfGrid* grid_;
    int shown_ = 0; // the number of rows the view knows of
};

// Where the current cell goes after a cell is confirmed; the Leave moves
// take the focus out of the grid (Ctrl+Tab, Ctrl+Shift+Tab).
enum class TGridMove { None, Down, Next, Previous, LeaveNext, LeavePrevious };

class TDbfGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDbfGrid(QWidget* parent = nullptr);

    // The table is not owned; it must stay open while the grid shows it.
    void SetTable(pd::DbfTable* table);
    pd::DbfTable* Table() const { return table_; }
    void SetColumns(std::vector<TDbfGridColumn> columns);
    // One column per field of the table, titled with the field name.
    void SetDefaultColumns();
    const std::vector<TDbfGridColumn>& Columns() const { return columns_; }
    void SetColumnTitle(int column, const QString& title);

    // Row handlers. The before-handlers return false to refuse.
    std::function<bool()> BeforeInsert, BeforeDelete, BeforePost;
    std::function<void()> AfterInsert, AfterDelete, AfterPost;
    // A typed text checked (and normalised) by its field before it is set;
    // false refuses the cell (the hook shows why) and the row keeps its texts.
    std::function<bool(const QString& field, QString& text)> FieldSetText;
    // A row's background; an invalid colour keeps the default.
    std::function<QColor(int row)> RowBackground;
    // A cell's background, before the row's; an invalid colour gives way to it.
    std::function<QColor(int row, int column)> CellBackground;
    // A cell's hint; empty for none.
    std::function<QString(int row, int column)> CellToolTip;
    // The rows are given (no row can be added): Down on the last row stays
    // there instead of asking to append one, so no refusal pops up between a
    // move and the value typed after it. The Insert key still asks.
    bool FixedRows = false;

    // A frozen grid neither repaints its rows nor accepts input.
    void Freeze();
    void Unfreeze();
    bool Frozen() const { return frozen_ > 0; }

    // Re-reads the view and puts the grid on the table's current record.
    void Reload();
    int RowCount() const;
    // The row of the table's current record (or of the row being inserted).
    int CurrentRow() const;
    // Moves the table's cursor (and the grid) to a row, leaving the current
    // one as the grid does: a pending edit is posted through the handlers,
    // an untouched new row is cancelled. False when the post was refused.
    bool GoToRow(int row);
    // What a typed cell does; false when refused.
    bool SetCell(int row, const QString& field, const QString& text);
    // Several fields of one row changed and posted together.
    bool SetCells(int row, const std::vector<std::pair<QString, QString>>& values);
    QString CellText(int row, const QString& field) const;
    // Posts a pending edit through the handlers (an untouched new row is
    // cancelled); true when nothing is pending afterwards.
    bool PostRow();
    // The keys: Insert (and Append with append) and Delete.
    bool InsertRow(bool append = false);
    bool DeleteRow();

    // The first column that can be typed in (0 when none).
    int FirstEditableColumn() const;
    // The width that shows every column without a horizontal scroll bar.
    int ColumnsFitWidth() const;
    // A cell's editor is open.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // Makes a cell current as a click does (the row is left through the handlers).
    void SetCurrentCell(int row, int column);
    // The cell the move leads to from (row, column); invalid when none (Tab
    // past the last editable cell).
    QModelIndex MoveTarget(int row, int column, TGridMove move) const;
    // Confirms an open editor (the key that closed it is the move).
    void FinishEdit(QWidget* editor, TGridMove move);
    void EditorOpened(const QModelIndex& index);
    // Ctrl+Tab (next) and Ctrl+Shift+Tab: confirms an open cell and leaves
    // for the next or previous control, also inside an MDI window.
    void LeaveGrid(bool next);

signals:
    // A key could not move the current cell on (the grid beeped).
    void Beeped();

protected:
    // A dialog too narrow for the columns is widened when it shows.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TDbfGridModel;
    struct TRefusal {
        int Row = -1, Column = -1;
        QString Text;
    };
    void ReadRows();
    void MoveCursor(int viewRow);
    void SelectRow(int row);
    // Makes a cell current without moving the table's cursor.
    void PlaceCurrent(int row, int column);
    // Tells the view of the rows (deferred while an editor is committed),
    // keeping the current cell and the focus.
    void ShowRows();
    // After an editor closed: the deferred rows, then the refused cell or the move.
    void AfterEdit(bool hadFocus);
    void Go(const QModelIndex& index);
    // Enter's move: one row down, or a beep on the last row.
    void GoDown();
    void Beep();
    // A shown column that is not read-only.
    bool CanType(int column) const;
    // The row's next cell after `column` that can be typed in, wrapping.
    QModelIndex EditableInRow(int row, int column) const;

    pd::DbfTable* table_ = nullptr;
    TDbfGridModel* model_;
    std::vector<TDbfGridColumn> columns_;
    std::vector<QStringList> rows_; // view rows: texts of the listed fields
    int insertAt_ = -1;             // row shown for a record being inserted
    bool touched_ = false;          // the inserted row was typed in
    int frozen_ = 0;
    bool moving_ = false;
    int cur_ = -1;                  // view row of the table's cursor
    int curCol_ = 0;                // column of the current cell
    int committing_ = 0;            // an editor's text is being set
    int inCurrentChange_ = 0;
    bool pendingRows_ = false;      // rows read while committing, view not yet told
    TGridMove move_ = TGridMove::None;
    int editRow_ = -1, editCol_ = -1; // cell of the open editor
    bool holdPosted_ = false;       // the post moved the row: it stays current
    TRefusal refusal_;
};
