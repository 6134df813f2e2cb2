/*
 * Keeps four picture settings. Each Set derives from them a 256-entry luma table and a 2x2 chroma
 * matrix in 1/256 units, which Apply then uses on I420 pictures in place.
 */
#include "platform/playsdk/CColorAdjust.h"

#include "platform/playsdk/PlayApi.h"

#include <cmath>
#include <initializer_list>

namespace {

uint8_t Clamp(int v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

CColorAdjust::CColorAdjust()
{
    Set(PLAYAPI_COLOR_NEUTRAL, PLAYAPI_COLOR_NEUTRAL, PLAYAPI_COLOR_NEUTRAL, PLAYAPI_COLOR_NEUTRAL);
}

bool CColorAdjust::Set(int brightness, int contrast, int saturation, int hue)
{
    // Any value out of range leaves all four settings unchanged.
    for (int v : {brightness, contrast, saturation, hue})
        if (v < 0 || v > PLAYAPI_COLOR_MAX)
            return false;
    m_brightness = brightness;
    m_contrast = contrast;
    m_saturation = saturation;
    m_hue = hue;
    // Brightness shifts luma by 2 per step from neutral: 96 gives +64.
    const int offset = (brightness - PLAYAPI_COLOR_NEUTRAL) * 2;
    for (int y = 0; y < 256; ++y)
        m_lumaLut[y] = Clamp((y - 128) * contrast / PLAYAPI_COLOR_NEUTRAL + 128 + offset);
    // Hue 0 and 128 both turn chroma half a circle; saturation 128 doubles chroma, and 0 removes
    // it.
    const double angle = (hue - PLAYAPI_COLOR_NEUTRAL) * M_PI / PLAYAPI_COLOR_NEUTRAL;
    const double gain = double(saturation) / PLAYAPI_COLOR_NEUTRAL;
    m_uu = int(std::lround(std::cos(angle) * gain * 256));
    m_uv = int(std::lround(-std::sin(angle) * gain * 256));
    m_vu = int(std::lround(std::sin(angle) * gain * 256));
    m_vv = m_uu;
    return true;
}

void CColorAdjust::Get(int &brightness, int &contrast, int &saturation, int &hue) const
{
    brightness = m_brightness;
    contrast = m_contrast;
    saturation = m_saturation;
    hue = m_hue;
}

bool CColorAdjust::IsNeutral() const
{
    return m_brightness == PLAYAPI_COLOR_NEUTRAL && m_contrast == PLAYAPI_COLOR_NEUTRAL
        && m_saturation == PLAYAPI_COLOR_NEUTRAL && m_hue == PLAYAPI_COLOR_NEUTRAL;
}

void CColorAdjust::Apply(uint8_t *i420, int width, int height) const
{
    if (IsNeutral() || !i420 || width <= 0 || height <= 0)
        return;
    const size_t lumaSize = size_t(width) * height;
    for (size_t i = 0; i < lumaSize; ++i)
        i420[i] = m_lumaLut[i420[i]];
    // Chroma planes are half size rounded up: a 5x3 picture has 3x2 samples per plane.
    const size_t chromaSize = size_t((width + 1) / 2) * ((height + 1) / 2);
    uint8_t *u = i420 + lumaSize;
    uint8_t *v = u + chromaSize;
    for (size_t i = 0; i < chromaSize; ++i) {
        const int cu = u[i] - 128, cv = v[i] - 128;
        u[i] = Clamp(((cu * m_uu + cv * m_uv) >> 8) + 128);
        v[i] = Clamp(((cu * m_vu + cv * m_vv) >> 8) + 128);
    }
}
