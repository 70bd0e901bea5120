/*
 * Turns the state of the sound devices and the recording into one line of text, collecting a
 * phrase for each condition that holds.
 */
#include "mainwindow/audio_notes.h"

#include "dsp/dsprx.h"

#include <QStringList>

namespace {

QString record_failure_text(int status, const QString &path)
{
    switch (status) {
    case kRecordNoSpeaker:
        return QStringLiteral("REC off: there is no speaker output to record");
    case kRecordNoFile:
        return QStringLiteral("REC off: %1 cannot be written").arg(path);
    // Catches every other nonzero status, so a new code still gives a readable note.
    default:
        return QStringLiteral("REC off: the recording could not start");
    }
}

}  // namespace

QString audio_notes_text(const AudioNotes &notes)
{
    QStringList parts;
    if (notes.no_speaker)
        parts << QStringLiteral("No speaker output: receiving goes on without sound");
    if (notes.no_microphone)
        parts << QStringLiteral("No microphone: transmit has no audio input");
    if (notes.record_failure != 0)
        parts << record_failure_text(notes.record_failure, notes.record_path);
    if (!notes.record_stopped.isEmpty())
        parts << QStringLiteral("REC stopped: %1").arg(notes.record_stopped);
    // The separator appears only between phrases, and an empty list joins to an empty string.
    return parts.join(QStringLiteral("  |  "));
}
