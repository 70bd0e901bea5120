// One input through the Hermes driver's own discovery and receive loop, over
// a stand-in socket that serves the input's datagrams: discovery replies
// until a separator byte go through a discovery, then data frames to the
// receive thread of a driver opened once (and kept open, so an input costs
// no thread start) with both receivers streaming. Shared by the replay test
// and the libFuzzer target (hermes_driver_fuzz).
//
// Input: records of [source byte][length, 2 bytes big-endian][bytes]; a
// source byte of 0xFF separates the discovery datagrams from the data ones.
// Source 0 is the radio (127.0.0.2:1024), 1 another host, 2 the radio's
// address on another port. The first byte of the input picks the receive
// sample rate.
#pragma once

#include "radio/drivers/hermes.h"

#include <cstddef>
#include <cstdint>

void hermes_driver_fuzz_one(const uint8_t *data, size_t size);
// The device the inputs go to, opened at the first.
HermesDevice &hermes_fuzzed_device();
