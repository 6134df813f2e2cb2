#pragma once

// The PTZ function last started on a channel, as the configuration module records it.
struct PtzState
{
    enum Mode { MODE_NONE = 0, MODE_SCAN = 1, MODE_PATTERN = 2, MODE_TOUR = 3, MODE_AUTO_PAN = 4 };

    int mode = MODE_NONE;
    unsigned char auxOn = 0;   // no operation sets the two flags
    unsigned char wiperOn = 0;
    int deviceId = 0;
    int reserved = 0;
};
