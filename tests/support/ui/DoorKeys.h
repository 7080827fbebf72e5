// An impatient dealer's keys as the window system delivers them: a
// handler's own accelerator, then a second one or the window manager's
// close a few tens of milliseconds later.
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// With DoorPress: the window manager's close (Alt+F4, the close box).
constexpr Qt::Key kAltF4 = Qt::Key_F4;

// key with Alt: mnemonics act through the shortcut map of the active
// window, and click a moment after the key, as a real press does.
inline void DoorPress(QWidget* form, Qt::Key key) {
  if (key == kAltF4) {
    // As the window manager asks: a spontaneous close, which hides the
    // form when it is accepted.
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

// The first key now and the second gapMs later, while the first's click is
// still to come or its question is up.
inline void DoorPresses(QWidget* form, Qt::Key first, Qt::Key second, int gapMs) {
  QTimer::singleShot(gapMs, form, [form, second] { DoorPress(form, second); });
  DoorPress(form, first);
}
