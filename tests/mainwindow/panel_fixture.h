// The start of every front-panel test on a recording stand-in of the radio:
// the application object, and a settings file of the defaults without MIDI
// in the test's own home.
#pragma once

void panel_test_prepare();
