/*
 * A table model serves the wizard's lines to a view on demand, either as pieces of each raw line
 * (step 1) or as the split fields of each row (steps 2 and 3). It keeps only a pointer to the
 * wizard state, so that state must stay alive while the model shows it. ShowRaw or ShowFields
 * resets the model, and the grid's ApplyWidths should follow. The grid uses a fixed-pitch font,
 * lets Tab leave the grid, and sizes its columns from the titles and the first rows; a delegate
 * draws each cell's text one pixel from its left edge.
 */
#include "ImportPreviewGrid.h"

#include "TextRoom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace {

// Cell text one pixel from the left edge and cut at the right one, so that ten
// characters fill a column as wide as ten characters and two pixels.
class TImportCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The room the drawing below takes: the text and a pixel on each side.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // initStyleOption copies this index's display text and font into opt, so the measured
        // width matches what paint draws.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        return {ImportCellWidthFor(QFontMetrics(opt.font), opt.text),
                QStyledItemDelegate::sizeHint(option, index).height()};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The style draws the background, selection and focus without text; the text is then drawn
        // by hand at the one-pixel offset.
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        // The font and pen are changed for this cell only; restore hands the painter back
        // unchanged for the next cell.
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                             : QPalette::Text));
        painter->drawText(opt.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }
};

} // namespace

QString ImportPreviewPiece(const QString& line, int column)
{
    // Column 2 with pieces of ten characters takes characters 20 to 29; a piece past the line's
    // end comes back empty.
    QString piece = line.mid(qsizetype(column) * ImportPreviewPieceWidth, ImportPreviewPieceWidth);
    // Tabs are replaced after cutting, so each tab still counts as one character of its piece;
    // only this copy changes.
    piece.replace(QLatin1Char('\t'), ImportPreviewTabMark);
    return piece;
}

int ImportCellWidthFor(const QFontMetrics& fm, const QString& text)
{
    return fm.horizontalAdvance(text) + 2;
}

void TImportPreviewModel::ShowRaw(const TImportWizardState* state, int startRow, int columns)
{
    beginResetModel();
    state_ = state;
    mode_ = TMode::Raw;
    titles_ = false;
    startRow_ = startRow;
    // The rows run from startRow to ImportLineCount inclusive: 100 lines from row 3 give 98 rows;
    // a start past the end, or no state, gives 0.
    rows_ = state ? std::max(0, state->ImportLineCount - startRow + 1) : 0;
    columns_ = std::max(0, columns);
    // The field table of an earlier ShowFields is dropped, and cachedRow_ = -1 voids the cached
    // split.
    table_ = TImportTable{};
    cachedRow_ = -1;
    endResetModel();
}

void TImportPreviewModel::ShowFields(const TImportWizardState* state, const TImportTable& table, bool titles)
{
    beginResetModel();
    state_ = state;
    mode_ = TMode::Fields;
    titles_ = titles;
    table_ = table;
    startRow_ = table.StartRow;
    rows_ = table.RowCount;
    columns_ = table.ColumnCount;
    // The cached row belonged to the previous table, so it is voided here.
    cachedRow_ = -1;
    endResetModel();
}

void TImportPreviewModel::TitleChanged(int n)
{
    // n is 1-based and the header section is 0-based; an n outside the columns is ignored.
    if (n >= 1 && n <= columns_)
        emit headerDataChanged(Qt::Horizontal, n - 1, n - 1);
}

int TImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TImportPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

const QStringList& TImportPreviewModel::RowFields(int row) const
{
    // Only the last row split is kept: data() asks for every column of one row in turn, so each
    // row is split once rather than once per cell. ImportRowFields takes the row 1-based.
    if (cachedRow_ != row) {
        cached_ = ImportRowFields(*state_, table_, row + 1);
        cachedRow_ = row;
    }
    return cached_;
}

QVariant TImportPreviewModel::data(const QModelIndex& index, int role) const
{
    // Only the display role has content; every other role gets an empty value.
    if (role != Qt::DisplayRole || !state_ || !index.isValid() || index.row() >= rows_ ||
        index.column() >= columns_)
        return {};
    if (mode_ == TMode::Raw) {
        // ImportLines is indexed by line number, so view row 0 reads line startRow.
        const int lineNo = startRow_ + index.row();
        if (lineNo > state_->ImportLineCount)
            return {};
        return ImportPreviewPiece(state_->ImportLines[std::size_t(lineNo)], index.column());
    }
    const QStringList& fields = RowFields(index.row());
    // A row with fewer fields than the table's columns shows empty cells past its end.
    return index.column() < fields.size() ? fields[index.column()] : QString();
}

QVariant TImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return QStringLiteral(" ") + QString::number(startRow_ + section);
    if (titles_ && state_)
        return ImportColumnTitle(*state_, section + 1);
    return QString();
}

TImportPreviewGrid::TImportPreviewGrid(QWidget* parent) : QTableView(parent), model_(new TImportPreviewModel(this))
{
    setObjectName("ImportFileStringGrid");
    QFont f(QStringLiteral("Courier"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(8);
    setFont(f);
    horizontalHeader()->setFont(f);
    verticalHeader()->setFont(f);
    setModel(model_);
    setItemDelegate(new TImportCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has one fixed height, the font's height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTabKeyNavigation(false); // the arrows walk the cells
}

void TImportPreviewGrid::keyPressEvent(QKeyEvent* event)
{
    // Tab and Shift+Tab, with Ctrl too, leave for the next or previous control.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Tab alone moves forward; Backtab, or Tab with Shift, moves back. Accepting the event
        // stops QTableView from moving the current cell.
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

int TImportPreviewGrid::FieldColumnWidth() const
{
    return ImportCellWidthFor(QFontMetrics(font()), QStringLiteral("1234567890"));
}

int TImportPreviewGrid::LineNumberColumnWidth(int lineCount) const
{
    const int text = QFontMetrics(font()).horizontalAdvance(QStringLiteral("  ") + QString::number(lineCount));
    // For 1234 lines the text measured is two blanks and "1234", and the column takes 1.5 times
    // that width.
    return int(1.5 * text);
}

void TImportPreviewGrid::ApplyWidths(int lineCount, bool lineNumbers)
{
    horizontalHeader()->setDefaultSectionSize(FieldColumnWidth());
    // A minimum of 1 lets a column be as narrow as its measured width without the header raising
    // it.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setVisible(lineNumbers);
    horizontalHeader()->setVisible(model_->HasTitles());
    if (lineNumbers)
        verticalHeader()->setFixedWidth(LineNumberColumnWidth(lineCount));
    // Widening runs after the default size is set, so measured columns only grow beyond it.
    WidenFieldColumns();
}

void TImportPreviewGrid::WidenFieldColumns()
{
    // The pieces of step 1 are ten characters of a fixed-pitch font: the
    // standard width holds them.
    if (!model_->IsFields())
        return;
    const QFontMetrics fm(font());
    // Each column starts at the width of ten characters.
    std::vector<int> need(std::size_t(model_->columnCount()), FieldColumnWidth());
    if (model_->HasTitles())
        for (std::size_t c = 0; c < need.size(); ++c)
            need[c] = std::max(need[c], HeaderSectionWidthFor(horizontalHeader(), int(c)));
    // Row by row: the model splits each row once.
    const int rows = std::min(model_->rowCount(), MeasuredRows);
    // Rows past MeasuredRows are not measured, so a wider field further down is cut at the column
    // edge.
    for (int r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < need.size(); ++c)
            need[c] = std::max(need[c], ImportCellWidthFor(fm, model_->index(r, int(c)).data().toString()));
    for (std::size_t c = 0; c < need.size(); ++c)
        setColumnWidth(int(c), need[c]);
}
