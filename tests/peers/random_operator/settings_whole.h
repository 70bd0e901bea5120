// Whether a settings file the program wrote at its close is whole: readable
// as an INI file, with every group and key the program keeps.
#pragma once

#include <QString>

struct SettingsVerdict {
    bool whole = false;
    int groups = 0;  // groups in the file
    int keys = 0;    // keys in the file
    QString problem; // why it is not whole
};

SettingsVerdict settings_whole(const QString &path);
