#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fftw3.h>

#include "wdsp/wdsp.h"
#include "wdsp/wisdom.h"

namespace {

QByteArray wisdom_path(const QTemporaryDir &dir) { return dir.filePath("wdsp_fftw_wisdom").toLocal8Bit(); }

TEST(Wisdom, KeepsThePlansInTheFolderAndReadsThemBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray path = QDir(dir.path()).absolutePath().toLocal8Bit() + "/";
    WDSPwisdom(path.data());  // returns at once; the plans are measured in the background
    wdsp::wait_for_wisdom();
    QFile file(QString::fromLocal8Bit(wisdom_path(dir)));
    ASSERT_TRUE(file.exists());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    EXPECT_TRUE(saved.contains("fftw_wisdom")) << saved.left(80).constData();

    // A fresh planner that imports the file knows the sizes at once.
    fftw_forget_wisdom();
    ASSERT_NE(fftw_import_wisdom_from_filename(wisdom_path(dir).constData()), 0);
    fftw_complex *in = fftw_alloc_complex(4096);
    fftw_complex *out = fftw_alloc_complex(4096);
    fftw_plan known = fftw_plan_dft_1d(4096, in, out, FFTW_FORWARD, FFTW_MEASURE | FFTW_WISDOM_ONLY);
    EXPECT_NE(known, nullptr);
    if (known != nullptr)
        fftw_destroy_plan(known);
    fftw_free(in);
    fftw_free(out);

    // Called again with everything known, the file is kept as it was.
    WDSPwisdom(path.data());
    wdsp::wait_for_wisdom();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
}

// A plan file with a bad number makes the FFT library's reader abort the
// process: it is read by a child first, set aside and measured anew.
TEST(Wisdom, DamagedFileIsSetAsideAndReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray damaged = "(fftw-3.3.10 fftw_wisdom #x458a31c8 #x92381c4c #x4f974889 #xcd46f97e\n"
                               "(fftw_codelet_n2fv_8_avx 0 #xffffffff #x31bff #x0 #x18632cdd #x116e2500 #x5371f9bb "
                               "#x1d9863fa)\n)\n";
    QFile file(QString::fromLocal8Bit(wisdom_path(dir)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    QByteArray path = QDir(dir.path()).absolutePath().toLocal8Bit() + "/";
    fftw_forget_wisdom();
    WDSPwisdom(path.data());
    wdsp::wait_for_wisdom();
    QFile aside(QString::fromLocal8Bit(wisdom_path(dir)) + ".bad");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("fftw_wisdom"));
    file.close();
    EXPECT_NE(fftw_import_wisdom_from_filename(wisdom_path(dir).constData()), 0);
}

// The first start measures in the background while the operator may already
// press Run: the receive channel it opens plans a dozen transforms, and each
// must wait for the size being measured at most, not for the whole measuring.
TEST(Wisdom, ChannelOpenedWhileMeasuringDoesNotWaitForAllOfIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray path = QDir(dir.path()).absolutePath().toLocal8Bit() + "/";
    fftw_forget_wisdom();
    QElapsedTimer clock;
    clock.start();
    WDSPwisdom(path.data());
    OpenChannel(0, 4096, 4096, 384000, 384000, 48000, 0, 0, 0.0, 0.01, 0.0, 0.01, 0);
    const qint64 open_ms = clock.elapsed();
    wdsp::wait_for_wisdom();
    const qint64 measuring_ms = clock.elapsed();
    CloseChannel(0);
    EXPECT_LT(open_ms, measuring_ms / 2) << "open " << open_ms << " ms, measuring " << measuring_ms << " ms";
}

TEST(Wisdom, MissingOrNullFolderDoesNotFail)
{
    QTemporaryDir dir;
    QByteArray missing = dir.filePath("not/there/").toLocal8Bit();
    WDSPwisdom(missing.data());
    wdsp::wait_for_wisdom();
    EXPECT_FALSE(QDir(dir.filePath("not")).exists());
    WDSPwisdom(nullptr);
}

}  // namespace
