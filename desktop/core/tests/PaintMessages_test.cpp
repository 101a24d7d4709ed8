#include "PaintMessages.h"

#include "GeneralUtils.h"
#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QObject>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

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
