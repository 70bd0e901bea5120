/*
 * Derives the badges from the four flags alone. Transmitting on VFO A overrides its receive
 * colours, while split off or a disabled transmitter greys the TX badge even when keyed.
 */
#include "mainwindow/tx_vfo_looks.h"

#include "mainwindow/button_looks.h"

TxVfoLooks tx_vfo_looks(bool split, bool keyed, bool rx_enabled, bool tx_enabled)
{
    const bool vfo_a_transmits = keyed && !split;
    TxVfoLooks looks{};
    looks.rx_badge = vfo_a_transmits ? kLookFlatRed : rx_enabled ? kLookFlatGreen : kLookFlatGray;
    looks.rx_badge_caption = vfo_a_transmits ? "TX" : "RX";
    looks.tx_badge = !tx_enabled || !split ? kLookFlatGray : keyed ? kLookFlatRed : kLookFlatGreen;
    looks.vfo_b_in_use = split;
    return looks;
}
