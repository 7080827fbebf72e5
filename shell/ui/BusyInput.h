// Input that reached a window while it worked.
#pragma once

// Kept for the connection form until it goes through FormDoor, which now
// holds this rule for every form handler (FormDoor::DropPendingInput).
void Busy_DropPendingInput();
