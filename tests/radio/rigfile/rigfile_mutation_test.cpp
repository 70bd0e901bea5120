// Rig files with random damage: every parsed field stays inside its buffer
// and decoding any reply keeps its texts capped.
#include "tests/radio/rigfile/rig_test_support.h"
#include "tests/radio/rigfile/rigfile_fuzz_one.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <random>

TEST(RigFileMutation, DamagedFilesParseWithinBounds)
{
    // Needed before the paths below, since the bench makes the Qt application that
    // applicationDirPath asks.
    RigBench bench;
    // Drawn from the characters rig files are written with, so that much of the damage still gets
    // past the INI reader and into the field parser.
    const char *alphabet = "()|.;=[]0123456789ABCDEFvfTextBcdLUpm\n ";
    // A fixed seed makes each run try the same damage, so a failure can be repeated.
    std::mt19937 random(20261221);
    FuzzInputFiles files(bench.home.path(), QStringLiteral(".ini"));
    for (const char *name : {"TS-2000.ini", "HEX-TEST.ini", "Malformed.ini"}) {
        QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/OmniRigFiles/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray original = file.readAll();
        for (int round = 0; round < 150; ++round) {
            QByteArray text = original;
            const int edits = 1 + int(random() % 12);
            for (int e = 0; e < edits; ++e) {
                // The remainder needs a text that is not empty. Eleven earlier edits can remove at
                // most 88 bytes, so a fixture has to be longer than that.
                const int at = int(random() % text.size());
                const char c = alphabet[random() % std::strlen(alphabet)];
                switch (random() % 3) {
                case 0: text[at] = c; break;
                // Runs of up to 40 equal characters stretch numbers and byte strings towards and
                // beyond their limits.
                case 1: text.insert(at, QByteArray(1 + int(random() % 40), c)); break;
                default: text.remove(at, 1 + int(random() % 8)); break;
                }
            }
            // Between 0 and 79 bytes, so empty replies occur too; rigfile_fuzz_one cuts what its
            // buffer cannot hold.
            QByteArray reply(int(random() % 80), '\0');
            for (char &byte : reply)
                byte = char(random());
            // The damaged text is printed on failure, so the case can be saved as a fixture.
            ASSERT_TRUE(rigfile_fuzz_one(text, reply, files))
                << name << " round " << round << "\n" << text.constData();
        }
    }
}
