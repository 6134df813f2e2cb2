#include "platform/videownd/VideoWndSkin.h"

const VideoWndSkin &VideoWndSkin::ForStyle(int style)
{
    // The same accent and frame colours as the skin images of the resource folders.
    static const VideoWndSkin dark = {
        QColor(18, 20, 24),        // gridBackground
        QColor(34, 37, 45),        // windowBackground
        QColor(52, 57, 68),        // windowBorder
        QColor(56, 160, 230),      // activeBorder
        QColor(240, 180, 40),      // dropBorder
        QColor(62, 68, 82),        // idleGlyph
        QColor(0, 0, 0, 150),      // titleBackground
        QColor(225, 228, 235),     // titleText
        QColor(235, 238, 245),     // messageText
        QColor(0, 0, 0, 200),      // messageShadow
        QColor(44, 48, 58),        // stripBackground
        QColor(30, 33, 40),        // stripBorder
        QColor(225, 228, 235),     // stripText
        QColor(200, 205, 215),     // buttonGlyph
        QColor(95, 101, 115),      // buttonGlyphDisabled
        QColor(70, 78, 96),        // buttonHover
        QColor(56, 160, 230),      // buttonChecked
        QColor(230, 60, 60),       // recording
        QColor(70, 76, 90),        // sliderGroove
        QColor(56, 160, 230),      // sliderFill
        QColor(128, 128, 128),     // noRecord
    };
    static const VideoWndSkin light = {
        QColor(176, 184, 196),     // gridBackground
        QColor(58, 63, 74),        // windowBackground: video windows stay dark in both skins
        QColor(150, 158, 172),     // windowBorder
        QColor(30, 120, 200),      // activeBorder
        QColor(230, 150, 20),      // dropBorder
        QColor(88, 95, 110),       // idleGlyph
        QColor(250, 251, 253, 200),// titleBackground
        QColor(40, 44, 52),        // titleText
        QColor(245, 247, 250),     // messageText
        QColor(0, 0, 0, 170),      // messageShadow
        QColor(238, 241, 246),     // stripBackground
        QColor(200, 206, 216),     // stripBorder
        QColor(40, 44, 52),        // stripText
        QColor(70, 76, 88),        // buttonGlyph
        QColor(170, 176, 188),     // buttonGlyphDisabled
        QColor(210, 222, 238),     // buttonHover
        QColor(30, 120, 200),      // buttonChecked
        QColor(215, 45, 45),       // recording
        QColor(200, 206, 216),     // sliderGroove
        QColor(30, 120, 200),      // sliderFill
        QColor(128, 128, 128),     // noRecord
    };
    return style == 1 ? dark : light;
}
