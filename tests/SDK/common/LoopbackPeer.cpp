/*
 * Listens on a port the system picks on the loopback address. acceptLoop() runs on one thread and
 * starts a session thread per connection, which runs serve() and then Hangup(). Accepted
 * descriptors and session threads are kept under m_mutex. stop() shuts them down, joins every
 * thread and only then closes the descriptors.
 */
#include "SDK/common/LoopbackPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hostile {

LoopbackPeer::~LoopbackPeer()
{
    stop();
}

bool LoopbackPeer::start()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    // The address still has port 0, so the system picks a port; getsockname reads the chosen one
    // back.
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &length) != 0)
        return false;
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread(&LoopbackPeer::acceptLoop, this);
    return true;
}

void LoopbackPeer::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second call, such as from the base destructor after a derived one, returns at once.
        if (m_stopping)
            return;
        m_stopping = true;
        // Shutting down wakes sessions blocked in recv, so their threads can be joined.
        for (int fd : m_fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    if (m_listen >= 0)
        ::shutdown(m_listen, SHUT_RDWR); // wakes the accept
    if (m_acceptor.joinable())
        m_acceptor.join();
    // No session starts any more: the lists are ours alone now.
    for (auto &t : m_sessions)
        t.join();
    for (int fd : m_fds)
        ::close(fd);
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
}

void LoopbackPeer::acceptLoop()
{
    for (;;) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        // Retries only on EINTR; any other failure ends the loop, including the one caused by
        // stop's shutdown.
        if (fd < 0 && errno == EINTR)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        // A connection accepted while stopping is closed at once and gets no session.
        if (fd < 0 || m_stopping) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        m_fds.push_back(fd);
        m_sessions.emplace_back([this, fd] {
            serve(fd);
            Hangup(fd);
        });
    }
}

bool LoopbackPeer::ReadAll(int fd, char *buffer, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::recv(fd, buffer, length, 0);
        // End of stream or any error but EINTR gives false; EINTR retries.
        if (n == 0 || (n < 0 && errno != EINTR))
            return false;
        if (n > 0) {
            buffer += n;
            length -= size_t(n);
        }
    }
    return true;
}

void LoopbackPeer::WriteAll(int fd, const std::string &bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A failed write is dropped; the session learns of it on its next read.
        if (n <= 0)
            return;
        at += size_t(n);
    }
}

void LoopbackPeer::Hangup(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
}

} // namespace hostile
