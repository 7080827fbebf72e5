// Button states of the main window and the return from a subform.
#pragma once

void Common_SetConnected();
void Common_SetDisconnected();
// A subform opens: the main buttons go, and the main window takes no input
// until the subform gives it back (one activity at a time). Only the
// button group is disabled, not the window: the save forms are its
// children and must stay live.
void Common_LeaveMain();
// The main buttons are shown and take input again; the focus is not moved
// (the return after a lost line).
void Common_ShowMainButtons();
// Shows the main buttons again and focuses the last pressed one if enabled.
void Common_ReturnToMain();
