#include "mainwindow/tx_vfo_looks.h"

#include "mainwindow/button_looks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every state of the panel: at most one red badge, and it reads "TX" over
// the VFO that transmits; VFO B's TX badge is lit only where VFO B is the
// transmitter's, and green only where it would transmit once keyed.
TEST(TxVfoLooks, TheRedTxBadgeStandsOverTheVfoThatTransmits)
{
    for (const bool split : {false, true})
        for (const bool tx_enabled : {false, true})
            for (const bool rx_enabled : {false, true})
                for (const bool keyed : {false, true}) {
                    // The transmitter keys only while transmit is enabled.
                    if (keyed && !tx_enabled)
                        continue;
                    SCOPED_TRACE(::testing::Message() << "split " << split << ", keyed " << keyed << ", RX "
                                                      << rx_enabled << ", TX " << tx_enabled);
                    const TxVfoLooks l = tx_vfo_looks(split, keyed, rx_enabled, tx_enabled);
                    const bool a_red = std::string(l.rx_badge) == kLookFlatRed;
                    const bool b_red = std::string(l.tx_badge) == kLookFlatRed;
                    EXPECT_EQ(a_red, keyed && !split);
                    EXPECT_EQ(b_red, keyed && split);
                    EXPECT_STREQ(l.rx_badge_caption, a_red ? "TX" : "RX");
                    if (!a_red) {
                        EXPECT_STREQ(l.rx_badge, rx_enabled ? kLookFlatGreen : kLookFlatGray);
                    }
                    if (!b_red) {
                        EXPECT_STREQ(l.tx_badge, split && tx_enabled ? kLookFlatGreen : kLookFlatGray);
                    }
                    EXPECT_EQ(l.vfo_b_in_use, split);
                }
}

}  // namespace
