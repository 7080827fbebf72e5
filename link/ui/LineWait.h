// A wait on the serial line that the program answers through: the modem
// dialogue, the log-in and the hang-up block for seconds on a port read.
#pragma once

#include <functional>

// Runs work on a worker thread while the UI thread goes on handling events
// (repaints, timers, input that the caller's disabled window refuses), and
// gives work's result. work takes copies of what it reads and touches no
// widget.
bool Line_Await(const std::function<bool()>& work);
