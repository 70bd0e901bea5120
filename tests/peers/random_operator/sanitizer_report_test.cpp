// The random operator finds a sanitizer's report in a program's log among
// the program's own lines, and none in a log without one.
#include "tests/peers/random_operator/sanitizer_report.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Log {
    const char *name;
    const char *text;
    const char *report;  // how the report found starts; empty when none is there
};

const Log kLogs[] = {
    {"Quiet", "Hermes Close status=0\nsdrio close status=0\n", ""},
    {"Address",
     "DecoderThread is terminating\n==30420==ERROR: AddressSanitizer: SEGV on unknown address 0x10\n    #0 0x1 in f\n",
     "==30420==ERROR: AddressSanitizer: SEGV"},
    {"Leak", "The radio took 321 ms to open or close\n==312==ERROR: LeakSanitizer: detected memory leaks\n",
     "==312==ERROR: LeakSanitizer"},
    {"UndefinedBehaviour",
     "Setting Rx gain\n../../cw/cw_spectrum_plot.cpp:214:47: runtime error: nan is outside the range of "
     "representable values of type 'int'\n",
     "../../cw/cw_spectrum_plot.cpp:214:47: runtime error: nan"},
    // The program's own words about errors are not a sanitizer's.
    {"ProgramErrors", "No Hermes radio answered at 127.0.0.2\nerror: the DIGIO port COM15 could not be opened\n", ""},
};

class SanitizerReport : public ::testing::TestWithParam<Log> {};

TEST_P(SanitizerReport, IsFoundInTheLogAmongTheProgramsLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("console.log");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().text);
    file.close();
    const QString report = first_sanitizer_report(path);
    if (*GetParam().report == '\0') {
        EXPECT_TRUE(report.isEmpty()) << report.toStdString();
    } else {
        EXPECT_TRUE(report.startsWith(GetParam().report)) << report.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SanitizerReport, ::testing::ValuesIn(kLogs),
                         [](const ::testing::TestParamInfo<Log> &info) { return info.param.name; });

}  // namespace
