#pragma once
// One camera connection: its settings, then an RTSP stream read by libavformat on its own
// thread, handing whole frames to the session's callbacks.
#include "platform/vendor/YNC_StreamSDK/YncStreamSdk.h"

#include <memory>
#include <mutex>
#include <string>

class CYncSession
{
public:
    CYncSession() = default;
    ~CYncSession();
    CYncSession(const CYncSession &) = delete;
    CYncSession &operator=(const CYncSession &) = delete;

    void SetConnectInfo(const YncConnectInfo &info);
    void SetTransport(int transport);
    void SetConnectTimeout(int seconds);
    void SetPath(const char *path);
    void SetCallback(int kind, void *callback, void *user);

    // Connects and starts reading; YNC_OK or YNC_ERR_*. A running stream is stopped first.
    uint32_t Start();
    // 0 stopped (no callback runs after this returns, but one on the calling thread), -1 none running.
    int Stop();

    // rtsp://user:password@address:port/path, the user and password escaped.
    static std::string Url(const std::string &address, int port, const std::string &user, const std::string &password,
                           const std::string &path);

private:
    struct Reader;

    std::mutex m_mutex;
    std::string m_address, m_user, m_password, m_path;
    int m_port = 554;
    int m_transport = YNC_TRANSPORT_AUTO;
    int m_connectSeconds = 5;
    YncConnectionCallback m_onConnection = nullptr;
    void *m_connectionUser = nullptr;
    YncVideoCallback m_onVideo = nullptr;
    void *m_videoUser = nullptr;
    YncAudioCallback m_onAudio = nullptr;
    void *m_audioUser = nullptr;
    std::shared_ptr<Reader> m_reader;
};
