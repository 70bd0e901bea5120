// The radio's band-pass filter board: filter number 0..9 for a frequency.
#pragma once

int bpf_filter_for(double frequency_hz);
