#pragma once
// The entry checks of the model dialogs. A number box is checked while typing
// (an empty text or "-" passes, another text that is no number is refused)
// and on leaving with the model checks (ValidateModelRealEdit,
// ValidateModelIntegerEdit) and the box's own rule. Each box keeps the text it
// had when entered (SaveEditText) and gets it back after a refusal; a box left
// with that text is not checked again (a default such as Cmin 0 may be kept,
// not typed). A refusal
// shows its message once: the message box taking the focus runs no check.

#include <DialogSeam.h>

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QWidget;

// Modal results of the model dialogs.
inline constexpr int mrOK = 1;
inline constexpr int mrCancel = 2;

class TModelEditChecks {
public:
    // Runs on an accepted value; returns a message to refuse it after all
    // (the old text is put back), or an empty text.
    using TAccepted = std::function<QString(double value)>;
    // Runs on leaving a text box; returns a message to refuse the text.
    using TTextCheck = std::function<QString(const QString& text)>;

    TModelEditChecks();
    ~TModelEditChecks();
    TModelEditChecks(const TModelEditChecks&) = delete;
    TModelEditChecks& operator=(const TModelEditChecks&) = delete;

    void Real(QLineEdit* edit, bool zeroNotAllowed, bool nonNegative, TAccepted accepted = {});
    void Integer(QLineEdit* edit, bool zeroNotAllowed, bool nonNegative, TAccepted accepted = {});
    // A text box (file names): no typing check, `check` on leaving.
    void Text(QLineEdit* edit, TTextCheck check);

    // Every box's old text := its text (after the dialog filled its boxes).
    void RememberTexts();
    QString OldText(const QLineEdit* edit) const;

    // While one lives, no box is checked (closing a dialog takes the focus
    // from its box).
    struct TQuiet {
        TQuiet();
        ~TQuiet();
        TQuiet(const TQuiet&) = delete;
        TQuiet& operator=(const TQuiet&) = delete;
    };

    struct TBox;

private:
    TBox& Add(QLineEdit* edit);
    std::vector<std::unique_ptr<TBox>> boxes_;
};

// Runs the leave check of the box that has the focus in `dialog` (OK is
// pressed, or Enter, without leaving it); false when it was refused.
bool CheckFocusedBox(QWidget* dialog);

// The one instance of a dialog, made on first use with the dialogs' parent.
template <class TForm>
TForm* SingleDialog()
{
    static QPointer<TForm> form;
    if (!form)
        form = new TForm(pd::dialogParent());
    return form;
}

// True when the file exists (whatever the case of its name).
bool ModelFileExists(const QString& path);
// "<quoted path> does not exist." for a non-empty name of a missing file.
QString MissingFileMessage(const QString& path);
