#pragma once

#include <QColor>

// The base colours of the program's two skins: 1 dark ("ResourcesBlank"), any other value light
// ("ResourcesWhite"). The skin images are drawn in them and the video grid takes its colours from
// them, so that both look alike.
struct SkinPalette
{
    QColor frame;
    QColor fill;
    QColor accent;
    QColor text;
    QColor background;
    QColor hover;

    static const SkinPalette &ForStyle(int style)
    {
        static const SkinPalette blank = {QColor(90, 96, 110),   QColor(44, 48, 58), QColor(56, 160, 230),
                                          QColor(225, 228, 235), QColor(30, 33, 40), QColor(70, 78, 96)};
        static const SkinPalette white = {QColor(120, 130, 145), QColor(238, 241, 246), QColor(30, 120, 200),
                                          QColor(40, 44, 52),    QColor(250, 251, 253), QColor(210, 222, 238)};
        return style == 1 ? blank : white;
    }
};
