#pragma once
// Brightness, contrast, saturation and hue applied to an I420 picture in place.
// Each value runs 0 .. 128; 64 leaves the picture as decoded.

#include <cstdint>

class CColorAdjust
{
public:
    CColorAdjust();
    // Values outside 0 .. 128 are refused.
    bool Set(int brightness, int contrast, int saturation, int hue);
    void Get(int &brightness, int &contrast, int &saturation, int &hue) const;
    bool IsNeutral() const;
    void Apply(uint8_t *i420, int width, int height) const;

private:
    int m_brightness, m_contrast, m_saturation, m_hue;
    uint8_t m_lumaLut[256];
    int m_uu, m_uv, m_vu, m_vv; // chroma matrix, 1/256 units
};
