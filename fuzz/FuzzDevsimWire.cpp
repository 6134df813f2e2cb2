// The simulator protocol as the vendor stand-ins read it: a device on 127.0.0.1 answers one
// request of the client with the input's bytes (replies, frames, alarms, stream ends, in any
// order and with any lengths) and closes; the client reads it all on its reader thread.
#include "platform/devsim/client/DevsimClient.h"
#include "platform/devsim/client/DevsimProtocol.h"
#include "platform/devsim/client/DevsimWire.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace devsim;

namespace {

// The listening device, made once for the run; its port, 0 when it could not listen.
int Listener(int *port)
{
    static int fd = -1;
    static int bound = 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0)
            return -1;
        bound = ntohs(addr.sin_port);
    }
    *port = bound;
    return fd;
}

bool ReadExactly(int fd, uint8_t *out, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::recv(fd, out, length, 0);
        if (n <= 0)
            return false;
        out += n;
        length -= size_t(n);
    }
    return true;
}

// The request the client sent, read whole before the device answers, so that its reply can match.
bool ReadRequest(int fd)
{
    uint8_t header[kHeaderSize];
    DevsimHeader h;
    if (!ReadExactly(fd, header, sizeof header) || !decodeHeader(header, &h))
        return false;
    std::vector<uint8_t> payload(h.length);
    return ReadExactly(fd, payload.data(), payload.size());
}

// What the stand-ins do with a frame: read each byte of it.
size_t Consume(const DevsimFrame &frame)
{
    size_t sum = 0;
    for (size_t i = 0; i < frame.size; ++i)
        sum += frame.data[i];
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int port = 0;
    const int listener = Listener(&port);
    if (listener < 0 || size == 0)
        return 0;
    const uint8_t request = data[0];
    DevsimClient client;
    if (client.connect("127.0.0.1", port, 2000) != StOk)
        return 0;
    const int device = ::accept(listener, nullptr, nullptr);
    if (device < 0)
        return 0;

    std::mutex mutex;
    std::condition_variable changed;
    bool disconnected = false;
    client.setEventCallback([&](const DevsimEvent &event) {
        if (event.type != DevsimEvent::Disconnected)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        disconnected = true;
        changed.notify_all();
    });
    std::thread asking([&] {
        auto onFrame = [](const DevsimFrame &frame) { Consume(frame); };
        DevsimStreamInfo info;
        DevsimLoginInfo login;
        std::vector<DevsimRecord> records;
        switch (request % 4) {
        case 0: client.openStream(0, false, onFrame, &info); break;
        case 1: client.login("admin", "", &login); break;
        case 2: client.searchRecords(0, 0, 0, 1LL << 40, &records, 64); break;
        default: client.playFile("a.dat", onFrame, &info); break;
        }
    });
    if (ReadRequest(device)) {
        const uint8_t *bytes = data + 1;
        size_t left = size - 1;
        while (left > 0) {
            const ssize_t n = ::send(device, bytes, left, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            bytes += n;
            left -= size_t(n);
        }
    }
    ::shutdown(device, SHUT_WR);
    asking.join();
    {
        // The reader has taken everything once it reports the connection's end.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return disconnected; });
    }
    client.close();
    ::close(device);
    return 0;
}
