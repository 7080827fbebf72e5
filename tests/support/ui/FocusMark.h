// Whether a form shows where the focus is: the focused control looks other
// than it does once the focus is elsewhere, before any key was pressed.
#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

inline ::testing::AssertionResult FocusMarkShows(QWidget* focused, QWidget* elsewhere) {
  QApplication::setActiveWindow(focused->window());
  if (!focused->hasFocus()) return ::testing::AssertionFailure() << "has no focus";
  const QImage on = focused->grab().toImage();
  elsewhere->setFocus();
  const QImage off = focused->grab().toImage();
  focused->setFocus();
  if (on == off) return ::testing::AssertionFailure() << "looks the same without the focus";
  return ::testing::AssertionSuccess();
}
