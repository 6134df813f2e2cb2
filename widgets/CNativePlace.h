#pragma once

#include <QRect>

class QWidget;

// Where the window system has a top-level window now. Qt learns a window's place from the window
// manager's notices and can miss the place a window manager gave a window at its mapping, when the
// window asked for none (the login at a direct start stays at 0,0 for Qt under openbox). GUI thread
// only.
class CNativePlace
{
public:
    // The window's frame on the screen: under X as the server has it; elsewhere, under a scale
    // factor, or when the server does not answer, as Qt has it.
    static QRect FrameGeometry(const QWidget *window);
};
