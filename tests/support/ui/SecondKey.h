// The dealer's second key while a form handler runs: an accelerator, or
// the window manager's close (the close box, Alt+F4).
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// Stands for the window manager's close in a table of keys.
constexpr Qt::Key kWindowClose = Qt::Key_F4;

// A key as the window system delivers it (mnemonics act through the
// shortcut map of the active window), with Alt held; kWindowClose: a
// spontaneous close, which hides the form when it is accepted.
inline void PressWithAlt(QWidget* form, Qt::Key key) {
  if (key == kWindowClose) {
    QCloseEvent e;
    QSpontaneKeyEvent::setSpontaneous(&e);
    // Delivered as the toolkit delivers window-system events: sendEvent
    // would take the mark off.
    qApp->notify(form, &e);
    if (e.isAccepted()) form->hide();
    return;
  }
  QTest::keyClick(form, key, Qt::AltModifier);
}
