/*
 * Paints single items of the line-style and symbol combos with a QPainter, and provides two item
 * delegates that paint a combo's list through the same routines. Each routine saves the painter,
 * clears the item to white with a frame that is black only when selected, and picks its drawing
 * from the item's text. It restores the painter on every return. The delegates ask their callbacks
 * for the colour (and width) at each paint, so a window's current settings show without the list
 * being rebuilt.
 */
#include "ComboItemDrawing.h"

#include <QComboBox>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

// White would vanish on the white item.
QColor VisibleColor(TColor color)
{
    return TColorToQColor(color == clWhite ? clBlack : color);
}

// Clears the item to white and frames it with a 1-pixel pen, black when selected and white
// otherwise; the rectangle is shrunk by one pixel at the right and bottom because a 1-pixel
// outline drawn on r would reach one pixel past it.
void DrawItemBox(QPainter& canvas, const QRect& r, bool selected)
{
    canvas.fillRect(r, Qt::white);
    canvas.setPen(QPen(selected ? Qt::black : Qt::white, 1));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(r.adjusted(0, 0, -1, -1));
}

// Shape 1 circle, 2 diamond, 3 square, 4 triangle of the symbol names; 0 none.
int SymbolShapeOfItem(const QString& text)
{
    QString t = text.trimmed().toUpper();
    // "SOLID CIRCLE" becomes "CIRCLE" here, so the solid and plain forms share a shape; the fill
    // is chosen by the item's row instead.
    if (t.startsWith(QLatin1String("SOLID ")))
        t = t.mid(6).trimmed();
    static const std::array<const char*, 4> names = {"CIRCLE", "DIAMOND", "SQUARE", "TRIANGLE"};
    // The shape number is the name's position plus one: "DIAMOND" is at 1 and gives 2; an unknown
    // name falls through to 0.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (t == QLatin1String(names[i]))
            return static_cast<int>(i) + 1;
    return 0;
}

} // namespace

void DrawLineStyleComboItem(QPainter& Canvas, const QString& ItemText, const QRect& Rect, bool Selected,
                            TColor Color, int Width)
{
    Canvas.save();
    DrawItemBox(Canvas, Rect, Selected);
    const QString t = ItemText.trimmed();
    Qt::PenStyle style = Qt::SolidLine;
    // "None" draws its text and returns early; any text other than Dash and Dot, an unknown one
    // included, gets a solid line.
    if (t.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) {
        Canvas.setPen(Qt::black);
        Canvas.drawText(Rect, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("None"));
        Canvas.restore();
        return;
    }
    if (t.compare(QLatin1String("Dash"), Qt::CaseInsensitive) == 0)
        style = Qt::DashLine;
    else if (t.compare(QLatin1String("Dot"), Qt::CaseInsensitive) == 0)
        style = Qt::DotLine;
    // A width of 0 or less is drawn 1 pixel wide; the flat cap keeps a wide line from running past
    // the item's left and right ends.
    QPen pen(VisibleColor(Color), std::max(1, Width), style);
    pen.setCapStyle(Qt::FlatCap);
    Canvas.setPen(pen);
    // The middle row: an item at top 20 with height 16 draws its line at y 28.
    const int y = Rect.top() + Rect.height() / 2;
    Canvas.drawLine(Rect.left(), y, Rect.right(), y);
    Canvas.restore();
}

void DrawSymbolComboItem(QPainter& Canvas, const QString& ItemText, int Index, const QRect& Rect, bool Selected,
                         TColor Color, int SymbolSize)
{
    Canvas.save();
    DrawItemBox(Canvas, Rect, Selected);
    const int shape = SymbolShapeOfItem(ItemText);
    // An unknown text leaves the item as its blank white box; only "NONE" writes a word.
    if (shape == 0) {
        if (ItemText.trimmed().compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0) {
            Canvas.setPen(Qt::black);
            Canvas.drawText(Rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("None"));
        }
        Canvas.restore();
        return;
    }
    const QColor c = VisibleColor(Color);
    Canvas.setPen(QPen(c, 1, Qt::SolidLine));
    // The brush depends on the row alone: rows 4 to 7 are filled in the symbol colour, every other
    // row white.
    Canvas.setBrush(Index >= 4 && Index <= 7 ? QBrush(c) : QBrush(Qt::white));
    const int s = SymbolSize;
    // Every shape is centred on the item's middle and spans about 2*s pixels: with s 4 the circle
    // and square fill an 8-pixel box.
    const int x = Rect.left() + Rect.width() / 2, y = Rect.top() + Rect.height() / 2;
    switch (shape) {
    case 1: Canvas.drawEllipse(QRect(x - s, y - s, 2 * s, 2 * s)); break;
    case 2: {
        // The diamond reaches 1.2 times as far, truncated: s 4 gives 4.8, cut to 4.
        const int d = static_cast<int>(1.2 * s);
        const QPoint pts[4] = {{x, y - d}, {x - d, y}, {x, y + d}, {x + d, y}};
        Canvas.drawPolygon(pts, 4);
        break;
    }
    case 3: Canvas.drawRect(QRect(x - s, y - s, 2 * s, 2 * s)); break;
    // Shape 4, the triangle, point up.
    default: {
        const QPoint pts[3] = {{x, y - s}, {x - s, y + s}, {x + s, y + s}};
        Canvas.drawPolygon(pts, 3);
        break;
    }
    }
    Canvas.restore();
}

int SymbolComboItemSize(int ComboHeight)
{
    // Half of 40% of the height, truncated: a 22-pixel combo gives 0.4*22/2 = 4.4, so 4.
    return static_cast<int>(std::trunc(0.4 * ComboHeight / 2.0));
}

// ------------------------------------------------------------ delegates

TLineStyleItemDelegate::TLineStyleItemDelegate(std::function<TColor()> color, std::function<int()> width,
                                               QObject* parent)
    : QStyledItemDelegate(parent), color_(std::move(color)), width_(std::move(width))
{
}

void TLineStyleItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // Colour and width are asked for at each paint; an unset callback gives black and width 1.
    DrawLineStyleComboItem(*painter, index.data().toString(), option.rect, option.state & QStyle::State_Selected,
                           color_ ? color_() : clBlack, width_ ? width_() : 1);
}

TSymbolItemDelegate::TSymbolItemDelegate(QComboBox* combo, std::function<TColor()> color, QObject* parent)
    : QStyledItemDelegate(parent), combo_(combo), color_(std::move(color))
{
}

void TSymbolItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row goes in as Index, so the fill follows the row; the symbol size follows the combo's
    // own height, or the item's height when no combo was given.
    DrawSymbolComboItem(*painter, index.data().toString(), index.row(), option.rect,
                        option.state & QStyle::State_Selected, color_ ? color_() : clBlack,
                        SymbolComboItemSize(combo_ ? combo_->height() : option.rect.height()));
}
