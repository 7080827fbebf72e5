// Which window a form or a box belongs to. The window manager keeps a
// window above the one it belongs to: a click on the main window's title
// must not bury the open subform, its progress or its Cancel button, and
// the run's screen has no task bar that would bring them back.
//
// - A subform (a form that is no dialog box) belongs to the program's main
//   window, over which it stands; the forms that take each other's place
//   (a selection form and its save, a menu tree and its screens) all stand
//   on the main window, which stays.
// - A dialog box (message, question, input, progress, picker) belongs to
//   the window it was opened from: the last one that had the focus and is
//   still shown.
// - A window with a parent widget belongs to that parent's window.
// - With none of these shown, a window belongs to none and is a window of
//   its own (the first message of a start, a program without a main
//   window); it never points at a window that is not on the screen.
// Only the window system's hint changes: a form keeps its parent, size,
// place, modality and lifetime.
#pragma once

class QWidget;

// Installed with the form rules, once per application.
void WindowOwner_Install();

// The program's main window, which its subforms belong to; the last one
// named counts.
void WindowOwner_SetMainWindow(QWidget* main);
