// The cut-text check the window tests use: each kind of control with its text
// cut is found, and the same control with room enough is not.
#include "../../testsupport/TextFit.h"

#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// With Narrow pixels the control must report exactly one cut text; with Wide pixels it must report
// none.
struct TCase {
    const char* Name;
    // Builds the control with `width` pixels of room in `parent`.
    std::function<void(QWidget* parent, int width)> Build;
    int Narrow, Wide;
};

const QString kText = QStringLiteral("Groundwater Chemistry Monitoring Events");

// Builds each control in a new window and processes events so it is shown and laid out before
// CutTexts measures it.
QStringList CutIn(const TCase& c, int width)
{
    QWidget top;
    top.setWindowTitle(QStringLiteral("T"));
    top.resize(900, 400);
    c.Build(&top, width);
    top.show();
    QCoreApplication::processEvents();
    return textfit::CutTexts(&top);
}

TEST(TextFit, FindsCutTextsOfEveryKindOfControl)
{
    const TCase cases[] = {
        {"label", [](QWidget* p, int w) { (new QLabel(kText, p))->setGeometry(0, 0, w, 20); }, 60, 600},
        {"push button", [](QWidget* p, int w) { (new QPushButton(QStringLiteral("Edit &Data"), p))->setGeometry(0, 0, w, 30); }, 30, 200},
        {"check box", [](QWidget* p, int w) { (new QCheckBox(kText, p))->setGeometry(0, 0, w, 20); }, 80, 600},
        {"group box", [](QWidget* p, int w) { (new QGroupBox(kText, p))->setGeometry(0, 0, w, 60); }, 80, 600},
        {"value box",
         [](QWidget* p, int w) { (new QLineEdit(QStringLiteral("1.55E+02"), p))->setGeometry(0, 0, w, 24); }, 41, 200},
        {"unit box",
         [](QWidget* p, int w) { (new QLineEdit(QStringLiteral("6 - Vinyl chloride (nmol/L (nM))"), p))->setGeometry(0, 0, w, 24); },
         80, 400},
        {"value box wider than its panel",
         [](QWidget* p, int w) {
             auto* panel = new QWidget(p);
             panel->setGeometry(0, 0, w, 40);
             (new QLineEdit(kText, panel))->setGeometry(0, 0, 300, 24);
         },
         200, 600},
        {"combo",
         [](QWidget* p, int w) {
             auto* c = new QComboBox(p);
             c->addItem(kText);
             c->setGeometry(0, 0, w, 24);
         },
         80, 600},
        {"tab bar",
         [](QWidget* p, int w) {
             auto* t = new QTabWidget(p);
             for (const char* s : {"Titles", "Axis", "Non-Detects", "Legend", "Regression"})
                 t->addTab(new QWidget, QString::fromLatin1(s));
             t->setGeometry(0, 0, w, 100);
         },
         150, 800},
        {"column header",
         [](QWidget* p, int w) {
             auto* t = new QTableWidget(2, 1, p);
             t->setHorizontalHeaderLabels({QStringLiteral("Upgradient Background")});
             t->setColumnWidth(0, w);
             t->setGeometry(0, 0, 500, 200);
         },
         80, 300},
        {"result cell",
         [](QWidget* p, int w) {
             auto* t = new QTableWidget(2, 1, p);
             // The cell cannot be edited, so it counts as a shown value; editable cells are
             // skipped, as the next test shows.
             t->setEditTriggers(QAbstractItemView::NoEditTriggers);
             t->setItem(0, 0, new QTableWidgetItem(QStringLiteral("38110.428260146")));
             t->setColumnWidth(0, w);
             t->setGeometry(0, 0, 500, 200);
         },
         60, 300},
    };
    for (const TCase& c : cases) {
        const QStringList narrow = CutIn(c, c.Narrow);
        EXPECT_EQ(narrow.size(), 1) << c.Name << ": " << narrow.join(" | ").toStdString();
        const QStringList wide = CutIn(c, c.Wide);
        EXPECT_TRUE(wide.isEmpty()) << c.Name << ": " << wide.join(" | ").toStdString();
    }
}

TEST(TextFit, EditableCellsAndPathsAreNotValues)
{
    QWidget top;
    top.resize(600, 300);
    auto* grid = new QTableWidget(1, 1, &top);
    // At 40 px the cell cannot show the text, yet it is not reported because it is editable.
    grid->setItem(0, 0, new QTableWidgetItem(kText));  // typed by the user, editable
    grid->setColumnWidth(0, 40);
    grid->setGeometry(0, 0, 300, 200);
    (new QLineEdit(QStringLiteral("/home/me/my.projects/Site A/base map.dxf"), &top))->setGeometry(0, 210, 60, 24);
    top.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(textfit::CutTexts(&top).isEmpty()) << textfit::CutTexts(&top).join(" | ").toStdString();
}

// A delegate that draws its text a pixel from each edge needs the text and two
// pixels: the check asks the view's delegate for the room of a cell.
class TNarrowMargins : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // The width is the text plus 2 px, so a column exactly that wide fits the text under this
        // delegate.
        return {QFontMetrics(opt.font).horizontalAdvance(opt.text) + 2, 20};
    }
};

TEST(TextFit, CellsAskTheViewsDelegate)
{
    QWidget top;
    top.resize(600, 300);
    auto* grid = new QTableWidget(1, 2, &top);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setGeometry(0, 0, 500, 200);
    const QString text = QStringLiteral("Station PC");
    // Column 0 keeps the default delegate with the style's margins, so this width cuts it, while
    // column 1 fits under TNarrowMargins.
    const int room = QFontMetrics(grid->font()).horizontalAdvance(text) + 2;
    for (int c = 0; c < 2; ++c) {
        grid->setItem(0, c, new QTableWidgetItem(text));
        grid->setColumnWidth(c, room);
    }
    grid->setItemDelegateForColumn(1, new TNarrowMargins(grid));
    top.show();
    QCoreApplication::processEvents();
    // The default delegate keeps the style's item margins: column 0 is cut.
    const QStringList cut = textfit::CutTexts(&top);
    ASSERT_EQ(cut.size(), 1) << cut.join(" | ").toStdString();
    EXPECT_TRUE(cut[0].contains(QStringLiteral("cell (0,0)"))) << cut[0].toStdString();
    // One pixel less than the delegate asks for cuts column 1 as well, making two cut cells.
    grid->setColumnWidth(1, room - 1);
    EXPECT_EQ(textfit::CutTexts(&top).size(), 2);
}

TEST(TextFit, EveryPageOfNestedTabsIsShown)
{
    QWidget top;
    top.resize(700, 300);
    auto* outer = new QTabWidget(&top);
    outer->setGeometry(0, 0, 700, 300);
    outer->addTab(new QWidget, QStringLiteral("Series"));
    auto* chart = new QWidget;
    auto* inner = new QTabWidget(chart);
    inner->setGeometry(0, 0, 600, 200);
    inner->addTab(new QWidget, QStringLiteral("Titles"));
    auto* axis = new QWidget;
    (new QLabel(kText, axis))->setGeometry(0, 0, 50, 20);
    inner->addTab(axis, QStringLiteral("Axis"));
    outer->addTab(chart, QStringLiteral("Chart"));
    top.show();
    QCoreApplication::processEvents();
    // The label sits on a page of an inner tab that is itself on a hidden outer page. The check
    // visits every page, prefixes the tab titles to what it reports, and shows the original page
    // again afterwards.
    const QStringList cut = textfit::CutTextsOnEveryPage(&top);
    ASSERT_EQ(cut.size(), 1) << cut.join(" | ").toStdString();
    EXPECT_TRUE(cut[0].startsWith(QStringLiteral("[Chart] [Axis] label"))) << cut[0].toStdString();
    EXPECT_EQ(outer->currentIndex(), 0) << "the page shown before is shown again";
}

TEST(TextFit, CaptionWiderThanItsTitleBar)
{
    QWidget w;
    w.setWindowTitle(kText);
    w.resize(150, 100);
    w.show();
    QStringList cut;
    // At 150 px the caption is reported as cut; at 700 px nothing is reported.
    textfit::CheckCaption(&w, cut);
    EXPECT_EQ(cut.size(), 1);
    w.resize(700, 100);
    cut.clear();
    textfit::CheckCaption(&w, cut);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
}

// A window manager draws the caption bold: a window as wide as the caption
// needs in the regular font shows it cut; HoldCaption gives it the room.
TEST(TextFit, CaptionsAreMeasuredBold)
{
    QWidget w;
    w.setWindowTitle(kText);
    const int regular = QFontMetrics(QApplication::font()).horizontalAdvance(kText);
    const int bold = QFontMetrics(CaptionFont()).horizontalAdvance(kText);
    ASSERT_GT(bold, regular);
    // This is the bold width minus the difference between bold and regular, which is wide enough
    // for a regular caption but not a bold one.
    w.resize(CaptionWidthFor(&w) - (bold - regular), 100);
    w.show();
    QStringList cut;
    textfit::CheckCaption(&w, cut);
    EXPECT_EQ(cut.size(), 1);
    // HoldCaption sets a minimum width; resizing to that width makes the bold caption fit.
    HoldCaption(&w);
    w.resize(w.minimumWidth(), 100);
    cut.clear();
    textfit::CheckCaption(&w, cut);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
}

// The title of the current cell's column is drawn bold and centred: a column
// as wide as the title in the regular font shows it cut at both ends.
TEST(TextFit, HeadersAreMeasuredBold)
{
    QWidget top;
    top.resize(600, 300);
    auto* grid = new QTableWidget(2, 2, &top);
    grid->setHorizontalHeaderLabels({QStringLiteral("Short Name"), QStringLiteral("Default Units")});
    grid->setGeometry(0, 0, 500, 200);
    grid->setCurrentCell(0, 1);
    QStyleOptionHeader opt;
    opt.initFrom(grid->horizontalHeader());
    opt.section = 1;
    opt.text = QStringLiteral("Default Units");
    const int regular = grid->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), grid).width();
    // The current column's title is bold, so its width is larger than the one the style gives for
    // regular text.
    ASSERT_GT(HeaderSectionWidthFor(grid->horizontalHeader(), 1), regular);
    // Column 0 is made wide so that only the "Default Units" title can be cut.
    grid->setColumnWidth(0, 200);
    grid->setColumnWidth(1, regular);
    top.show();
    QCoreApplication::processEvents();
    const QStringList cut = textfit::CutTexts(&top);
    ASSERT_EQ(cut.size(), 1) << cut.join(" | ").toStdString();
    EXPECT_TRUE(cut[0].contains(QStringLiteral("\"Default Units\""))) << cut[0].toStdString();
    grid->setColumnWidth(1, HeaderSectionWidthFor(grid->horizontalHeader(), 1));
    EXPECT_TRUE(textfit::CutTexts(&top).isEmpty()) << textfit::CutTexts(&top).join(" | ").toStdString();
}

// The items of a drop-down list are measured with the list open: a narrow
// editable combo (a cell's editor) whose shown item fits still cuts the
// longer items of its list, until HoldDropDownItems widens the list. A list
// drawn as a menu the combo widens itself.
TEST(TextFit, DropDownListsAreMeasuredOpen)
{
    for (const bool editable : {true, false}) {
        QWidget top;
        top.resize(600, 300);
        auto* c = new QComboBox(&top);
        c->setEditable(editable);
        c->addItems({QStringLiteral("ug/L"), QStringLiteral("mg/L"), QStringLiteral("nmol/L (nM)")});
        // The combo is 20 px wider than "nmol/L". The shown "ug/L" fits, but the list item "nmol/L
        // (nM)" does not.
        c->setGeometry(0, 0, QFontMetrics(c->font()).horizontalAdvance(QStringLiteral("nmol/L")) + 20, 24);
        top.show();
        QCoreApplication::processEvents();
        QStringList cut = textfit::CutTexts(&top);
        // The check opens the list to measure it and must close it again.
        EXPECT_FALSE(c->view()->isVisible()) << "a list the check opened is closed again";
        if (!editable) {
            // The non-editable combo draws its list as a menu that it widens itself, so nothing is
            // reported.
            EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
            continue;
        }
        ASSERT_EQ(cut.size(), 1) << cut.join(" | ").toStdString();
        EXPECT_TRUE(cut[0].startsWith(QStringLiteral("drop-down"))) << cut[0].toStdString();
        EXPECT_TRUE(cut[0].contains(QStringLiteral("\"nmol/L (nM)\""))) << cut[0].toStdString();
        // Only the items that do not fit are named; "ug/L" fits and is left out.
        EXPECT_FALSE(cut[0].contains(QStringLiteral("\"ug/L\""))) << cut[0].toStdString();
        // Widening the list with HoldDropDownItems removes the one cut item.
        HoldDropDownItems(c);
        cut = textfit::CutTexts(&top);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
    }
}

} // namespace
