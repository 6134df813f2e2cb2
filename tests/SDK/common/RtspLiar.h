#pragma once
// An RTSP camera on 127.0.0.1 that lies at one step of the session: it answers OPTIONS, DESCRIBE,
// SETUP (interleaved over TCP; a request for UDP is turned down so that the client falls back) and
// PLAY honestly until the step it is told to lie at, or lies in the media that follows PLAY.
#include "SDK/common/HostilePeer.h"
#include "SDK/common/LoopbackPeer.h"

#include <atomic>
#include <string>

namespace hostile {

class RtspLiar : public LoopbackPeer
{
public:
    // `method` is "OPTIONS", "DESCRIBE", "SETUP", "PLAY", or "MEDIA" for what follows PLAY.
    RtspLiar(std::string method, Lie lie) : m_method(std::move(method)), m_lie(lie) {}
    ~RtspLiar() override;
    int liesTold() const { return m_lies; }

protected:
    void serve(int fd) override;

private:
    // False when the session ends here.
    bool answer(int fd, const std::string &method, const std::string &request);
    bool tell(int fd, const std::string &method, const std::string &cseq, const std::string &honest);
    void lieInMedia(int fd);

    const std::string m_method;
    const Lie m_lie;
    std::atomic<int> m_lies{0};
};

} // namespace hostile
