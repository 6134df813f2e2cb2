#pragma once

#include <cstddef>
#include <cstdint>

// One decoded picture in planar 4:2:0: three plane pointers with their strides.
struct I420Picture
{
    const uint8_t *y = nullptr;
    const uint8_t *u = nullptr;
    const uint8_t *v = nullptr;
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
    int width = 0;
    int height = 0;

    bool IsValid() const;

    // Chroma planes are rounded up for odd sizes.
    static int ChromaWidth(int width) { return (width + 1) / 2; }
    static int ChromaHeight(int height) { return (height + 1) / 2; }
    // Bytes of one tightly packed picture (Y, then U, then V).
    static size_t PackedSize(int width, int height);
    // Views a tightly packed buffer; planes stay null when the sizes are not positive.
    static I420Picture FromPacked(const uint8_t *bytes, int width, int height);
};
