#include "DbfGrid.h"

#include "GeneralUtils.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

// A drop-down of the column's pick list; the text may also be typed.
class TPickListDelegate : public QStyledItemDelegate {
public:
    TPickListDelegate(TDbfGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const auto& cols = grid_->Columns();
        if (index.column() < int(cols.size()) && !cols[size_t(index.column())].PickList.isEmpty()) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->addItems(cols[size_t(index.column())].PickList);
            return box;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    TDbfGrid* grid_;
};

} // namespace

// ------------------------------------------------------------ model

TDbfGridModel::TDbfGridModel(TDbfGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

int TDbfGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : grid_->RowCount();
}

int TDbfGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(grid_->columns_.size());
}

QVariant TDbfGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return grid_->CellText(index.row(), grid_->columns_[size_t(index.column())].Field);
    if (role == Qt::BackgroundRole && grid_->RowBackground) {
        const QColor c = grid_->RowBackground(index.row());
        if (c.isValid())
            return c;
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
    return grid_->SetCell(index.row(), grid_->columns_[size_t(index.column())].Field, value.toString());
}

// ------------------------------------------------------------ grid

TDbfGrid::TDbfGrid(QWidget* parent) : QTableView(parent), model_(new TDbfGridModel(this))
{
    setModel(model_);
    setItemDelegate(new TPickListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(20);
}

void TDbfGrid::SetTable(pd::DbfTable* table)
{
    table_ = table;
    insertAt_ = -1;
    touched_ = false;
    Reload();
}

void TDbfGrid::SetColumns(std::vector<TDbfGridColumn> columns)
{
    columns_ = std::move(columns);
    if (insertAt_ < 0)
        ReadRows();
    model_->Reset();
    for (size_t i = 0; i < columns_.size(); ++i)
        setColumnWidth(int(i), columns_[i].Width);
    SelectRow(CurrentRow());
}

void TDbfGrid::SetDefaultColumns()
{
    std::vector<TDbfGridColumn> cols;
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
}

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

int TDbfGrid::RowCount() const
{
    return int(rows_.size()) + (insertAt_ >= 0 ? 1 : 0);
}

void TDbfGrid::ReadRows()
{
    rows_.clear();
    cur_ = -1;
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
    if (!table_ || !table_->active() || table_->state() != pd::DbfState::Insert)
        insertAt_ = -1;
    if (insertAt_ < 0)
        ReadRows();
    if (Frozen())
        return;
    model_->Reset();
    SelectRow(CurrentRow());
}

void TDbfGrid::SelectRow(int row)
{
    if (row < 0 || row >= RowCount() || columns_.empty())
        return;
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    if (col >= int(columns_.size()))
        col = 0;
    moving_ = true;
    setCurrentIndex(model_->index(row, col));
    moving_ = false;
}

int TDbfGrid::CurrentRow() const
{
    return insertAt_ >= 0 ? insertAt_ : cur_;
}

QString TDbfGrid::CellText(int row, const QString& field) const
{
    if (insertAt_ >= 0 && row == insertAt_)
        return table_ && table_->hasField(field.toStdString()) ? FieldText(*table_, field) : QString();
    const int r = insertAt_ >= 0 && row > insertAt_ ? row - 1 : row;
    if (r < 0 || r >= int(rows_.size()))
        return {};
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].Field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i) < rows_[size_t(r)].size() ? rows_[size_t(r)][int(i)] : QString();
    return {};
}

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
    bool ok = !BeforePost || BeforePost();
    if (ok && table_->state() != pd::DbfState::Browse) {
        try {
            table_->post();
        } catch (const pd::DbfError& e) {
            ShowMessage(QString::fromStdString(e.what()));
            ok = false;
        }
    }
    if (!ok)
        table_->cancel();
    insertAt_ = -1;
    touched_ = false;
    if (ok && AfterPost)
        AfterPost();
    Reload();
    return ok;
}

bool TDbfGrid::GoToRow(int row)
{
    if (!table_ || !table_->active())
        return false;
    if (row == CurrentRow() && table_->state() != pd::DbfState::Insert)
        return true;
    const int leftInsert = table_->state() == pd::DbfState::Insert ? insertAt_ : -1;
    if (row == leftInsert)
        return true;
    const bool ok = PostRow();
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

bool TDbfGrid::SetCells(int row, const std::vector<std::pair<QString, QString>>& values)
{
    if (!table_ || !table_->active() || Frozen())
        return false;
    std::vector<std::pair<QString, QString>> texts = values;
    if (FieldSetText)
        for (auto& [field, text] : texts)
            if (!FieldSetText(field, text))
                return false;
    if (!(insertAt_ >= 0 && row == insertAt_)) {
        if (!GoToRow(row) || table_->isEmpty())
            return false;
        table_->edit();
    }
    for (const auto& [field, text] : texts)
        SetFieldText(*table_, field, text);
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
    const int at = append || rows_.empty() ? int(rows_.size()) : std::max(0, cur_);
    table_->insert();
    insertAt_ = at;
    touched_ = false;
    model_->Reset();
    if (AfterInsert)
        AfterInsert();
    SelectRow(insertAt_);
    return true;
}

bool TDbfGrid::DeleteRow()
{
    if (!table_ || !table_->active() || Frozen())
        return false;
    if (table_->state() == pd::DbfState::Insert) {
        table_->cancel();
        insertAt_ = -1;
        Reload();
        return true;
    }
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

void TDbfGrid::keyPressEvent(QKeyEvent* event)
{
    if (Frozen())
        return;
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Insert) {
            InsertRow(false);
            return;
        }
        if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
            DeleteRow();
            return;
        }
        if (event->key() == Qt::Key_Down && CurrentRow() == RowCount() - 1) {
            InsertRow(true); // past the last row the grid appends one
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TDbfGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (moving_ || !current.isValid() || (previous.isValid() && current.row() == previous.row()))
        return;
    if (current.row() != CurrentRow() && !GoToRow(current.row()))
        SelectRow(CurrentRow());
}
