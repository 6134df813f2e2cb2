/*
 * Builds packed I420 test frames with known colours, so that rendering tests can check the decoded
 * pixels. Make fills luma by column bar and chroma at chroma resolution. It can then overwrite a
 * square in the lower half with black luma and neutral chroma, moving the square with the frame
 * number. Near compares a rendered pixel with BarColour within a tolerance per channel.
 */
#pragma once

#include <QColor>
#include <cstdint>
#include <vector>

#include "platform/ddraw/I420Picture.h"

// Four vertical colour bars (white, red, green, blue) with a black block that moves with `frame`.
struct SyntheticI420
{
    struct Yuv
    {
        uint8_t y, u, v;
    };
    // kBars[i] pairs with BarColour(i).
    static constexpr Yuv kBars[4] = {{235, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}};
    static QColor BarColour(int bar)
    {
        static const QColor colours[4] = {Qt::white, Qt::red, Qt::green, Qt::blue};
        return colours[bar];
    }

    static std::vector<uint8_t> Make(int width, int height, int frame, bool block = true)
    {
        std::vector<uint8_t> buf(I420Picture::PackedSize(width, height));
        const I420Picture p = I420Picture::FromPacked(buf.data(), width, height);
        auto *y = const_cast<uint8_t *>(p.y);
        auto *u = const_cast<uint8_t *>(p.u);
        auto *v = const_cast<uint8_t *>(p.v);
        const int cw = I420Picture::ChromaWidth(width), ch = I420Picture::ChromaHeight(height);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                y[r * width + c] = kBars[c * 4 / width].y;
        for (int r = 0; r < ch; ++r)
            for (int c = 0; c < cw; ++c) {
                // Chroma column c covers luma column 2c, hence c * 2 * 4 / width; the min keeps
                // the index at 3 or below.
                const Yuv &b = kBars[std::min(3, c * 2 * 4 / width)];
                u[r * cw + c] = b.u;
                v[r * cw + c] = b.v;
            }
        if (block) {
            // The block sits in the lower half, so the upper half keeps the bars.
            const int side = std::max(2, height / 8);
            // The block moves 8 pixels per frame and wraps within width minus side; with width and
            // height 64, side is 8 and frame 10 gives x0 = 80 % 56 = 24.
            const int x0 = (frame * 8) % std::max(1, width - side);
            for (int r = height - side; r < height; ++r)
                for (int c = x0; c < x0 + side; ++c)
                    y[r * width + c] = 16;
            // Chroma rows start at half the first luma row of the block, and neutral 128 removes
            // the bar's colour there.
            for (int r = (height - side) / 2; r < ch; ++r)
                for (int c = x0 / 2; c < (x0 + side) / 2; ++c)
                    u[r * cw + c] = v[r * cw + c] = 128;
        }
        return buf;
    }

    static bool Near(QRgb pixel, const QColor &want, int tolerance = 16)
    {
        return std::abs(qRed(pixel) - want.red()) <= tolerance && std::abs(qGreen(pixel) - want.green()) <= tolerance
            && std::abs(qBlue(pixel) - want.blue()) <= tolerance;
    }
};
