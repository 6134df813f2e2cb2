// The library's calls: a table of sessions by handle, each call forwarded to its session.
#include "platform/vendor/YNC_StreamSDK/CYncSession.h"
#include "platform/vendor/YNC_StreamSDK/YncStreamSdk.h"

#include <map>
#include <memory>
#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

std::mutex g_mutex;
std::map<int, std::shared_ptr<CYncSession>> g_sessions;
int g_nextSession = 1;

std::shared_ptr<CYncSession> Find(int session)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_sessions.find(session);
    return it == g_sessions.end() ? nullptr : it->second;
}

} // namespace

YNC_API int YNC_Init(int)
{
    avformat_network_init();
    return 0;
}

YNC_API int YNC_Cleanup()
{
    std::map<int, std::shared_ptr<CYncSession>> sessions;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        sessions.swap(g_sessions);
    }
    for (auto &item : sessions)
        item.second->Stop();
    sessions.clear();
    avformat_network_deinit();
    return 0;
}

YNC_API int YNC_CreateSession()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const int handle = g_nextSession++;
    if (g_nextSession <= 0)
        g_nextSession = 1;
    g_sessions[handle] = std::make_shared<CYncSession>();
    return handle;
}

YNC_API int YNC_ReleaseSession(int session)
{
    std::shared_ptr<CYncSession> found;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_sessions.find(session);
        if (it == g_sessions.end())
            return -1;
        found = it->second;
        g_sessions.erase(it);
    }
    found->Stop();
    return 0;
}

YNC_API int YNC_EnableVideo(int session, int)
{
    return Find(session) ? 0 : -1;
}

YNC_API int YNC_EnableAudio(int session, int)
{
    return Find(session) ? 0 : -1;
}

YNC_API int YNC_EnableVideoCallback(int session, int)
{
    return Find(session) ? 0 : -1;
}

YNC_API int YNC_EnableAudioCallback(int session, int)
{
    return Find(session) ? 0 : -1;
}

YNC_API int YNC_SetTransport(int session, int transport)
{
    auto s = Find(session);
    if (!s)
        return -1;
    s->SetTransport(transport);
    return 0;
}

YNC_API int YNC_SetConnectInfo(int session, YncConnectInfo info)
{
    auto s = Find(session);
    if (!s)
        return -1;
    s->SetConnectInfo(info);
    return 0;
}

YNC_API int YNC_SetConnectTimeout(int session, int seconds)
{
    auto s = Find(session);
    if (!s)
        return -1;
    s->SetConnectTimeout(seconds);
    return 0;
}

YNC_API int YNC_SetWholeFrames(int session, int)
{
    return Find(session) ? 0 : -1;
}

YNC_API int YNC_SelectChannel(int session, int)
{
    return Find(session) ? 0 : -1; // one camera, one channel: the path picks the stream
}

YNC_API int YNC_SetReconnect(int session, int)
{
    return Find(session) ? 0 : -1;
}

YNC_API int YNC_SetPath(int session, const char *path)
{
    auto s = Find(session);
    if (!s)
        return -1;
    s->SetPath(path);
    return 0;
}

YNC_API uint32_t YNC_StartStream(int session, int)
{
    auto s = Find(session);
    return s ? s->Start() : YNC_ERR_PARAM;
}

YNC_API int YNC_StopStream(int session)
{
    auto s = Find(session);
    if (!s)
        return -1;
    s->Stop();
    return 0;
}

YNC_API int YNC_SetCallback(int session, int kind, void *callback, void *user, int)
{
    auto s = Find(session);
    if (!s)
        return -1;
    s->SetCallback(kind, callback, user);
    return 0;
}

YNC_API int YNC_SetLogLevel(int level)
{
    av_log_set_level(level > 0 ? AV_LOG_INFO : AV_LOG_ERROR);
    return 0;
}

YNC_API int YNC_SetStallSeconds(int session, int, int)
{
    return Find(session) ? 0 : -1;
}
