#pragma once
// Tells a measuring caller, per picture that carried its sender's time, how long it took from
// the sender to the hand-over to the decode callback. Process-wide; set before ports open.

#include "platform/playsdk/PlayApi.h"

#include <atomic>
#include <cstdint>

class CDelayProbe
{
public:
    static void Set(PlayApi_DelayCallback cb, void *user);
    // On a port's thread, after its decode callback returned.
    static void Picture(int port, int64_t sentUs);
    static int64_t NowUs();

private:
    static std::atomic<PlayApi_DelayCallback> s_cb;
    static std::atomic<void *> s_user;
};
