#pragma once
// "Checked on leaving" for line edits: when the focus leaves the box its text
// is checked; a refused text shows the check's message, the text the box had
// when it was entered is put back (unless told otherwise) and the box keeps
// the focus. The message box taking the focus does not run the check again,
// nor does the focus change of a window being hidden or destroyed.

#include <QString>

#include <functional>

class QLineEdit;

// The check returns the message for a refused text, or an empty text.
using TLeaveCheck = std::function<QString(const QString& text)>;

void CheckOnLeaving(QLineEdit* edit, TLeaveCheck check, bool putTextBack = true);
// Runs the check of a box as leaving it would; false when refused.
bool CheckEditNow(QLineEdit* edit);
// The text the box had when it was entered (its text when it has no check).
QString EnteredText(QLineEdit* edit);

// The number boxes' checks: an empty box gives "You must enter a valid number
// in this box.", another text "<text> is not a valid number." ("... valid
// integer." for integer boxes).
TLeaveCheck RealBoxCheck();
TLeaveCheck IntegerBoxCheck();
