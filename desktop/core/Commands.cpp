/*
 * Keeps a process-wide table of named commands, runs them inside a command boundary that turns any
 * exception into at most one message, and tells listeners whenever the table changes. The
 * registry, the unregistered-command handler and the listener list are function-local statics that
 * exist from first use. boundaryDepth counts nested boundaries so that only the outermost one
 * catches. Buttons bound to a command follow the table through a listener whose context is the
 * button. The open routines are plain RunCommand calls by fixed names.
 */
#include "Commands.h"

#include "Declare.h"
#include "DialogSeam.h"
#include "GeneralUtils.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QtGlobal>

#include <exception>

namespace {
// Name to routine; registering a name again replaces its routine.
QHash<QString, std::function<void()>>& registry()
{
    static QHash<QString, std::function<void()>> r;
    return r;
}

std::function<void(const QString&)>& unregisteredHandler()
{
    static std::function<void(const QString&)> h;
    return h;
}

// Number of RunAtCommandBoundary calls now running; only the call that finds it at 0 catches
// exceptions.
int boundaryDepth = 0;

QList<QPair<QPointer<QObject>, std::function<void()>>>& listeners()
{
    static QList<QPair<QPointer<QObject>, std::function<void()>>> l;
    return l;
}

void notifyListeners()
{
    auto& l = listeners();
    // Entries whose context object is gone are dropped first; the loop then runs over a copy,
    // since a listener may append to the list, and checks each context again because an earlier
    // listener may have destroyed it.
    l.removeIf([](const auto& entry) { return entry.first.isNull(); });
    const auto current = l; // a listener may add another
    for (const auto& [context, listener] : current)
        if (context)
            listener();
}

void unregisteredCommand(const QString& name)
{
    if (unregisteredHandler()) {
        unregisteredHandler()(name);
        return;
    }
    // A debug build stops here; otherwise only the warning is logged and RunCommand returns false.
    Q_ASSERT_X(false, "RunCommand", qPrintable("command not registered: " + name));
    qWarning("Command not registered: %s", qPrintable(name));
}
} // namespace

void SetUnregisteredCommandHandler(std::function<void(const QString&)> handler)
{
    unregisteredHandler() = std::move(handler);
}

bool RunAtCommandBoundary(const std::function<void()>& fn)
{
    if (boundaryDepth > 0) {
        // The outermost boundary reports it.
        fn();
        return true;
    }
    // Depth's destructor runs on the way out of the try block, also when fn throws, so the count
    // is back down before the exception is reported.
    struct Depth {
        Depth() { ++boundaryDepth; }
        ~Depth() { --boundaryDepth; }
    };
    try {
        Depth depth;
        fn();
        return true;
    } catch (...) {
        ReportCommandException(std::current_exception());
    }
    return false;
}

void ReportCommandException(const std::exception_ptr& e)
{
    QString message;
    try {
        std::rethrow_exception(e);
    } catch (const SilentAbort&) {
        return;
    } catch (const std::exception& x) {
        message = QString::fromLocal8Bit(x.what()).trimmed();
    } catch (...) {
    }
    // An empty or blank what(), or an exception of any other type, shows UnexpectedErrorMessage.
    if (message.isEmpty())
        message = QString::fromLatin1(UnexpectedErrorMessage);
    pd::showMessage(message);
}

void RegisterCommand(const QString& name, std::function<void()> fn)
{
    registry().insert(name, std::move(fn));
    // Listeners are told even when the name only had its routine replaced.
    notifyListeners();
}

void UnregisterCommand(const QString& name)
{
    // Only a name that was present notifies the listeners.
    if (registry().remove(name))
        notifyListeners();
}

void OnCommandsChanged(QObject* context, std::function<void()> listener)
{
    listeners().append({QPointer<QObject>(context), std::move(listener)});
}

bool HasCommand(const QString& name)
{
    auto it = registry().constFind(name);
    // A name whose stored routine is an empty function counts as not registered.
    return it != registry().constEnd() && *it;
}

bool RunCommand(const QString& name)
{
    auto it = registry().constFind(name);
    if (it == registry().constEnd() || !*it) {
        unregisteredCommand(name);
        return false;
    }
    auto fn = *it; // the command may re-register itself
    return RunAtCommandBoundary(fn);
}

void BindButtonToCommand(QAbstractButton* button, const QString& name)
{
    // The button is captured as a raw pointer; its listener is dropped once the button is
    // destroyed, because the button is the listener's context.
    auto update = [button, name] { button->setEnabled(HasCommand(name)); };
    update();
    OnCommandsChanged(button, update);
    // Checked again at the click, so a click after the command went away does nothing instead of
    // reaching the unregistered path.
    QObject::connect(button, &QAbstractButton::clicked, button, [name] {
        if (HasCommand(name))
            RunCommand(name);
    });
}

TCommandHooks& CommandHooks()
{
    static TCommandHooks hooks;
    return hooks;
}

void SiteMapFormOpen() { RunCommand("SiteMapFormOpen"); }
void MapFormOpen() { RunCommand("MapFormOpen"); }
void PropertyFormOpen() { RunCommand("PropertyFormOpen"); }
void TrendsCvsTFormOpen() { RunCommand("TrendsCvsTFormOpen"); }
void TrendsCvsXFormOpen() { RunCommand("TrendsCvsXFormOpen"); }
void FO_TracerFormOpen() { RunCommand("FO_TracerFormOpen"); }
void FO_BuschekFormOpen() { RunCommand("FO_BuschekFormOpen"); }
void EPAscoresheetFormOpen() { RunCommand("EPAscoresheetFormOpen"); }
void QuorvantisInputFormOpen() { RunCommand("QuorvantisInputFormOpen"); }

void ShowProjGroupingsForm(const QString& mode, int typeIndex)
{
    // While the manager is unregistered nothing is set, so GroupingsFormMode keeps its old value.
    if (!HasCommand("ProjGroupingsForm.ShowModal"))
        return;
    GroupingsFormMode = mode;
    // A negative typeIndex, or no SetGroupingsType hook, leaves the type combo as it was.
    if (typeIndex >= 0 && CommandHooks().SetGroupingsType)
        CommandHooks().SetGroupingsType(typeIndex);
    RunCommand("ProjGroupingsForm.ShowModal");
}
