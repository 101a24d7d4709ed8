#include "Application.h"

#include "DialogSeam.h"

#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace pd {

namespace {

Application::ExceptionHandler& exceptionHandler()
{
    static Application::ExceptionHandler handler;
    return handler;
}

void report(const std::exception_ptr& e)
{
    try {
        if (exceptionHandler()) {
            exceptionHandler()(e);
            return;
        }
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        std::fprintf(stderr, "Exception in an event handler: %s\n", x.what());
    } catch (...) {
        std::fprintf(stderr, "Exception in an event handler\n");
    }
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

void Application::setExceptionHandler(ExceptionHandler handler)
{
    exceptionHandler() = std::move(handler);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    const bool paint = event->type() == QEvent::Paint;
    try {
        if (paint) {
            PaintScope painting;
            return QApplication::notify(receiver, event);
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        // No message box inside a paint: it is shown once the event loop is back.
        if (paint || insidePaint())
            QTimer::singleShot(0, this, [e] { report(e); });
        else
            report(e);
        return true;  // the handler ran and failed: the event is not offered again
    }
}

} // namespace pd
