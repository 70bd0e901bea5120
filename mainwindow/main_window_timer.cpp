// The 5 ms tick: the status line about once a second, one display frame
// per display interval while the radio runs.
#include "control/digio.h"
#include "core/settings.h"
#include "cw/keyer.h"
#include "mainwindow/cpu_load.h"
#include "mainwindow/main_window.h"
#include "mainwindow/main_window_form.h"
#include "mainwindow/main_window_globals.h"
#include "radio/sdrio.h"
#include "radio/sdrio_types.h"

#include <QStatusBar>

#include <ctime>

namespace {

constexpr int kTickMs = 5;
constexpr int kStatusPeriodMs = 1000;

int status_clock = 0;
int display_clock = 0;

void read_device_temperature()
{
    sdrio_get_temperature(0, &device_temperature);
}

}  // namespace

void MainWindow::TimerEvent()
{
    status_clock += kTickMs;
    if (status_clock > kStatusPeriodMs) {
        status_clock = 0;
        static CpuLoadMeter meter;
        if (statusBar()->isEnabled()) {
            const double load = meter.get_cpu_load();
            if (run_state.running)
                read_device_temperature();
            statusBar()->showMessage(status_line_text(std::time(nullptr), device_temperature, load));
        }
        // The memory's highlight goes once the keyer has sent it all.
        if (cw_keying && keyer_instance && keyer_instance->GetQueueLength() == 0)
            SetKeyer(-1);
    }
    display_clock += kTickMs;
    if (display_clock > sdr_settings.SpectrumInterval) {
        display_clock = 0;
        if (run_state.running) {
            ui->Spectrum->UpdateSpectrum();
            UpdateSMeter();
        }
    }
}

// The meters follow the panadapter's pass band; the CAT server reports the
// same value.
void MainWindow::UpdateSMeter()
{
    PeakInfo peak{};
    ui->Spectrum->GetPeakInfo(&peak);
    const std::optional<int> value = smeters->UpdateSMeter(run_state.device_open, smeter_mode, peak);
    if (value && digio_instance)
        digio_instance->SetSMeter(*value);
}
