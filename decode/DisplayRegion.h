#pragma once

// A part of a picture in picture pixels: left, top, right, bottom. All 0 = the whole picture.
struct DisplayRegion
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsSet() const { return right != 0 && bottom != 0; }
};
