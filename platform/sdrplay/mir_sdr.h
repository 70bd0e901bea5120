// Our stand-in for the SDRplay receiver interface (the "mir_sdr" calls of
// version 2 that the SDRplay driver makes). The vendor's library is closed and
// not installable here, so this layer answers those calls itself: in the
// program it finds no device; tests script devices, statuses and packets
// through mir_sdr_script.h.
#pragma once

// Status codes of every call, 0 for success.
enum MirSdrStatus {
    MIR_SDR_OK = 0,
    MIR_SDR_FAIL = 1,
    MIR_SDR_INVALID_PARAM = 2,
    MIR_SDR_OUT_OF_RANGE = 3,
    MIR_SDR_GAIN_UPDATE_ERROR = 4,
    MIR_SDR_RF_UPDATE_ERROR = 5,
    MIR_SDR_FS_UPDATE_ERROR = 6,
    MIR_SDR_HW_ERROR = 7,
    MIR_SDR_ALIASING_ERROR = 8,
    MIR_SDR_ALREADY_INITIALIZED = 9,
    MIR_SDR_NOT_ENABLED = 10,
    MIR_SDR_HW_VER_ERROR = 11,
    MIR_SDR_OUT_OF_MEM_ERROR = 12,
    MIR_SDR_HW_REMOVED = 13,
};

// One entry of the device list.
struct MirSdrDevice {
    const char *serial_number;
    const char *device_number;
    unsigned char hw_version;
    unsigned char available;
};

// Stream callback, on the interface's own thread: one packet of samples.
using MirSdrStreamCallback = void (*)(short *i_values, short *q_values, unsigned int first_sample,
                                      int gain_changed, int rf_changed, int fs_changed, unsigned int sample_count,
                                      unsigned int reset, unsigned int hw_removed, void *context);
// Gain-change callback, on the same thread.
using MirSdrGainCallback = void (*)(unsigned int gain_reduction, unsigned int lna_gain_reduction, void *context);

int mir_sdr_DebugEnable(unsigned int enable);
int mir_sdr_ApiVersion(float *version);
int mir_sdr_GetDevices(MirSdrDevice *devices, unsigned int *device_count, unsigned int max_devices);
int mir_sdr_SetDeviceIdx(unsigned int index);
int mir_sdr_ReleaseDeviceIdx();
int mir_sdr_rspDuo_TunerSel(int tuner);
int mir_sdr_SetFs(double fs_hz, int absolute, int sync_update, int recalibrate);
int mir_sdr_DecimateControl(unsigned int enable, unsigned int factor, unsigned int wideband);
int mir_sdr_SetRf(double rf_hz, int absolute, int sync_update);
int mir_sdr_SetGr(int gain_reduction, int absolute, int sync_update);
int mir_sdr_AgcControl(unsigned int enable, int set_point_dbfs, int knee_db, unsigned int decay_ms,
                       unsigned int hang_ms, int sync_update, int lna_state);
int mir_sdr_RSPII_AntennaControl(int antenna);
int mir_sdr_SetDcMode(int dc_mode, int speed_up);
int mir_sdr_StreamInit(int *gain_reduction, double fs_mhz, double rf_mhz, int bandwidth_khz, int if_type,
                       int lna_state, int *system_gain_reduction, int gain_mode, int *samples_per_packet,
                       MirSdrStreamCallback stream_callback, MirSdrGainCallback gain_callback, void *context);
int mir_sdr_Reinit(int *gain_reduction, double fs_mhz, double rf_mhz, int bandwidth_khz, int if_type, int lo_mode,
                   int lna_state, int *system_gain_reduction, int gain_mode, int *samples_per_packet, int reason);
// Stops the stream; no callback runs once this has returned.
int mir_sdr_StreamUninit();
