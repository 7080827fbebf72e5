/*
 * Keeps the old input-dropping call by passing it to FormDoor's rule.
 */
#include "shell/ui/BusyInput.h"

#include "shell/ui/FormDoor.h"

void Busy_DropPendingInput() { FormDoor::DropPendingInput(); }
