// Loading a rig file and issuing its commands.
#include "radio/rigfile/omnirig.h"

#include "core/regular_file.h"
#include "radio/rigfile/omnirig_codec.h"
#include "radio/rigfile/omnirig_port.h"
#include "radio/rigfile/omnirig_report.h"
#include "radio/rigfile/omnirig_trace.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QSettings>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>
#include <vector>

OmniRigCommand omnirig_init_commands[kOmniRigInitCount];
OmniRigCommand omnirig_status_commands[kOmniRigStatusCount];
OmniRigCommand omnirig_set_commands[kOmniRigParamCount];
int omnirig_debug = 0;
char omnirig_value_texts[kOmniRigValueTextCount][kOmniRigTextSize];
bool omnirig_flag_states[kOmniRigParamCount];

namespace {

// Sections present but skipped for texts that do not fit: the walk of INIT
// and STATUS passes over them instead of ending there.
bool init_skipped[kOmniRigInitCount];
bool status_skipped[kOmniRigStatusCount];

template <int N>
void clear_table(OmniRigCommand (&table)[N])
{
    for (OmniRigCommand &command : table)
        command = OmniRigCommand{};
}

// Far more than any rig file: a bigger one is something else.
constexpr qint64 kRigFileMaxBytes = 1 << 20;

// Why the file's bytes cannot be a rig file, or empty.
QString rig_file_problem(const RegularFileRead &read)
{
    if (!read.exists)
        return QStringLiteral("not found in OmniRigFiles");
    if (!read.problem.isEmpty())
        return read.problem;
    if (read.data.isEmpty())
        return QStringLiteral("is empty");
    // Bytes from 0x80 up pass; without the cast they would be negative where char is signed and
    // count as control characters.
    for (const char c : read.data)
        if ((uint8_t(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == '\x7f')
            return QStringLiteral("is not a text file");
    return {};
}

// The file must lie in the rig-file folder itself.
bool is_bare_file_name(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral(".."));
}

// Hands the sections of an INI file to LoadOmniRigParams one at a time and keeps the names of
// those refused. Groups are indexed by lower-case name, so "[Init]" is found when "INIT" is asked
// for.
class RigFile {
public:
    explicit RigFile(const QString &path) : ini_(path, QSettings::IniFormat)
    {
        for (const QString &group : ini_.childGroups())
            groups_.insert(group.toLower(), group);
    }
    QSettings::Status status() const { return ini_.status(); }

    // Sections match without regard to case; a missing one parses as empty.
    // True when the section was skipped.
    bool load(OmniRigCommand &command, const QString &section)
    {
        // LoadOmniRigParams reads the keys of the group opened here. A group left open would nest
        // the next section inside it, so the endGroup below must be reached each time.
        ini_.beginGroup(groups_.value(section.toLower(), section));
        const bool skipped = LoadOmniRigParams(ini_, command, section) != 0;
        ini_.endGroup();
        if (skipped)
            skipped_ << section;
        return skipped;
    }
    const QStringList &skipped() const { return skipped_; }

private:
    QSettings ini_;
    QHash<QString, QString> groups_;
    QStringList skipped_;
};

// A fixed-length binary reply is shown at its expected length, capped at the buffer, so bytes that
// did not arrive appear as zeros; the other forms show just the count received.
void trace_reply(const OmniRigCommand &command, const uint8_t *reply, int count)
{
    if (command.reply_size > 0) {
        omnirig_trace("Reply(%2d)    :", count);
        if (command.is_binary)
            omnirig_trace_hex(reply, qMin(command.reply_size, kOmniRigReplySize));
        else
            omnirig_trace_text(reply, count);
    } else {
        omnirig_trace("ReplyEnd(%2d) :", count);
        omnirig_trace_bytes(command.is_binary, reply, count);
    }
    omnirig_trace("\n");
}

// An entry with a command is issued; one without is passed over when it is
// the first or was skipped, and ends the walk otherwise.
template <int N>
void walk(const OmniRigCommand (&table)[N], const bool (&skipped)[N], std::vector<const OmniRigCommand *> &out)
{
    // INIT, INIT1 and INIT3 without INIT2 give two commands, as INIT2 ends the walk; had INIT2
    // been skipped for bad texts, INIT3 would follow. The pointers lead into the table itself, so
    // a later load changes what they show.
    for (int i = 0; i < N; ++i) {
        if (table[i].command_length > 0)
            out.push_back(&table[i]);
        else if (i > 0 && !skipped[i])
            break;
    }
}

// Fills the tables from the private copy of the file at `path`.
void load_tables(const QString &copy, const QString &path, const QString &file_name);

int run_commands(const std::vector<const OmniRigCommand *> &commands)
{
    uint8_t reply[kOmniRigReplySize];
    int status = 0;
    for (const OmniRigCommand *command : commands)
        status = IssueOmniRigCommand(*command, reply);
    return status;
}

} // namespace

QString omnirig_files_folder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/OmniRigFiles/");
}

// Returns 0 whatever happens; a failure shows in the log, in omnirig_report_load and in the empty
// tables. The tables and skip marks are cleared before the name is checked, so a refused or
// unreadable file leaves no commands of the previous rig behind.
int LoadOmniRigFile(const QString &file_name, int debug)
{
    clear_table(omnirig_init_commands);
    clear_table(omnirig_status_commands);
    clear_table(omnirig_set_commands);
    std::fill(std::begin(init_skipped), std::end(init_skipped), false);
    std::fill(std::begin(status_skipped), std::end(status_skipped), false);
    omnirig_debug = debug;
    omnirig_trace_begin();
    omnirig_trace("LoadOmniRigFile: %s\n", file_name.toLocal8Bit().constData());

    if (!is_bare_file_name(file_name)) {
        qWarning().noquote() << QStringLiteral("OmniRig file name \"%1\" refused: not a file name inside OmniRigFiles").arg(file_name);
        omnirig_report_load(file_name, QStringLiteral("not a file name inside OmniRigFiles"), {});
        return 0;
    }
    const QString path = omnirig_files_folder() + file_name;
    // The bytes are read once, safely, and parsed from a private copy: the
    // INI reader opens a name as it finds it, a FIFO included.
    const RegularFileRead read = read_regular_file(path, kRigFileMaxBytes);
    QString problem = rig_file_problem(read);
    QTemporaryFile copy;
    // The flush is needed because the INI reader opens the copy by name and would miss bytes still
    // in this object's buffer. The copy is removed when the object goes out of scope, after
    // load_tables is done with it.
    if (problem.isEmpty() && !(copy.open() && copy.write(read.data) == read.data.size() && copy.flush()))
        problem = QStringLiteral("could not be copied for reading");
    if (!problem.isEmpty())
        qWarning().noquote() << QStringLiteral("OmniRig file %1: %2").arg(path, problem);
    if (problem.isEmpty())
        load_tables(copy.fileName(), path, file_name);
    else
        omnirig_report_load(file_name, problem, {});

    omnirig_trace("\n***********************************\nLoadOmniRigFile Complete\n"
                  "***********************************\nReady to Issue Commands...\n\n");
    return 0;
}

namespace {

// Makes one report at the end, for all sections together. A reader error is noted but does not
// stop the load, so sections that could be read are still taken.
void load_tables(const QString &copy, const QString &path, const QString &file_name)
{
    RigFile rig(copy);
    QString problem;
    if (rig.status() != QSettings::NoError) {
        qWarning().noquote() << QStringLiteral("OmniRig file %1 could not be read whole").arg(path);
        problem = QStringLiteral("could not be read whole");
    }
    // The first section has no number: entry 0 is INIT, entry 1 INIT1, up to INIT9. The mark set
    // here later lets walk pass over a refused section.
    for (int i = 0; i < kOmniRigInitCount; ++i)
        init_skipped[i] = rig.load(omnirig_init_commands[i], i ? QStringLiteral("INIT%1").arg(i) : QStringLiteral("INIT"));
    for (int i = 0; i < kOmniRigStatusCount; ++i)
        status_skipped[i] =
            rig.load(omnirig_status_commands[i], i ? QStringLiteral("STATUS%1").arg(i) : QStringLiteral("STATUS"));
    // No skip marks are kept for these, as they are looked up by OmniRigParam and not walked.
    for (int p = 0; p < kOmniRigParamCount; ++p)
        rig.load(omnirig_set_commands[p], QLatin1String(omnirig_param_names[p]));
    if (!rig.skipped().isEmpty())
        qWarning().noquote() << QStringLiteral("OmniRig file %1: sections [%2] skipped")
                                    .arg(path, rig.skipped().join(QStringLiteral("], [")));
    omnirig_report_load(file_name, problem, rig.skipped());
}

}  // namespace

void omnirig_command_send(const OmniRigCommand &command, uint8_t *reply)
{
    // Zeros past the received bytes are what omnirig_reply_fits counts on. The input is cleared
    // before the write; done after it, the start of the answer could be thrown away.
    std::memset(reply, 0, kOmniRigReplySize);
    omnirig_port_clear_input();
    omnirig_trace("Command(%2d)  :", command.command_length);
    omnirig_trace_bytes(command.is_binary, command.command, command.command_length);
    omnirig_trace("\n");
    omnirig_port_send(command.command, command.command_length);
}

void omnirig_command_end(const OmniRigCommand &command, const uint8_t *reply, int count, bool complete)
{
    // A command with neither a reply length nor an end byte expects no answer, so silence after it
    // is neither traced as a missing reply nor reported.
    const bool expected = command.reply_size > 0 || command.has_end_byte;
    if (expected)
        trace_reply(command, reply, count);
    // A partial reply is traced but not decoded, so the stored results stay as they were; for the
    // report below, a single byte is already an answer.
    if (complete)
        omnirig_handle_reply(command, reply, count);
    if (expected && count == 0)
        omnirig_trace("No Reply was Received\n");
    omnirig_trace("\n");
    // A port that is not there cannot be answered on; its own note tells.
    if (expected && omnirig_port_device())
        omnirig_report_answer(omnirig_port_com(), count > 0);
}

// Returns -1 for an empty command and 0 once it was sent, even when no reply came or the reply
// failed validation.
int IssueOmniRigCommand(const OmniRigCommand &command, uint8_t *reply)
{
    if (command.command_length <= 0)
        return -1;
    omnirig_command_send(command, reply);
    bool complete = false;
    const int count = omnirig_port_read_reply(command, reply, complete);
    omnirig_command_end(command, reply, count, complete);
    return 0;
}

void omnirig_clear_results()
{
    std::memset(omnirig_value_texts, 0, sizeof omnirig_value_texts);
    std::memset(omnirig_flag_states, 0, sizeof omnirig_flag_states);
}

std::vector<const OmniRigCommand *> omnirig_init_walk()
{
    std::vector<const OmniRigCommand *> commands;
    walk(omnirig_init_commands, init_skipped, commands);
    return commands;
}

std::vector<const OmniRigCommand *> omnirig_status_walk()
{
    std::vector<const OmniRigCommand *> commands;
    walk(omnirig_status_commands, status_skipped, commands);
    return commands;
}

int RunOmniRigInit()
{
    omnirig_clear_results();
    return run_commands(omnirig_init_walk());
}

// Unlike INIT it does not clear the results first, so a value lasts from poll to poll until a
// valid reply replaces it.
int RunOmniRigStatus()
{
    return run_commands(omnirig_status_walk());
}

int SetOmniRigFrequency(int frequency)
{
    OmniRigCommand &command = omnirig_set_commands[pmFreq];
    // The digits go into the shared table entry and stay there until the next call. A non-zero
    // result, 1 for no usable field or -1 for a format that cannot be written, comes back without
    // anything being sent.
    const int status = omnirig_encode_frequency(command, frequency);
    if (status != 0)
        return status;
    uint8_t reply[kOmniRigReplySize];
    return IssueOmniRigCommand(command, reply);
}
