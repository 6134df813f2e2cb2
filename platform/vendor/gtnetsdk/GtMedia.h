#pragma once

#include "platform/vendor/gtnetsdk/GtNetSdk.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// One live stream, playback, download or talk session of a login.
struct GtMedia
{
    enum Kind { LIVE, PLAY_FILE, PLAY_TIME, DOWNLOAD, TALK };

    int handle = 0;
    int login = 0;
    Kind kind = LIVE;
    std::atomic<int32_t> devsimStream{0};
    std::atomic<int> fps{25};

    // What a playback or download plays, until it is started.
    std::string file;
    int channel = 0;
    int64_t start = 0;
    int64_t end = 0;

    // Held while live blocks are handed over, so that the blocks kept until the data entry was set
    // and the ones that come after keep their order. Taken before entryMutex.
    std::recursive_mutex deliverMutex;
    // Guarded by entryMutex.
    std::mutex entryMutex;
    GtDataEntry dataEntry = nullptr;
    GtPosEntry posEntry = nullptr;
    GtTalkEntry talkEntry = nullptr;
    void *user = nullptr;
    FILE *out = nullptr; // download target
    int64_t size = 0;    // bytes of the recording
    int64_t received = 0;
    bool started = false;
    bool ended = false;
    bool failed = false;
    std::vector<std::string> waiting; // live blocks from the last key frame, until the data entry is set
};
