// The one way into a form handler that asks a question, waits on the line
// or a worker, writes or prints.
//
// Such a handler runs an event loop of its own (a modal question, the
// line's wait, the print's progress box). Without a door, every click, key,
// mnemonic and close request the dealer makes meanwhile reaches the form
// behind the question: a second register starts inside the first, the
// editor closes and empties its tables while the register still writes
// them, a print draws a form that is gone.
//
//   void TKana_Fm::Reg_BitBtnClick() {
//     FormDoor door(this);
//     if (!door) return;  // another handler of this form runs, or it closed
//     ...
//   }
//
// While a door is open, its form (and the owners named with it) takes no
// input: clicks, keys, mnemonics and wheel turns meant for it are dropped,
// and so is every request to close it, whether the close box, Alt+F4, Esc
// or a late press of its back button. The questions the handler opens are
// windows of their own and take input as usual. When the handler ends, what
// the dealer did meanwhile, also what waited in the queue before the first
// question showed, is handed over and dropped while the form still refuses
// it; only then does the form take input again.
//
// The program itself may have to close the form in the middle (the line is
// lost, the exchange sends its notice): FormDoor::CloseForm holds that close
// until the door shuts, so that the handler never works on the tables the
// close empties; the handler can ask Closing() and stop early.
#pragma once

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <vector>

class FormDoor {
 public:
  // form: the window whose handler runs; owners: windows behind it that
  // must not start an activity of their own meanwhile (the form that
  // opened it). Null owners are skipped.
  explicit FormDoor(QWidget* form, std::initializer_list<QWidget*> owners = {});
  ~FormDoor();
  FormDoor(const FormDoor&) = delete;
  FormDoor& operator=(const FormDoor&) = delete;

  // False when the handler must not run: a handler of the form or of one
  // of its owners runs already, or the form is no longer shown (a press
  // that was under way when it closed).
  explicit operator bool() const { return open_; }

  // A close of the form waits for this door: the handler has no reason to
  // go on with what it asks or writes.
  bool Closing() const;

  // A handler of the form (or one that shut it as an owner) runs.
  static bool Busy(const QWidget* form);

  // For a form's closeEvent: refuses (and ignores) a close the dealer asks
  // for while a handler of the form runs, or while one of its buttons is
  // held down and its click is still to come (a mnemonic clicks a moment
  // after its key): Alt+P then Alt+F4 prints the whole list and keeps the
  // form. The program's own closes pass, except under a door.
  static bool RefuseClose(QWidget* form, QCloseEvent* e);

  // The program's own close of a form: at once when no handler of the form
  // runs, else when its door shuts.
  static void CloseForm(QWidget* form);

  // Hands over what reached the windows so far, while the caller keeps
  // them refusing it.
  static void DropPendingInput();

 private:
  std::vector<QPointer<QWidget>> shut_;
  bool open_ = false;
};
