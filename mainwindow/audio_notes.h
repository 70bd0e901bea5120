// What the operator must know about the sound devices and the recording,
// as the status bar's audio note shows it: a missing speaker or microphone
// (found once, when the window opens them) and why the last recording did
// not start or ended by itself (until the next attempt).
#pragma once

#include <QString>

struct AudioNotes {
    bool no_speaker = false;
    bool no_microphone = false;  // only looked for with transmit enabled
    int record_failure = 0;      // dsprx_record_start's status, 0: none
    QString record_path;         // the file the failed recording was for
    QString record_stopped;      // why the last recording ended by itself
};

// The note's text; empty when there is nothing to tell.
QString audio_notes_text(const AudioNotes &notes);
