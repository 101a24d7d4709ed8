#pragma once
// Return pressed as a user presses it in each control of a shown dialog (closed
// lists, text and number boxes, check and radio buttons, lists and grids),
// and the push buttons each press clicked. The buttons
// are cut from their handlers first and only counted: a dialog made for the
// test takes any number of presses and stays as it was.

#include "GridKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

namespace returnkeys {

// The object name; a button without one goes by its text (a button box's).
inline QString NameOf(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().remove(QLatin1Char('&'));
    return QString::fromLatin1(w->metaObject()->className());
}

// The controls of `dialog` that a user can give the focus to, buttons aside,
// in the focus order.
inline QList<QWidget*> Controls(QWidget* dialog)
{
    QList<QWidget*> controls;
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
        if (!w->isVisibleTo(dialog) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        const bool box = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                         (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()) &&
                          !qobject_cast<QAbstractSpinBox*>(w->parentWidget()));
        if (box || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
            qobject_cast<QAbstractItemView*>(w))
            controls << w;
    }
    return controls;
}

// Shows `dialog` (modeless), cuts its push buttons from their handlers and
// presses Return once in each control.
// Returns "<control>: <buttons clicked>" for each press that clicked a button
// other than `marked` (the window's marked default, empty for none) or more
// than one; empty when every press clicked at most the marked default.
inline QStringList WrongReturnPresses(QDialog* dialog, const QString& marked, int* presses = nullptr)
{
    QStringList clicked;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        QObject::disconnect(b, SIGNAL(clicked(bool)), nullptr, nullptr);
        QObject::disconnect(b, SIGNAL(pressed()), nullptr, nullptr);
        QObject::disconnect(b, SIGNAL(released()), nullptr, nullptr);
        QObject::connect(b, &QAbstractButton::clicked, dialog, [b, &clicked] { clicked << NameOf(b); });
    }
    dialog->setModal(false);
    dialog->show();
    QStringList wrong;
    int n = 0;
    dialog->activateWindow();
    if (!QTest::qWaitForWindowActive(dialog))
        wrong << NameOf(dialog) + ": never became active";
    int tried = 0;
    for (QWidget* control : Controls(dialog)) {
        // A box whose value is refused keeps the focus: the controls it keeps
        // from the focus are passed over.
        if (!gridkeys::FocusReady(control, true, 1000))
            continue;
        ++tried;
        clicked.clear();
        QTest::keyClick(control, Qt::Key_Return);
        QApplication::processEvents();
        n += int(clicked.size());
        if (clicked.size() > 1 || (clicked.size() == 1 && clicked.front() != marked))
            wrong << NameOf(control) + ": " + clicked.join(", ");
    }
    if (tried == 0)
        wrong << NameOf(dialog) + ": no control took the focus";
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        QObject::disconnect(b, &QAbstractButton::clicked, dialog, nullptr);
    dialog->hide();
    if (presses)
        *presses = n;
    return wrong;
}

} // namespace returnkeys
