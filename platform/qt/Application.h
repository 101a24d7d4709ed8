#pragma once
// The program's QApplication: marks every paint event as painting (see
// pd::PaintScope), so no dialog can be opened from inside a paint, and is the
// last resort for an exception that an event handler lets out: the exception
// goes to the handler set below and the program goes on.

#include <QApplication>

#include <exception>
#include <functional>

namespace pd {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Receives an exception that escaped the delivery of an event (after a
    // paint, once the event loop is back). Without one the exception is
    // reported on stderr only.
    using ExceptionHandler = std::function<void(std::exception_ptr)>;
    static void setExceptionHandler(ExceptionHandler handler);
};

} // namespace pd
