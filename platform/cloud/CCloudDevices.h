#pragma once
// The devices of the cloud accounts as the plug-in reaches them: a login by cloud id (or by the
// address a folder list gives) asks the cloud service where the device is and opens a session
// with it; live streams are passed on behind the frame headers the play library reads; a lost
// session reaches the program's disconnect callback.
#include "SDK/common/CAdapterCallbacks.h"
#include "SDK/common/QuvoSdk.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace devsim {
class DevsimClient;
struct DevsimFrame;
} // namespace devsim

class CCloudDevices
{
public:
    CCloudDevices();
    ~CCloudDevices();

    // The login handle, 0 when the device is unknown, offline or refuses (error then holds why).
    int Login(const char *cloudId, const char *user, const char *password, LoginResultBlock *info, int *error);
    void Logout(int loginHandle);
    int StartRealPlay(int loginHandle, int channel, int streamType, StreamDataCallback callback, void *user,
                      int *error);
    // 1 stopped, 0 no such stream.
    int StopRealPlay(int streamHandle);
    void SetMessageCallback(int type, void *callback, void *user);

private:
    struct Stream;
    struct Session
    {
        std::shared_ptr<devsim::DevsimClient> client;
        int channels = 1;
    };

    void OnLost(int loginHandle);

    CAdapterCallbacks m_callbacks;
    std::mutex m_mutex; // guards the maps; never held while a client waits for an answer
    std::map<int, Session> m_sessions;
    std::map<int, std::shared_ptr<Stream>> m_streams;
    std::atomic<int> m_nextHandle{1};
};
