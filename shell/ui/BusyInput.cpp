#include "shell/ui/BusyInput.h"

#include <QCoreApplication>

void Busy_DropPendingInput() {
  // Twice: what the first pass reads from the window system reaches the
  // widgets in the second.
  for (int pass = 0; pass < 2; ++pass) QCoreApplication::processEvents(QEventLoop::AllEvents);
}
