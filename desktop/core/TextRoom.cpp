#include "TextRoom.h"

#include <QAbstractItemModel>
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

int BoxWidthFor(const QLineEdit* box, const QString& sample)
{
    const QFontMetrics fm(box->font());
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    const QMargins m = box->textMargins();
    // The box keeps a 2-pixel margin of its own on each side of its text.
    const int text = fm.horizontalAdvance(sample) + 2 * 2 + m.left() + m.right() + 2;
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text, fm.height()), box).width();
}

void HoldText(QLineEdit* box, const QString& sample)
{
    box->setMinimumWidth(std::max(box->minimumWidth(), BoxWidthFor(box, sample)));
}

void HoldDigits(QLineEdit* box, int chars)
{
    HoldText(box, QString(chars, QLatin1Char('0')));
}

void HoldItems(QComboBox* combo)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumWidth(std::max(combo->minimumWidth(), combo->sizeHint().width()));
}

int GroupBoxWidthFor(const QGroupBox* box)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    QString shown = box->title();
    shown.remove(QLatin1Char('&'));
    // The title's left offset again on its right.
    return 2 * label.left() + QFontMetrics(box->font()).horizontalAdvance(shown) + 2;
}

int CaptionWidthFor(const QWidget* window)
{
    const Qt::WindowFlags f = window->windowFlags();
    if (f & Qt::FramelessWindowHint)
        return 0;
    int buttons = 1;
    for (Qt::WindowType b : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
        buttons += (f & b) ? 1 : 0;
    constexpr int border = 8, icon = 28, button = 46;
    return QFontMetrics(QApplication::font()).horizontalAdvance(window->windowTitle()) + 2 * border + icon +
           buttons * button;
}

void HoldCaption(QWidget* window)
{
    // The frame is outside the window's own width.
    const int frame = window->frameGeometry().width() - window->width();
    window->setMinimumWidth(std::max(window->minimumWidth(), CaptionWidthFor(window) - std::max(0, frame)));
}

int HeaderSectionWidthFor(const QHeaderView* header, int section)
{
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.section = section;
    opt.orientation = header->orientation();
    opt.text = header->model() ? header->model()->headerData(section, header->orientation()).toString() : QString();
    opt.textAlignment = header->defaultAlignment();
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
}

void WidenColumnsToTexts(QTableView* table, int maxRows)
{
    const QAbstractItemModel* m = table->model();
    if (!m)
        return;
    const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 2;
    const int rows = std::min(m->rowCount(), maxRows);
    for (int c = 0; c < m->columnCount(); ++c) {
        int need = table->horizontalHeader()->isHidden() ? 0 : HeaderSectionWidthFor(table->horizontalHeader(), c);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = m->index(r, c);
            const QString text = i.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || table->columnSpan(r, c) > 1)
                continue;
            const QVariant font = i.data(Qt::FontRole);
            const QFontMetrics fm(font.isValid() ? font.value<QFont>() : table->font());
            int w = 0;
            for (const QString& line : text.split(QLatin1Char('\n')))
                w = std::max(w, fm.horizontalAdvance(line));
            need = std::max(need, w + margin);
        }
        if (need > table->columnWidth(c))
            table->setColumnWidth(c, need);
    }
}

void KeepColumnsWideEnough(QTableView* table)
{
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
                table->setProperty("widenPending", false);
                WidenColumnsToTexts(table);
            },
            Qt::QueuedConnection);
    };
    QObject::connect(m, &QAbstractItemModel::dataChanged, table, widen);
    QObject::connect(m, &QAbstractItemModel::headerDataChanged, table, widen);
    QObject::connect(m, &QAbstractItemModel::modelReset, table, widen);
    QObject::connect(m, &QAbstractItemModel::columnsInserted, table, widen);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, table, widen);
    widen();
}

void KeepResultColumnsWideEnough(QWidget* window)
{
    for (QTableWidget* t : window->findChildren<QTableWidget*>())
        if (t->editTriggers() == QAbstractItemView::NoEditTriggers)
            KeepColumnsWideEnough(t);
}

void ShowWholeTabTitles(QTabWidget* tabs)
{
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    tabs->tabBar()->setUsesScrollButtons(false);
    tabs->tabBar()->setElideMode(Qt::ElideNone);
}
