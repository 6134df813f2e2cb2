#pragma once
// The adapter's one state object: sessions of the RTSP streaming library (one per logged-in
// camera), their streams, and the LAN search of the discovery library.
#include "SDK/Tamsel/CTamselDevice.h"
#include "SDK/Tamsel/CTamselStream.h"
#include "SDK/common/CAdapterCallbacks.h"
#include "SDK/common/CSearchResults.h"
#include "SDK/common/QuvoSdk.h"

#include <map>
#include <memory>
#include <mutex>

struct YncVideoFrame;
struct YncAudioFrame;
struct AsdDeviceRecord;

class CTamselManager
{
public:
    CTamselManager() = default;
    ~CTamselManager();

    bool InitSDK(int adapterId);
    int LoginDevice(const char *address, int port, const char *user, const char *password, LoginResultBlock *info);
    void Logout(int session);
    int StartRealPlay(int session, int channel, int streamType, StreamDataCallback callback, void *user, int *error);
    // 1 stopped, -1 no such stream, else the library's code.
    int StopRealPlay(int streamHandle);
    bool SearchDevice(VG_SEARCH_DEVICE_INFO *out, int *count, int waitMs);
    void SetMessageCallback(int type, void *callback, void *user);

    // A camera that answered the search (at most SEARCH_DEVICE_MAX are kept).
    void AddFound(const char *mac, const char *address, int port);
    // Copies what the search found into `out` (room for SEARCH_DEVICE_MAX); their count.
    int CopyFound(VG_SEARCH_DEVICE_INFO *out);
    static const char *DefaultUserName() { return "admin"; }
    // The library's start result as the program's error value.
    static int StartError(uint32_t code);

private:
    static void OnConnection(int code, void *user);
    static void OnVideo(const YncVideoFrame *frame, void *user);
    static void OnAudio(const YncAudioFrame *frame, void *user);
    static void OnFound(AsdDeviceRecord record, void *user);
    // Stops the session's stream without holding streamLock (a callback may be waiting for it).
    int StopSession(int session, int streamHandle);

    CSearchResults m_found;
    int m_adapterId = 0;
    CAdapterCallbacks m_callbacks;
    std::mutex m_streamLock; // not held while a frame is delivered
    std::map<int, std::shared_ptr<CTamselStream>> m_streams;
    std::map<int, std::unique_ptr<CTamselDevice>> m_devices;
    int m_searchHandle = 0;
    int m_nextStream = 1;
    bool m_initialised = false;
};
