/*
 * Passes a receiver's display requests to the shared analyzer functions, using the AnalyzerBlock
 * in its record. The analyzer is created first, then shaped by width, pan and zoom, and read with
 * dsprx_get_pixels. Shaping, averaging changes and reads hold the record's mutex, which
 * dsprx_exchange also takes to feed samples in.
 */
#include "core/settings.h"
#include "dsp/dsprx.h"
#include "dsp/dsprx_internal.h"
#include "wdsp/wdsp.h"

#include <QDebug>

dsp_status dsprx_create_analyzer(int ch)
{
    DspRxChannel *rx = dsprx_channel(ch);
    return rx ? analyzer_create(rx->analyzer) : -1;
}

dsp_status dsprx_set_analyzer(int ch, int width_px, int, double pan, double zoom, int window)
{
    DspRxChannel *rx = dsprx_channel(ch);
    if (!rx)
        return -1;
    std::lock_guard<std::mutex> lock(rx->mutex);
    // The geometry is worked out in the block first and then sent, both under one lock so that no
    // samples arrive in between.
    analyzer_geometry(rx->analyzer, width_px, pan, zoom, window, false);
    analyzer_send(rx->analyzer, false);
    return 0;
}

dsp_status dsprx_reconfig_analyzer(int ch, int detector, int average, int average_num,
                                   int average_mult)
{
    DspRxChannel *rx = dsprx_channel(ch);
    if (!rx)
        return -1;
    {
        std::lock_guard<std::mutex> lock(rx->mutex);
        analyzer_reconfig(rx->analyzer, detector, average, average_num, average_mult);
    }
    if (debug_enabled)
        qDebug("dsprx_reconfig_analyzer: detector_mode=%d average_mode=%d average_num=%d "
               "average_mult=%d",
               detector, average, average_num, average_mult);
    return 0;
}

// Returns 0 even when no new picture is there; the caller has to look at *ready before using the
// pixels.
dsp_status dsprx_get_pixels(int ch, float *pixels, int *ready)
{
    DspRxChannel *rx = dsprx_channel(ch);
    if (!rx)
        return -1;
    std::lock_guard<std::mutex> lock(rx->mutex);
    GetPixels(rx->analyzer.display, 0, pixels, ready);
    return 0;
}

dsp_status dsprx_destroy_analyzer(int ch)
{
    DspRxChannel *rx = dsprx_channel(ch);
    if (!rx)
        return -1;
    analyzer_destroy(rx->analyzer);
    return 0;
}
