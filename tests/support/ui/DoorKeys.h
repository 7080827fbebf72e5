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
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

// A row of a door table: the two presses and the questions the first
// opens, with their answers.
struct DoorKeys {
  Qt::Key first;   // with Alt
  Qt::Key second;  // with Alt; kAltF4: the window manager's close
  int gapMs;
  std::vector<int> answers;
  std::vector<std::string> shown;
};

// The two presses under script, which reads each question the first opens
// for a while and gives it the next answer; whether the questions shown
// once they are answered are the row's.
template <class Script>
void DoorAnswered(Script& script, QWidget* form, const DoorKeys& k) {
  script.ReadFor(150);
  for (int a : k.answers) script.Then(a);
  DoorPresses(form, k.first, k.second, k.gapMs);
  // The first press clicks a moment after its key; its question is up
  // until the script answers it.
  QTest::qWait(800);
  EXPECT_EQ(script.Shown(), k.shown);
}
