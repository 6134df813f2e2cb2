#pragma once
// Cuts an Annex-B access unit into its NAL units as qv_net hands them out: each behind a
// four-byte start code, its header byte as the encoder wrote it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::string> QvNalUnits(const uint8_t *data, size_t size);

// The block of a recorded frame as the devices store it in a clip file (00 00 01 FD key
// frames, FC others).
std::string QvStoredFrame(const uint8_t *data, size_t size, bool keyFrame, int width, int height, int fps,
                          uint32_t stampMs);
