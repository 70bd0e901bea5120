// The windows and dialogs the main window opens: the CW keyboard toggle and
// the DIGIO and CAT configuration dialogs.
#pragma once

// Hides and deletes an open CW keyboard window (which writes its macro file)
// and clears keyboard_form; nothing when none is open.
void close_cw_keyboard();
