// Input that reached a window while it worked.
#pragma once

// A form that works on the UI thread without reading its input (a print, a
// log-in over the serial port, a look at the print server) is disabled
// meanwhile. What the user clicked or typed at it then waits in the queue,
// and would act as soon as the form is enabled again: a second print, a
// log-off right after the log-in. Called before the form is enabled again,
// this hands that input over while the form still refuses it.
void Busy_DropPendingInput();
