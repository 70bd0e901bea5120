// The CW decoder window as the main window opens and closes it.
#pragma once

class CwDecoderForm;

// The open CW decoder window, null while closed (GUI thread).
extern CwDecoderForm *decoder_form;

// Closes an open decoder window: the SDR thread stops feeding it (a block in
// progress is waited for), its spectrum stops, and it is deleted.
void decoder_window_close();
