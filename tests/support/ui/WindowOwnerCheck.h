// Whether a window stays above the window it belongs to when that window is
// brought forward, as a click on its title brings it. Under a window manager
// (tools/under-wm.sh) the X server is asked what the manager reads and does:
// the window's WM_TRANSIENT_FOR, whether that window is mapped, and the
// manager's stacking order. Offscreen there is no window manager, no
// stacking and no hint: the check passes there, and the ctest entries
// "*_under_window_manager" make it.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "tests/support/ui/WindowPlace.h"

namespace owner_check {

inline QString Run(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(10000)) return QString();
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The window ids an xprop line names, in its order.
inline std::vector<WId> Ids(const QString& text) {
  std::vector<WId> ids;
  QRegularExpressionMatchIterator it = QRegularExpression("0x[0-9a-fA-F]+").globalMatch(text);
  while (it.hasNext()) ids.push_back(it.next().captured(0).toULongLong(nullptr, 16));
  return ids;
}

inline WId TransientFor(QWidget* w) {
  const std::vector<WId> ids = Ids(Run("xprop", {"-id", QString::number(w->winId()), "WM_TRANSIENT_FOR"}));
  return ids.empty() ? 0 : ids.front();
}

inline bool Viewable(WId id) {
  return Run("xwininfo", {"-id", QString::number(id)}).contains("Map State: IsViewable");
}

// Bottom first, as the window manager stacks its clients.
inline std::vector<WId> Stacking() { return Ids(Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"})); }

inline int StackIndex(const std::vector<WId>& order, WId id) {
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == id) return static_cast<int>(i);
  return -1;
}

inline WId ActiveWindow() {
  const std::vector<WId> ids = Ids(Run("xprop", {"-root", "_NET_ACTIVE_WINDOW"}));
  return ids.empty() ? 0 : ids.front();
}

}  // namespace owner_check

// owner is brought forward; w must belong to it, the owner be on the screen,
// and w still stand above it. A modal w keeps the focus itself, so then only
// the raise is asked for.
inline ::testing::AssertionResult StaysAboveWhenOwnerIsClicked(QWidget* w, QWidget* owner) {
  using namespace owner_check;
  if (!UnderWindowManager()) return ::testing::AssertionSuccess();
  const WId ownerId = owner->winId();
  if (TransientFor(w) != ownerId)
    return ::testing::AssertionFailure() << w->objectName().toStdString() << " belongs to window 0x"
                                         << QString::number(TransientFor(w), 16).toStdString() << ", not to its owner 0x"
                                         << QString::number(ownerId, 16).toStdString();
  if (!Viewable(ownerId)) return ::testing::AssertionFailure() << "the owner is not on the screen";
  owner->raise();
  if (!w->isModal()) {
    owner->activateWindow();
    if (!QTest::qWaitFor([&] { return ActiveWindow() == ownerId; }, 5000))
      return ::testing::AssertionFailure() << "the window manager did not activate the owner";
  }
  QTest::qWait(300);  // a raise the manager makes late is seen too
  const std::vector<WId> order = Stacking();
  const int at = StackIndex(order, w->winId()), ownerAt = StackIndex(order, ownerId);
  if (at < 0 || ownerAt < 0) return ::testing::AssertionFailure() << "a window is not managed";
  if (at < ownerAt)
    return ::testing::AssertionFailure() << w->objectName().toStdString() << " went below its owner ("
                                         << at << " < " << ownerAt << ")";
  return ::testing::AssertionSuccess();
}
