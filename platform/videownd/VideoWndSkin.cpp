#include "platform/videownd/VideoWndSkin.h"

#include "skin/SkinPalette.h"

namespace {

// The skin's own colours where the grid has the same part; the rest are the grid's.
VideoWndSkin Make(const SkinPalette &p, const VideoWndSkin &own)
{
    VideoWndSkin skin = own;
    skin.activeBorder = p.accent;
    skin.titleText = p.text;
    skin.stripBackground = p.fill;
    skin.stripText = p.text;
    skin.buttonHover = p.hover;
    skin.buttonChecked = p.accent;
    skin.sliderFill = p.accent;
    return skin;
}

} // namespace

const VideoWndSkin &VideoWndSkin::ForStyle(int style)
{
    static const VideoWndSkin darkOwn = {
        QColor(18, 20, 24),                  // gridBackground
        QColor(34, 37, 45),                  // windowBackground
        QColor(52, 57, 68),                  // windowBorder
        QColor(),                            // activeBorder: the skin's accent
        QColor(240, 180, 40),                // dropBorder
        QColor(62, 68, 82),                  // idleGlyph
        QColor(0, 0, 0, 150),                // titleBackground
        QColor(),                            // titleText: the skin's text
        QColor(235, 238, 245),               // messageText
        QColor(0, 0, 0, 200),                // messageShadow
        QColor(),                            // stripBackground: the skin's fill
        SkinPalette::ForStyle(1).background, // stripBorder
        QColor(),                            // stripText: the skin's text
        QColor(200, 205, 215),               // buttonGlyph
        QColor(95, 101, 115),                // buttonGlyphDisabled
        QColor(),                            // buttonHover: the skin's hover
        QColor(),                            // buttonChecked: the skin's accent
        QColor(230, 60, 60),                 // recording
        QColor(70, 76, 90),                  // sliderGroove
        QColor(),                            // sliderFill: the skin's accent
        QColor(128, 128, 128),               // noRecord
    };
    static const VideoWndSkin lightOwn = {
        QColor(176, 184, 196),      // gridBackground
        QColor(58, 63, 74),         // windowBackground: video windows stay dark in both skins
        QColor(150, 158, 172),      // windowBorder
        QColor(),                   // activeBorder: the skin's accent
        QColor(230, 150, 20),       // dropBorder
        QColor(88, 95, 110),        // idleGlyph
        QColor(250, 251, 253, 200), // titleBackground
        QColor(),                   // titleText: the skin's text
        QColor(245, 247, 250),      // messageText
        QColor(0, 0, 0, 170),       // messageShadow
        QColor(),                   // stripBackground: the skin's fill
        QColor(200, 206, 216),      // stripBorder
        QColor(),                   // stripText: the skin's text
        QColor(70, 76, 88),         // buttonGlyph
        QColor(170, 176, 188),      // buttonGlyphDisabled
        QColor(),                   // buttonHover: the skin's hover
        QColor(),                   // buttonChecked: the skin's accent
        QColor(215, 45, 45),        // recording
        QColor(200, 206, 216),      // sliderGroove
        QColor(),                   // sliderFill: the skin's accent
        QColor(128, 128, 128),      // noRecord
    };
    static const VideoWndSkin dark = Make(SkinPalette::ForStyle(1), darkOwn);
    static const VideoWndSkin light = Make(SkinPalette::ForStyle(2), lightOwn);
    return style == 1 ? dark : light;
}
