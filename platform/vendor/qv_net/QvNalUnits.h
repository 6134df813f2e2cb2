#pragma once
// Cuts an Annex-B access unit into its NAL units as qv_net hands them out: each behind a
// four-byte start code, its header byte as the encoder wrote it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string> QvNalUnits(const uint8_t *data, size_t size);

// The time stamp the devices store with a key frame: its local date and time packed as year - 2000
// (6 bits), month (4), day (5), hour (5), minute (6), second (6).
uint32_t QvStoredTime(int64_t timeMs);

// The block of a recorded frame as the devices store it (00 00 01 FD key frames, FC others), for
// a picture taken at `timeMs` (milliseconds since 1970).
std::string QvStoredFrame(const uint8_t *data, size_t size, bool keyFrame, int width, int height, int fps,
                          int64_t timeMs);
