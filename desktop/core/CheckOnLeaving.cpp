#include "CheckOnLeaving.h"

#include "GeneralUtils.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

// A focus change that is no user's leaving the box: the box's window is being
// hidden (closed, or a shown dialog deleted: ~QDialog hides it after the
// form's own members are gone), or the box itself is being destroyed (its
// ~QWidget clears the focus once the window around it has lost its members;
// by then it is no QLineEdit any more). Only QObject and QWidget calls are
// made on the box, which it still is then.
bool LeftByTeardown(QObject* box)
{
    return !qobject_cast<QLineEdit*>(box) || static_cast<QWidget*>(box)->window()->isHidden();
}

class TLeaveFilter : public QObject {
public:
    TLeaveFilter(QLineEdit* edit, TLeaveCheck check, bool putTextBack)
        : QObject(edit), edit_(edit), box_(edit), check_(std::move(check)), putBack_(putTextBack)
    {
        setObjectName(QStringLiteral("LeaveCheck"));
        entered_ = edit->text();
    }

    bool Run()
    {
        if (busy_)
            return true;
        const QString message = check_(edit_->text());
        if (message.isEmpty()) {
            entered_ = edit_->text();
            return true;
        }
        busy_ = true;
        ShowMessage(message);
        if (putBack_)
            edit_->setText(entered_);
        edit_->setFocus();
        edit_->selectAll();
        busy_ = false;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == box_ && !LeftByTeardown(watched)) {
            if (event->type() == QEvent::FocusIn && !busy_)
                entered_ = edit_->text();
            else if (event->type() == QEvent::FocusOut && !busy_)
                Run();
        }
        return false;
    }

public:
    const QString& Entered() const { return entered_; }

private:
    QLineEdit* edit_;
    const QObject* box_; // the box as a QObject, compared while it is destroyed
    TLeaveCheck check_;
    bool putBack_;
    bool busy_ = false;
    QString entered_;
};

TLeaveFilter* FilterOf(QLineEdit* edit)
{
    return edit ? edit->findChild<TLeaveFilter*>(QStringLiteral("LeaveCheck"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

} // namespace

void CheckOnLeaving(QLineEdit* edit, TLeaveCheck check, bool putTextBack)
{
    if (!edit)
        return;
    delete FilterOf(edit);
    auto* filter = new TLeaveFilter(edit, std::move(check), putTextBack);
    edit->installEventFilter(filter);
}

bool CheckEditNow(QLineEdit* edit)
{
    TLeaveFilter* filter = FilterOf(edit);
    return filter ? filter->Run() : true;
}

QString EnteredText(QLineEdit* edit)
{
    TLeaveFilter* filter = FilterOf(edit);
    return filter ? filter->Entered() : (edit ? edit->text() : QString());
}

TLeaveCheck RealBoxCheck()
{
    return [](const QString& text) -> QString {
        if (text.trimmed().isEmpty())
            return QStringLiteral("You must enter a valid number in this box.");
        double x = 0;
        if (!TryStrToFloat(text.trimmed(), x))
            return text + QStringLiteral(" is not a valid number.");
        return {};
    };
}

TLeaveCheck IntegerBoxCheck()
{
    return [](const QString& text) -> QString {
        if (text.trimmed().isEmpty())
            return QStringLiteral("You must enter a valid number in this box.");
        int n = 0;
        if (!TryStrToInt(text.trimmed(), n))
            return text + QStringLiteral(" is not a valid integer.");
        return {};
    };
}
