#pragma once
// A server on 127.0.0.1 for tests that play a device: each connection is served on a thread of its
// own by serve(), which the device's class writes. Sockets are closed only by stop(), so a number
// is never reused under a session that still runs.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hostile {

class LoopbackPeer
{
public:
    LoopbackPeer() = default;
    virtual ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    bool start();
    // Ends every session and waits for them; a derived class calls it first in its destructor.
    void stop();
    int port() const { return m_port; }

protected:
    // Runs until the client goes or stop() shuts the socket.
    virtual void serve(int fd) = 0;
    static bool ReadAll(int fd, char *buffer, size_t length);
    static void WriteAll(int fd, const std::string &bytes);
    // The connection ends for the client; the socket stays ours until stop().
    static void Hangup(int fd);

private:
    void acceptLoop();

    int m_listen = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::mutex m_mutex; // guards what follows
    std::vector<int> m_fds;
    std::vector<std::thread> m_sessions;
    bool m_stopping = false;
};

} // namespace hostile
