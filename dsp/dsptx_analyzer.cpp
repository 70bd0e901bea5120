/*
 * Gives the transmitter's display its spectrum, by passing each call on to the shared analyzer
 * functions with the analyzer block kept in tx_channel. dsptx_exchange feeds that same display
 * with every block it gets from the engine, and dsptx_get_pixels fetches the picture. A channel
 * other than 0 gets -1 and changes nothing.
 */
#include "core/settings.h"
#include "dsp/dsptx.h"
#include "wdsp/wdsp.h"

#include <QDebug>

// The transmit analyzer is used without a lock of this layer: the engine's
// analyzer keeps its own.

dsp_status dsptx_create_analyzer(int ch)
{
    return ch == 0 ? analyzer_create(tx_channel.analyzer) : -1;
}

dsp_status dsptx_set_analyzer(int ch, int width_px, int, double pan, double zoom, int window)
{
    if (ch != 0)
        return -1;
    // Geometry goes into the record first, because analyzer_send gets nothing but that record and
    // a flag. The height argument is not used.
    analyzer_geometry(tx_channel.analyzer, width_px, pan, zoom, window, true);
    analyzer_send(tx_channel.analyzer, true);
    return 0;
}

dsp_status dsptx_reconfig_analyzer(int ch, int detector, int average, int average_num,
                                   int average_mult)
{
    if (ch != 0)
        return -1;
    analyzer_reconfig(tx_channel.analyzer, detector, average, average_num, average_mult);
    qDebug("dsptx_reconfig_analyzer: detector_mode=%d average_mode=%d average_num=%d "
           "average_mult=%d",
           detector, average, average_num, average_mult);
    return 0;
}

dsp_status dsptx_get_pixels(int ch, float *pixels, int *ready)
{
    if (ch != 0)
        return -1;
    GetPixels(tx_channel.analyzer.display, 0, pixels, ready);
    return 0;
}

dsp_status dsptx_destroy_analyzer(int ch)
{
    if (ch != 0)
        return -1;
    analyzer_destroy(tx_channel.analyzer);
    return 0;
}
