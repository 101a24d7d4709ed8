#pragma once
// Key presses taken on their way to any widget of the program (a filter on
// the application), and the rules of the buttons in every window: Return and
// Enter press the focused push or tool button, and no push button is an
// auto-default one (Return elsewhere presses only a marked default button).

#include <QObject>

#include <functional>
#include <initializer_list>

class QKeyEvent;
class QWidget;

class TKeyPressFilter : public QObject {
public:
    // `take` sees every key press with its receiver; true takes the key.
    TKeyPressFilter(QObject* parent, std::function<bool(QObject*, QKeyEvent*)> take);
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    std::function<bool(QObject*, QKeyEvent*)> take_;
};

// Tab goes through `widgets` in the order given (Shift+Tab back).
void TabChain(std::initializer_list<QWidget*> widgets);
