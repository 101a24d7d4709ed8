#pragma once
// Key presses taken on their way to any widget of the program (a filter on
// the application), and the rule it serves in every window: Return and Enter
// press the focused push or tool button.

#include <QObject>

#include <functional>

class QKeyEvent;

class TKeyPressFilter : public QObject {
public:
    // `take` sees every key press with its receiver; true takes the key.
    TKeyPressFilter(QObject* parent, std::function<bool(QObject*, QKeyEvent*)> take);
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    std::function<bool(QObject*, QKeyEvent*)> take_;
};
