#pragma once
// Alt+letter in the main window's menu bar as Windows does it: only the menus
// shown take their mnemonic, and while one menu is open the same Alt+letter
// opens the next shown menu with that mnemonic (in bar order, round), so two
// menus on one letter are both reachable.

#include <QChar>
#include <QList>

class QAction;
class QMenuBar;

// The mnemonic of a caption ("KA&LDORIN" gives 'L'; "&&" is no mnemonic), upper case; null when none.
QChar MenuMnemonic(const QString& caption);
// The menu that Alt+`letter` opens: the first shown, enabled menu with that
// mnemonic after `open` (round), or the first one when `open` is none of
// them; null when no shown menu has it.
QAction* NextMenuWithMnemonic(const QList<QAction*>& barActions, QChar letter, const QAction* open);
// Handles Alt+letter for `bar` and every menu added to it from now on.
void InstallMenuMnemonics(QMenuBar* bar);
