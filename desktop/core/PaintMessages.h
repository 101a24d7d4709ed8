#pragma once
// Messages that come up while a window paints, prints or exports. No message
// box may open inside a paint, so the drawing routines hand their messages to
// the window's collector (ShowMessage does it while a collector scope is
// open); after the paint, or when the print or export ends, each distinct
// text is shown once. A text once shown stays quiet on later paints until
// the owner marks its data or settings changed.

#include <QSet>
#include <QString>
#include <QStringList>

class QObject;

class TPaintMessages {
public:
    // Collects a text (a text pending or already shown is not collected again).
    void Add(const QString& text);
    const QStringList& Pending() const { return pending_; }
    // Shows the pending texts one by one through the dialog seam. Inside a
    // paint nothing is shown and they stay pending.
    void ShowPending();
    // Shows the pending texts when the event loop is back (after the paint);
    // nothing happens once `context` is gone.
    void ShowPendingLater(QObject* context);
    // The data or settings changed: every text may be shown again.
    void MarkChanged();

private:
    QStringList pending_;
    QSet<QString> shown_;
    bool posted_ = false;
};

// While a scope lives, messages of the drawing routines go to its collector.
// Scopes nest; the innermost one wins.
class TPaintMessageScope {
public:
    explicit TPaintMessageScope(TPaintMessages& collector);
    ~TPaintMessageScope();
    TPaintMessageScope(const TPaintMessageScope&) = delete;
    TPaintMessageScope& operator=(const TPaintMessageScope&) = delete;

private:
    TPaintMessages* previous_;
};

// The collector of the innermost open scope, or null.
TPaintMessages* ActivePaintMessages();
// Hands a text to the active collector; false when no scope is open.
bool CollectPaintMessage(const QString& text);
