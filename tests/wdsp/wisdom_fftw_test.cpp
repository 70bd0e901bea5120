#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fftw3.h>

#include "wdsp/wdsp.h"

namespace {

QByteArray wisdom_path(const QTemporaryDir &dir) { return dir.filePath("wdsp_fftw_wisdom").toLocal8Bit(); }

TEST(Wisdom, KeepsThePlansInTheFolderAndReadsThemBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray path = QDir(dir.path()).absolutePath().toLocal8Bit() + "/";
    WDSPwisdom(path.data());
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
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
}

TEST(Wisdom, MissingOrNullFolderDoesNotFail)
{
    QTemporaryDir dir;
    QByteArray missing = dir.filePath("not/there/").toLocal8Bit();
    WDSPwisdom(missing.data());
    EXPECT_FALSE(QDir(dir.filePath("not")).exists());
    WDSPwisdom(nullptr);
}

}  // namespace
