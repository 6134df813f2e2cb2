#pragma once
// Draws the test picture straight into a YUV 4:2:0 frame: a background tinted per
// device and channel, a bar that moves with the frame number, and a label naming
// the device port, channel, stream and the time within the loop.
#include <cstdint>
#include <string>

class DevsimPattern
{
public:
    struct Planes
    {
        uint8_t *y;
        uint8_t *u;
        uint8_t *v;
        int strideY, strideU, strideV;
        int width, height;
    };

    // label e.g. "P37810 C01 M"; frame and fps give the moving bar and "T1.24".
    static void draw(const Planes &p, int port, int channel, bool sub, int frame, int fps);
    static std::string label(int port, int channel, bool sub);
    // The label and the time within the loop on a dark patch in the top left corner;
    // glyphs are 5x7 times scale.
    static void drawLabel(const Planes &p, int port, int channel, bool sub, int frame, int fps, int scale);

private:
    static void drawText(const Planes &p, const std::string &text, int x, int y, int scale, uint8_t luma);
};
