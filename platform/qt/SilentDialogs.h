#pragma once
// An answerer for the dialog seam that shows nothing: it counts the messages
// (and the dialogs refused during a paint) and answers every question with No,
// or Cancel where No is not offered (Ok where that is the only button); every
// other dialog is cancelled. For programs that feed outside bytes to readers.

#include "DialogSeam.h"

namespace pd {

class SilentDialogs : public DialogSeam {
public:
    int Messages = 0;
    void message(MessageKind, const QString&, const QString&) override { ++Messages; }
    Answer question(MessageKind, const QString&, Buttons buttons, const QString&) override
    {
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No;
    }
    bool input(const QString&, const QString&, QString&) override { return false; }
    FileDialogResult file(const FileDialogRequest&) override { return {}; }
    bool folder(const QString&, QString&) override { return false; }
    bool font(const QString&, QFont&, QColor*) override { return false; }
    bool color(const QString&, QColor&) override { return false; }
    bool print(QPrinter*) override { return false; }
    bool printerSetup(QPrinter*) override { return false; }
    void refusedDuringPaint(DialogKind, const QString&) override { ++Messages; }
};

} // namespace pd
