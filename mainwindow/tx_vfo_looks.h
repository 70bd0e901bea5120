// Where the front panel shows the transmitter: the RX and TX badges over the
// two VFO displays, and whether VFO B's frequency, mode and band bar are the
// ones the transmitter uses. With split off VFO A transmits, so its badge
// turns into the red TX badge while keyed and VFO B's display is shown as
// not in use; with split on the TX badge over VFO B is the transmitter's.
#pragma once

struct TxVfoLooks {
    const char *rx_badge;          // VfoAButton's style sheet
    const char *rx_badge_caption;  // "RX", or "TX" while VFO A transmits
    const char *tx_badge;          // VfoBButton's style sheet
    bool vfo_b_in_use;             // VFO B's frequency and mode go out
};

// `keyed`: the transmitter is keyed (the SDR thread transmits).
TxVfoLooks tx_vfo_looks(bool split, bool keyed, bool rx_enabled, bool tx_enabled);
