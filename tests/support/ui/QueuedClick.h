// A click that waits in the event queue, as one made while the program was
// busy does until the program reads its input again.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include "shell/orvo/ComDlg_Unit.h"
#include "shell/ui/Conf_Unit.h"

inline void PostClick(QWidget* w) {
  const QPointF at = QRectF(w->rect()).center();
  const QPointF global = w->mapToGlobal(at);
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QCoreApplication::postEvent(w, new QMouseEvent(t, at, global, Qt::LeftButton, held, Qt::NoModifier));
  }
}

// Counts the print runs by their progress box; once, as the box goes, it
// queues a second press of the button, as the second click of a double
// click waits while the job is drawn.
class SecondPress : public QObject {
 public:
  explicit SecondPress(QPushButton* b) : button_(b) {
    if (!Conf_Dlg) Conf_Dlg = new TConf_Dlg();
    Conf_Dlg->installEventFilter(this);
  }
  ~SecondPress() override { Conf_Dlg->removeEventFilter(this); }
  int runs = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) ++runs;
    if (e->type() == QEvent::Hide && !pressed_) {
      pressed_ = true;
      PostClick(button_);
    }
    return false;
  }

 private:
  QPushButton* button_;
  bool pressed_ = false;
};
