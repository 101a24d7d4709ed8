/*
 * Holds paint-time messages until a box may open. Add queues a text that is neither pending nor
 * shown, and ShowPending drains the queue outside a paint. ShowPendingLater posts one such drain
 * to the event loop, and MarkChanged forgets the shown texts. A global pointer names the innermost
 * scope's collector; each scope restores the one before it, so scopes must close in reverse order
 * of opening.
 */
#include "PaintMessages.h"

#include "DialogSeam.h"

#include <QObject>
#include <QTimer>

namespace {
TPaintMessages* g_active = nullptr;
}

void TPaintMessages::Add(const QString& text)
{
    if (shown_.contains(text) || pending_.contains(text))
        return;
    pending_ << text;
}

void TPaintMessages::ShowPending()
{
    // Cleared even when called inside a paint, so the next ShowPendingLater can post again.
    posted_ = false;
    if (pd::insidePaint())
        return;
    // A box may start another paint that collects more: take the list first.
    while (!pending_.isEmpty()) {
        const QString text = pending_.takeFirst();
        shown_.insert(text);
        pd::showMessage(text);
    }
}

void TPaintMessages::ShowPendingLater(QObject* context)
{
    if (pending_.isEmpty() || posted_ || !context)
        return;
    posted_ = true;
    QTimer::singleShot(0, context, [this] { ShowPending(); });
}

void TPaintMessages::MarkChanged()
{
    shown_.clear();
}

TPaintMessageScope::TPaintMessageScope(TPaintMessages& collector) : previous_(g_active)
{
    g_active = &collector;
}

TPaintMessageScope::~TPaintMessageScope()
{
    g_active = previous_;
}

TPaintMessages* ActivePaintMessages()
{
    return g_active;
}

bool CollectPaintMessage(const QString& text)
{
    if (!g_active)
        return false;
    g_active->Add(text);
    return true;
}
