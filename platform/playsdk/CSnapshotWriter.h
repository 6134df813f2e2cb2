#pragma once
// Writes one I420 picture to a JPEG or BMP file with libavcodec's image encoders.

#include <cstdint>
#include <string>

class CSnapshotWriter
{
public:
    // picType 0 JPEG, any other value BMP.
    static bool Save(const uint8_t *i420, int width, int height, const std::string &path, int picType);
};
