#pragma once
// Texts a window shows cut: every caption, label, button text, group-box and
// tab title, column header, value box and drop-down list item of a window
// measured in the widget's own font (bold where it is drawn bold) against the
// room the widget gives it. A text is cut when it is wider than that room
// (elided, clipped or scrolled out of view).

#include "TextRoom.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <functional>

namespace textfit {

// The text as drawn: mnemonic marks dropped.
inline QString Shown(QString s)
{
    s.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return s;
}

// Width of the widest line of `s` in `fm`.
inline int TextWidth(const QFontMetrics& fm, const QString& s)
{
    int w = 0;
    for (const QString& line : Shown(s).split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

inline QString Name(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The room a window's caption gets in its title bar. An MDI child's title bar
// is drawn by the style; a top-level window's by the window manager, which
// puts the window's icon and its frame buttons (about 46 pixels each: close,
// and minimise, maximise and help when the window has them) beside it, and
// draws the caption bold, within the window's width.
inline int CaptionRoom(const QWidget* window)
{
    if (!window->isWindow()) {
        QStyleOptionTitleBar opt;
        opt.initFrom(window);
        opt.text = window->windowTitle();
        opt.titleBarFlags = window->windowFlags();
        const int h = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, window);
        opt.rect = QRect(0, 0, window->width(), h);
        return window->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, window).width();
    }
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return 1 << 20;
    const int need = QFontMetrics(CaptionFont()).horizontalAdvance(window->windowTitle());
    return window->width() - (CaptionWidthFor(window) - need);
}

// The window's own caption (top level or MDI child frame), bold in both.
inline void CheckCaption(const QWidget* window, QStringList& cut)
{
    const QString title = window->windowTitle();
    if (title.isEmpty())
        return;
    QFont f = window->isWindow() ? CaptionFont() : QApplication::font("QMdiSubWindowTitleBar");
    f.setBold(true);
    const int need = QFontMetrics(f).horizontalAdvance(title);
    const int room = CaptionRoom(window);
    if (need > room)
        cut << QStringLiteral("caption \"%1\" (%2 > %3)").arg(title).arg(need).arg(room);
}

inline int LabelRoom(const QLabel* l)
{
    return l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
}

inline int ButtonRoom(const QAbstractButton* b, int& iconWidth)
{
    QStyle* st = b->style();
    iconWidth = 0;
    if (auto* p = qobject_cast<const QPushButton*>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(p);
        opt.text = p->text();
        opt.icon = p->icon();
        opt.iconSize = p->iconSize();
        if (!p->icon().isNull())
            iconWidth = p->iconSize().width() + 4;
        return st->subElementRect(QStyle::SE_PushButtonContents, &opt, p).width();
    }
    if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const bool radio = qobject_cast<const QRadioButton*>(b);
        return st->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b)
            .width();
    }
    // Tool buttons: the text inside the frame.
    const int frame = st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
    if (auto* t = qobject_cast<const QToolButton*>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return 1 << 20;
    return b->width() - frame;
}

// The edit area of a line edit for its text (frame and text margins off).
inline int LineEditRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return r.width() - m.left() - m.right() - 2 * 2;  // the edit's own horizontal margin
}

inline int ComboRoom(const QComboBox* c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.currentText = c->currentText();
    opt.frame = c->hasFrame();
    return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width() - 2;
}

// A path of a file or folder scrolls in its box by nature; it is not a value.
// A unit such as "ug/L" is a value: a path begins at a root, a drive or home.
inline bool IsPath(const QString& s)
{
    static const QRegularExpression path(QStringLiteral("^(/|\\\\|~/|\\.\\.?/|[A-Za-z]:[\\\\/])"));
    return path.match(s.trimmed()).hasMatch();
}

// The room a cell's text needs on one line (a row is one line high), as the
// view's delegate for the cell reports it: the default delegate adds the
// style's item margins to the text, a delegate that draws its text itself
// says what its drawing takes.
inline int CellRoomNeeded(const QTableView* t, const QModelIndex& i)
{
    QStyleOptionViewItem opt;
    opt.initFrom(t);
    opt.font = t->font();
    opt.fontMetrics = t->fontMetrics();
    opt.textElideMode = t->textElideMode();
    opt.widget = t;
    opt.rect = QRect(t->columnViewportPosition(i.column()), t->rowViewportPosition(i.row()),
                     t->columnWidth(i.column()), t->rowHeight(i.row()));
    return t->itemDelegateForIndex(i)->sizeHint(opt, i).width();
}

// The read-only cells of a table (results, titles, values the user cannot
// widen by typing): the visible rows, text against the column width.
inline void CheckCells(const QTableView* t, const QString& where, QStringList& cut)
{
    const QAbstractItemModel* m = t->model();
    if (!m)
        return;
    const bool allReadOnly = t->editTriggers() == QAbstractItemView::NoEditTriggers;
    const int top = t->rowAt(0);
    int bottom = t->rowAt(t->viewport()->height() - 1);
    if (top < 0)
        return;
    if (bottom < 0)
        bottom = m->rowCount() - 1;
    for (int r = top; r <= bottom; ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            if (t->isColumnHidden(c) || t->isRowHidden(r) || t->columnSpan(r, c) > 1)
                continue;
            const QModelIndex i = m->index(r, c);
            if (!allReadOnly && (m->flags(i) & Qt::ItemIsEditable))
                continue;
            const QString text = i.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const int need = CellRoomNeeded(t, i);
            if (need > t->columnWidth(c))
                cut << QStringLiteral("%1 cell (%2,%3) \"%4\" (%5 > %6)")
                           .arg(where)
                           .arg(r)
                           .arg(c)
                           .arg(text)
                           .arg(need)
                           .arg(t->columnWidth(c));
        }
}

// A header draws the title of a section bold while the section's column (or
// row) holds the current cell or a selection, and centres it: a title too
// wide for the bold font is cut at both ends.
inline void CheckHeader(const QHeaderView* h, const QString& where, QStringList& cut)
{
    if (!h->isVisible() || !h->model())
        return;
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i) || h->sectionSize(i) <= 0)
            continue;
        const QString text = h->model()->headerData(i, h->orientation(), Qt::DisplayRole).toString();
        if (text.trimmed().isEmpty())
            continue;
        const int room = h->sectionSize(i);
        int n = HeaderSectionWidthFor(h, i);
        if (h->orientation() == Qt::Vertical) {
            if (n > h->width())
                cut << QStringLiteral("%1 row header \"%2\" (%3 > %4)").arg(where, text).arg(n).arg(h->width());
            continue;
        }
        // The header's own size hint too (a sort indicator, a font of the model).
        n = qMax(n, h->sectionSizeHint(i));
        if (n > room)
            cut << QStringLiteral("%1 header \"%2\" (%3 > %4)").arg(where, text).arg(n).arg(room);
    }
}

// The items of a combo's drop-down list against the list's width, with the
// list open as a user opens it. A list drawn as a menu leaves the room of
// the combo's own frame and arrow beside its items; a plain list the margins
// of its items.
inline void CheckDropDown(const QComboBox* combo, const QString& where, QStringList& cut)
{
    if (combo->count() == 0)
        return;
    auto* c = const_cast<QComboBox*>(combo);
    QAbstractItemView* view = c->view();
    const bool wasOpen = view->isVisible();
    if (!wasOpen)
        c->showPopup();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    int room = view->viewport()->width() - 2 * margin;
    if (view->itemDelegate()->inherits("QComboMenuDelegate")) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const int frame = c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(0, 0), c).width();
        room = view->parentWidget()->width() - frame;
    }
    const QFontMetrics fm(view->font());
    const int icon = c->iconSize().width() + 4;
    QStringList items;
    for (int r = 0; r < c->count(); ++r) {
        const int need = fm.horizontalAdvance(c->itemText(r)) + (c->itemIcon(r).isNull() ? 0 : icon);
        if (need > room)
            items << QStringLiteral("\"%1\" (%2 > %3)").arg(c->itemText(r)).arg(need).arg(room);
    }
    if (!wasOpen)
        c->hidePopup();
    if (!items.isEmpty())
        cut << QStringLiteral("drop-down %1: %2").arg(where, items.join(QStringLiteral(", ")));
}

inline void CheckTabBar(const QTabBar* bar, const QString& where, QStringList& cut)
{
    if (!bar->isVisible())
        return;
    const bool horizontal = bar->shape() == QTabBar::RoundedNorth || bar->shape() == QTabBar::RoundedSouth ||
                            bar->shape() == QTabBar::TriangularNorth || bar->shape() == QTabBar::TriangularSouth;
    const QFontMetrics fm(bar->font());
    QStringList titles;
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        titles << Shown(bar->tabText(i));
        QStyleOptionTab opt;
        opt.initFrom(bar);
        const int need = TextWidth(fm, bar->tabText(i)) + bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, bar);
        const QRect r = bar->tabRect(i);
        if ((horizontal ? r.width() : r.height()) < need)
            cut << QStringLiteral("%1 tab \"%2\" elided").arg(where, Shown(bar->tabText(i)));
    }
    // All tabs at their full width, or scroll arrows hide some of them.
    const int total = horizontal ? bar->sizeHint().width() : bar->sizeHint().height();
    const int room = horizontal ? bar->width() : bar->height();
    if (total > room)
        cut << QStringLiteral("%1 tabs scroll (%2 > %3): %4").arg(where).arg(total).arg(room).arg(titles.join(", "));
}

// The width of `w` that its parents leave in view (up to `root`): a control
// wider than the page or panel that holds it shows only part of its text.
// Content of a scroll area scrolls into view and counts whole.
inline int ShownWidth(const QWidget* w, const QWidget* root)
{
    QRect r = w->rect();
    for (const QWidget* c = w; c != root && !c->isWindow() && c->parentWidget(); c = c->parentWidget()) {
        const QWidget* p = c->parentWidget();
        if (p->parentWidget() && qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            break;
        r = r.translated(c->pos()).intersected(p->rect());
    }
    return r.width();
}

// Every visible widget of `root` (and `root`'s caption when it is a window or
// an MDI child's form): one line per cut text.
inline QStringList CutTexts(const QWidget* root)
{
    QStringList cut;
    if (root->isWindow())
        CheckCaption(root, cut);
    else if (auto* sub = qobject_cast<const QMdiSubWindow*>(root->parentWidget()))
        CheckCaption(sub, cut);
    QList<const QWidget*> all{root};
    for (const QWidget* w : root->findChildren<const QWidget*>())
        all << w;
    for (const QWidget* w : all) {
        if (!w->isVisibleTo(root) && w != root)
            continue;
        if (!w->isVisible())
            continue;
        const QString where = Name(w);
        const QFontMetrics fm(w->font());
        // The part of the control its parents hide.
        const int hidden = w == root ? 0 : qMax(0, w->width() - ShownWidth(w, root));
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText || !l->pixmap().isNull())
                continue;
            const int need = TextWidth(fm, l->text()), room = LabelRoom(l) - hidden;
            if (need > room)
                cut << QStringLiteral("label %1 \"%2\" (%3 > %4)").arg(where, l->text()).arg(need).arg(room);
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                continue;
            int icon = 0;
            const int room = ButtonRoom(b, icon) - hidden;
            const int need = TextWidth(fm, b->text()) + icon;
            if (need > room)
                cut << QStringLiteral("button %1 \"%2\" (%3 > %4)").arg(where, Shown(b->text())).arg(need).arg(room);
        } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (g->title().isEmpty())
                continue;
            QStyleOptionGroupBox opt;
            opt.initFrom(g);
            opt.text = g->title();
            opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            if (g->isCheckable())
                opt.subControls |= QStyle::SC_GroupBoxCheckBox;
            const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
            const int need = label.left() + TextWidth(fm, g->title());
            if (label.right() >= g->width() || need > g->width())
                cut << QStringLiteral("group %1 \"%2\" (%3 > %4)").arg(where, Shown(g->title())).arg(need).arg(g->width());
        } else if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            const QString text = e->echoMode() == QLineEdit::Normal ? e->text() : QString();
            if (text.isEmpty() || IsPath(text))
                continue;
            const int need = fm.horizontalAdvance(text);
            const int room = LineEditRoom(e) - (e->parentWidget()->inherits("QComboBox") ? 0 : hidden);
            // A spin box without any text room is an up-down control beside
            // the box that shows its value.
            if (room <= 0 && e->parentWidget()->inherits("QAbstractSpinBox"))
                continue;
            if (need > room) {
                QString owner = where;
                if (qobject_cast<const QComboBox*>(e->parentWidget()) || e->parentWidget()->inherits("QAbstractSpinBox"))
                    owner = Name(e->parentWidget());
                cut << QStringLiteral("box %1 \"%2\" (%3 > %4)").arg(owner, text).arg(need).arg(room);
            }
        } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
            if (c->isEnabled())
                CheckDropDown(c, where, cut);
            if (c->isEditable() || c->currentText().isEmpty())
                continue;  // the line edit inside is checked itself
            const int need = fm.horizontalAdvance(c->currentText()), room = ComboRoom(c) - hidden;
            if (need > room)
                cut << QStringLiteral("combo %1 \"%2\" (%3 > %4)").arg(where, c->currentText()).arg(need).arg(room);
        } else if (auto* h = qobject_cast<const QHeaderView*>(w)) {
            const QWidget* view = h->parentWidget();
            CheckHeader(h, view ? Name(view) : where, cut);
        } else if (auto* bar = qobject_cast<const QTabBar*>(w)) {
            const QWidget* tabs = bar->parentWidget();
            CheckTabBar(bar, tabs ? Name(tabs) : where, cut);
        }
        if (auto* t = qobject_cast<const QTableView*>(w))
            CheckCells(t, where, cut);
    }
    cut.removeDuplicates();
    return cut;
}

// The tab widgets of `root` that lie on no page of another tab widget of it.
inline QList<QTabWidget*> OuterTabs(QWidget* root)
{
    QList<QTabWidget*> outer;
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        bool nested = false;
        for (QWidget* p = tabs->parentWidget(); p && p != root; p = p->parentWidget())
            nested = nested || qobject_cast<QTabWidget*>(p);
        if (!nested)
            outer << tabs;
    }
    return outer;
}

// The cut texts of `root` with every page of its tab widgets shown in turn as
// a user shows them (nested ones too); the pages current before are restored.
inline QStringList CutTextsOnEveryPage(QWidget* root)
{
    // The geometry a user sees: pending resizes and layouts delivered as a
    // paint delivers them.
    for (int i = 0; i < 2; ++i) {
        (void)root->window()->grab(QRect(0, 0, 1, 1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    QStringList cut = CutTexts(root);
    for (QTabWidget* tabs : OuterTabs(root)) {
        if (!tabs->isVisible())
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString& s : CutTextsOnEveryPage(tabs->widget(i)))
                cut << QStringLiteral("[%1] %2").arg(Shown(tabs->tabText(i)), s);
        }
        tabs->setCurrentIndex(current);
        QCoreApplication::processEvents();
    }
    cut.removeDuplicates();
    return cut;
}

} // namespace textfit
