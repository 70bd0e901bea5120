// The fuzz target's inputs replayed through the driver: the seed corpus and
// damaged copies of it reach the discovery and the receive thread over the
// stand-in socket, and the driver takes what is a frame and nothing else.
#include "radio/drivers/hermes.h"
#include "tests/radio/hermes/hermes_driver_fuzz_one.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <random>
#include <vector>

namespace {

std::vector<std::vector<uint8_t>> seeds()
{
    std::vector<std::vector<uint8_t>> out;
    const QDir dir(QStringLiteral(ORVEX_HERMES_FUZZ_SEEDS));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            out.emplace_back(bytes.begin(), bytes.end());
        }
    }
    return out;
}

TEST(HermesDriverFuzz, SeedsAndDamagedCopiesPassThroughTheDriver)
{
    const std::vector<std::vector<uint8_t>> corpus = seeds();
    ASSERT_GE(corpus.size(), 6u);
    for (const std::vector<uint8_t> &seed : corpus)
        hermes_driver_fuzz_one(seed.data(), seed.size());
    const hermes_statistics after = hermes_fuzzed_device().statistics();
    EXPECT_GT(after.frames_received, 0u);
    // The last seed's frame reports AIN5 1000.
    double celsius = 0.0;
    hermes_fuzzed_device().get_temperature(0, &celsius);
    EXPECT_NEAR(celsius, 29.59, 0.005);

    std::mt19937 random(20261222);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> d = corpus[size_t(round) % corpus.size()];
        for (int c = int(random() % 16); c > 0; --c)
            d[random() % d.size()] = uint8_t(random());
        if (round % 4 == 0)
            d.resize(random() % (d.size() + 64), uint8_t(random()));
        hermes_driver_fuzz_one(d.data(), d.size());
    }
    hermes_driver_fuzz_one(nullptr, 0);
}

}  // namespace
