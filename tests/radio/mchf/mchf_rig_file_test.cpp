// Rig files the mcHF cannot be tuned with: refused at every power-on, with
// the file and the reason in the log and the report, and no rig driven.
// Every shipped rig file loads and can tune the mcHF's whole range.
#include "core/settings.h"
#include "radio/drivers/mchf.h"
#include "radio/rigfile/omnirig.h"
#include "radio/rigfile/omnirig_check.h"
#include "radio/rigfile/omnirig_report.h"
#include "radio/sdrio_ranges.h"
#include "tests/radio/rigfile/rig_test_support.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One row of the table. The name does three jobs: it is the test's suffix in gtest, the start of
// the file's name on disk, and, when it is "Fifo", the choice of a pipe in place of a written
// file.
struct BrokenFile {
    const char *name;
    QByteArray content;  // ignored for the FIFO
    const char *reason;
};

// gtest finds this by its argument type and prints the name where it would otherwise dump the
// struct's bytes.
void PrintTo(const BrokenFile &broken, std::ostream *os)
{
    *os << broken.name;
}

class RefusedRigFile : public ::testing::TestWithParam<BrokenFile> {
protected:
    // Runs after a failed ASSERT too, so a broken file does not stay in the folder that rig files
    // are loaded from.
    void TearDown() override { QFile::remove(path_); }

    // The file beside the program under a name of this process's own.
    QString make_file(const BrokenFile &broken)
    {
        const QString name = QStringLiteral("%1-%2.ini").arg(QLatin1String(broken.name)).arg(getpid());
        path_ = omnirig_files_folder() + name;
        // Process numbers come round again, so an earlier run that crashed may have left this name
        // behind; mkfifo fails on a path that exists.
        QFile::remove(path_);
        if (QByteArray(broken.name) == "Fifo") {
            // Nothing ever opens the writing end, so a plain blocking open for reading would wait
            // forever. The time limit on the power-on catches that.
            EXPECT_EQ(mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
        } else {
            QFile file(path_);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(broken.content);
        }
        // The setting takes the bare name; the full path stays in path_ for the removal.
        return name;
    }

    QString path_;
};

TEST_P(RefusedRigFile, IsToldAtEveryPowerOnAndDrivesNoRig)
{
    RigBench bench;
    bench.start_rig({{"F?????????;", {}}});
    const QString name = make_file(GetParam());
    settings_copy_text(cat_options.OmniRigFilename, sizeof cat_options.OmniRigFilename, name.toUtf8().constData());
    const QString reason = QString::fromLatin1(GetParam().reason);
    // The second round shows that a refusal is repeated and not told just once.
    for (int power_on = 1; power_on <= 2; ++power_on) {
        SCOPED_TRACE(power_on);
        QElapsedTimer open;
        open.start();
        std::unique_ptr<SdrioDevice> radio = open_mchf_device(0, "").device;
        ASSERT_NE(radio, nullptr);
        EXPECT_LT(open.elapsed(), 5000) << "nothing holds the power-on";
        EXPECT_EQ(omnirig_report().file, name);
        EXPECT_TRUE(omnirig_report().file_problem.contains(reason)) << omnirig_report().file_problem.toStdString();
        // Tuning is what would make a driven rig receive a command, so the silence checked at the
        // end means something.
        radio->set_rx_frequency(0, 14200000.0);
        int told = 0;
        // Each line adds 1 only if it holds the prefix, the file and the reason together.
        for (const QString &line : bench.log())
            told += line.startsWith(QLatin1String("OmniRig file")) && line.contains(name) && line.contains(reason);
        // The log is not cleared between rounds, so the count grows with them: 1 after the first,
        // 2 after the second.
        EXPECT_EQ(told, power_on) << bench.log().join(u'\n').toStdString();
        radio->close();
    }
    EXPECT_EQ(bench.rig().wait_received(1, 300), "") << "no rig is driven";
}

// A set command "F<9 digits>;" in 10 Hz units, as the mcHF's tests use.
const QByteArray kInit = "[INIT]\nCommand=\"(AI0;)\"\n";

// Six digits in 10 Hz units end at 999999, or 9.99999 MHz; ShortBcd gets the same six from 3 bytes
// of two digits. Binary passes its length, 19, because the text holds zero bytes that would
// otherwise end it, and its literal is split so that the E is not read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Rig, RefusedRigFile,
    ::testing::Values(
        BrokenFile{"ShortText", kInit + "[pmFreq]\nCommand=\"(F000000;)\"\nValue=1|6|vfText|1|0\n",
                   "its [pmFreq] Value holds 6 digits, the radio's frequencies need 7"},
        BrokenFile{"ShortBcd", "[pmFreq]\nCommand=00000000FD\nValue=0|3|vfBcdBU|1|0\n",
                   "its [pmFreq] Value holds 6 digits, the radio's frequencies need 7"},
        BrokenFile{"EmptyCommand", kInit + "[pmFreq]\nCommand=\"()\"\nValue=0|9|vfText|1|0\n",
                   "it has no usable [pmFreq] command to tune the rig with"},
        BrokenFile{"HexNoBytes", "[pmFreq]\nCommand=.\nValue=0|4|vfBcdBU|1|0\n",
                   "it has no usable [pmFreq] command to tune the rig with"},
        BrokenFile{"NoValue", "[pmFreq]\nCommand=\"(F000000000;)\"\n",
                   "its [pmFreq] Value has no field to write the frequency into"},
        BrokenFile{"NoSetCommand", kInit, "it has no usable [pmFreq] command to tune the rig with"},
        BrokenFile{"Empty", "", "is empty"},
        BrokenFile{"Binary", QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00\x00[pmFreq]\n", 19), "is not a text file"},
        BrokenFile{"Fifo", {}, "is a FIFO, not a file"}),
    [](const ::testing::TestParamInfo<BrokenFile> &info) { return std::string(info.param.name); });

// Every rig file the program ships loads whole and tunes the mcHF up to its
// highest frequency.
TEST(ShippedRigFiles, AllLoadAndCanTuneTheMcHf)
{
    RigBench bench;
    const QDir shipped(QStringLiteral(ORVEX_SOURCE_DIR "/radio/rigfile/OmniRigFiles"));
    const QStringList files = shipped.entryList({QStringLiteral("*.ini")}, QDir::Files);
    // With an empty list the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.isEmpty());
    // The highest frequency needs the most digits, so a field that holds it has room for the lower
    // ones.
    const int highest = mchf_frequency_units(sdrio_family_frequency_range(SDRIO_MCHF).highest);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        LoadOmniRigFile(file, 0);
        EXPECT_TRUE(omnirig_report().file_problem.isEmpty()) << omnirig_report().file_problem.toStdString();
        // A file can load without a problem and still have parts passed over; this is the "whole"
        // of the test's promise.
        EXPECT_TRUE(omnirig_report().skipped.isEmpty());
        EXPECT_EQ(omnirig_tuning_problem(highest), QString());
    }
}

}  // namespace
