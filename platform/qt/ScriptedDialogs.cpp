/*
 * Answers dialog-seam calls from a queue of scripted entries and reports mismatches as GoogleTest
 * failures. The constructor installs the answerer over the seam in force and the destructor
 * reinstalls that one, so answerers nest. Every override packs its arguments into a DialogCall and
 * passes it to take(), which records the call and hands back the front entry only when its kind,
 * and for messages, questions and input boxes its text, fit. Each override turns a missing entry
 * into its Cancel answer.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace pd {

namespace {

// Text for failure messages; file dialogs add the mode, initial folder and preset file so that one
// file dialog can be told from another.
std::string describe(const DialogCall& c)
{
    std::string s = dialogKindName(c.kind);
    s += " \"" + c.text.toStdString() + "\"";
    if (c.kind == DialogKind::File) {
        s += " (";
        s += c.file.mode == FileDialogRequest::Mode::Save ? "save" : "open";
        s += ", initial folder \"" + c.file.initialDir.toStdString() + "\", file \"" +
             c.file.fileName.toStdString() + "\")";
    }
    return s;
}

} // namespace

ScriptedDialogs::ScriptedDialogs(Unscripted unscripted) : unscripted_(unscripted)
{
    previous_ = installDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Restores whichever seam was in force when this answerer was made, before leftovers are
    // reported.
    installDialogs(previous_);
    verifyAndClear();
}

void ScriptedDialogs::verifyAndClear()
{
    for (const Entry& e : queue_)
        ADD_FAILURE() << "Scripted " << dialogKindName(e.kind) << " \"" << e.text.toStdString()
                      << "\" was never shown";
    queue_.clear();
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    // Input boxes and every other kind are left out even though calls_ holds them.
    for (const DialogCall& c : calls_)
        if (c.kind == DialogKind::Message || c.kind == DialogKind::Question)
            out << c.text;
    return out;
}

ScriptedDialogs& ScriptedDialogs::expectMessage(const QString& text)
{
    Entry e; e.kind = DialogKind::Message; e.text = text;
    queue_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectQuestion(const QString& text, Answer answer)
{
    Entry e; e.kind = DialogKind::Question; e.text = text;
    e.answer = answer;
    queue_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectInput(const QString& prompt, std::optional<QString> value)
{
    Entry e; e.kind = DialogKind::Input; e.text = prompt;
    e.value = value;
    queue_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFile(std::optional<QString> path)
{
    // The path is captured by value; a chosen path keeps the request's filter index, while nullopt
    // leaves the default result with ok false.
    return expectFile([path](const FileDialogRequest& r) {
        FileDialogResult res;
        if (path) {
            res.ok = true;
            res.fileName = *path;
            res.filterIndex = r.filterIndex;
        }
        return res;
    });
}

ScriptedDialogs& ScriptedDialogs::expectFile(std::function<FileDialogResult(const FileDialogRequest&)> answer)
{
    Entry e;
    e.kind = DialogKind::File;
    e.fileAnswer = std::move(answer);
    queue_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFolder(std::optional<QString> folder)
{
    Entry e;
    e.kind = DialogKind::Folder;
    e.value = folder;
    queue_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFont(std::optional<QFont> font)
{
    Entry e;
    e.kind = DialogKind::Font;
    e.font = font;
    queue_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectColor(std::optional<QColor> color)
{
    Entry e;
    e.kind = DialogKind::Color;
    e.color = color;
    queue_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrint(bool accept)
{
    Entry e;
    e.kind = DialogKind::Print;
    e.accept = accept;
    queue_.push_back(e);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrinterSetup(bool accept)
{
    Entry e;
    e.kind = DialogKind::PrinterSetup;
    e.accept = accept;
    queue_.push_back(e);
    return *this;
}

std::optional<ScriptedDialogs::Entry> ScriptedDialogs::take(const DialogCall& call)
{
    // Recorded before any check, so calls() lists unscripted and mismatched dialogs too.
    calls_.push_back(call);
    if (queue_.empty()) {
        // In Record mode an empty queue stays silent; in both modes the caller gets its fallback
        // answer.
        if (unscripted_ == Unscripted::Fail)
            ADD_FAILURE() << "Dialog not scripted: " << describe(call);
        return std::nullopt;
    }
    // Copied before the pop, since front() refers into the deque.
    Entry e = queue_.front();
    // Titles of file, folder, font and colour dialogs are never compared, and an empty expected
    // text matches any text.
    bool textChecked = call.kind == DialogKind::Message || call.kind == DialogKind::Question ||
                       call.kind == DialogKind::Input;
    if (e.kind != call.kind || (textChecked && !e.text.isEmpty() && e.text != call.text)) {
        ADD_FAILURE() << "Dialog not as scripted: shown " << describe(call) << ", expected "
                      << dialogKindName(e.kind) << " \"" << e.text.toStdString() << "\"";
        // The mismatched entry is consumed, so later dialogs are compared with the entries after
        // it rather than all failing against this one.
        queue_.pop_front();
        return std::nullopt;
    }
    queue_.pop_front();
    return e;
}

void ScriptedDialogs::message(MessageKind kind, const QString& text, const QString& caption)
{
    DialogCall c;
    c.kind = DialogKind::Message;
    c.messageKind = kind;
    c.text = text;
    c.caption = caption;
    take(c);
}

Answer ScriptedDialogs::question(MessageKind kind, const QString& text, Buttons buttons, const QString& caption)
{
    DialogCall c;
    c.kind = DialogKind::Question;
    c.messageKind = kind;
    c.buttons = buttons;
    c.text = text;
    c.caption = caption;
    auto e = take(c);
    if (!e) {
        // Fallbacks when no entry fits: YesNo gives No, YesNoCancel gives No in Record mode and
        // Cancel in Fail mode, Ok gives Ok and OkCancel gives Cancel.
        if (buttons == Buttons::YesNo || (buttons == Buttons::YesNoCancel && unscripted_ == Unscripted::Record))
            return Answer::No;
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    return e->answer;
}

bool ScriptedDialogs::input(const QString& caption, const QString& prompt, QString& value)
{
    DialogCall c;
    c.kind = DialogKind::Input;
    c.text = prompt;
    c.caption = caption;
    auto e = take(c);
    // An entry scripted with nullopt is a Cancel; value keeps what the caller passed.
    if (!e || !e->value)
        return false;
    value = *e->value;
    return true;
}

FileDialogResult ScriptedDialogs::file(const FileDialogRequest& request)
{
    DialogCall c;
    c.kind = DialogKind::File;
    c.text = request.title;
    c.file = request;
    auto e = take(c);
    if (!e)
        return {};
    // The answer function sees the whole request, so a test can check title, filter or initial
    // folder there.
    return e->fileAnswer(request);
}

bool ScriptedDialogs::folder(const QString& title, QString& folder)
{
    DialogCall c;
    c.kind = DialogKind::Folder;
    c.text = title;
    c.folder = folder;
    auto e = take(c);
    if (!e || !e->value)
        return false;
    folder = *e->value;
    return true;
}

// The colour argument is ignored, so a scripted font dialog never changes the caller's colour.
bool ScriptedDialogs::font(const QString& title, QFont& font, QColor*)
{
    DialogCall c;
    c.kind = DialogKind::Font;
    c.text = title;
    auto e = take(c);
    if (!e || !e->font)
        return false;
    font = *e->font;
    return true;
}

bool ScriptedDialogs::color(const QString& title, QColor& color)
{
    DialogCall c;
    c.kind = DialogKind::Color;
    c.text = title;
    auto e = take(c);
    if (!e || !e->color)
        return false;
    color = *e->color;
    return true;
}

bool ScriptedDialogs::print(QPrinter*)
{
    DialogCall c;
    c.kind = DialogKind::Print;
    auto e = take(c);
    return e && e->accept;
}

bool ScriptedDialogs::printerSetup(QPrinter*)
{
    DialogCall c;
    c.kind = DialogKind::PrinterSetup;
    auto e = take(c);
    return e && e->accept;
}

void ScriptedDialogs::refusedDuringPaint(DialogKind kind, const QString& text)
{
    // Reported in both modes: Record relaxes only unscripted dialogs.
    ADD_FAILURE() << "A " << dialogKindName(kind) << " was asked for during a paint: \"" << text.toStdString()
                  << "\"";
}

} // namespace pd
