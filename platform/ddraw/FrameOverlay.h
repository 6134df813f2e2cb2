#pragma once

#include <QPoint>

// Draws over the picture; `dc` is the QPainter of the window being painted.
using DrawBackCallback = void (*)(void *dc, long user);

// What is drawn over a picture: the caller's draw-back, then the rubber band.
struct FrameOverlay
{
    bool drawRect = false;
    QPoint rectFrom;
    QPoint rectTo;
    DrawBackCallback drawBack = nullptr;
    long drawBackUser = 0;
};
