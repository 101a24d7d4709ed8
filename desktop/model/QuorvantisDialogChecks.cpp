/*
 * Attaches entry checks to the line edits of the model dialogs. Each registered box gets a TBox
 * holding its edit and the text it had when entered, refreshed by an event filter on focus-in.
 * Number boxes are checked while typing and on leaving, text boxes only on leaving, and a refusal
 * puts the old text back. A single counter, `checking`, is raised by TChecking during a check and
 * by TQuiet, so that no check starts inside another or while a dialog closes.
 */
#include "QuorvantisDialogChecks.h"

#include "CheckOnLeaving.h"
#include "GeneralUtils.h"
#include "PaintMessages.h"
#include "QuorvantisUtils.h"

#include <CaseFile.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

// Set while a check runs or shows its message: a focus change it causes runs
// no other check.
int checking = 0;

struct TChecking {
    TChecking() { ++checking; }
    ~TChecking() { --checking; }
};

class TEnterFilter : public QObject {
public:
    TEnterFilter(QLineEdit* edit, QString& oldText) : QObject(edit), edit_(edit), oldText_(oldText) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // This saved text is what a later refusal restores and what marks a box as unchanged; it
        // is not taken while a check moves the focus.
        if (watched == edit_ && event->type() == QEvent::FocusIn && checking == 0)
            SaveEditText(edit_, oldText_);
        return false;
    }

private:
    QLineEdit* edit_;
    QString& oldText_;
};

} // namespace

struct TModelEditChecks::TBox {
    QLineEdit* Edit = nullptr;
    QString OldText;
};

TModelEditChecks::TQuiet::TQuiet()
{
    ++checking;
}

TModelEditChecks::TQuiet::~TQuiet()
{
    --checking;
}

TModelEditChecks::TModelEditChecks() = default;
TModelEditChecks::~TModelEditChecks() = default;

TModelEditChecks::TBox& TModelEditChecks::Add(QLineEdit* edit)
{
    // Each TBox is held through unique_ptr so its address stays fixed as boxes_ grows; the filter
    // and the check lambdas keep references to it.
    boxes_.push_back(std::make_unique<TBox>());
    TBox& box = *boxes_.back();
    box.Edit = edit;
    box.OldText = edit->text();
    // The filter is a child of the edit and is deleted with it.
    edit->installEventFilter(new TEnterFilter(edit, box.OldText));
    return box;
}

namespace {

template <class Validate, class Typing>
void AddNumberBox(TModelEditChecks::TBox& box, bool zeroNotAllowed, bool nonNegative,
                  TModelEditChecks::TAccepted accepted, Validate validate, Typing typing)
{
    QLineEdit* edit = box.Edit;
    // textEdited comes only from user typing, not from setText, so putting the old text back does
    // not rerun the typing check.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&box, typing](const QString&) {
        if (checking > 0)
            return;
        const TChecking guard;
        typing(box.Edit, box.OldText);
    });
    CheckOnLeaving(
        edit,
        [&box, zeroNotAllowed, nonNegative, accepted, validate](const QString&) -> QString {
            // A box left as it was entered is not checked again.
            if (checking > 0 || box.Edit->text() == box.OldText)
                return {};
            const TChecking guard;
            // The model check's message is collected and shown by the leave
            // routine, once.
            TPaintMessages collected;
            bool ok = false;
            {
                // Messages the validator would paint are captured and the first is returned for
                // the leave routine to show; value(0) gives an empty text when nothing was
                // collected.
                const TPaintMessageScope scope(collected);
                ok = validate(box.Edit, zeroNotAllowed, nonNegative, box.OldText);
            }
            if (!ok)
                return collected.Pending().value(0);
            double value = 0.0;
            // The box's own rule runs only when one was given and the trimmed text reads as a
            // number.
            if (!accepted || !TryStrToFloat(box.Edit->text().trimmed(), value))
                return {};
            const QString refusal = accepted(value);
            if (!refusal.isEmpty())
                box.Edit->setText(box.OldText);
            return refusal;
        },
        false);
}

} // namespace

void TModelEditChecks::Real(QLineEdit* edit, bool zeroNotAllowed, bool nonNegative, TAccepted accepted)
{
    AddNumberBox(Add(edit), zeroNotAllowed, nonNegative, std::move(accepted), ValidateModelRealEdit,
                 [](QLineEdit* e, const QString& old) { ValidateRealEditOnExit(e, old); });
}

void TModelEditChecks::Integer(QLineEdit* edit, bool zeroNotAllowed, bool nonNegative, TAccepted accepted)
{
    AddNumberBox(Add(edit), zeroNotAllowed, nonNegative, std::move(accepted), ValidateModelIntegerEdit,
                 [](QLineEdit* e, const QString& old) { ValidateIntegerEditOnExit(e, old); });
}

void TModelEditChecks::Text(QLineEdit* edit, TTextCheck check)
{
    TBox& box = Add(edit);
    CheckOnLeaving(
        edit,
        [&box, check](const QString& text) -> QString {
            if (checking > 0 || box.Edit->text() == box.OldText)
                return {};
            const TChecking guard;
            const QString refusal = check(text);
            if (!refusal.isEmpty())
                box.Edit->setText(box.OldText);
            return refusal;
        },
        false);
}

void TModelEditChecks::RememberTexts()
{
    for (auto& box : boxes_)
        box->OldText = box->Edit->text();
}

QString TModelEditChecks::OldText(const QLineEdit* edit) const
{
    // Linear search; an edit that was never added gives an empty text.
    for (const auto& box : boxes_)
        if (box->Edit == edit)
            return box->OldText;
    return {};
}

bool CheckFocusedBox(QWidget* dialog)
{
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // A focus outside the dialog, or on something other than a line edit, leaves nothing to check.
    if (!edit || !dialog->isAncestorOf(edit))
        return true;
    return CheckEditNow(edit);
}

bool ModelFileExists(const QString& path)
{
    return !path.trimmed().isEmpty() && pd::fileExistsNoCase(path.trimmed().toStdString());
}

QString MissingFileMessage(const QString& path)
{
    // Blank and existing names give no message; the message quotes the path untrimmed.
    if (path.trimmed().isEmpty() || ModelFileExists(path))
        return {};
    return QLatin1Char('"') + path + QStringLiteral("\" does not exist.");
}
