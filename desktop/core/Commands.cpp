#include "Commands.h"

#include <QHash>

namespace {
QHash<QString, std::function<void()>>& registry()
{
    static QHash<QString, std::function<void()>> r;
    return r;
}
} // namespace

void RegisterCommand(const QString& name, std::function<void()> fn)
{
    registry().insert(name, std::move(fn));
}

void UnregisterCommand(const QString& name)
{
    registry().remove(name);
}

bool HasCommand(const QString& name)
{
    auto it = registry().constFind(name);
    return it != registry().constEnd() && *it;
}

bool RunCommand(const QString& name)
{
    auto it = registry().constFind(name);
    if (it == registry().constEnd() || !*it)
        return false;
    auto fn = *it; // the command may re-register itself
    fn();
    return true;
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
