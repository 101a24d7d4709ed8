#include "Application.h"

#include "DialogSeam.h"

#include <QEvent>

namespace pd {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        PaintScope painting;
        return QApplication::notify(receiver, event);
    }
    return QApplication::notify(receiver, event);
}

} // namespace pd
