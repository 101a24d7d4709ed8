// The two-list chooser: its buttons, and which drags each list accepts.
#include "TwoListChooser.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Sends a drag of `from` ("src" or "dest") over line `line` of `list` (-1:
// below the last line); returns whether it was accepted, dropping when asked.
bool Drag(TChooserList* list, const char* from, int line, bool drop)
{
    QMimeData mime;
    mime.setData(TChooserList::MimeType, from);
    const QPoint pos = line >= 0 ? list->visualItemRect(list->item(line)).center()
                                 : QPoint(5, list->viewport()->height() - 2);
    QDragEnterEvent enter(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    QCoreApplication::sendEvent(list->viewport(), &move);
    if (drop) {
        QDropEvent dropEvent(QPointF(pos), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &dropEvent);
    }
    return move.isAccepted();
}

} // namespace

TEST(TwoListChooser, ButtonsFollowTheLines)
{
    TTwoListChooser c;
    for (QPushButton* b : {c.IncludeBtn, c.IncAllBtn, c.ExcludeBtn, c.ExcAllBtn})
        EXPECT_FALSE(b->isEnabled());
    c.SetLists({"A", "B"}, {false, true}, {}, {});
    EXPECT_TRUE(c.IncludeBtn->isEnabled());
    EXPECT_TRUE(c.IncAllBtn->isEnabled());
    EXPECT_FALSE(c.ExcludeBtn->isEnabled());
    EXPECT_EQ(c.SrcSelection(), (std::vector<bool>{false, true}));
    QSignalSpy include(&c, &TTwoListChooser::includeClicked);
    c.IncludeBtn->click();
    EXPECT_EQ(include.count(), 1);
}

TEST(TwoListChooser, DragsBetweenAndWithinTheLists)
{
    TTwoListChooser c;
    c.resize(400, 300);
    c.show();
    c.SetLists({"A", "B"}, {}, {"1 - X", "2 - Y", "3 - Z"}, {});
    QSignalSpy include(&c, &TTwoListChooser::includeClicked), exclude(&c, &TTwoListChooser::excludeClicked),
        over(&c, &TTwoListChooser::draggingWithinChosen), dropped(&c, &TTwoListChooser::droppedWithinChosen);

    // Between the lists: a drop on the chosen list includes, on the available one excludes.
    EXPECT_TRUE(Drag(c.DestList, "src", 0, true));
    EXPECT_TRUE(Drag(c.SrcList, "dest", 1, true));
    EXPECT_EQ(include.count(), 1);
    EXPECT_EQ(exclude.count(), 1);
    // Within the chosen list only when asked; never within the available list.
    EXPECT_FALSE(Drag(c.DestList, "dest", 1, true));
    EXPECT_FALSE(Drag(c.SrcList, "src", 1, true));
    EXPECT_EQ(dropped.count(), 0);
    c.SetDragWithinChosen(true);
    EXPECT_TRUE(Drag(c.DestList, "dest", 2, false));
    ASSERT_EQ(over.count(), 1);
    EXPECT_EQ(over.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(Drag(c.DestList, "dest", -1, true));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toInt(), -1);
    // A source list without lines offers nothing; foreign drags are refused.
    c.SetLists({}, {}, {"1 - X"}, {});
    EXPECT_FALSE(Drag(c.DestList, "src", 0, false));
    QMimeData text;
    text.setText("A");
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(c.DestList->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// Tab goes from the available list through ">" ">>" "<" "<<" to the chosen
// list, as the eye reads them; Shift+Tab goes back. The chooser is made
// alone and then put into its window, as the windows that use it do.
TEST(TwoListChooser, TabGoesThroughTheButtonsBetweenTheLists)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* c = new TTwoListChooser;
    layout->addWidget(c);
    c->SetLists({"A", "B"}, {false, false}, {"C"}, {false});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    c->SrcList->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->SrcList->hasFocus(); }));
    const std::vector<QWidget*> order{c->SrcList,  c->IncludeBtn, c->IncAllBtn,
                                      c->ExcludeBtn, c->ExcAllBtn, c->DestList};
    for (size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << "Tab " << i;
    }
    for (size_t i = order.size() - 1; i-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << "Shift+Tab to " << i;
    }
}
