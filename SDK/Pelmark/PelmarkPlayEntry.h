#pragma once

#include "SDK/common/QuvoSdk.h"

// One playback or download, keyed by its vendor handle. The program holds vendor handle + 1
// (a vendor handle of 0 is valid, a program handle of 0 means failure).
struct PelmarkPlayEntry
{
    enum Kind { FILE_PLAYBACK = 0, TIME_PLAYBACK = 1, DOWNLOAD = 2 };

    StreamDataCallback dataCallback = nullptr;
    PlayPosCallback posCallback = nullptr;
    void *user = nullptr;
    int kind = FILE_PLAYBACK;
    int total = 0;             // file size in bytes, seconds of the range, or 100 for a download
    int reportedHandle = 0;    // the handle the program holds
    quvo_time_t startTime = 0; // start of a time playback
    int speedStep = 0;         // 0 normal, +n n times faster, -n n times slower
    bool finished = false;     // a download whose end has been reported

    static PelmarkPlayEntry Make(Kind kind, StreamDataCallback data, PlayPosCallback pos, void *user, int total)
    {
        PelmarkPlayEntry entry;
        entry.kind = kind;
        entry.dataCallback = data;
        entry.posCallback = pos;
        entry.user = user;
        entry.total = total;
        return entry;
    }
};
