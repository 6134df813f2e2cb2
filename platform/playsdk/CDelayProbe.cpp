#include "platform/playsdk/CDelayProbe.h"

#include <chrono>

std::atomic<PlayApi_DelayCallback> CDelayProbe::s_cb{nullptr};
std::atomic<void *> CDelayProbe::s_user{nullptr};

void CDelayProbe::Set(PlayApi_DelayCallback cb, void *user)
{
    // The user first, so that a callback seen is never paired with an older user.
    s_user.store(user);
    s_cb.store(cb);
}

void CDelayProbe::Picture(int port, int64_t sentUs)
{
    const PlayApi_DelayCallback cb = s_cb.load(std::memory_order_acquire);
    if (cb && sentUs >= 0)
        cb(port, sentUs, NowUs(), s_user.load());
}

int64_t CDelayProbe::NowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
