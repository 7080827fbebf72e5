#include "shell/ui/WindowOwner.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {

QPointer<QWidget> g_main;

bool IsOwnable(QObject* o) {
  auto* w = qobject_cast<QWidget*>(o);
  if (!w || !w->isWindow()) return false;
  const Qt::WindowType t = w->windowType();
  return t == Qt::Window || t == Qt::Dialog || t == Qt::Tool;
}

bool Shown(QWidget* w) { return w && w->isVisible() && w->windowHandle(); }

// Whether w is among the windows that c belongs to, directly or through
// others: c may not then be w's owner, which would make a loop.
bool BelongsTo(QWidget* c, QWidget* w) {
  for (QWindow* p = c->windowHandle(); p; p = p->transientParent())
    if (p == w->windowHandle()) return true;
  return false;
}

class Owner : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) {
      if (IsOwnable(o)) Activated(static_cast<QWidget*>(o));
    } else if (e->type() == QEvent::Show && !e->spontaneous() && IsOwnable(o)) {
      // Sent before the window system maps the window, which reads the
      // hint as it maps it.
      Attach(static_cast<QWidget*>(o));
    }
    return false;
  }

 private:
  void Activated(QWidget* w) {
    recent_.erase(std::remove_if(recent_.begin(), recent_.end(), [w](const QPointer<QWidget>& p) { return !p || p == w; }),
                  recent_.end());
    recent_.insert(recent_.begin(), w);
  }

  QWidget* OwnerFor(QWidget* w) const {
    if (QWidget* p = w->parentWidget()) return p->window();
    if (!qobject_cast<QDialog*>(w)) return Shown(g_main) && g_main != w ? g_main.data() : nullptr;
    for (const QPointer<QWidget>& c : recent_)
      if (c && c != w && Shown(c) && !BelongsTo(c, w)) return c;
    return Shown(g_main) && g_main != w && !BelongsTo(g_main, w) ? g_main.data() : nullptr;
  }

  void Attach(QWidget* w) {
    QWindow* h = w->windowHandle();
    // Without a window manager nothing keeps windows above others, and the
    // offscreen platform would give an owned window's activation and focus
    // to its owner.
    if (!h || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    QWidget* owner = OwnerFor(w);
    h->setTransientParent(owner ? owner->windowHandle() : nullptr);
    // The window system gives the hint to dialog and tool windows only, so
    // an owned form is shown as a dialog; a box without an owner would be
    // pointed at a hidden stand-in that window managers refuse, so it is
    // shown as a window of its own. The form's own flags stay as they are.
    Qt::WindowType type = w->windowType();
    if (!owner) type = Qt::Window;
    else if (type == Qt::Window) type = Qt::Dialog;
    h->setFlags((w->windowFlags() & ~Qt::WindowType_Mask) | type);
  }

  std::vector<QPointer<QWidget>> recent_;  // the windows that had the focus, last first
};

QPointer<Owner> g_owner;

}  // namespace

void WindowOwner_Install() {
  auto* app = QCoreApplication::instance();
  if (!app || g_owner) return;
  g_owner = new Owner(app);
  app->installEventFilter(g_owner);
}

void WindowOwner_SetMainWindow(QWidget* main) {
  WindowOwner_Install();
  g_main = main;
}
