// Preloaded into the program folder's KALDORIN by the start test. Once the
// main window offers an item whose command the window library registers
// (Global > CHEMbase), it says so and closes the main window, so the program
// ends through its own exit path. Ends the process with 1 when that does not
// happen within the time limit.
#include "Commands.h"
#include "MainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kLimitMs = 120000;

void WatchForWindowCommands()
{
    auto* poll = new QTimer(QCoreApplication::instance());
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock] {
        QAction* item = MainForm ? MainForm->findChild<QAction*>(QStringLiteral("GM_CHEMbase")) : nullptr;
        if (item && item->isEnabled() && HasCommand(QStringLiteral("SiteMapForm.SB_CHEMbaseClick"))) {
            std::printf("KALDORIN started: Global > CHEMbase can be chosen after %lld ms\n",
                        static_cast<long long>(clock->elapsed()));
            std::fflush(stdout);
            poll->stop();
            delete clock;
            MainForm->close();
            return;
        }
        if (clock->elapsed() > kLimitMs) {
            std::fprintf(stderr, "KALDORIN started, but Global > CHEMbase could not be chosen within %d s\n",
                         kLimitMs / 1000);
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForWindowCommands)
