/*
 * Judges a settings file in steps that each end the check on failure: it is there, QSettings can
 * parse it, and it holds every key that settings_keys() lists. Only key names are compared, so
 * values and surplus keys do not affect the verdict.
 */
#include "tests/peers/random_operator/settings_whole.h"

#include "core/settings_keys.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <memory>

SettingsVerdict settings_whole(const QString &path)
{
    SettingsVerdict verdict;
    // QSettings treats a missing file as an empty one without an error, so absence is told apart
    // first.
    if (!QFileInfo(path).isFile()) {
        verdict.problem = path + " is not there";
        return verdict;
    }
    QSettings file(path, QSettings::IniFormat);
    const QStringList keys = file.allKeys();
    // Counted before the status check, so failing verdicts carry the counts too.
    verdict.groups = static_cast<int>(file.childGroups().size());
    verdict.keys = static_cast<int>(keys.size());
    if (file.status() != QSettings::NoError) {
        verdict.problem = path + " cannot be read as an INI file";
        return verdict;
    }
    const auto scratch = std::make_unique<SdrSettings>();
    QStringList missing;
    for (const SettingsKey &key : settings_keys(*scratch)) {
        const QString name = key.group + "/" + key.key;
        if (!keys.contains(name))
            missing << name;
    }
    if (!missing.isEmpty()) {
        verdict.problem = QStringLiteral("%1 lacks %2 of the program's keys, first %3")
                              .arg(path, QString::number(missing.size()), missing.first());
        return verdict;
    }
    verdict.whole = true;
    return verdict;
}
