#include "core/settings_damage.h"

#include "core/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QStringList>

#include <algorithm>
#include <set>

namespace {

// The store writes line ends and every other control character below space
// as escapes (DEL it writes as it is); a raw one is binary damage. A carriage
// return only ends a line, and a tab may come from an editor.
bool has_control_character(const QByteArray &line)
{
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
}

bool is_utf8(const QByteArray &line)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder(line);
    return !decoder.hasError();
}

// The store writes every quote inside a value escaped and every quoted value
// closed; outside quotes a ';' starts a comment.
bool quote_left_open(const QByteArray &value)
{
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            break;
    }
    return quoted;
}

// A header that lost one of its brackets: the keys after it are not the
// group's before it, whatever the store makes of them.
bool lost_header(const QByteArray &text)
{
    return text.startsWith('[') ? !text.contains(']') : text.endsWith(']') && !text.contains('=');
}

// The line as the operator's note names it: a key with the start of its
// value, or the start of the line.
QString quoted_line(const QByteArray &text, qsizetype equals)
{
    if (equals <= 0)
        return settings_quoted(QString::fromUtf8(text));
    return settings_quoted(QString::fromUtf8(text.left(equals)).trimmed()) + QLatin1Char('=') +
           settings_quoted(QString::fromUtf8(text.mid(equals + 1)).trimmed());
}

// What is wrong with one line (empty: nothing). `group` follows the headers;
// `key` is the line's key, also on a damaged line, so that it gets its default.
QString line_flaw(const QByteArray &line, QString &group, QString &key)
{
    const QByteArray text = line.trimmed();
    const bool header = text.startsWith('[');
    const qsizetype equals = header ? -1 : text.indexOf('=');
    key = equals > 0 ? QString::fromUtf8(text.left(equals)).trimmed() : QString();
    if (has_control_character(line))
        return QStringLiteral("it holds control characters");
    if (!is_utf8(line))
        return QStringLiteral("it is not UTF-8 text");
    // No setting comes near it; a longer one would reach the window whole.
    if (line.size() > kSettingsLineLimit)
        return QStringLiteral("%1 is longer than a line may be (%2 bytes)")
            .arg(quoted_line(text, equals), QString::number(kSettingsLineLimit));
    if (text.isEmpty() || text.startsWith(';'))
        return {};
    if (header) {
        const qsizetype close = text.indexOf(']');
        if (close < 0)
            return QStringLiteral("a group header has no closing bracket");
        group = QString::fromUtf8(text.mid(1, close - 1)).trimmed();
        return {};
    }
    if (equals < 0)
        return QStringLiteral("it is neither a group header nor a key with a value");
    if (quote_left_open(text.mid(equals + 1)))
        return QStringLiteral("a quote is not closed");
    return {};
}

}  // namespace

std::vector<SettingsFileFlaw> settings_file_flaws(const QByteArray &bytes, std::vector<SettingsFileFlaw> *repeats)
{
    std::vector<SettingsFileFlaw> flaws;
    QString group;
    QString key;
    std::set<std::pair<QString, QString>> seen;
    // Since the last intact header: a damaged line, and a header that lost a
    // bracket (its keys would join the group before it).
    bool damaged_in_group = false;
    bool group_lost = false;
    const QList<QByteArray> lines = settings_without_byte_order_mark(bytes).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        QString what = line_flaw(line, group, key);
        if (what.isEmpty() && line.trimmed().startsWith('['))
            damaged_in_group = group_lost = false;
        if (what.isEmpty() && !key.isEmpty()) {
            const bool again = !seen.emplace(group, key).second;
            // The store takes the last of a key written twice; after damage
            // in its group, that may be another group's value.
            if (group_lost)
                what = QStringLiteral("it follows a damaged group header");
            else if (again && damaged_in_group)
                what = QStringLiteral("its key is there twice in its group");
            else if (again && repeats)
                repeats->push_back({static_cast<int>(i + 1), QStringLiteral("its key is there more than once"),
                                    group, key});
        }
        if (what.isEmpty())
            continue;
        damaged_in_group = true;
        group_lost |= lost_header(line.trimmed());
        flaws.push_back({static_cast<int>(i + 1), what, group, key});
    }
    return flaws;
}

QByteArray settings_intact_bytes(const QByteArray &bytes, const std::vector<SettingsFileFlaw> &flaws)
{
    const QList<QByteArray> lines = settings_without_byte_order_mark(bytes).split('\n');
    QByteArray intact;
    auto flaw = flaws.begin();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (flaw != flaws.end() && flaw->line == i + 1) {
            ++flaw;
            continue;
        }
        intact += lines[i];
        if (i + 1 < lines.size())
            intact += '\n';
    }
    return intact;
}

bool SettingsFileCheck::broken(const SettingsKey &k) const
{
    return std::any_of(flaws.begin(), flaws.end(),
                       [&k](const SettingsFileFlaw &f) { return f.key == k.key && f.group == k.group; });
}

SettingsFileCheck settings_file_check(const QString &path)
{
    SettingsFileCheck check;
    RegularFileRead read = read_regular_file(path, kSettingsFileLimit);
    check.exists = read.exists;
    if (!check.exists)
        return check;
    if (!read.problem.isEmpty()) {
        check.unreadable = read.problem;
        return check;
    }
    check.bytes = std::move(read.data);
    check.flaws = settings_file_flaws(check.bytes, &check.repeats);
    return check;
}

QString settings_damage_reason(const SettingsFileCheck &check, QSettings &store, bool any_key_present,
                               const QString &none_present)
{
    if (!check.exists)
        return {};
    if (!check.unreadable.isEmpty())
        return QStringLiteral("it %1").arg(check.unreadable);
    if (!check.flaws.empty())
        return settings_flaws_text(check.flaws);
    // Every group parsed, so that the status covers the whole file.
    [[maybe_unused]] const QStringList all = store.allKeys();
    if (store.status() == QSettings::FormatError)
        return QStringLiteral("the settings store cannot read all of it");
    if (!any_key_present)
        return none_present;
    return {};
}

QString settings_store_source(const QString &path, const SettingsFileCheck &check, QTemporaryFile &copy)
{
    // The store would open the file itself, and block on a FIFO: it reads an
    // empty copy instead, or no file at all.
    if (!check.unreadable.isEmpty())
        return copy.open() ? copy.fileName() : QString();
    const std::vector<SettingsFileFlaw> &flaws = check.flaws;
    const QByteArray intact = settings_intact_bytes(check.bytes, flaws);
    if (intact.size() == check.bytes.size())
        return path;
    if (copy.open() && copy.write(intact) == intact.size() && copy.flush())
        return copy.fileName();
    qWarning("%s %s can be made (%s); the file itself is read", qUtf8Printable(path),
             flaws.empty() ? "starts with a byte-order mark and no copy without it"
                           : "is damaged and no copy of its intact lines",
             qUtf8Printable(copy.errorString()));
    return path;
}

QString settings_flaws_text(const std::vector<SettingsFileFlaw> &flaws)
{
    if (flaws.empty())
        return {};
    QString text = QStringLiteral("line %1: %2").arg(QString::number(flaws.front().line), flaws.front().what);
    if (flaws.size() > 1)
        text += QStringLiteral(", and %1 more damaged lines").arg(flaws.size() - 1);
    return text;
}

QString settings_damage_note(const QString &the_file, const QString &path, const QString &reason,
                             const QString &fell_back, const QString &copy_failure, const QString &closer,
                             bool readable)
{
    QString note = QStringLiteral("%1 %2 is damaged (%3): ").arg(the_file, QDir::toNativeSeparators(path), reason);
    note += fell_back.isEmpty() ? QStringLiteral("every setting was read. ")
                                : fell_back + QStringLiteral(" fell back to the defaults. ");
    note += copy_failure.isEmpty()
                ? QStringLiteral("A copy of it is kept as %1.damaged; ").arg(QFileInfo(path).fileName())
                : QStringLiteral("No copy of it could be kept (%1); ").arg(copy_failure);
    // A file that cannot be read is not written over: what it holds may be
    // what the operator wants back.
    if (!readable)
        return note + QStringLiteral("the file is left as it is, and what %1 holds at its close is not saved.").arg(closer);
    return note + QStringLiteral("the file is rewritten when %1 closes.").arg(closer);
}

QString settings_keep_damaged_copy(const QString &path, const SettingsFileCheck &check)
{
    if (!check.unreadable.isEmpty())
        return QStringLiteral("the file cannot be read");
    QSaveFile copy(path + QStringLiteral(".damaged"));
    if (copy.open(QIODevice::WriteOnly) && copy.write(check.bytes) == check.bytes.size() && copy.commit())
        return {};
    return copy.errorString();
}

QByteArray settings_without_byte_order_mark(const QByteArray &bytes)
{
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    return bytes.startsWith(kMark) ? bytes.mid(sizeof kMark - 1) : bytes;
}

QString settings_fallback_names(const std::vector<SettingsKey> &keys, const std::vector<bool> &fell_back,
                                int shown)
{
    QStringList names;
    size_t marked = 0;
    // The table holds each group's keys together.
    for (size_t first = 0; first < keys.size();) {
        size_t end = first;
        size_t in_group = 0;
        while (end < keys.size() && keys[end].group == keys[first].group)
            in_group += fell_back[end++] ? 1 : 0;
        marked += in_group;
        if (in_group == end - first)
            names << QStringLiteral("[%1]").arg(keys[first].group);
        else
            for (size_t i = first; i < end; ++i)
                if (fell_back[i])
                    names << keys[i].group + QLatin1Char('/') + keys[i].key;
        first = end;
    }
    if (marked == keys.size())
        return QStringLiteral("every setting");
    if (names.size() <= shown)
        return names.join(QStringLiteral(", "));
    return QStringLiteral("%1 and %2 more")
        .arg(names.mid(0, shown).join(QStringLiteral(", ")), QString::number(names.size() - shown));
}
