#pragma once
// Any Qt warning fails the running test while a FailOnQtWarnings lives (but
// the offscreen platform's note that it cannot propagate size hints).

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

class FailOnQtWarnings {
public:
    FailOnQtWarnings() { previous_ = qInstallMessageHandler(&Handler); }
    ~FailOnQtWarnings() { qInstallMessageHandler(previous_); }
    FailOnQtWarnings(const FailOnQtWarnings&) = delete;
    FailOnQtWarnings& operator=(const FailOnQtWarnings&) = delete;

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("propagateSizeHints")))
            ADD_FAILURE() << "Qt warning: " << message.toStdString();
        if (previous_)
            previous_(type, context, message);
    }
    static inline QtMessageHandler previous_ = nullptr;
};
