/*
 * Converts a chosen part of a planar 4:2:0 picture into an existing RGB32 image with libswscale,
 * stretching the part over the whole image. SourceRect settles the part, Convert points the three
 * planes at its top-left corner and scales, and the scaler context is reused while sizes and
 * formats stay the same.
 */
#include "platform/ddraw/I420Converter.h"

#include <QImage>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

I420Converter::~I420Converter()
{
    sws_freeContext(m_context);
}

QRect I420Converter::SourceRect(const I420Picture &picture, const QRect &source)
{
    const QRect whole(0, 0, picture.width, picture.height);
    if (source.isEmpty())
        return whole;
    QRect r = source.intersected(whole);
    if (r.isEmpty())
        return QRect();
    // Only the left and top edges move, so the part grows: source (3,5) 10x10 becomes (2,4) 11x11,
    // whose chroma starts exactly at sample (1,2).
    r.setLeft(r.left() & ~1);
    r.setTop(r.top() & ~1);
    return r;
}

bool I420Converter::Convert(const I420Picture &picture, const QRect &source, QImage &target)
{
    if (!picture.IsValid() || target.isNull() || target.format() != QImage::Format_RGB32)
        return false;
    const QRect r = SourceRect(picture, source);
    if (r.isEmpty())
        return false;
    m_context = sws_getCachedContext(m_context, r.width(), r.height(), AV_PIX_FMT_YUV420P, target.width(),
                                     target.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_context)
        return false;
    // Halving is exact because SourceRect made left and top even.
    const int cx = r.left() / 2, cy = r.top() / 2;
    const uint8_t *const planes[3] = {
        picture.y + r.top() * picture.yStride + r.left(),
        picture.u + cy * picture.uStride + cx,
        picture.v + cy * picture.vStride + cx,
    };
    const int strides[3] = {picture.yStride, picture.uStride, picture.vStride};
    uint8_t *const dst[4] = {target.bits(), nullptr, nullptr, nullptr};
    const int dstStrides[4] = {int(target.bytesPerLine()), 0, 0, 0};
    return sws_scale(m_context, planes, strides, 0, r.height(), dst, dstStrides) > 0;
}
