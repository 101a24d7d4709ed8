#pragma once
// A scripted answerer for the dialog seam, for tests. Each expected dialog is
// queued with its answer; every dialog the code opens takes the next entry.
// A dialog that is not scripted, or of another kind or text than the next
// entry, fails the running test (GoogleTest) with the text shown, and gets a
// Cancel/No answer. Entries left over fail the test when the answerer ends.
//
//   pd::ScriptedDialogs dlg;                 // installed until it goes out of scope
//   dlg.expectQuestion("Overwrite X.PRJ?", pd::Answer::No)
//      .expectFile("/tmp/x/y.prj")
//      .expectMessage("Y.PRJ could not be found.");
//
// Made with Unscripted::Record, it records dialogs that are not scripted
// without failing (questions get No where offered, other dialogs Cancel), for
// tests that compare texts() afterwards.

#include "DialogSeam.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace pd {

struct DialogCall {
    DialogKind kind = DialogKind::Message;
    MessageKind messageKind = MessageKind::Information;
    Buttons buttons = Buttons::Ok;
    QString text;        // message or question text, input prompt, dialog title
    QString caption;
    FileDialogRequest file;   // for file dialogs
    QString folder;           // initial folder of a folder dialog
};

class ScriptedDialogs : public DialogSeam {
public:
    enum class Unscripted { Fail, Record };
    explicit ScriptedDialogs(Unscripted unscripted = Unscripted::Fail);
    ~ScriptedDialogs() override;

    // An empty text accepts any text; otherwise the text must match exactly.
    ScriptedDialogs& expectMessage(const QString& text = {});
    ScriptedDialogs& expectQuestion(const QString& text, Answer answer);
    ScriptedDialogs& expectInput(const QString& prompt, std::optional<QString> value);
    // A file dialog answered with `path`, or cancelled (std::nullopt).
    ScriptedDialogs& expectFile(std::optional<QString> path);
    // A file dialog answered by a function of the request (may check it).
    ScriptedDialogs& expectFile(std::function<FileDialogResult(const FileDialogRequest&)> answer);
    ScriptedDialogs& expectFolder(std::optional<QString> folder);
    ScriptedDialogs& expectFont(std::optional<QFont> font);
    ScriptedDialogs& expectColor(std::optional<QColor> color);
    ScriptedDialogs& expectPrint(bool accept);
    ScriptedDialogs& expectPrinterSetup(bool accept);

    // Every dialog opened so far, in order, scripted or not.
    const std::vector<DialogCall>& calls() const { return calls_; }
    // The texts of the messages and questions shown so far.
    QStringList texts() const;
    std::size_t pending() const { return queue_.size(); }
    // Forgets the dialogs opened so far (calls() and texts() start afresh).
    void clearCalls() { calls_.clear(); }
    // Fails the running test for entries not consumed, then drops them.
    void verifyAndClear();

    void message(MessageKind kind, const QString& text, const QString& caption) override;
    Answer question(MessageKind kind, const QString& text, Buttons buttons, const QString& caption) override;
    bool input(const QString& caption, const QString& prompt, QString& value) override;
    FileDialogResult file(const FileDialogRequest& request) override;
    bool folder(const QString& title, QString& folder) override;
    bool font(const QString& title, QFont& font, QColor* color) override;
    bool color(const QString& title, QColor& color) override;
    bool print(QPrinter* printer) override;
    bool printerSetup(QPrinter* printer) override;
    void refusedDuringPaint(DialogKind kind, const QString& text) override;

private:
    struct Entry {
        DialogKind kind = DialogKind::Message;
        QString text;
        Answer answer = Answer::Ok;
        std::optional<QString> value;
        std::function<FileDialogResult(const FileDialogRequest&)> fileAnswer;
        std::optional<QFont> font;
        std::optional<QColor> color;
        bool accept = false;
    };
    // The next entry when it fits the call; otherwise fails the test.
    std::optional<Entry> take(const DialogCall& call);

    std::deque<Entry> queue_;
    std::vector<DialogCall> calls_;
    DialogSeam* previous_ = nullptr;
    Unscripted unscripted_ = Unscripted::Fail;
};

} // namespace pd
