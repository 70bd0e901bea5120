// The "NB" and "DSP" menu actions. Each runs its dialog modally; the dialogs
// store their values themselves, so the slots only report or re-apply.
#include "core/settings.h"
#include "dialogs/nb_config_dialog.h"
#include "dialogs/setup_dialog.h"
#include "dsp/dsprx.h"
#include "mainwindow/main_window.h"

#include <QDebug>

// The noise values act at OK, with their stages on or off, running or not:
// a stage left on takes them at once, not only at its next switch-on.
void MainWindow::NBConfig()
{
    NbConfigDialog dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    qDebug("Noise Blanker Configuration Changed");
    for (int receiver = 0; receiver < kNumRxChannels; ++receiver)
        calls().dsprx_set_noise_values(receiver);
}

// While the radio runs, the analyzer settings and the equaliser profiles take
// effect at once; otherwise at the next start.
void MainWindow::Setup()
{
    SetupDialog dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted || !run_state.running)
        return;
    UpdateAnalyzer(0);
    for (const RxSettings &rx : sdr_settings.Rx)
        if (rx.RxEnabled)
            calls().dsprx_set_eq_profile(rx.RxChannel);
    const TxSettings &tx = sdr_settings.Tx[0];
    if (tx.TxEnabled)
        calls().dsptx_set_eq_profile(tx.TxChannel);
}
