#pragma once

#include <QColor>

// Colours of the grid for the program's two skins: 1 dark ("ResourcesBlank"), any other value
// light ("ResourcesWhite"), as the pages choose their own colours.
struct VideoWndSkin
{
    QColor gridBackground;   // gaps between windows
    QColor windowBackground; // a window without video
    QColor windowBorder;
    QColor activeBorder;
    QColor dropBorder;      // the window under a drag
    QColor idleGlyph;       // the camera drawn in an empty window
    QColor titleBackground; // translucent, over the video
    QColor titleText;
    QColor messageText;
    QColor messageShadow;
    QColor stripBackground;
    QColor stripBorder;
    QColor stripText;
    QColor buttonGlyph;
    QColor buttonGlyphDisabled;
    QColor buttonHover;
    QColor buttonChecked; // glyph of a button that is on
    QColor recording;     // glyph of a record button that is on
    QColor sliderGroove;
    QColor sliderFill;
    QColor noRecord; // day bar background

    static const VideoWndSkin &ForStyle(int style);
};
