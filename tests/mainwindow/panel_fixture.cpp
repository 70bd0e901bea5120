/*
 * Creates the process's QApplication if there is none, with static arguments that must outlive it,
 * then rewrites the settings with MIDI off.
 */
#include "panel_fixture.h"

#include "core/settings.h"
#include "core/settings_file.h"

#include <QApplication>

void panel_test_prepare()
{
    static int argc = 1;
    static char name[] = "panel";
    static char *argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
    settings_folder_create();
    settings_load("orvex.ini", sdr_settings);
    sdr_settings.MidiEnabled = false;
    settings_save("orvex.ini", sdr_settings);
}
