#pragma once

#include <QObject>
#include <QRect>
#include <memory>

#include "decode/VideoRender.h"
#include "platform/ddraw/I420Converter.h"

class FrameTarget;

// Converts pictures to RGB32 at the window's size into the window's frame buffer (found by its
// handle) and asks the window to repaint. Not locked itself: its owner serialises the calls.
class DDrawRander : public QObject, public VideoRender
{
    Q_OBJECT
public:
    DDrawRander();
    ~DDrawRander() override;

    int Init(int reserved, void *window, int width, int height, bool isWidget) override;
    int Release() override;
    int Render(const uint8_t *y, const uint8_t *u, const uint8_t *v, int width, int height,
               const DisplayRegion *region) override;
    int RenderPicture(const I420Picture &picture, const DisplayRegion *region) override;
    int Reposition() override;
    void SetDrawRect(bool draw, int x1, int y1, int x2, int y2) override;
    void GetWindowSize(int *width, int *height) override;
    void SetDrawBack(DrawBackCallback callback, long user) override;

    intptr_t WindowHandle() const { return hwnd; }

private:
    int initTarget();

    std::shared_ptr<FrameTarget> target;
    intptr_t hwnd = 0;
    int reserved = 0;
    int videoWidth = 352;
    int videoHeight = 288;
    I420Converter converter;
    QRect windowRect; // client rectangle in the coordinates of its monitor
    int originX = 0;
    int originY = 0;
};
