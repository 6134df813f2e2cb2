// qv_net and qv_search as a test sets them: the search answers with as many devices as asked,
// everything else refuses.
#include "platform/vendor/qv_net/QvNetSdk.h"
#include "platform/vendor/qv_search/QvSearchSdk.h"

#include <cstdio>
#include <thread>

// Set by the test before a search to say how many devices the fake search reports.
int g_fakeSearchAnswers = 0;

namespace {
// Kept from QV_SEARCH_RegistSearchResultProc. QV_SEARCH_Start reports to whatever is registered
// last.
QvSearchResultProc g_proc = nullptr;
void *g_user = nullptr;
} // namespace

QV_SEARCH_API int QV_SEARCH_Init()
{
    return 0;
}
QV_SEARCH_API int QV_SEARCH_DeInit()
{
    return 0;
}
QV_SEARCH_API int QV_SEARCH_RegistSearchResultProc(QvSearchResultProc proc, void *user)
{
    g_proc = proc;
    g_user = user;
    return 0;
}
QV_SEARCH_API int QV_SEARCH_Start()
{
    // The answers come on the library's own thread, while the caller waits.
    std::thread([] {
        // Each answer is its own device, with an address and a port that follow from its index.
        for (int i = 0; i < g_fakeSearchAnswers; ++i) {
            QvSearchRecord r = {};
            snprintf(r.address, sizeof r.address, "127.0.%d.%d", i / 250, i % 250 + 1);
            // The port is 2000 plus the index, wrapped to 16 bits and written as decimal text,
            // since the record holds the port as a string.
            snprintf(r.port, sizeof r.port, "%d", int(uint16_t(2000 + i)));
            g_proc(0, 0, &r, g_user);
        }
    }).join();
    // The join means every answer has been delivered before QV_SEARCH_Start returns.
    return 0;
}

QV_NET_API int QV_NET_Init()
{
    return 0;
}
QV_NET_API int QV_NET_DeInit()
{
    return 0;
}
QV_NET_API int QV_NET_Login(int *, const char *, const char *, const char *, uint16_t, QvLoginParam, int,
                            QvDisconnectProc, void *, void *)
{
    // Every login fails as a connection failure, so no handle is ever given out for the other
    // calls.
    return QV_ERR_CONNECT;
}
QV_NET_API int QV_NET_Logout(int)
{
    return 0;
}
QV_NET_API int QV_NET_StartStream(int *, int, int, int, int, int, QvStreamDataProc, QvStreamEventProc, void *)
{
    // Operations that would need a device are refused, while stops and deinit calls report
    // success.
    return QV_ERR_REFUSED;
}
QV_NET_API int QV_NET_StopStream(int)
{
    return 0;
}
QV_NET_API int QV_NET_GetServerConfig(int, int, void *, int *)
{
    return QV_ERR_REFUSED;
}
QV_NET_API int QV_NET_SetServerConfig(int, int, const void *, int)
{
    return QV_ERR_REFUSED;
}
QV_NET_API int QV_NET_StartTalk(int, QvTalkProc, void *)
{
    return QV_ERR_REFUSED;
}
QV_NET_API int QV_NET_StopTalk(int)
{
    return 0;
}
QV_NET_API int QV_NET_SendTalkData(int, const char *, int, int, int)
{
    return 0;
}
QV_NET_API int QV_NET_SearchAVFileList(int, QvTimeRange, QvFileList *)
{
    return QV_ERR_REFUSED;
}
QV_NET_API int QV_NET_FreeAVFileList(int, QvNameList *)
{
    return 0;
}
QV_NET_API int QV_NET_PlayBackByTime(int *, int, QvTimeRange)
{
    return QV_ERR_REFUSED;
}
QV_NET_API int QV_NET_SetPlayBackDataCallBack(int, void *, QvPlayDataProc)
{
    return 0;
}
QV_NET_API int QV_NET_StopPlayBack(int)
{
    return 0;
}
QV_NET_API int QV_NET_SetFileDataCallBackVMS(int, void *, QvFileDataProc)
{
    return 0;
}
QV_NET_API int QV_NET_VodDownloadClipVMS(int, QvDownloadBlock)
{
    return 0;
}
QV_NET_API int QV_NET_StopDownLoadVideoFile(int)
{
    return 0;
}
