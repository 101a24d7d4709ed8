// The read-only grid of texts: Tab and Shift+Tab walk its cells and leave it
// past the last cell or before the first, whatever cell the keys start from;
// a grid without cells is passed through.
#include "StringGrid.h"

#include "../../testsupport/GridKeys.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct Window {
    QWidget Top;
    QLineEdit* Before = new QLineEdit(&Top);
    TStringGrid* Grid = new TStringGrid(&Top);
    QLineEdit* After = new QLineEdit(&Top);
    Window(int rows, int columns)
    {
        auto* l = new QVBoxLayout(&Top);
        for (QWidget* w : {static_cast<QWidget*>(Before), static_cast<QWidget*>(Grid), static_cast<QWidget*>(After)})
            l->addWidget(w);
        Grid->setRowCount(rows);
        Grid->setColumnCount(columns);
        Top.show();
    }
};

// The cells and controls the focus reaches by `presses` keys.
QStringList Walk(Window& w, int presses, Qt::KeyboardModifiers modifiers)
{
    QStringList reached;
    for (int i = 0; i < presses; ++i) {
        gridkeys::Press(Qt::Key_Tab, modifiers);
        QWidget* f = QApplication::focusWidget();
        if (f == w.Before)
            reached << "before";
        else if (f == w.After)
            reached << "after";
        else if (f == w.Grid)
            reached << QString("%1,%2").arg(w.Grid->currentRow()).arg(w.Grid->currentColumn());
        else
            reached << "elsewhere";
    }
    return reached;
}

} // namespace

TEST(StringGrid, TabLeavesPastTheLastCellAndShiftTabBeforeTheFirst)
{
    Window w(2, 2);
    ASSERT_TRUE(gridkeys::FocusReady(w.Before));
    EXPECT_EQ(Walk(w, 5, Qt::NoModifier), (QStringList{"0,0", "0,1", "1,0", "1,1", "after"}));
    EXPECT_EQ(Walk(w, 5, Qt::ShiftModifier), (QStringList{"1,1", "1,0", "0,1", "0,0", "before"}));
    // From a cell in the middle, each way.
    w.Grid->setCurrentCell(0, 1);
    ASSERT_TRUE(gridkeys::FocusReady(w.Grid));
    EXPECT_EQ(Walk(w, 3, Qt::NoModifier), (QStringList{"1,0", "1,1", "after"}));
    w.Grid->setCurrentCell(1, 0);
    ASSERT_TRUE(gridkeys::FocusReady(w.Grid));
    EXPECT_EQ(Walk(w, 3, Qt::ShiftModifier), (QStringList{"0,1", "0,0", "before"}));
}

TEST(StringGrid, AGridOfOneCellOrNoneIsPassedThrough)
{
    for (const int cells : {1, 0}) {
        SCOPED_TRACE(cells);
        Window w(cells, cells);
        ASSERT_TRUE(gridkeys::FocusReady(w.Before));
        const QStringList grid = cells ? QStringList{"0,0"} : QStringList{"-1,-1"};
        EXPECT_EQ(Walk(w, 2, Qt::NoModifier), grid + QStringList{"after"});
        EXPECT_EQ(Walk(w, 2, Qt::ShiftModifier), grid + QStringList{"before"});
    }
}
