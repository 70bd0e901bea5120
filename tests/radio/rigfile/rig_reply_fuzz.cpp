// libFuzzer target: any bytes as a rig's reply, decoded with every command
// of the shipped rig file and of the tests' fixtures, parsed once.
#include "radio/rigfile/omnirig.h"
#include "radio/rigfile/omnirig_codec.h"
#include "tests/support/fuzz_support.h"

#include <QDir>
#include <QSettings>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Filled once at start-up and only read afterwards, so a fuzz run spends its time on decoding and
// not on parsing.
std::vector<std::unique_ptr<OmniRigCommand>> commands;

// Appends one command for each section of each .ini file in the folder, so calling it for two
// folders collects both sets.
void parse_rig_files(const QString &folder)
{
    for (const QFileInfo &info : QDir(folder).entryInfoList({"*.ini"}, QDir::Files)) {
        QSettings file(info.absoluteFilePath(), QSettings::IniFormat);
        for (const QString &group : file.childGroups()) {
            auto command = std::make_unique<OmniRigCommand>();
            file.beginGroup(group);
            // The group has to be open while the section is read and closed before the next one,
            // as groups in QSettings nest.
            LoadOmniRigParams(file, *command, group);
            file.endGroup();
            commands.push_back(std::move(command));
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_start_quietly();
    parse_rig_files(ORVEX_SOURCE_DIR "/radio/rigfile/OmniRigFiles");
    parse_rig_files(ORVEX_SOURCE_DIR "/tests/radio/rigfile/OmniRigFiles");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t reply[kOmniRigReplySize] = {};
    const int count = int(std::min<size_t>(size, kOmniRigReplySize));
    // Input past the buffer is cut off, and bytes the input does not reach stay zero.
    std::memcpy(reply, data, size_t(count));
    for (const auto &command : commands) {
        omnirig_handle_reply(*command, reply, count);
        // The texts are shared by all commands, so they are checked after each one. A strnlen
        // result equal to the limit means that no terminator lies within the array.
        for (const char *text : omnirig_value_texts)
            if (strnlen(text, kOmniRigTextSize) >= size_t(kOmniRigTextSize))
                std::abort();
    }
    return 0;
}
