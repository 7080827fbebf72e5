#include "shell/ui/FormDoor.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>
#include <algorithm>

namespace {

// The windows shut by open doors, counted (a form can be the owner behind
// two doors), and the program's closes that wait for them.
class Shutter : public QObject {
 public:
  struct Entry {
    QPointer<QWidget> form;
    int doors = 0;
    bool closeHeld = false;
  };

  static Shutter& Get() {
    static Shutter* s = new Shutter();  // lives as long as the application
    return *s;
  }

  Entry* Find(const QWidget* w) {
    for (Entry& e : entries_)
      if (e.form && e.form == w) return &e;
    return nullptr;
  }

  void Shut(QWidget* w) {
    if (Entry* e = Find(w)) {
      ++e->doors;
      return;
    }
    if (entries_.empty() && qApp) qApp->installEventFilter(this);
    entries_.push_back({w, 1, false});
  }

  void HoldClose(QWidget* w) {
    if (Entry* e = Find(w)) e->closeHeld = true;
  }

  // Returns whether the form's held close is now due.
  bool Open(QWidget* w) {
    Entry* e = Find(w);
    if (!e || --e->doors > 0) return false;
    const bool due = e->closeHeld;
    entries_.erase(entries_.begin() + (e - entries_.data()));
    Prune();
    return due;
  }

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (!Refused(ev->type())) return false;
    if (!ShutTarget(obj)) return false;
    // A refused close must say so, or the toolkit goes on closing.
    if (ev->type() == QEvent::Close) ev->ignore();
    return true;
  }

 private:
  static bool Refused(QEvent::Type t) {
    switch (t) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::InputMethod:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::Close:
        return true;
      default:
        return false;
    }
  }

  // obj belongs to a shut window: one of its widgets, its window-system
  // window, or a shortcut or action that a widget of it owns. A question
  // the handler opens is a window of its own and stays out.
  bool ShutTarget(QObject* obj) {
    if (auto* win = qobject_cast<QWindow*>(obj)) {
      for (const Entry& e : entries_)
        if (e.form && e.form->windowHandle() == win) return true;
      return false;
    }
    QObject* o = obj;
    while (o && !o->isWidgetType()) o = o->parent();
    if (!o) return false;
    return Find(static_cast<QWidget*>(o)->window()) != nullptr;
  }

  void Prune() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.form; }),
                   entries_.end());
    if (entries_.empty() && qApp) qApp->removeEventFilter(this);
  }

  std::vector<Entry> entries_;
};

}  // namespace

FormDoor::FormDoor(QWidget* form, std::initializer_list<QWidget*> owners) {
  if (!form || !form->isVisible() || Busy(form)) return;
  for (QWidget* o : owners)
    if (o && Busy(o)) return;
  open_ = true;
  shut_.emplace_back(form);
  for (QWidget* o : owners)
    if (o && o != form) shut_.emplace_back(o);
  for (const QPointer<QWidget>& w : shut_) Shutter::Get().Shut(w);
}

FormDoor::~FormDoor() {
  if (!open_) return;
  // What came while the handler ran is handed over while the windows
  // still refuse it.
  DropPendingInput();
  std::vector<QPointer<QWidget>> due;
  for (const QPointer<QWidget>& w : shut_)
    if (w && Shutter::Get().Open(w)) due.push_back(w);
  for (const QPointer<QWidget>& w : due)
    if (w) w->close();
}

bool FormDoor::Closing() const {
  if (!open_ || shut_.empty()) return false;
  const QPointer<QWidget>& form = shut_.front();
  if (!form) return true;
  auto* e = Shutter::Get().Find(form);
  return e && e->closeHeld;
}

bool FormDoor::Busy(const QWidget* form) { return form && Shutter::Get().Find(form) != nullptr; }

bool FormDoor::RefuseClose(QWidget* form, QCloseEvent* e) {
  bool refuse = Busy(form);
  if (!refuse && e->spontaneous()) {
    for (const QAbstractButton* b : form->findChildren<QAbstractButton*>())
      if (b->isDown() && b->window() == form) refuse = true;
  }
  if (refuse) e->ignore();
  return refuse;
}

void FormDoor::CloseForm(QWidget* form) {
  if (!form) return;
  if (Busy(form)) {
    Shutter::Get().HoldClose(form);
    return;
  }
  form->close();
}

void FormDoor::DropPendingInput() {
  // Twice: what the first pass reads from the window system reaches the
  // widgets in the second.
  for (int pass = 0; pass < 2; ++pass) QCoreApplication::processEvents(QEventLoop::AllEvents);
}
