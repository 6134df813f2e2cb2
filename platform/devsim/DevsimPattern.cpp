/*
 * Paints the test picture with memset straight into the caller's planes, clipped to the picture.
 * It lays down a luma ramp, a chroma tint chosen from port, channel and stream, and a white bar
 * whose position follows the frame within each second. A label with the time is drawn from a small
 * built-in 5x7 font.
 */
#include "platform/devsim/DevsimPattern.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// 5x7 glyphs, one byte per row, bit 4 is the leftmost column.
struct Glyph
{
    char c;
    uint8_t rows[7];
};

// Only these characters have glyphs; any other, such as a space, leaves an empty cell.
const Glyph kGlyphs[] = {
    {'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}}, {'1', {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'2', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}}, {'3', {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}},
    {'4', {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}}, {'5', {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
    {'6', {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}}, {'7', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}}, {'9', {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
    {'P', {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10}}, {'C', {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e}},
    {'M', {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'S', {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}},
    {'T', {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c}},
};

const uint8_t *glyph(char c)
{
    for (const Glyph &g : kGlyphs)
        if (g.c == c)
            return g.rows;
    return nullptr;
}

// Writes luma only, clipped to the picture; a rectangle that is empty or wholly outside writes
// nothing.
void fillRect(const DevsimPattern::Planes &p, int x, int y, int w, int h, uint8_t luma)
{
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(p.width, x + w), y1 = std::min(p.height, y + h);
    for (int row = y0; row < y1; ++row)
        if (x1 > x0)
            std::memset(p.y + row * p.strideY + x0, luma, size_t(x1 - x0));
}

} // namespace

std::string DevsimPattern::label(int port, int channel, bool sub)
{
    char buf[48];
    // The channel is shown counting from 1: port 37810, channel 0, main stream gives P37810 C01 M.
    std::snprintf(buf, sizeof buf, "P%d C%02d %c", port, channel + 1, sub ? 'S' : 'M');
    return buf;
}

void DevsimPattern::draw(const Planes &p, int port, int channel, bool sub, int frame, int fps)
{
    // Background: a vertical luma ramp, chroma tinted by port and channel.
    for (int row = 0; row < p.height; ++row)
        std::memset(p.y + row * p.strideY, 40 + (row * 120) / std::max(1, p.height), size_t(p.width));
    // Luma runs from 40 at the top to just under 160 at the bottom, and the tints stay within
    // 64..191.
    const uint8_t cu = uint8_t(64 + (port * 37) % 128);
    const uint8_t cv = uint8_t(64 + (channel * 53 + (sub ? 40 : 0)) % 128);
    // The chroma planes are half size in each direction, rounded up for odd sizes.
    for (int row = 0; row < (p.height + 1) / 2; ++row) {
        std::memset(p.u + row * p.strideU, cu, size_t((p.width + 1) / 2));
        std::memset(p.v + row * p.strideV, cv, size_t((p.width + 1) / 2));
    }

    // A bar crossing the picture once per second.
    const int barW = std::max(4, p.width / 16);
    const int phase = frame % std::max(1, fps);
    // Phase 0 puts the bar at the left edge and phase fps-1 at the right edge. With width 1920,
    // bar 120, fps 25 and phase 12, x is 900.
    const int barX = (p.width - barW) * phase / std::max(1, fps - 1);
    fillRect(p, barX, 0, barW, p.height, 235);
    // Text grows with the picture: 1080 lines give scale 11. A dark band 22*scale high spans the
    // top.
    const int scale = std::max(1, p.height / 96);
    fillRect(p, 0, 0, p.width, 22 * scale, 16);
    drawLabel(p, port, channel, sub, frame, fps, scale);
}

void DevsimPattern::drawLabel(const Planes &p, int port, int channel, bool sub, int frame, int fps, int scale)
{
    const std::string text = label(port, channel, sub);
    const int lineH = 9 * scale;
    // The patch is one glyph cell wider than the text and two lines high.
    fillRect(p, 0, 0, int(text.size() + 1) * 6 * scale, 2 * lineH + 4 * scale, 16);
    drawText(p, label(port, channel, sub), 2 * scale, 2 * scale, scale, 235);
    char t[32];
    // Seconds and hundredths within the loop: frame 31 at 25 fps prints T1.24.
    std::snprintf(t, sizeof t, "T%d.%02d", frame / std::max(1, fps),
                  (frame % std::max(1, fps)) * 100 / std::max(1, fps));
    drawText(p, t, 2 * scale, 2 * scale + lineH, scale, 235);
}

void DevsimPattern::drawText(const Planes &p, const std::string &text, int x, int y, int scale, uint8_t luma)
{
    for (char c : text) {
        if (const uint8_t *rows = glyph(c)) {
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col)
                    if (rows[r] & (0x10 >> col))
                        fillRect(p, x + col * scale, y + r * scale, scale, scale, luma);
        }
        // Each cell is six columns wide: five of glyph and one of gap.
        x += 6 * scale;
    }
}
