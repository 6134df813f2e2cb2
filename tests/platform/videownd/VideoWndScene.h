/*
 * Paints a made-up street scene with QPainter and turns it into a packed planar I420 buffer for
 * the video-window tests. Picture draws an RGB32 image whose hues and building offsets shift with
 * the camera number. ToI420 converts any such image into a full-size Y plane followed by the U and
 * V planes, sized by the I420Picture helpers. Callers pass Picture's result to ToI420 and hand the
 * bytes to I420Picture::FromPacked.
 */
#pragma once

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <vector>

#include "platform/ddraw/I420Picture.h"

// A made-up camera picture (sky, buildings, street) as a packed I420 buffer, tinted per camera so
// that neighbouring windows differ.
struct VideoWndScene
{
    static QImage Picture(int width, int height, int camera)
    {
        QImage img(width, height, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient sky(0, 0, 0, height * 0.55);
        // Hue steps 23 degrees per camera, wrapped at 360; camera 3 gives 269 at the top and 279
        // at the bottom.
        sky.setColorAt(0, QColor::fromHsv((200 + camera * 23) % 360, 90, 200));
        sky.setColorAt(1, QColor::fromHsv((210 + camera * 23) % 360, 40, 235));
        // The gradient only spans the top 55%, and the street fill below overpaints from 60% down.
        p.fillRect(0, 0, width, height, sky);
        for (int b = 0; b < 7; ++b) {
            // Buildings are width/8 wide and spaced width/7 apart, shifted 0 to 19 pixels by
            // camera; for width 704 and camera 0, building 1 sits at x 100 and is 88 wide.
            const int bw = width / 8, x = b * width / 7 + (camera * 13) % 20;
            // Height is 25% to 54% of the picture; building 0 of camera 0 at height 576 is 144
            // tall.
            const int bh = height * (25 + (b * 37 + camera * 11) % 30) / 100;
            p.fillRect(x, height * 6 / 10 - bh, bw, bh,
                       QColor::fromHsv((30 + b * 40 + camera * 17) % 360, 60, 120 + b * 12));
            // Lit windows go every 14 pixels down and 12 across, so a narrow or short building can
            // get none.
            for (int wy = height * 6 / 10 - bh + 6; wy < height * 6 / 10 - 8; wy += 14)
                for (int wx = x + 5; wx < x + bw - 8; wx += 12)
                    p.fillRect(wx, wy, 5, 7, QColor(240, 230, 160));
        }
        p.fillRect(0, height * 6 / 10, width, height * 4 / 10, QColor(70, 72, 78));
        p.setPen(QPen(QColor(230, 230, 230), std::max(2, height / 60), Qt::DashLine));
        p.drawLine(0, height * 8 / 10, width, height * 8 / 10);
        // `camera * 9` is taken modulo width/2, so the car starts within the left half plus
        // width/5; width 704 with camera 40 gives 140 + 8.
        p.fillRect(width / 5 + camera * 9 % (width / 2), height * 7 / 10, width / 7, height / 12, QColor(200, 40, 40));
        return img;
    }

    static std::vector<uint8_t> ToI420(const QImage &rgb)
    {
        const int w = rgb.width(), h = rgb.height();
        std::vector<uint8_t> buf(I420Picture::PackedSize(w, h));
        const int cw = I420Picture::ChromaWidth(w), ch = I420Picture::ChromaHeight(h);
        // Planes lie back to back: Y of w*h bytes, then U and V of cw*ch each.
        uint8_t *y = buf.data(), *u = y + w * h, *v = u + cw * ch;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const QRgb px = rgb.pixel(c, r);
                // Integer limited-range luma; white gives 16 + 56228/256 = 235.
                y[r * w + c] =
                    static_cast<uint8_t>(16 + (66 * qRed(px) + 129 * qGreen(px) + 25 * qBlue(px) + 128) / 256);
            }
        for (int r = 0; r < ch; ++r)
            for (int c = 0; c < cw; ++c) {
                // Each chroma sample takes the top-left pixel of its 2x2 block, unaveraged; the
                // min clamps keep odd sizes inside the image.
                const QRgb px = rgb.pixel(std::min(w - 1, 2 * c), std::min(h - 1, 2 * r));
                u[r * cw + c] =
                    static_cast<uint8_t>(128 + (-38 * qRed(px) - 74 * qGreen(px) + 112 * qBlue(px) + 128) / 256);
                v[r * cw + c] =
                    static_cast<uint8_t>(128 + (112 * qRed(px) - 94 * qGreen(px) - 18 * qBlue(px) + 128) / 256);
            }
        return buf;
    }
};
