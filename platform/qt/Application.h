#pragma once
// The program's QApplication: marks every paint event as painting (see
// pd::PaintScope), so no dialog can be opened from inside a paint.

#include <QApplication>

namespace pd {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace pd
