// Linked into a program built for the start-up benchmark: at the end of the
// first paint of its main window (the first top-level QMainWindow painted) it
// writes the monotonic clock in nanoseconds to standard output and ends the
// process. Nothing else of the program changes.
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QObject>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen && event->type() == QEvent::Paint) {
            auto* window = qobject_cast<QMainWindow*>(watched);
            if (window && window->isWindow()) {
                seen = true;
                // Queued: runs once the whole window (menus, children) is painted and flushed.
                QMetaObject::invokeMethod(this, [] { report(); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    static void report()
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
        std::fflush(stdout);
        std::_Exit(0);
    }
    bool seen = false;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
