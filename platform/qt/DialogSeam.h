#pragma once
// Every dialog of the desktop program goes through one seam: message boxes,
// questions, input boxes, file and folder dialogs, font, colour, print and
// printer-setup dialogs. The program calls the free functions below; a test
// installs a scripted answerer (ScriptedDialogs.h) in place of the real dialogs.
//
// Filters use the Windows form "Desc|*.ext|Desc2|*.a; *.b".
// No dialog is ever shown while a widget paints: a call made during a paint is
// refused (it answers Cancel/No) and reported.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace pd {

enum class MessageKind { Information, Warning, Error, Confirmation };

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

enum class Answer { Ok, Cancel, Yes, No };

enum class DialogKind { Message, Question, Input, File, Folder, Font, Color, Print, PrinterSetup };

const char* dialogKindName(DialogKind kind);

struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QString defaultExt;       // without the dot, e.g. "prj"
    QString filter;           // Windows form "Desc|*.ext|..."
    int filterIndex = 1;      // 1-based, as on Windows
    QString initialDir;
    QString fileName;         // preset name (may be a bare name or a full path)
    bool overwritePrompt = false;
    bool fileMustExist = false;
    QString acceptLabel;      // text of the accept button; empty for the dialog's own
};

struct FileDialogResult {
    bool ok = false;
    QString fileName;         // full path when ok
    int filterIndex = 1;
};

// Turns "Desc|*.a; *.b|All|*.*" into Qt name filters ("Desc (*.a *.b)", ...).
QStringList qtNameFilters(const QString& windowsFilter);

class DialogSeam {
public:
    virtual ~DialogSeam();
    virtual void message(MessageKind kind, const QString& text, const QString& caption) = 0;
    virtual Answer question(MessageKind kind, const QString& text, Buttons buttons, const QString& caption) = 0;
    // True with the typed value on OK; false (value untouched) on Cancel.
    virtual bool input(const QString& caption, const QString& prompt, QString& value) = 0;
    virtual FileDialogResult file(const FileDialogRequest& request) = 0;
    // True with the chosen folder; `folder` holds the initial folder on entry.
    virtual bool folder(const QString& title, QString& folder) = 0;
    // With a colour given, the dialog offers the colour too.
    virtual bool font(const QString& title, QFont& font, QColor* color) = 0;
    virtual bool color(const QString& title, QColor& color) = 0;
    virtual bool print(QPrinter* printer) = 0;
    virtual bool printerSetup(QPrinter* printer) = 0;
    // Called instead of the dialog when one is asked for during a paint.
    virtual void refusedDuringPaint(DialogKind kind, const QString& text);
};

// The real dialogs (Qt widgets, never the native file dialog).
class RealDialogs : public DialogSeam {
public:
    void message(MessageKind kind, const QString& text, const QString& caption) override;
    Answer question(MessageKind kind, const QString& text, Buttons buttons, const QString& caption) override;
    bool input(const QString& caption, const QString& prompt, QString& value) override;
    FileDialogResult file(const FileDialogRequest& request) override;
    bool folder(const QString& title, QString& folder) override;
    bool font(const QString& title, QFont& font, QColor* color) override;
    bool color(const QString& title, QColor& color) override;
    bool print(QPrinter* printer) override;
    bool printerSetup(QPrinter* printer) override;
};

// The seam in force (the real dialogs unless a test installed another one).
DialogSeam& dialogs();
// Installs `seam` (nullptr restores the real dialogs); returns the previous one.
DialogSeam* installDialogs(DialogSeam* seam);

// The parent of the dialogs (the main window); may be null.
void setDialogParent(QWidget* parent);
QWidget* dialogParent();

// Paint tracking: a PaintScope marks the code inside as painting. pd::Application
// opens one around every paint event, so widgets need nothing of their own.
class PaintScope {
public:
    PaintScope();
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
};
bool insidePaint();

// ---- The calls the program makes ------------------------------------------
// A caption left empty becomes the application's name.
void showMessage(const QString& text);                        // information box, OK
void showInformation(const QString& text, const QString& caption = {});
void showWarning(const QString& text, const QString& caption = {});
void showError(const QString& text, const QString& caption = {});
Answer askYesNo(const QString& text, const QString& caption = {});
Answer askYesNoCancel(const QString& text, const QString& caption = {});
Answer askOkCancel(const QString& text, const QString& caption = {});
Answer ask(MessageKind kind, const QString& text, Buttons buttons, const QString& caption = {});
bool inputQuery(const QString& caption, const QString& prompt, QString& value);
FileDialogResult fileDialog(const FileDialogRequest& request);
bool selectFolder(const QString& title, QString& folder);
bool fontDialog(QFont& font, QColor* color = nullptr, const QString& title = {});
bool colorDialog(QColor& color, const QString& title = {});
bool printDialog(QPrinter* printer);
bool printerSetupDialog(QPrinter* printer);

// A common file dialog component: keeps its settings between runs, as the
// dialogs on the main window do.
class FileDialog {
public:
    explicit FileDialog(FileDialogRequest::Mode mode = FileDialogRequest::Mode::Open) { request.mode = mode; }
    FileDialogRequest request;
    // Runs the dialog through the seam; on OK sets request.fileName (full path)
    // and request.filterIndex.
    bool execute();
    QString fileName() const { return request.fileName; }
};

} // namespace pd
