// The command boundary: every exception of a command or menu handler ends in
// one message (none for SilentAbort), never in the event loop; a command
// nobody registered is reported as a programming error. An exception that an
// event handler outside any boundary lets out gets the same one message where
// the event was delivered, and the program goes on.
#include "Commands.h"
#include "GeneralUtils.h"
#include "MainForm.h"
#include "ScriptedDialogs.h"

#include <DbfTable.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

const char* const kTestCommands[] = {"T.Throw", "T.Outer", "T.Inner", "T.Ok", "DM_SaveClick",
                                     "SiteMapForm.SB_CHEMbaseClick"};

class CommandsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const char* c : kTestCommands)
            UnregisterCommand(c);
        CommandHooks() = TCommandHooks{};
    }
};

TEST(SilentAbortTest, IsAStdException)
{
    try {
        throw SilentAbort{};
    } catch (const std::exception& e) {
        SUCCEED();
        return;
    }
    FAIL() << "SilentAbort was not caught as std::exception";
}

TEST_F(CommandsTest, EveryExceptionEndsInOneMessage)
{
    struct Case {
        const char* what;
        std::function<void()> thrower;
        QStringList messages;
    };
    const pd::DbfError tableError("STATIONS.dbf", "bad header");
    const Case cases[] = {
        {"runtime_error", [] { throw std::runtime_error("Disk full"); }, {"Disk full"}},
        {"table error", [&] { throw tableError; }, {QString::fromStdString(tableError.what())}},
        {"silent abort", [] { throw SilentAbort{}; }, {}},
        {"not a std::exception", [] { throw 42; }, {UnexpectedErrorMessage}},
        {"empty what()", [] { throw std::runtime_error(""); }, {UnexpectedErrorMessage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterCommand("T.Throw", c.thrower);
        pd::ScriptedDialogs dlg;
        for (const QString& m : c.messages)
            dlg.expectMessage(m);
        bool ran = true;
        EXPECT_NO_THROW(ran = RunCommand("T.Throw"));
        EXPECT_FALSE(ran);
        EXPECT_EQ(dlg.texts(), c.messages);
    }
    RegisterCommand("T.Ok", [] {});
    EXPECT_TRUE(RunCommand("T.Ok"));
}

TEST_F(CommandsTest, NestedCommandsShowOneMessageAndStop)
{
    QStringList steps;
    RegisterCommand("T.Inner", [&] {
        steps << "inner";
        throw std::runtime_error("Inner failed");
    });
    RegisterCommand("T.Outer", [&] {
        steps << "outer";
        RunCommand("T.Inner");
        steps << "outer after inner";
    });
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("Inner failed");
    EXPECT_FALSE(RunCommand("T.Outer"));
    EXPECT_EQ(steps, (QStringList{"outer", "inner"}));
    EXPECT_EQ(dlg.calls().size(), 1u);
}

TEST_F(CommandsTest, UnregisteredCommandIsReported)
{
    QStringList reported;
    SetUnregisteredCommandHandler([&](const QString& name) { reported << name; });
    pd::ScriptedDialogs dlg;
    EXPECT_FALSE(RunCommand("NobodyRegisteredThis"));
    RegisterCommand("T.Ok", [] {});
    EXPECT_TRUE(RunCommand("T.Ok"));
    SetUnregisteredCommandHandler(
        [](const QString& name) { ADD_FAILURE() << "Command not registered: " << name.toStdString(); });
    EXPECT_EQ(reported, QStringList{"NobodyRegisteredThis"});
    EXPECT_TRUE(dlg.calls().empty());
}

class MenuBoundaryTest : public CommandsTest {
protected:
    void SetUp() override
    {
        form = std::make_unique<TMainForm>();
        MainForm = form.get();
    }
    void TearDown() override
    {
        CommandsTest::TearDown();
        form.reset();
        MainForm = nullptr;
    }
    std::unique_ptr<TMainForm> form;
};

TEST_F(MenuBoundaryTest, MenuHandlersCatchEveryException)
{
    form->SetRDMenuOptions(true);
    const pd::DbfError inUse("PROJECT.dbf", "in use by another program");
    CommandHooks().PM_OpenClick = [&](bool) { throw inUse; };
    CommandHooks().DM_OpenPropertyFile = [](bool) { throw SilentAbort{}; };
    RegisterCommand("DM_SaveClick", [] { throw std::runtime_error("Cannot write Diagram1.krd"); });
    form->SetMenuOptions(true);
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("Cannot write Diagram1.krd").expectMessage(QString::fromStdString(inUse.what()));
    EXPECT_NO_THROW(form->DM_Save->trigger());
    EXPECT_NO_THROW(form->PM_Open->trigger());
    EXPECT_NO_THROW(form->DM_New->trigger());
    EXPECT_EQ(dlg.calls().size(), 2u);
}

TEST_F(MenuBoundaryTest, ItemsWithoutTheirCommandAreNotOffered)
{
    form->SetMenuOptions(true);
    form->SetRDMenuOptions(true);
    ASSERT_TRUE(form->GM_CHEMbase->isEnabled());
    emit form->GlobalMenu->aboutToShow();
    EXPECT_FALSE(form->GM_CHEMbase->isEnabled()) << "the CHEMbase window is not registered";
    emit form->DiagramsMenu->aboutToShow();
    EXPECT_FALSE(form->DM_Save->isEnabled());
    EXPECT_FALSE(form->DM_New->isEnabled());
    EXPECT_TRUE(form->DM_Close->isEnabled()) << "the main window's own items stay";

    RegisterCommand("SiteMapForm.SB_CHEMbaseClick", [] {});
    RegisterCommand("DM_SaveClick", [] {});
    form->GM_CHEMbase->setEnabled(true);
    form->SetRDMenuOptions(true);
    emit form->GlobalMenu->aboutToShow();
    emit form->DiagramsMenu->aboutToShow();
    EXPECT_TRUE(form->GM_CHEMbase->isEnabled());
    EXPECT_TRUE(form->DM_Save->isEnabled());
}

// A widget whose paint handler throws once.
class ThrowingPaint : public QWidget {
public:
    bool armed = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (armed) {
            armed = false;
            throw std::runtime_error("Paint failed");
        }
    }
};

QStringList g_qtWarnings;

TEST(EventDelivery, AnExceptionLeftOutOfAHandlerShowsOneMessageAndTheProgramGoesOn)
{
    g_qtWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            g_qtWarnings << m;
    });
    QWidget window;
    window.show();
    // A slot reached through the event loop (a queued connection): it throws
    // each time but the last. (Only events whose Qt frames hold nothing to
    // free are thrown through here: Qt's own frames are not unwound cleanly.)
    QTimer signaller;
    int calls = 0;
    QObject::connect(&signaller, &QTimer::objectNameChanged, &window, [&] {
        ++calls;
        if (calls == 1)
            throw std::runtime_error("Slot failed");
        if (calls == 2)
            throw SilentAbort{};
        if (calls == 3)
            throw 42;
    }, Qt::QueuedConnection);
    pd::ScriptedDialogs dlg;
    dlg.expectMessage("Slot failed").expectMessage(UnexpectedErrorMessage);
    for (int i = 0; i < 4; ++i) {
        signaller.setObjectName(QString::number(i));
        EXPECT_NO_THROW(QCoreApplication::processEvents());
    }
    EXPECT_EQ(calls, 4);
    dlg.verifyAndClear();

    // A timer's slot, run by the event loop itself.
    dlg.expectMessage("Timer failed");
    QTimer::singleShot(0, &window, [] { throw std::runtime_error("Timer failed"); });
    QCoreApplication::processEvents();
    dlg.verifyAndClear();

    // Inside a command that runs a local event loop: the exception of the
    // event handler is reported there and the command goes on to its end.
    dlg.expectMessage("Inner event failed");
    bool finished = false;
    EXPECT_TRUE(RunAtCommandBoundary([&] {
        QEventLoop loop;
        QTimer::singleShot(0, &window, [] { throw std::runtime_error("Inner event failed"); });
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        finished = true;
    }));
    EXPECT_TRUE(finished);
    dlg.verifyAndClear();

    // A paint: no message box inside it; the message comes once the loop is back.
    auto* painter = new ThrowingPaint;
    painter->setParent(&window);
    painter->resize(50, 50);
    painter->show();
    dlg.clearCalls();
    dlg.expectMessage("Paint failed");
    EXPECT_NO_THROW(painter->repaint());
    EXPECT_TRUE(dlg.texts().isEmpty()) << dlg.texts().join('|').toStdString();
    QCoreApplication::processEvents();
    dlg.verifyAndClear();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_qtWarnings.isEmpty()) << g_qtWarnings.join('\n').toStdString();
}

} // namespace
