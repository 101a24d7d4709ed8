#pragma once
// The preview grids of the text import's steps 1 to 3: a table view over the
// wizard's lines that splits the rows it shows on demand, so that a file of
// many lines previews at once. Step 1 shows each line in pieces of 10
// characters, steps 2 and 3 the fields of the split table; steps 1 and 2 have
// a fixed column of line numbers, step 3 a title row.

#include "ImportUtils.h"

#include <QAbstractTableModel>
#include <QTableView>

class QFontMetrics;

// How a Tab of a raw line shows in step 1: one character wide, as every other
// character of the line (the line itself keeps its Tab).
inline constexpr QChar ImportPreviewTabMark{u'\u2192'};
// Piece `column` (0-based) of a raw line as step 1 shows it.
QString ImportPreviewPiece(const QString& line, int column);
// The width a preview cell takes for `text`: the text and a pixel on each side.
int ImportCellWidthFor(const QFontMetrics& fm, const QString& text);

class TImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class TMode { Raw, Fields };
    explicit TImportPreviewModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Step 1: the lines from startRow in pieces of ImportPreviewPieceWidth characters.
    void ShowRaw(const TImportWizardState* state, int startRow, int columns);
    // Steps 2 and 3: the fields of the split table; titles for step 3.
    void ShowFields(const TImportWizardState* state, const TImportTable& table, bool titles);
    // The title of column n (1-based) changed.
    void TitleChanged(int n);
    const TImportTable& Table() const { return table_; }
    bool HasTitles() const { return titles_; }
    bool IsFields() const { return mode_ == TMode::Fields; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QStringList& RowFields(int row) const;
    const TImportWizardState* state_ = nullptr;
    TMode mode_ = TMode::Raw;
    int startRow_ = 1, rows_ = 0, columns_ = 0;
    bool titles_ = false;
    TImportTable table_;
    mutable int cachedRow_ = -1;
    mutable QStringList cached_;
};

// The grid: "Courier" 8 pt, columns as wide as "1234567890" plus 2 pixels in
// its font (wider where a field or title of the first rows needs it), the
// line-number column 1.5 times as wide as two blanks and the line count.
class TImportPreviewGrid : public QTableView {
    Q_OBJECT
public:
    explicit TImportPreviewGrid(QWidget* parent = nullptr);
    TImportPreviewModel* Model() const { return model_; }
    // Widths of the field columns and of the line-number column.
    int FieldColumnWidth() const;
    int LineNumberColumnWidth(int lineCount) const;
    // Applies the widths after the model changed.
    void ApplyWidths(int lineCount, bool lineNumbers);
    // Rows measured for the column widths.
    static constexpr int MeasuredRows = 200;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void WidenFieldColumns();
    TImportPreviewModel* model_;
};
