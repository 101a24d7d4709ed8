/*
 * Routes every program dialog through a replaceable DialogSeam. Each public call first checks
 * whether a PaintScope is open on this thread. If so, it reports through refusedDuringPaint and
 * returns a refusal value instead of showing anything. Otherwise it forwards to dialogs(), which
 * is the installed seam or else one shared RealDialogs built on Qt widgets. Real dialogs take as
 * parent the widget given to setDialogParent. Helpers turn Windows-style filter strings into Qt
 * name filters and pick captions and icons.
 */
#include "DialogSeam.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QDir>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QtGlobal>

#include <algorithm>

namespace pd {

namespace {

// Built on first use and shared by every call that finds no seam installed.
RealDialogs& realDialogs()
{
    static RealDialogs real;
    return real;
}

// Null means the real dialogs are used.
DialogSeam* g_seam = nullptr;
// A QPointer becomes null when its widget is destroyed, so dialogParent never hands out a dead
// widget.
QPointer<QWidget> g_parent;
// A depth rather than a flag, so nested paints are counted. Each thread has its own.
thread_local int g_paintDepth = 0;

QString captionOr(const QString& caption)
{
    // An empty caption falls back to the application name, which may itself be empty.
    if (!caption.isEmpty())
        return caption;
    QString app = QCoreApplication::applicationName();
    return app;
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    // Reached only for a value outside the enum.
    return QMessageBox::NoIcon;
}

// The answer when a question cannot be shown: Ok for Ok alone, No for YesNo, Cancel otherwise.
// This matches what Escape gives in RealDialogs::question.
Answer refusedAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    default: return Answer::Cancel;
    }
}

} // namespace

const char* dialogKindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Message: return "message";
    case DialogKind::Question: return "question";
    case DialogKind::Input: return "input box";
    case DialogKind::File: return "file dialog";
    case DialogKind::Folder: return "folder dialog";
    case DialogKind::Font: return "font dialog";
    case DialogKind::Color: return "colour dialog";
    case DialogKind::Print: return "print dialog";
    case DialogKind::PrinterSetup: return "printer setup dialog";
    }
    // For a value outside the enum.
    return "dialog";
}

// Pairs of description and patterns: "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and
// "All (*.*)". A trailing description without patterns is dropped by the i + 1 bound.
QStringList qtNameFilters(const QString& windowsFilter)
{
    QStringList out;
    const QStringList parts = windowsFilter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        QStringList patterns;
        // Empty and blank patterns are dropped, so "*.x; ;" gives just "*.x".
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            QString t = p.trimmed();
            if (!t.isEmpty())
                patterns << t;
        }
        out << QStringLiteral("%1 (%2)").arg(desc, patterns.join(' '));
    }
    return out;
}

DialogSeam::~DialogSeam() = default;

void DialogSeam::refusedDuringPaint(DialogKind kind, const QString& text)
{
    // Only logged; the caller returns its refusal value.
    qCritical("pd: a %s was asked for during a paint and was not shown: %s", dialogKindName(kind),
              qPrintable(text));
}

// ---- Real dialogs -----------------------------------------------------------

void RealDialogs::message(MessageKind kind, const QString& text, const QString& caption)
{
    QMessageBox box(iconOf(kind), caption, text, QMessageBox::Ok, dialogParent());
    box.exec();
}

Answer RealDialogs::question(MessageKind kind, const QString& text, Buttons buttons, const QString& caption)
{
    // Each of the four button sets maps to its Qt buttons.
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    QMessageBox box(iconOf(kind), caption, text, set, dialogParent());
    // Escape gives the same answer as a refusal during paint.
    if (buttons == Buttons::YesNoCancel || buttons == Buttons::OkCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons == Buttons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // A box closed any other way gives No for YesNo and Cancel for every other set, Ok alone
    // included.
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

bool RealDialogs::input(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    // value is both the starting text and the result; it is left alone on cancel.
    QString v = QInputDialog::getText(dialogParent(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

// Columns wide enough for a size and a date, whatever the state Qt restored.
static void fitFileDialogColumns(QFileDialog& dlg)
{
    // The detail view's columns: name, size, type, date modified.
    auto* view = dlg.findChild<QTreeView*>("treeView");
    // The child is found by object name; without it the dialog keeps its sizes.
    if (!view)
        return;
    const QFontMetrics fm(view->font());
    const int pad = 3 * fm.averageCharWidth();
    QHeaderView* header = view->header();
    header->setMinimumSectionSize(fm.horizontalAdvance("Size") + pad);
    // Widths are measured from sample text in the view's own font, so they follow the font and,
    // for the date, the locale.
    const int size = fm.horizontalAdvance("999.99 KiB") + pad;
    const int type = fm.horizontalAdvance("File Folder") + pad;
    // A fixed date and time, printed in the locale's short format, sizes the date column.
    const QString sampleDate = QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    const int date = fm.horizontalAdvance(sampleDate) + pad;
    // std::max lets sections only grow, keeping any wider width Qt restored.
    header->resizeSection(1, std::max(header->sectionSize(1), size));
    header->resizeSection(2, std::max(header->sectionSize(2), type));
    header->resizeSection(3, std::max(header->sectionSize(3), date));
    // The name column is at least 32 'n' characters wide.
    header->resizeSection(0, std::max(header->sectionSize(0), fm.horizontalAdvance(QString(32, 'n'))));
    // The dialog grows to the header's length plus 220 and at least 420 high, and is never shrunk.
    dlg.resize(std::max(dlg.width(), header->length() + 220), std::max(dlg.height(), 420));
}

FileDialogResult RealDialogs::file(const FileDialogRequest& r)
{
    QFileDialog dlg(dialogParent(), r.title);
    // Qt's own dialog is used, since the native one has no child tree view for
    // fitFileDialogColumns to reach.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setAcceptMode(r.mode == FileDialogRequest::Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Overwrite confirmation is on exactly when overwritePrompt is set.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
    const QStringList filters = qtNameFilters(r.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // filterIndex is 1-based and clamped: 0 selects the first filter, and 5 with three filters
        // selects the third.
        int idx = qBound(1, r.filterIndex, int(filters.size()));
        dlg.selectNameFilter(filters[idx - 1]);
    }
    if (!r.defaultExt.isEmpty())
        dlg.setDefaultSuffix(r.defaultExt);
    QString dir = r.initialDir;
    QFileInfo preset(r.fileName);
    // An absolute preset file name replaces initialDir with its own folder; a relative one only
    // gives the selected name.
    if (!r.fileName.isEmpty() && preset.isAbsolute()) {
        dir = preset.absolutePath();
    }
    // A folder that does not exist is ignored, and the dialog keeps its own start.
    if (!dir.isEmpty() && QDir(dir).exists())
        dlg.setDirectory(dir);
    if (!r.fileName.isEmpty())
        dlg.selectFile(preset.fileName());
    if (!r.acceptLabel.isEmpty())
        dlg.setLabelText(QFileDialog::Accept, r.acceptLabel);
    fitFileDialogColumns(dlg);
    FileDialogResult res;
    // Cancel or an empty selection returns the result as default-constructed.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return res;
    res.ok = true;
    // cleanPath drops repeated separators and "." parts.
    res.fileName = QDir::cleanPath(dlg.selectedFiles().first());
    // A filter not in the list gives indexOf -1, hence 0, which is raised to 1.
    res.filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    if (res.filterIndex < 1)
        res.filterIndex = 1;
    return res;
}

bool RealDialogs::folder(const QString& title, QString& folder)
{
    // An empty result means the dialog was cancelled, and folder is left as it was.
    QString chosen = QFileDialog::getExistingDirectory(dialogParent(), title, folder,
                                                       QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

bool RealDialogs::font(const QString& title, QFont& font, QColor* color)
{
    // Without a colour to edit, the plain font dialog is enough.
    if (!color) {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, font, dialogParent(), title, QFontDialog::DontUseNativeDialog);
        if (ok)
            font = f;
        return ok;
    }
    // The font dialog with a colour choice, as the platform's font dialog has.
    QDialog dlg(dialogParent());
    dlg.setWindowTitle(title.isEmpty() ? QStringLiteral("Font") : title);
    // Embedded as a child without buttons (Qt::Widget, NoButtons), so only the outer dialog's OK
    // and Cancel close it.
    auto* fontPart = new QFontDialog(font, &dlg);
    fontPart->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
    fontPart->setWindowFlags(Qt::Widget);
    // A copy, so Cancel leaves *color untouched. The lambdas hold it by reference, which is valid
    // because exec runs inside this scope.
    QColor chosen = *color;
    auto* colourButton = new QPushButton(QStringLiteral("&Color..."), &dlg);
    auto showColour = [&] {
        QPixmap swatch(16, 16);
        swatch.fill(chosen);
        colourButton->setIcon(QIcon(swatch));
    };
    showColour();
    QObject::connect(colourButton, &QPushButton::clicked, &dlg, [&] {
        // An invalid colour (cancelled) keeps the previous choice.
        QColor c = QColorDialog::getColor(chosen, &dlg, QString(), QColorDialog::DontUseNativeDialog);
        if (c.isValid()) {
            chosen = c;
            showColour();
        }
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(colourButton);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(fontPart);
    layout->addLayout(row);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Font and colour are written back only after OK.
    font = fontPart->currentFont();
    *color = chosen;
    return true;
}

bool RealDialogs::color(const QString& title, QColor& color)
{
    // An invalid colour means the dialog was cancelled.
    QColor c = QColorDialog::getColor(color, dialogParent(), title, QColorDialog::DontUseNativeDialog);
    if (!c.isValid())
        return false;
    color = c;
    return true;
}

bool RealDialogs::print(QPrinter* printer)
{
    QPrintDialog dlg(printer, dialogParent());
    return dlg.exec() == QDialog::Accepted;
}

bool RealDialogs::printerSetup(QPrinter* printer)
{
    QPageSetupDialog dlg(printer, dialogParent());
    return dlg.exec() == QDialog::Accepted;
}

// ---- Seam selection ---------------------------------------------------------

DialogSeam& dialogs()
{
    // An installed seam takes over every dialog, real ones included.
    return g_seam ? *g_seam : realDialogs();
}

// Returns the previous seam so the caller can put it back; installing nullptr restores the real
// dialogs.
DialogSeam* installDialogs(DialogSeam* seam)
{
    DialogSeam* prev = g_seam;
    g_seam = seam;
    return prev;
}

void setDialogParent(QWidget* parent) { g_parent = parent; }
// Null when no parent was set or it has been destroyed.
QWidget* dialogParent() { return g_parent.data(); }

// Each scope raises the depth for its lifetime, so it must live on the stack across the paint.
PaintScope::PaintScope() { ++g_paintDepth; }
PaintScope::~PaintScope() { --g_paintDepth; }
bool insidePaint() { return g_paintDepth > 0; }

// ---- Program calls ----------------------------------------------------------

void showMessage(const QString& text) { showInformation(text); }

void showInformation(const QString& text, const QString& caption)
{
    // The refusal shows nothing; the function just returns.
    if (insidePaint())
        return dialogs().refusedDuringPaint(DialogKind::Message, text);
    dialogs().message(MessageKind::Information, text, captionOr(caption));
}

void showWarning(const QString& text, const QString& caption)
{
    if (insidePaint())
        return dialogs().refusedDuringPaint(DialogKind::Message, text);
    dialogs().message(MessageKind::Warning, text, captionOr(caption));
}

void showError(const QString& text, const QString& caption)
{
    if (insidePaint())
        return dialogs().refusedDuringPaint(DialogKind::Message, text);
    dialogs().message(MessageKind::Error, text, captionOr(caption));
}

Answer ask(MessageKind kind, const QString& text, Buttons buttons, const QString& caption)
{
    if (insidePaint()) {
        dialogs().refusedDuringPaint(DialogKind::Question, text);
        // The same answer Escape would give in a shown box.
        return refusedAnswer(buttons);
    }
    return dialogs().question(kind, text, buttons, captionOr(caption));
}

Answer askYesNo(const QString& text, const QString& caption)
{
    return ask(MessageKind::Confirmation, text, Buttons::YesNo, caption);
}

Answer askYesNoCancel(const QString& text, const QString& caption)
{
    return ask(MessageKind::Confirmation, text, Buttons::YesNoCancel, caption);
}

Answer askOkCancel(const QString& text, const QString& caption)
{
    return ask(MessageKind::Confirmation, text, Buttons::OkCancel, caption);
}

bool inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    if (insidePaint()) {
        dialogs().refusedDuringPaint(DialogKind::Input, prompt);
        // Refused like a cancel, and value is left as it was.
        return false;
    }
    return dialogs().input(captionOr(caption), prompt, value);
}

FileDialogResult fileDialog(const FileDialogRequest& request)
{
    if (insidePaint()) {
        dialogs().refusedDuringPaint(DialogKind::File, request.title);
        // An empty result, as when cancelled.
        return {};
    }
    return dialogs().file(request);
}

bool selectFolder(const QString& title, QString& folder)
{
    if (insidePaint()) {
        dialogs().refusedDuringPaint(DialogKind::Folder, title);
        return false;
    }
    return dialogs().folder(title, folder);
}

bool fontDialog(QFont& font, QColor* color, const QString& title)
{
    if (insidePaint()) {
        dialogs().refusedDuringPaint(DialogKind::Font, title);
        return false;
    }
    return dialogs().font(title, font, color);
}

bool colorDialog(QColor& color, const QString& title)
{
    if (insidePaint()) {
        dialogs().refusedDuringPaint(DialogKind::Color, title);
        return false;
    }
    return dialogs().color(title, color);
}

bool printDialog(QPrinter* printer)
{
    if (insidePaint()) {
        dialogs().refusedDuringPaint(DialogKind::Print, {});
        return false;
    }
    return dialogs().print(printer);
}

bool printerSetupDialog(QPrinter* printer)
{
    if (insidePaint()) {
        dialogs().refusedDuringPaint(DialogKind::PrinterSetup, {});
        return false;
    }
    return dialogs().printerSetup(printer);
}

bool FileDialog::execute()
{
    // On success the chosen name and filter go back into request, so the next execute starts from
    // them.
    FileDialogResult r = fileDialog(request);
    if (!r.ok)
        return false;
    request.fileName = r.fileName;
    request.filterIndex = r.filterIndex;
    return true;
}

} // namespace pd
