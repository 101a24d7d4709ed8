/*
 * Measures, in each control's own font and through the style's own metrics, the width a control
 * needs to show its texts whole, and raises minimum widths or column widths to it; nothing is ever
 * made narrower. BoxWidthFor feeds HoldText and HoldDigits, and HeaderSectionWidthFor feeds
 * WidenColumnsToTexts. KeepColumnsWideEnough reruns the widening through a queued call after model
 * changes, and KeepResultColumnsWideEnough applies it to every read-only table of a window. The
 * state kept for each table lives in its dynamic properties "keepsColumnsWide" and "widenPending".
 */
#include "TextRoom.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

// Builds the frame option the line edit itself would draw with and asks the style to wrap a
// content size. For example, a sample 100 pixels wide with no text margins gives 100 + 4 + 0 + 0 +
// 2 = 106, and the style adds its frame around that.
int BoxWidthFor(const QLineEdit* box, const QString& sample)
{
    const QFontMetrics fm(box->font());
    QStyleOptionFrame opt;
    opt.initFrom(box);
    // A frameless box gets a line width of 0, so the style adds no frame width.
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    const QMargins m = box->textMargins();
    // The box keeps a 2-pixel margin of its own on each side of its text.
    const int text = fm.horizontalAdvance(sample) + 2 * 2 + m.left() + m.right() + 2;
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text, fm.height()), box).width();
}

void HoldText(QLineEdit* box, const QString& sample)
{
    // Taking the maximum keeps any larger minimum set earlier, so repeated calls only ever widen
    // the box.
    box->setMinimumWidth(std::max(box->minimumWidth(), BoxWidthFor(box, sample)));
}

void HoldDigits(QLineEdit* box, int chars)
{
    // A run of zeros is the sample: HoldDigits(box, 6) measures "000000".
    HoldText(box, QString(chars, QLatin1Char('0')));
}

void HoldItems(QComboBox* combo)
{
    // With AdjustToContents the size hint covers the widest item, and that hint then becomes the
    // minimum width.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumWidth(std::max(combo->minimumWidth(), combo->sizeHint().width()));
}

void HoldDropDownItems(QComboBox* combo)
{
    QAbstractItemView* view = combo->view();
    const QFontMetrics fm(view->font());
    int widest = 0;
    // An item with an icon also needs the icon's width plus a 4-pixel gap.
    for (int r = 0; r < combo->count(); ++r)
        widest = std::max(widest, fm.horizontalAdvance(combo->itemText(r)) +
                                      (combo->itemIcon(r).isNull() ? 0 : combo->iconSize().width() + 4));
    // Beside the items: their margins, the list's frame and a scroll bar in a
    // plain list; the combo's own frame and arrow in a list drawn as a menu.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int frame = 2 * view->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, view);
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    // The size of a combo with empty contents is its own frame and arrow, the room the list needs
    // when it is drawn as a menu.
    const int menu = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(0, 0), combo).width();
    // Only the larger of the two extras is added to the widest item, because a list is drawn
    // either one way or the other.
    view->setMinimumWidth(std::max(view->minimumWidth(), widest + std::max(margins + frame + bar, menu)));
}

int GroupBoxWidthFor(const QGroupBox* box)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    // The label rectangle's left edge is the offset at which the style places the title, and it is
    // counted again on the right.
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    QString shown = box->title();
    // '&' marks a mnemonic and is not drawn, so it is taken out before measuring.
    shown.remove(QLatin1Char('&'));
    // The title's left offset again on its right.
    return 2 * label.left() + QFontMetrics(box->font()).horizontalAdvance(shown) + 2;
}

QFont CaptionFont()
{
    QFont f = QApplication::font();
    f.setBold(true);
    return f;
}

int CaptionWidthFor(const QWidget* window)
{
    const Qt::WindowFlags f = window->windowFlags();
    // A frameless window has no caption to make room for.
    if (f & Qt::FramelessWindowHint)
        return 0;
    // Counting starts at 1 for the close button. A window with minimise and maximise buttons has
    // 3, so it needs the title's advance plus 2 * 8 + 28 + 3 * 46, which is 182 pixels more.
    int buttons = 1;
    for (Qt::WindowType b : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        buttons += (f & b) ? 1 : 0;
    constexpr int border = 8, icon = 28, button = 46;
    return QFontMetrics(CaptionFont()).horizontalAdvance(window->windowTitle()) + 2 * border + icon +
           buttons * button;
}

void HoldCaption(QWidget* window)
{
    // Within the window's own width: a frame, where the window manager draws
    // one, only adds room.
    window->setMinimumWidth(std::max(window->minimumWidth(), CaptionWidthFor(window)));
}

int HeaderSectionWidthFor(const QHeaderView* header, int section)
{
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.section = section;
    opt.orientation = header->orientation();
    const QAbstractItemModel* m = header->model();
    // With no model the section is measured with an empty title.
    opt.text = m ? m->headerData(section, header->orientation()).toString() : QString();
    opt.textAlignment = header->defaultAlignment();
    const QVariant font = m ? m->headerData(section, header->orientation(), Qt::FontRole) : QVariant();
    // The model's font for the section is used when it gives one, and the header's font otherwise.
    QFont f = font.canConvert<QFont>() ? font.value<QFont>() : header->font();
    f.setBold(true);
    opt.fontMetrics = QFontMetrics(f);
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
}

void WidenColumnsToTexts(QTableView* table, int maxRows)
{
    const QAbstractItemModel* m = table->model();
    if (!m)
        return;
    // The same focus-frame margin on each side of the text as in HoldDropDownItems, plus 2 pixels.
    const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 2;
    // Only the first maxRows rows are read, which bounds the cost for large models.
    const int rows = std::min(m->rowCount(), maxRows);
    for (int c = 0; c < m->columnCount(); ++c) {
        // A hidden header adds no demand, so only the cells count.
        int need = table->horizontalHeader()->isHidden() ? 0 : HeaderSectionWidthFor(table->horizontalHeader(), c);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = m->index(r, c);
            const QString text = i.data(Qt::DisplayRole).toString();
            // A cell spanning several columns shares its text across them, so it does not widen
            // this one.
            if (text.isEmpty() || table->columnSpan(r, c) > 1)
                continue;
            const QVariant font = i.data(Qt::FontRole);
            const QFontMetrics fm(font.isValid() ? font.value<QFont>() : table->font());
            int w = 0;
            // A text with line breaks needs only the width of its widest line.
            for (const QString& line : text.split(QLatin1Char('\n')))
                w = std::max(w, fm.horizontalAdvance(line));
            need = std::max(need, w + margin);
        }
        // Columns already wide enough, including those the user widened, are left alone.
        if (need > table->columnWidth(c))
            table->setColumnWidth(c, need);
    }
}

void KeepColumnsWideEnough(QTableView* table)
{
    // The flag makes a second call for the same table a no-op instead of connecting the signals
    // twice.
    if (table->property("keepsColumnsWide").toBool() || !table->model())
        return;
    table->setProperty("keepsColumnsWide", true);
    QAbstractItemModel* m = table->model();
    // One widening per turn of the event loop, however many cells changed.
    auto widen = [table] {
        if (table->property("widenPending").toBool())
            return;
        table->setProperty("widenPending", true);
        QMetaObject::invokeMethod(
            table,
            [table] {
                // The flag is cleared before measuring, so any change after this point queues a
                // new widening.
                table->setProperty("widenPending", false);
                WidenColumnsToTexts(table);
            },
            Qt::QueuedConnection);
    };
    // The table is the connections' context object, so they are dropped when the table is
    // destroyed.
    QObject::connect(m, &QAbstractItemModel::dataChanged, table, widen);
    QObject::connect(m, &QAbstractItemModel::headerDataChanged, table, widen);
    QObject::connect(m, &QAbstractItemModel::modelReset, table, widen);
    QObject::connect(m, &QAbstractItemModel::columnsInserted, table, widen);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, table, widen);
    // Widens once for the contents the model already holds.
    widen();
}

void KeepResultColumnsWideEnough(QWidget* window)
{
    // Tables that no trigger can edit are taken as the result grids.
    for (QTableWidget* t : window->findChildren<QTableWidget*>())
        if (t->editTriggers() == QAbstractItemView::NoEditTriggers)
            KeepColumnsWideEnough(t);
}

void ShowWholeTabTitles(QTabWidget* tabs)
{
    // With neither scroll buttons nor elision, the tab bar's size hint covers every tab's full
    // title.
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    tabs->tabBar()->setUsesScrollButtons(false);
    tabs->tabBar()->setElideMode(Qt::ElideNone);
}
