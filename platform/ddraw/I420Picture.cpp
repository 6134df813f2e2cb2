/*
 * Describes and checks views of planar 4:2:0 pictures, whose chroma planes have half the width and
 * height, rounded up.
 */
#include "platform/ddraw/I420Picture.h"

bool I420Picture::IsValid() const
{
    // Needs all three planes and strides at least as wide as their rows.
    return y && u && v && width > 0 && height > 0 && yStride >= width && uStride >= ChromaWidth(width)
        && vStride >= ChromaWidth(width);
}

size_t I420Picture::PackedSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // For 5x3: 15 luma bytes plus two 3x2 chroma planes, 27 in all.
    return size_t(width) * size_t(height) + 2 * size_t(ChromaWidth(width)) * size_t(ChromaHeight(height));
}

I420Picture I420Picture::FromPacked(const uint8_t *bytes, int width, int height)
{
    I420Picture p;
    p.width = width;
    p.height = height;
    // The sizes are kept even here, so the result still fails IsValid through its null planes.
    if (!bytes || width <= 0 || height <= 0)
        return p;
    const size_t luma = size_t(width) * size_t(height);
    const size_t chroma = size_t(ChromaWidth(width)) * size_t(ChromaHeight(height));
    p.y = bytes;
    p.u = bytes + luma;
    p.v = bytes + luma + chroma;
    p.yStride = width;
    p.uStride = p.vStride = ChromaWidth(width);
    return p;
}
