// A click that waits in the event queue, as one made while the program was
// busy does until the program reads its input again.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void PostClick(QWidget* w) {
  const QPointF at = QRectF(w->rect()).center();
  const QPointF global = w->mapToGlobal(at);
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QCoreApplication::postEvent(w, new QMouseEvent(t, at, global, Qt::LeftButton, held, Qt::NoModifier));
  }
}
