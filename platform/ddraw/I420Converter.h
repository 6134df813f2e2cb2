#pragma once

#include <QRect>

#include "platform/ddraw/I420Picture.h"

struct SwsContext;
class QImage;

// Converts I420 pictures to RGB32 with scaling; keeps its scaler between calls of the same sizes.
class I420Converter
{
public:
    I420Converter() = default;
    ~I420Converter();
    I420Converter(const I420Converter &) = delete;
    I420Converter &operator=(const I420Converter &) = delete;

    // Scales the part `source` of the picture (whole picture when empty) onto all of `target`,
    // which must be RGB32 and not null. The part is clipped to the picture; false when nothing is left.
    bool Convert(const I420Picture &picture, const QRect &source, QImage &target);

    // The part actually used: clipped to the picture, with an even left and top so the chroma lines up.
    static QRect SourceRect(const I420Picture &picture, const QRect &source);

private:
    SwsContext *m_context = nullptr;
};
