#pragma once

// The PTZ function last started on a channel, as the configuration module records it.
struct PtzState
{
    enum Mode { MODE_NONE = 0, MODE_SCAN = 1, MODE_PATTERN = 2, MODE_TOUR = 3, MODE_AUTO_PAN = 4 };

    // A function that runs until stopped: the command that starts it, the one that stops it and the
    // mode of the channel meanwhile.
    struct Running
    {
        int start;
        int stop;
        int mode;
    };
    // The running function `command` starts or stops; null for any other command.
    static const Running *RunningOf(int command)
    {
        static const Running table[] = {{40, 41, MODE_AUTO_PAN}, {44, 45, MODE_SCAN}, {48, 49, MODE_PATTERN}};
        for (const Running &running : table)
            if (running.start == command || running.stop == command)
                return &running;
        return nullptr;
    }

    int mode = MODE_NONE;
    unsigned char auxOn = 0; // no operation sets the two flags
    unsigned char wiperOn = 0;
    int deviceId = 0;
    int reserved = 0;
};
