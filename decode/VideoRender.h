#pragma once

#include <QPoint>
#include <cstdint>

#include "decode/DisplayRegion.h"
#include "platform/ddraw/FrameOverlay.h"
#include "platform/ddraw/I420Picture.h"

// Draws I420 pictures into one video window.
class VideoRender
{
public:
    virtual ~VideoRender() = default;
    // `window` is a QWidget pointer when isWidget is true, else a window handle.
    virtual int Init(int reserved, void *window, int width, int height, bool isWidget) = 0;
    virtual int Release() = 0;
    // Tightly packed planes (U and V rows of (width + 1) / 2 bytes).
    virtual int Render(const uint8_t *y, const uint8_t *u, const uint8_t *v, int width, int height,
                       const DisplayRegion *region) = 0;
    // Planes with strides, as a decoder delivers them.
    virtual int RenderPicture(const I420Picture &picture, const DisplayRegion *region) = 0;
    virtual int Reposition() = 0;
    virtual void SetDrawRect(bool draw, int x1, int y1, int x2, int y2) = 0;
    virtual void GetWindowSize(int *width, int *height) = 0;
    virtual void SetDrawBack(DrawBackCallback callback, long user) = 0;

protected:
    FrameOverlay Overlay() const { return {drawRect != 0, rectFrom, rectTo, drawBack, drawBackUser}; }

    uint8_t drawRect = 0;
    QPoint rectFrom;
    QPoint rectTo;
    DrawBackCallback drawBack = nullptr;
    long drawBackUser = 0;
};
