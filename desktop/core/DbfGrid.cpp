/*
 * Shows a pd::DbfTable in an editable grid: ReadRows copies each record's column texts into rows_,
 * and the model serves them, plus a pending new row read live from the table's current record.
 * Every cell edit goes through setData to SetCells, which moves the table cursor to the row
 * (posting the row left), sets the fields and posts at once; a refused post is kept in refusal_ so
 * that AfterEdit can put the typed text back. The moving_ flag marks current-cell changes made by
 * the grid itself, so only the user's moves reach GoToRow. Freeze and Unfreeze nest, and the rows
 * are reread only at the last Unfreeze.
 */
#include "DbfGrid.h"

#include "GeneralUtils.h"
#include "KeyFilters.h"
#include "TextRoom.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

// A drop-down of the column's pick list; the text may also be typed. Enter,
// Tab and Shift+Tab confirm the cell and move.
class TPickListDelegate : public QStyledItemDelegate {
public:
    TPickListDelegate(TDbfGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // The grid learns the edited cell here, before any post can reorder rows, so AfterEdit
        // knows which column to go on from.
        grid_->EditorOpened(index);
        const auto& cols = grid_->Columns();
        if (index.column() < int(cols.size()) && !cols[size_t(index.column())].PickList.isEmpty()) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            // Typed text that is not in the list becomes the cell's text but is never added to the
            // list.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->addItems(cols[size_t(index.column())].PickList);
            HoldDropDownItems(box);
            return box;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // Key presses in an open editor: Enter means Down, Ctrl+Tab and Ctrl+Shift+Tab leave the grid,
    // and Tab and Shift+Tab move cell by cell. The key is consumed after FinishEdit, so the base
    // delegate never ends the edit with its own hint.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            TGridMove move = TGridMove::None;
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                move = TGridMove::Down;
            else if (tab && (key->modifiers() & Qt::ControlModifier))
                move = back ? TGridMove::LeavePrevious : TGridMove::LeaveNext;
            else if (tab)
                move = back ? TGridMove::Previous : TGridMove::Next;
            if (move != TGridMove::None) {
                grid_->FinishEdit(editor, move);
                return true;
            }
        }
        // Other keys, Escape among them, get the base delegate's handling.
        return QStyledItemDelegate::eventFilter(object, event);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentText(index.data(Qt::EditRole).toString());
            box->lineEdit()->selectAll(); // the first key typed replaces the text
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    TDbfGrid* grid_;
};

bool InMdiWindow(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(w))
            return true;
    return false;
}

// QMdiArea takes Ctrl+Tab and Ctrl+Shift+Tab in a filter on the application
// to switch windows. A grid in an MDI window takes them first (a filter
// installed later runs earlier) and leaves for its next or previous control.
bool LeaveMdiGrid(QObject* object, QKeyEvent* key)
{
    // Only Ctrl with Tab or Backtab, and only when the receiver is the focus widget; for every
    // other event false lets it go on unchanged.
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || !(key->modifiers() & Qt::ControlModifier) ||
        object != QApplication::focusWidget())
        return false;
    TDbfGrid* grid = nullptr;
    // The receiver may be an editor inside the grid, so its parents are searched up to its window.
    for (auto* w = static_cast<QWidget*>(object); w && !grid && !w->isWindow(); w = w->parentWidget())
        grid = qobject_cast<TDbfGrid*>(w);
    if (!grid || !InMdiWindow(grid))
        return false;
    // Forward for Tab without Shift; Backtab or Shift+Tab goes back.
    grid->LeaveGrid(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    return true;
}

} // namespace

// ------------------------------------------------------------ model

TDbfGridModel::TDbfGridModel(TDbfGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

// The count the view was last told about, not the grid's; it changes only in Reset and Sync,
// between the model's begin and end calls.
int TDbfGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shown_;
}

void TDbfGridModel::Reset()
{
    beginResetModel();
    shown_ = grid_->RowCount();
    endResetModel();
}

// Brings the view's row count to the grid's by removing or adding rows at the end: with 5 shown
// and 3 now, rows 3 and 4 are removed. Every remaining cell is then reported changed, since the
// texts may have moved too.
void TDbfGridModel::Sync()
{
    const int rows = grid_->RowCount();
    if (rows < shown_) {
        beginRemoveRows({}, rows, shown_ - 1);
        shown_ = rows;
        endRemoveRows();
    } else if (rows > shown_) {
        beginInsertRows({}, shown_, rows - 1);
        shown_ = rows;
        endInsertRows();
    }
    if (shown_ > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1));
}

int TDbfGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(grid_->columns_.size());
}

// Display and edit text come from CellText by the column's field. For the background a cell
// callback wins over the row callback, and an invalid colour from either means no colour; an empty
// tooltip means none.
QVariant TDbfGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return grid_->CellText(index.row(), grid_->columns_[size_t(index.column())].Field);
    if (role == Qt::BackgroundRole) {
        if (grid_->CellBackground) {
            const QColor c = grid_->CellBackground(index.row(), index.column());
            if (c.isValid())
                return c;
        }
        if (grid_->RowBackground) {
            const QColor c = grid_->RowBackground(index.row());
            if (c.isValid())
                return c;
        }
    }
    if (role == Qt::ToolTipRole && grid_->CellToolTip) {
        const QString hint = grid_->CellToolTip(index.row(), index.column());
        if (!hint.isEmpty())
            return hint;
    }
    return {};
}

QVariant TDbfGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section < int(grid_->columns_.size()))
        return grid_->columns_[size_t(section)].Title;
    return {};
}

Qt::ItemFlags TDbfGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A frozen grid makes every cell read-only.
    if (!grid_->columns_[size_t(index.column())].ReadOnly && !grid_->Frozen())
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDbfGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (value.toString() == data(index, Qt::EditRole).toString())
        return false; // an untouched cell changes nothing
    const int row = index.row(), column = index.column();
    const bool ok = grid_->SetCell(row, grid_->columns_[size_t(column)].Field, value.toString());
    // A refusal is kept only during a commit from an editor, so AfterEdit can reopen the cell with
    // the typed text; when PostRow has opened the new row again, the refusal points at that row.
    if (!ok && grid_->committing_)
        grid_->refusal_ = {grid_->insertAt_ >= 0 ? grid_->insertAt_ : row, column, value.toString()};
    return ok;
}

// ------------------------------------------------------------ grid

TDbfGrid::TDbfGrid(QWidget* parent) : QTableView(parent), model_(new TDbfGridModel(this))
{
    // Single cells are selected, one at a time; typing any key on a cell opens its editor.
    setModel(model_);
    setItemDelegate(new TPickListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    verticalHeader()->setDefaultSectionSize(20);
}

// A new table forgets any pending new row and its touched state before the rows are read.
void TDbfGrid::SetTable(pd::DbfTable* table)
{
    table_ = table;
    insertAt_ = -1;
    touched_ = false;
    Reload();
}

void TDbfGrid::SetColumns(std::vector<TDbfGridColumn> columns)
{
    // Field names are compared case-insensitively, position by position; the current column
    // survives only when the list of fields is the same.
    bool sameFields = columns.size() == columns_.size();
    for (size_t i = 0; sameFields && i < columns.size(); ++i)
        sameFields = columns[i].Field.compare(columns_[i].Field, Qt::CaseInsensitive) == 0;
    columns_ = std::move(columns);
    // Other columns, or a current column that cannot be typed in: the first
    // one that can.
    if (!sameFields || curCol_ >= int(columns_.size()) || columns_[size_t(curCol_)].ReadOnly)
        curCol_ = FirstEditableColumn();
    // While a row is being inserted the rows already read stay: ReadRows empties rows_ and then
    // reads nothing unless the table is browsing.
    if (insertAt_ < 0)
        ReadRows();
    // moving_ keeps the current-cell change caused by the reset from moving the table.
    moving_ = true;
    model_->Reset();
    moving_ = false;
    // A column is never narrower than its title.
    for (size_t i = 0; i < columns_.size(); ++i)
        setColumnWidth(int(i), std::max(columns_[i].Width, HeaderSectionWidthFor(horizontalHeader(), int(i))));
    SelectRow(CurrentRow());
}

void TDbfGrid::SetDefaultColumns()
{
    std::vector<TDbfGridColumn> cols;
    // One column per table field, titled and keyed by its name, 64 pixels wide, editable, with no
    // pick list; an inactive or absent table gives no columns.
    if (table_ && table_->active())
        for (const auto& f : table_->fields())
            cols.push_back({QString::fromStdString(f.name), QString::fromStdString(f.name), 64, false, {}});
    SetColumns(std::move(cols));
}

void TDbfGrid::SetColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= int(columns_.size()))
        return;
    columns_[size_t(column)].Title = title;
    emit model_->headerDataChanged(Qt::Horizontal, column, column);
    setColumnWidth(column, std::max(columns_[size_t(column)].Width, HeaderSectionWidthFor(horizontalHeader(), column)));
}

// Freezes nest: only the first disables painting, and only the last Unfreeze rereads the table and
// paints again. In between ShowRows does nothing and no cell can be set, inserted or deleted; an
// Unfreeze without a Freeze is ignored.
void TDbfGrid::Freeze()
{
    if (frozen_++ == 0)
        setUpdatesEnabled(false);
}

void TDbfGrid::Unfreeze()
{
    if (frozen_ == 0)
        return;
    if (--frozen_ == 0) {
        Reload();
        setUpdatesEnabled(true);
    }
}

bool TDbfGrid::CanType(int column) const
{
    return !columns_[size_t(column)].ReadOnly && !isColumnHidden(column);
}

// Column 0 when none can be typed in, so curCol_ stays a valid index while there are columns.
int TDbfGrid::FirstEditableColumn() const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (CanType(int(i)))
            return int(i);
    return 0;
}

// The rows read plus the pending new row: 3 records with an insert open give 4.
int TDbfGrid::RowCount() const
{
    return int(rows_.size()) + (insertAt_ >= 0 ? 1 : 0);
}

// Rereads every record from the first, keeping the text of each column's field (empty when the
// table lacks it). The current record is found again by the texts of all its fields; the first
// equal record wins, and the cursor ends on it or on the first record.
void TDbfGrid::ReadRows()
{
    rows_.clear();
    cur_ = -1;
    // Outside Browse state, or with no active table, the grid shows no records and cur_ stays -1.
    if (!table_ || !table_->active() || table_->state() != pd::DbfState::Browse)
        return;
    // The current record, by all its fields.
    QStringList current;
    const bool onRecord = !table_->isEmpty() && !table_->eof();
    if (onRecord)
        for (const auto& f : table_->fields())
            current << FieldText(*table_, QString::fromStdString(f.name));
    int found = -1;
    for (table_->first(); !table_->eof(); table_->next()) {
        QStringList row;
        for (const auto& c : columns_)
            row << (table_->hasField(c.Field.toStdString()) ? FieldText(*table_, c.Field) : QString());
        if (onRecord && found < 0) {
            bool same = true;
            int i = 0;
            for (const auto& f : table_->fields())
                if (FieldText(*table_, QString::fromStdString(f.name)) != current[i++]) {
                    same = false;
                    break;
                }
            if (same)
                found = int(rows_.size());
        }
        rows_.push_back(row);
    }
    if (rows_.empty())
        return;
    MoveCursor(found >= 0 ? found : 0);
}

// Steps the cursor from the first record, so the cost grows with the row. The row is clamped: with
// 3 records, row 5 lands on 2.
void TDbfGrid::MoveCursor(int viewRow)
{
    if (!table_ || !table_->active() || rows_.empty())
        return;
    viewRow = std::clamp(viewRow, 0, int(rows_.size()) - 1);
    table_->first();
    for (int i = 0; i < viewRow; ++i)
        table_->next();
    cur_ = viewRow;
}

void TDbfGrid::Reload()
{
    // A pending new row survives a reload only while the table is still inserting.
    if (!table_ || !table_->active() || table_->state() != pd::DbfState::Insert)
        insertAt_ = -1;
    if (insertAt_ < 0)
        ReadRows();
    ShowRows();
}

void TDbfGrid::ShowRows()
{
    if (Frozen())
        return;
    if (committing_) {
        pendingRows_ = true; // the editor is still open: after it closes
        return;
    }
    pendingRows_ = false;
    // If the grid or a child had the focus before the rows changed, the grid takes it back, unless
    // an editor is open.
    QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && (focus == this || isAncestorOf(focus));
    moving_ = true;
    model_->Sync();
    moving_ = false;
    SelectRow(CurrentRow());
    if (focused && !hasFocus() && state() != QAbstractItemView::EditingState)
        setFocus();
}

void TDbfGrid::SelectRow(int row)
{
    PlaceCurrent(row, curCol_);
}

void TDbfGrid::PlaceCurrent(int row, int column)
{
    // Out-of-range rows are ignored and the column is clamped; moving_ stops currentChanged from
    // treating the change as the user's move.
    if (row < 0 || row >= model_->rowCount() || columns_.empty())
        return;
    column = std::clamp(column, 0, int(columns_.size()) - 1);
    moving_ = true;
    setCurrentIndex(model_->index(row, column));
    moving_ = false;
    curCol_ = column;
}

int TDbfGrid::CurrentRow() const
{
    // -1 when there is no record and no new row.
    return insertAt_ >= 0 ? insertAt_ : cur_;
}

QString TDbfGrid::CellText(int row, const QString& field) const
{
    // The new row's text is read live from the table's current record. Later rows sit one place
    // down: with the new row at 1, view row 3 is rows_[2].
    if (insertAt_ >= 0 && row == insertAt_)
        return table_ && table_->hasField(field.toStdString()) ? FieldText(*table_, field) : QString();
    const int r = insertAt_ >= 0 && row > insertAt_ ? row - 1 : row;
    if (r < 0 || r >= int(rows_.size()))
        return {};
    // The field is looked up among the columns case-insensitively; a field with no column gives
    // empty text.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].Field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i) < rows_[size_t(r)].size() ? rows_[size_t(r)][int(i)] : QString();
    return {};
}

// Posts the row being edited or inserted; while browsing there is nothing to post. An untouched
// new row is cancelled, not posted, so a row opened and left empty adds no record.
bool TDbfGrid::PostRow()
{
    if (!table_ || !table_->active() || table_->state() == pd::DbfState::Browse)
        return true;
    if (table_->state() == pd::DbfState::Insert && !touched_) {
        table_->cancel();
        insertAt_ = -1;
        Reload();
        return true;
    }
    const int insertedAt = table_->state() == pd::DbfState::Insert ? insertAt_ : -1;
    // BeforePost may refuse, and may itself end the edit; only a table still editing is posted. A
    // post error is shown as a message and refuses too.
    bool ok = !BeforePost || BeforePost();
    if (ok && table_->state() != pd::DbfState::Browse) {
        try {
            table_->post();
        } catch (const pd::DbfError& e) {
            ShowMessage(QString::fromStdString(e.what()));
            ok = false;
        }
    }
    // A refused row loses its changes.
    if (!ok)
        table_->cancel();
    insertAt_ = -1;
    touched_ = false;
    if (!ok && insertedAt >= 0 && committing_) {
        // A new row refused while typing stays (blank) for the correction.
        table_->insert();
        insertAt_ = insertedAt;
    }
    // AfterPost runs whenever nothing refused; Reload then finds the posted record by its fields,
    // wherever its order put it.
    if (ok && AfterPost)
        AfterPost();
    Reload();
    return ok;
}

// Makes view row `row` the table's current record, posting the row left first.
bool TDbfGrid::GoToRow(int row)
{
    if (!table_ || !table_->active())
        return false;
    if (row == CurrentRow() && table_->state() != pd::DbfState::Insert) {
        if (table_->state() == pd::DbfState::Browse)
            MoveCursor(row); // code may have moved the cursor meanwhile
        return true;
    }
    const int leftInsert = table_->state() == pd::DbfState::Insert ? insertAt_ : -1;
    // Staying on the pending new row posts nothing.
    if (row == leftInsert)
        return true;
    const bool ok = PostRow();
    // A new row left at view row 2 for view row 4: once it is posted or cancelled the later rows
    // shift up, so the target becomes row 3.
    if (leftInsert >= 0 && row > leftInsert && table_->state() == pd::DbfState::Browse)
        --row; // the new row is gone or has moved to its place
    if (!ok)
        return false;
    MoveCursor(row);
    SelectRow(CurrentRow());
    return true;
}

bool TDbfGrid::SetCell(int row, const QString& field, const QString& text)
{
    return SetCells(row, {{field, text}});
}

// FieldSetText gets each text by reference and may change it, or refuse the whole set before the
// table is touched.
bool TDbfGrid::SetCells(int row, const std::vector<std::pair<QString, QString>>& values)
{
    if (!table_ || !table_->active() || Frozen())
        return false;
    std::vector<std::pair<QString, QString>> texts = values;
    if (FieldSetText)
        for (auto& [field, text] : texts)
            if (!FieldSetText(field, text))
                return false;
    // A row other than the pending new one is reached through GoToRow, which posts the row left;
    // an empty table refuses.
    if (!(insertAt_ >= 0 && row == insertAt_)) {
        if (!GoToRow(row) || table_->isEmpty())
            return false;
        table_->edit();
    }
    for (const auto& [field, text] : texts)
        SetFieldText(*table_, field, text);
    // Each call posts at once, so every cell edit is its own post; touched_ keeps a new row from
    // being cancelled as untouched.
    touched_ = true;
    return PostRow();
}

bool TDbfGrid::InsertRow(bool append)
{
    if (!table_ || !table_->active() || Frozen())
        return false;
    if (!PostRow())
        return false;
    if (BeforeInsert && !BeforeInsert())
        return false;
    // The new row goes at the end when appending or when the grid is empty, otherwise before the
    // current row: with 5 rows and the cursor on 2, it shows at 2 and the old rows 2 to 4 move to
    // 3 to 5.
    const int at = append || rows_.empty() ? int(rows_.size()) : std::max(0, cur_);
    table_->insert();
    insertAt_ = at;
    touched_ = false;
    // The view gains the row without a reread; moving_ keeps the resulting current-cell change
    // away from GoToRow.
    moving_ = true;
    model_->Sync();
    moving_ = false;
    if (AfterInsert)
        AfterInsert();
    PlaceCurrent(insertAt_, FirstEditableColumn()); // a new row starts with its first cell
    return true;
}

bool TDbfGrid::DeleteRow()
{
    if (!table_ || !table_->active() || Frozen())
        return false;
    // A pending new row is only cancelled; no delete hooks run for it.
    if (table_->state() == pd::DbfState::Insert) {
        table_->cancel();
        insertAt_ = -1;
        Reload();
        return true;
    }
    // Any row being edited is posted first; a refused post or an empty table deletes nothing.
    if (!PostRow() || table_->isEmpty())
        return false;
    if (BeforeDelete && !BeforeDelete())
        return false;
    table_->deleteRecord();
    if (AfterDelete)
        AfterDelete();
    Reload();
    return true;
}

int TDbfGrid::ColumnsFitWidth() const
{
    // The width that shows every visible column: both frame sides, the vertical scrollbar's
    // preferred width whether it shows or not, and the row header when visible.
    int w = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    if (verticalHeader()->isVisible())
        w += verticalHeader()->sizeHint().width();
    for (int i = 0; i < int(columns_.size()); ++i)
        if (!isColumnHidden(i))
            w += columnWidth(i);
    return w;
}

void TDbfGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Once the window's layout has given the grid its width.
    QTimer::singleShot(0, this, [this] {
        auto* dialog = qobject_cast<QDialog*>(window());
        // A dialog 500 wide that is 120 short grows to 620, capped by the screen's available width
        // but never shrunk; other windows are left alone.
        const int missing = ColumnsFitWidth() - width();
        if (!dialog || !isVisible() || missing <= 0)
            return;
        int wide = dialog->width() + missing;
        if (const QScreen* s = dialog->screen()) // never wider than the screen, never narrower than it was
            wide = std::max(dialog->width(), std::min(wide, s->availableGeometry().width()));
        dialog->resize(wide, dialog->height());
    });
}

void TDbfGrid::keyPressEvent(QKeyEvent* event)
{
    // A frozen grid takes no keys.
    if (Frozen())
        return;
    const bool editing = state() == QAbstractItemView::EditingState;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Never a dialog's default button.
        if (!editing && currentIndex().isValid())
            GoDown();
        event->accept();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        if (event->modifiers() & Qt::ControlModifier) {
            // Ctrl+Tab and Ctrl+Shift+Tab leave the grid from any cell.
            LeaveGrid(!back);
            event->accept();
            return;
        }
        // While editing, Tab reaches the editor's filter instead; Alt+Tab goes to the base view.
        if (editing || (event->modifiers() & Qt::AltModifier))
            break;
        const QModelIndex cur = currentIndex();
        // Tab with no current cell starts at the first cell.
        const QModelIndex to =
            cur.isValid() ? MoveTarget(cur.row(), cur.column(), back ? TGridMove::Previous : TGridMove::Next)
                          : model_->index(0, 0);
        if (!to.isValid()) {
            event->ignore(); // past the last editable cell: on to the next control
            return;
        }
        Go(to);
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        // Abandons an untouched new row; never closes the window under the grid.
        if (!editing && table_ && table_->active() && table_->state() == pd::DbfState::Insert && !touched_)
            PostRow();
        event->accept();
        return;
    default:
        break;
    }
    // Only a plain Up or Down, keypad allowed; with another modifier the key goes to the view.
    if (editing && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        // An arrow the editor left to the grid at its first or last row: the
        // edit ends there as on any other row, then the key acts on the cell.
        const QModelIndex cur = currentIndex();
        const bool down = event->key() == Qt::Key_Down;
        QWidget* editor = indexWidget(cur);
        // FinishEdit ends the edit with no move; when the post was not refused the key is handled
        // again outside editing, so Down at the last row appends and Up at row 0 beeps.
        if (editor && cur.row() == (down ? model_->rowCount() - 1 : 0)) {
            FinishEdit(editor, TGridMove::None);
            if (!Editing()) // not refused
                keyPressEvent(event);
            event->accept();
            return;
        }
    }
    if (!editing) {
        // Insert opens a new row before the current one; Ctrl+Delete deletes the current row.
        if (event->key() == Qt::Key_Insert) {
            InsertRow(false);
            return;
        }
        if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
            DeleteRow();
            return;
        }
        if (event->key() == Qt::Key_Down && CurrentRow() == RowCount() - 1) {
            // Past the last row the grid appends one where it may.
            if (FixedRows || !InsertRow(true))
                Beep();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Up && currentIndex().isValid() && currentIndex().row() == 0) {
            Beep();
            event->accept();
            return;
        }
        // Text typed on a cell that cannot take it goes to the row's next
        // cell that can.
        const QModelIndex cur = currentIndex();
        const QString text = event->text();
        // A printable key without Ctrl or Alt on a read-only cell: the current cell first moves
        // along the row, and the view's own handling then opens that cell's editor with the key.
        if (cur.isValid() && !text.isEmpty() && text.at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !(model_->flags(cur) & Qt::ItemIsEditable)) {
            const QModelIndex to = EditableInRow(cur.row(), cur.column());
            if (to.isValid()) {
                Go(to);
                if (currentIndex() != to)
                    return; // the row was not left: nothing to type into
            }
        }
    }
    QTableView::keyPressEvent(event);
}

QModelIndex TDbfGrid::MoveTarget(int row, int column, TGridMove move) const
{
    // Next and Previous walk the cells in reading order as one index row*cols+column, skipping
    // columns that cannot be typed in: with 4 columns, Next from row 1 column 3 tries cell 8, row
    // 2 column 0. Past either end the index is invalid.
    const int rows = model_->rowCount(), cols = int(columns_.size());
    switch (move) {
    case TGridMove::Down:
        // Down stays on the last row.
        return model_->index(std::min(row + 1, rows - 1), column);
    case TGridMove::Next:
    case TGridMove::Previous: {
        const int step = move == TGridMove::Next ? 1 : -1;
        for (int cell = row * cols + column + step; cell >= 0 && cell < rows * cols; cell += step)
            if (CanType(cell % cols))
                return model_->index(cell / cols, cell % cols);
        return {};
    }
    case TGridMove::None:
    case TGridMove::LeaveNext:
    case TGridMove::LeavePrevious:
        break;
    }
    return model_->index(row, column);
}

QModelIndex TDbfGrid::EditableInRow(int row, int column) const
{
    const int cols = int(columns_.size());
    // Looks round the row from the next column, wrapping, and tries the starting column last: with
    // 4 columns, from column 2 it tries 3, 0, 1, 2.
    for (int step = 1; step <= cols; ++step) {
        const int c = (column + step) % cols;
        if (CanType(c))
            return model_->index(row, c);
    }
    return {};
}

void TDbfGrid::LeaveGrid(bool next)
{
    // With an editor open the cell is committed first and the focus moves afterwards, in
    // AfterEdit; the scroll area's focusNextPrevChild moves to the next control rather than the
    // next cell.
    QWidget* editor = Editing() ? indexWidget(currentIndex()) : nullptr;
    if (editor)
        FinishEdit(editor, next ? TGridMove::LeaveNext : TGridMove::LeavePrevious);
    else
        QAbstractScrollArea::focusNextPrevChild(next);
}

void TDbfGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    if (!InMdiWindow(this))
        return;
    // One filter for every grid, made once as a child of the application; a grid outside an MDI
    // window adds none.
    static QPointer<TKeyPressFilter> keys;
    if (!keys)
        keys = new TKeyPressFilter(QCoreApplication::instance(), LeaveMdiGrid);
    // Again at each focus: ahead of a filter installed meanwhile.
    QCoreApplication::instance()->installEventFilter(keys);
}

void TDbfGrid::GoDown()
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    const QModelIndex to = MoveTarget(cur.row(), cur.column(), TGridMove::Down);
    if (to.row() == cur.row())
        Beep(); // the last row: the next key edits this cell again
    else
        Go(to);
}

void TDbfGrid::Beep()
{
    // Beeped tells connected code each time the grid beeps.
    QApplication::beep();
    emit Beeped();
}

void TDbfGrid::SetCurrentCell(int row, int column)
{
    Go(model_->index(row, column));
}

void TDbfGrid::Go(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    setCurrentIndex(index); // leaves the row through the handlers
    // curCol_ follows the cell actually reached, which a refused post may have kept elsewhere.
    if (currentIndex().isValid())
        curCol_ = currentIndex().column();
}

void TDbfGrid::EditorOpened(const QModelIndex& index)
{
    editRow_ = index.row();
    editCol_ = index.column();
}

// move_ is set before the commit so that closeEditor and AfterEdit make the key's move on the rows
// as the post left them.
void TDbfGrid::FinishEdit(QWidget* editor, TGridMove move)
{
    move_ = move;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDbfGrid::commitData(QWidget* editor)
{
    // While the count is above 0, setData keeps refusals and ShowRows defers its changes.
    ++committing_;
    QTableView::commitData(editor);
    --committing_;
    if (pendingRows_) // shown when the editor closes; in case it is kept open
        QTimer::singleShot(0, this, [this] {
            if (pendingRows_ && state() != QAbstractItemView::EditingState)
                AfterEdit(false);
        });
}

void TDbfGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A key that confirmed the cell was typed into the editor, even when a
    // message shown by the post took the focus meanwhile.
    const bool hadFocus = move_ != TGridMove::None ||
                          (editor && (editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget())));
    // The view's own next or previous hint becomes move_ and is then cleared, so the base view
    // does not move on rows the post may have reordered.
    if (hint == QAbstractItemDelegate::EditNextItem && move_ == TGridMove::None)
        move_ = TGridMove::Next;
    else if (hint == QAbstractItemDelegate::EditPreviousItem && move_ == TGridMove::None)
        move_ = TGridMove::Previous;
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
    AfterEdit(hadFocus);
}

void TDbfGrid::AfterEdit(bool hadFocus)
{
    // Rows deferred during the commit reach the view now that the editor is closed.
    if (pendingRows_) {
        pendingRows_ = false;
        moving_ = true;
        model_->Sync();
        moving_ = false;
    }
    if (inCurrentChange_)
        return; // the change of the current cell goes on from here
    // move_, refusal_ and the edited cell are taken once and cleared, so a later call does not
    // repeat them.
    const TGridMove move = std::exchange(move_, TGridMove::None);
    const TRefusal refused = std::exchange(refusal_, TRefusal{});
    const int column = editCol_ >= 0 ? editCol_ : curCol_;
    const int editedRow = std::exchange(editRow_, -1);
    editCol_ = -1;
    if (hadFocus && !hasFocus())
        setFocus();
    if (refused.Row >= 0) {
        // The refused cell stays current with the typed text, for correction.
        PlaceCurrent(refused.Row, refused.Column);
        // The editor is reopened only if the grid had the focus; otherwise the refused cell stays
        // current but closed.
        if (!hadFocus)
            return;
        const QModelIndex index = model_->index(refused.Row, refused.Column);
        edit(index);
        QWidget* editor = indexWidget(index);
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentText(refused.Text);
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(refused.Text);
        return;
    }
    if (CurrentRow() < 0)
        return;
    // The posted row where its order put it, then the move; a row the post
    // moved elsewhere stays current there.
    PlaceCurrent(CurrentRow(), column);
    // moved: the post put the edited row elsewhere, such as a row edited at 2 that its order
    // places at 5.
    const bool moved = editedRow >= 0 && editedRow != CurrentRow();
    if (moved && move == TGridMove::None) {
        // The editor lost the focus to a click or an arrow key, whose cell
        // was found on the rows as they were before the post.
        holdPosted_ = true;
        // Held for one turn of the event loop; currentChanged then keeps the posted row instead of
        // the cell that was clicked.
        QTimer::singleShot(0, this, [this] { holdPosted_ = false; });
    }
    // An Enter whose row moved stays on the row at its new place instead of going below it.
    if (move == TGridMove::None || (move == TGridMove::Down && moved))
        return;
    if (move == TGridMove::LeaveNext || move == TGridMove::LeavePrevious) {
        // The focus leaves only when the grid had it.
        if (hadFocus)
            QAbstractScrollArea::focusNextPrevChild(move == TGridMove::LeaveNext);
        return;
    }
    if (move == TGridMove::Down) {
        GoDown();
        return;
    }
    const QModelIndex to = MoveTarget(CurrentRow(), column, move);
    if (to.isValid())
        Go(to);
    else if (hadFocus) // Tab past the last editable cell
        QAbstractScrollArea::focusNextPrevChild(move == TGridMove::Next);
}

// The base call commits and closes an open editor; inCurrentChange_ makes AfterEdit wait until
// this change is done.
void TDbfGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    ++inCurrentChange_;
    QTableView::currentChanged(current, previous); // posts an open editor
    --inCurrentChange_;
    // Changes made by the grid itself (moving_) never move the table.
    if (current.isValid() && !moving_)
        curCol_ = current.column();
    if (moving_ || !current.isValid())
        return;
    const bool hold = std::exchange(holdPosted_, false);
    if (refusal_.Row >= 0) {
        // The cell left was refused: back to it once the change is done.
        QTimer::singleShot(0, this, [this] { AfterEdit(QApplication::focusWidget() == this); });
        return;
    }
    // Within the same row the table cursor is already right.
    if (previous.isValid() && current.row() == previous.row())
        return;
    if (hold && current.row() != CurrentRow()) {
        SelectRow(CurrentRow());
        // Once the view has selected the cell it chose.
        QTimer::singleShot(0, this, [this] { SelectRow(CurrentRow()); });
        return;
    }
    // A move to another row posts the row left; when that is refused, the selection goes back to
    // the table's row.
    if (current.row() != CurrentRow() && !GoToRow(current.row()))
        SelectRow(CurrentRow());
}
