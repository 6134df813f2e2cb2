#pragma once
// The headers the adapters put before each video frame for the play library: 16 bytes
// 00 00 01 FD before a key frame (its size, frame rate, time stamp and length) and 8 bytes
// 00 00 01 FC before any other (its length). Written in one place so that every adapter packs
// a size the way the play library takes it apart.
#include <cstdint>

class FrameHeader
{
public:
    enum { KEY_SIZE = 16, OTHER_SIZE = 8 };

    static void PutLe32(uint8_t *at, uint32_t value)
    {
        at[0] = uint8_t(value);
        at[1] = uint8_t(value >> 8);
        at[2] = uint8_t(value >> 16);
        at[3] = uint8_t(value >> 24);
    }

    // A local time as a key frame's time stamp (bytes 8..11), to the second.
    static uint32_t PackTime(int year, int month, int day, int hour, int minute, int second)
    {
        // Unsigned from the start: a device's year is outside data and must not overflow an int.
        return (uint32_t(year) - 2000u) << 26 | uint32_t(month) << 22 | uint32_t(day) << 17 | uint32_t(hour) << 12
            | uint32_t(minute) << 6 | uint32_t(second);
    }

    // Byte 4 carries the size's 2048s above its low bits (2), bytes 6 and 7 the rest in eighths;
    // a negative size counts as none.
    static void Key(uint8_t *header, int width, int height, int frameRate, uint32_t stamp, uint32_t length)
    {
        width = width > 0 ? width : 0;
        height = height > 0 ? height : 0;
        header[0] = 0;
        header[1] = 0;
        header[2] = 1;
        header[3] = 0xFD;
        header[4] = uint8_t(2 | ((width / 2048) & 3) << 4 | ((height / 2048) & 3) << 6);
        header[5] = uint8_t(frameRate);
        header[6] = uint8_t((width % 2048) / 8);
        header[7] = uint8_t((height % 2048) / 8);
        PutLe32(header + 8, stamp);
        PutLe32(header + 12, length);
    }

    static void Other(uint8_t *header, uint32_t length)
    {
        header[0] = 0;
        header[1] = 0;
        header[2] = 1;
        header[3] = 0xFC;
        PutLe32(header + 4, length);
    }
};
