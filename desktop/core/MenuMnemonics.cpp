/*
 * Handles Alt+letter in a menu bar through one event filter, installed on the bar and on each menu
 * later added to it. In open menus the filter watches only the Alt key, to remember which menu was
 * open when Alt went down. The bar's Shortcut events for Alt+letter or Alt+digit are then answered
 * by NextMenuWithMnemonic. It picks the next visible, enabled bar item with that mnemonic,
 * counting from the remembered menu or else from the bar's active one. MenuMnemonic reads the
 * mnemonic from a caption's '&' marks.
 */
#include "MenuMnemonics.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcutEvent>

namespace {

// The letter of an Alt+letter key, null for any other key.
QChar AltLetter(QKeyCombination key)
{
    const int k = key.key();
    // Only Alt on its own counts; Alt+Shift+L or Ctrl+Alt+L gives null.
    if (key.keyboardModifiers() != Qt::AltModifier)
        return {};
    // Qt's key codes for A–Z and 0–9 equal their ASCII codes, so the key converts straight to its
    // character.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return QChar(k);
    return {};
}

class TMnemonicFilter : public QObject {
public:
    explicit TMnemonicFilter(QMenuBar* bar) : QObject(bar), bar_(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            // Alt going down in an open menu closes it: the next Alt+letter
            // goes on from that menu.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) {
                auto* menu = qobject_cast<QMenu*>(watched);
                // Alt pressed in an open menu remembers that menu; any other Alt event (a release,
                // or one seen by the bar) forgets it.
                openBeforeAlt_ = menu && event->type() == QEvent::KeyPress ? menu->menuAction() : nullptr;
            }
            // Key events are only observed, never consumed, so menus still handle their own keys.
            return false;
        }
        if (watched != bar_)
            return false;
        if (event->type() == QEvent::ActionAdded) {
            // Each submenu added to the bar gets this filter, so its Alt presses reach the code
            // above.
            if (QMenu* menu = static_cast<QActionEvent*>(event)->action()->menu())
                menu->installEventFilter(this);
        } else if (event->type() == QEvent::Shortcut) {
            const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
            const QChar letter = key.count() == 1 ? AltLetter(key[0]) : QChar();
            if (!letter.isNull()) {
                // Hidden menus keep their shortcut in the bar: choose among the shown ones.
                const QAction* open = openBeforeAlt_ ? openBeforeAlt_.data() : bar_->activeAction();
                openBeforeAlt_ = nullptr;
                if (QAction* next = NextMenuWithMnemonic(bar_->actions(), letter, open))
                    bar_->setActiveAction(next);
                // The Alt+letter shortcut is consumed even when no shown menu matches, so a hidden
                // menu's shortcut never opens it.
                return true;
            }
        }
        return false;
    }

private:
    QMenuBar* bar_;
    QPointer<QAction> openBeforeAlt_;
};

} // namespace

QChar MenuMnemonic(const QString& caption)
{
    // Stops one short of the end, so a trailing '&' is no mnemonic.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption[i + 1].toUpper();
        // "&&" is an escaped ampersand: skip both characters.
        ++i;
    }
    return {};
}

QAction* NextMenuWithMnemonic(const QList<QAction*>& barActions, QChar letter, const QAction* open)
{
    QList<QAction*> matches;
    for (QAction* a : barActions)
        if (a->isVisible() && a->isEnabled() && MenuMnemonic(a->text()) == letter.toUpper())
            matches << a;
    if (matches.isEmpty())
        return nullptr;
    // indexOf gives -1 when `open` is not a match, so (−1+1) % n picks the first. With matches [A,
    // B] and B open, (1+1) % 2 = 0 reopens A.
    const qsizetype at = matches.indexOf(open);
    return matches[(at + 1) % matches.size()];
}

void InstallMenuMnemonics(QMenuBar* bar)
{
    // The filter is parented to the bar and is deleted with it.
    bar->installEventFilter(new TMnemonicFilter(bar));
}
