#pragma once

#include "platform/ddraw/FrameWindow.h"

// A video window as the grid gives it: a frame window that carries the picture-size signal.
class LiveTestWindow : public FrameWindow
{
    Q_OBJECT
public:
    explicit LiveTestWindow(QWidget *parent = nullptr) : FrameWindow(parent)
    {
        resize(176, 144);
        show();
    }

signals:
    void sig_VideoResize(int width, int height);
};
