#pragma once
// Owner-drawn items of the line-style and symbol combos of the chart windows
// and the radial-diagram property window. The routines draw one item; the
// delegates below call them for the items of a combo's list.

#include "Declare.h"

#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QComboBox;
class QPainter;

// "Solid", "Dash", "Dot", "None" (any case): the item filled white, framed
// white (black when selected); "None" shows its text at the top-left, the
// others a line through the middle in their pen style, Width and Color
// (white drawn black).
void DrawLineStyleComboItem(QPainter& Canvas, const QString& ItemText, const QRect& Rect, bool Selected,
                            TColor Color, int Width);

// "CIRCLE", "DIAMOND", "SQUARE", "TRIANGLE", their "SOLID ..." forms and
// "NONE" (any case): the symbol of half-size SymbolSize centred in the item,
// in Color (white drawn black) with a 1-pixel pen, filled for the items at
// Index 4 to 7; "NONE" shows the text "None" centred vertically.
void DrawSymbolComboItem(QPainter& Canvas, const QString& ItemText, int Index, const QRect& Rect, bool Selected,
                         TColor Color, int SymbolSize);
// The half-size of the symbols of a combo of this height.
int SymbolComboItemSize(int ComboHeight);

// Draws the items of a line-style combo in the colour and width the window
// gives at the time of drawing.
class TLineStyleItemDelegate : public QStyledItemDelegate {
public:
    TLineStyleItemDelegate(std::function<TColor()> color, std::function<int()> width, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<TColor()> color_;
    std::function<int()> width_;
};

// Draws the items of a symbol combo in the colour the window gives; the
// symbol size follows the combo's height.
class TSymbolItemDelegate : public QStyledItemDelegate {
public:
    TSymbolItemDelegate(QComboBox* combo, std::function<TColor()> color, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QComboBox* combo_;
    std::function<TColor()> color_;
};
