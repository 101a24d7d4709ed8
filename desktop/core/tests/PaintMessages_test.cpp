#include "PaintMessages.h"

#include "GeneralUtils.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QObject>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(PaintMessages, CollectedWhileAScopeIsOpen)
{
    pd::ScriptedDialogs dlg;
    TPaintMessages outer, inner;
    {
        TPaintMessageScope a(outer);
        ShowMessage("one");
        {
            TPaintMessageScope b(inner);
            ShowMessage("two");
        }
        ShowMessage("three");
        ShowMessage("one");
    }
    EXPECT_EQ(outer.Pending(), (QStringList{"one", "three"}));
    EXPECT_EQ(inner.Pending(), (QStringList{"two"}));
    EXPECT_EQ(ActivePaintMessages(), nullptr);
    EXPECT_TRUE(dlg.calls().empty());
    // Without a scope a message is shown at once.
    dlg.expectMessage("direct");
    ShowMessage("direct");
}

TEST(PaintMessages, EachTextOnceUntilTheDataChange)
{
    pd::ScriptedDialogs dlg;
    TPaintMessages m;
    auto paint = [&m](const QStringList& texts) {
        TPaintMessageScope s(m);
        for (const QString& t : texts)
            ShowMessage(t);
    };
    dlg.expectMessage("bad").expectMessage("worse");
    paint({"bad", "worse", "bad"});
    m.ShowPending();
    dlg.verifyAndClear();
    paint({"bad", "worse"});
    m.ShowPending();
    EXPECT_TRUE(m.Pending().isEmpty());
    dlg.verifyAndClear();
    m.MarkChanged();
    dlg.expectMessage("bad");
    paint({"bad"});
    m.ShowPending();
}

namespace {
// A widget that reports a message at every paint, the way a chart box does.
class TalkingBox : public QWidget {
public:
    TPaintMessages messages;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        ++paints;
        {
            TPaintMessageScope s(messages);
            ShowMessage("from the paint");
        }
        messages.ShowPendingLater(this);
    }
};
} // namespace

TEST(PaintMessages, ShownAfterThePaintNotInside)
{
    pd::ScriptedDialogs dlg;
    auto box = std::make_unique<TalkingBox>();
    box->resize(50, 50);
    box->grab();
    EXPECT_EQ(box->paints, 1);
    EXPECT_TRUE(dlg.calls().empty());  // nothing inside the paint
    dlg.expectMessage("from the paint");
    QCoreApplication::processEvents();
    dlg.verifyAndClear();
    box->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.calls().size(), 1u);
    // The box is gone before the event loop runs: nothing is shown.
    box->messages.MarkChanged();
    box->grab();
    box.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.calls().size(), 1u);
}

// A message that no test scripted fails the running test at once with its
// text, and the code goes on, instead of a message box waiting for a click.
// A box shown all the same is closed after a while, so that the test ends.
TEST(PaintMessages, AnUnscriptedMessageFailsTheTestAtOnce)
{
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    closer.start(500);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        ShowMessage("Nobody scripted this");
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("message \"Nobody scripted this\""),
              std::string::npos)
        << failures.GetTestPartResult(0).message();
}
