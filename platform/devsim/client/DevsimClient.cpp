/*
 * Implements one TCP session to the device simulator and connects only to the loopback address. A
 * reader thread decodes each incoming header and payload, and then routes it. Replies go through
 * takeReply to the waiter blocked in exchange. Frames and events go to callbacks run through
 * runCallback. Requests are matched to replies by sequence number in m_pending under
 * m_pendingMutex, and a waiter that times out leaves an m_abandoned entry so that a media open
 * succeeding late is closed again. Writes hold m_writeMutex so that close() can shut and close the
 * socket without a sender writing to a reused descriptor, and close() and the destructor first
 * check whether they run on the reader thread.
 */
#include "platform/devsim/client/DevsimClient.h"

#include "platform/devsim/client/DevsimWire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devsim {

namespace {

// Loops until exactly len bytes have arrived; a peer close (recv returning 0) or any error other
// than EINTR gives false, which readLoop treats as the end of the connection.
bool readAll(int fd, char *buf, size_t len)
{
    while (len > 0) {
        const ssize_t n = ::recv(fd, buf, len, 0);
        if (n == 0)
            return false;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        buf += n;
        len -= size_t(n);
    }
    return true;
}

// MSG_NOSIGNAL makes a send on a shut socket fail with an error instead of raising SIGPIPE;
// partial sends are continued until all len bytes are out.
bool writeAll(int fd, const char *buf, size_t len)
{
    while (len > 0) {
        const ssize_t n = ::send(fd, buf, len, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        buf += n;
        len -= size_t(n);
    }
    return true;
}

// The request that ends what a media open starts; 0 for any other request.
uint16_t closeOf(uint16_t open)
{
    switch (open) {
    case MsgStreamOpen: return MsgStreamClose;
    // Playback by file or by time and both kinds of download are all ended by the same stop
    // request.
    case MsgPlayFile:
    case MsgPlayTime:
    case MsgDownload: return MsgPlayStop;
    case MsgTalkOpen: return MsgTalkClose;
    default: return 0;
    }
}

} // namespace

DevsimClient::DevsimClient() = default;

DevsimClient::~DevsimClient()
{
    // From any other thread, close() joins the reader and clears the callbacks, so the object can
    // then be freed normally.
    if (!onReaderThread()) {
        close();
        return;
    }
    // Destroyed by one of its own callbacks: the reader thread is the one running here. It is let
    // go, told not to touch this object again, and the socket goes so that nothing else arrives.
    if (m_readerGone)
        *m_readerGone = true;
    // Joining here would wait on this very thread; detached, readLoop returns through runCallback,
    // which sees the gone flag and touches no member.
    m_reader.detach();
    // exchange(-1) leaves m_fd empty before the descriptor is closed, so nothing loads the old
    // number afterwards.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

int DevsimClient::connect(const std::string &host, int port, int timeoutMs)
{
    // A second connect first tears down any earlier session and its reader thread.
    close();
    // Only the literal loopback string passes, and the address actually used is INADDR_LOOPBACK in
    // any case.
    if (host != "127.0.0.1" || port <= 0 || port > 65535)
        return StConnectFailed;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return StConnectFailed;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // The socket is non-blocking only during the connect, so poll can bound it by timeoutMs; the
    // original flags are restored once connected.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    // EINPROGRESS means wait for writability: poll returning 0 is the timeout, otherwise SO_ERROR
    // tells whether the connect succeeded.
    if (rc < 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        rc = ::poll(&p, 1, timeoutMs);
        if (rc == 0) {
            ::close(fd);
            return StTimeout;
        }
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        // A poll error and a pending socket error both end in StConnectFailed.
        rc = (rc > 0 && err == 0) ? 0 : -1;
    }
    if (rc < 0) {
        ::close(fd);
        return StConnectFailed;
    }
    ::fcntl(fd, F_SETFL, flags);
    // TCP_NODELAY sends small request frames out at once instead of letting Nagle hold them back.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Holding m_closeMutex keeps a concurrent close() from joining m_reader while it is being
    // assigned.
    std::lock_guard<std::mutex> closing(m_closeMutex);
    m_fd = fd;
    m_connected = true;
    // The reader gets fd by value, so it keeps reading the descriptor it started with even after
    // m_fd is reset.
    m_reader = std::thread(&DevsimClient::readLoop, this, fd);
    return StOk;
}

void DevsimClient::close()
{
    if (onReaderThread()) {
        // From a callback: the loop ends by itself once the socket is shut; the destructor joins it.
        const int fd = m_fd.load();
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        return;
    }
    std::lock_guard<std::mutex> closing(m_closeMutex);
    const int fd = m_fd.load();
    // Shutting down wakes the reader and fails a sender blocked on the socket.
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
    // Joining waits until readLoop has failed the pending requests and delivered its Disconnected
    // event.
    if (m_reader.joinable())
        m_reader.join();
    // Thread ids can be reused once a thread is joined, so the id is cleared to keep a later
    // thread from being taken for the reader.
    m_readerId = std::thread::id();
    {
        // A sender still writing finishes first: its bytes never reach a socket that reuses the number.
        std::lock_guard<std::mutex> lock(m_writeMutex);
        m_fd = -1;
    }
    if (fd >= 0)
        ::close(fd);
    // Only the frame callbacks go with the connection; the event callback stays for a later
    // connect.
    m_connected = false;
    changeCallbacks([this] { m_frameCallbacks.clear(); });
}

bool DevsimClient::onReaderThread() const
{
    return m_readerId.load() == std::this_thread::get_id();
}

bool DevsimClient::isConnected() const
{
    return m_connected;
}

// Header and payload are written under one lock, so frames of concurrent requests never
// interleave; the result is false when the socket is already closed (m_fd is -1) or a write fails.
bool DevsimClient::sendFrame(uint16_t type, uint32_t seq, const std::string &payload)
{
    uint8_t header[kHeaderSize];
    DevsimHeader h;
    h.type = type;
    h.seq = seq;
    h.length = uint32_t(payload.size());
    encodeHeader(header, h);
    std::lock_guard<std::mutex> lock(m_writeMutex);
    const int fd = m_fd.load();
    return fd >= 0 && writeAll(fd, reinterpret_cast<const char *>(header), sizeof header)
        && writeAll(fd, payload.data(), payload.size());
}

int DevsimClient::request(uint16_t type, const DevsimFields &fields, DevsimFields *reply)
{
    return exchange(type, fields, reply, nullptr);
}

int DevsimClient::exchange(uint16_t type, const DevsimFields &fields, DevsimFields *reply, FrameCallback media)
{
    // m_connected turns false when the reader ends, so requests after a lost connection fail at
    // once without sending.
    if (!m_connected)
        return StConnectionLost;
    uint32_t seq;
    {
        // The pending entry, with its media callback, exists before the frame is sent, so a reply
        // the reader takes at once still finds it.
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        seq = nextSeq();
        m_pending[seq].media = std::move(media);
    }
    if (!sendFrame(type, seq, fields.serialize())) {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending.erase(seq);
        return StConnectionLost;
    }
    std::unique_lock<std::mutex> lock(m_pendingMutex);
    // failPending marks every waiter done, so a lost connection ends this wait early with
    // StConnectionLost.
    const bool done =
        m_pendingCv.wait_for(lock, std::chrono::milliseconds(m_timeoutMs.load()), [&] { return m_pending[seq].done; });
    // The entry is removed on every path, so a reply that arrives later finds no waiter in
    // takeReply.
    Pending p = std::move(m_pending[seq]);
    m_pending.erase(seq);
    // On timeout a media open records its closing request; for example, a stream open with seq 7
    // leaves 7 -> MsgStreamClose.
    if (!done) {
        // A medium the device starts after all would run with no one to end it: its answer ends it.
        if (const uint16_t closeType = closeOf(type))
            m_abandoned[seq] = closeType;
        return StTimeout;
    }
    // The reply is parsed whatever the status, so callers such as control() see any fields the
    // device sent with a failure.
    if (reply)
        *reply = DevsimFields::parse(p.payload);
    return p.status;
}

uint32_t DevsimClient::nextSeq()
{
    // Wraps from 0xFFFFFFFF to 1, skipping 0, so 0 is never handed out as a sequence number.
    const uint32_t seq = m_nextSeq++;
    if (m_nextSeq == 0)
        m_nextSeq = 1;
    return seq;
}

void DevsimClient::takeReply(uint32_t seq, int status, const std::string &payload)
{
    uint16_t closeType = 0;
    uint32_t closeSeq = 0;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        auto it = m_pending.find(seq);
        if (it != m_pending.end()) {
            // A successful media open gets its callback registered under the stream id from the
            // reply before the waiter wakes and before the reader reads on, so no frame of the new
            // stream is dropped.
            if (status == StOk && it->second.media) {
                const int32_t stream = int32_t(DevsimFields::parse(payload).number("stream", 0));
                std::lock_guard<std::mutex> cbLock(m_callbackMutex);
                m_frameCallbacks[stream] = std::move(it->second.media);
            }
            it->second.done = true;
            it->second.status = status;
            it->second.payload = payload;
            m_pendingCv.notify_all();
            return;
        }
        // The waiter gave up. What its open started at the device is ended; nobody waits for that
        // answer either.
        auto abandoned = m_abandoned.find(seq);
        if (abandoned == m_abandoned.end())
            return;
        // Only a late successful open started something at the device; a failed one just drops its
        // entry.
        if (status == StOk) {
            closeType = abandoned->second;
            // The close's sequence number is drawn under the lock, but its frame goes out after
            // the lock is released; its own reply then finds neither map and is ignored.
            closeSeq = nextSeq();
        }
        m_abandoned.erase(abandoned);
    }
    if (closeType != 0) {
        // Example: a late StOk reply carrying stream=12 to an abandoned MsgPlayFile sends
        // MsgPlayStop with stream=12.
        const int32_t stream = int32_t(DevsimFields::parse(payload).number("stream", 0));
        sendFrame(closeType, closeSeq, DevsimFields().add("stream", stream).serialize());
    }
}

void DevsimClient::failPending()
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    // The device ends what the connection carried; late answers to opens no longer come.
    m_abandoned.clear();
    // Only unfinished entries are marked; a reply that already arrived keeps its own status.
    for (auto &kv : m_pending) {
        if (!kv.second.done) {
            kv.second.done = true;
            kv.second.status = StConnectionLost;
        }
    }
    m_pendingCv.notify_all();
}

void DevsimClient::readLoop(int fd)
{
    // Set first, so that callbacks, and close() or the destructor called from them, recognise the
    // reader thread.
    m_readerId = std::this_thread::get_id();
    std::string payload;
    for (;;) {
        uint8_t header[kHeaderSize];
        if (!readAll(fd, reinterpret_cast<char *>(header), sizeof header))
            break;
        DevsimHeader h;
        // After a header that does not decode, the byte stream cannot be followed, so the loop
        // ends as on a lost connection.
        if (!decodeHeader(header, &h))
            break;
        const uint16_t type = h.type;
        const int status = h.status;
        const uint32_t seq = h.seq;
        const uint32_t len = h.length;
        // One payload buffer is reused for every message and sized from the header's length.
        payload.resize(len);
        if (len && !readAll(fd, &payload[0], len))
            break;

        // Any type with kReplyBit set is a reply; messages other than frames, alarms and stream
        // ends are read in full and ignored.
        if (type & kReplyBit) {
            takeReply(seq, status, payload);
        } else if (type == EvFrame) {
            // False means a callback destroyed the client, so the loop returns at once without
            // touching members.
            if (!dispatchFrame(payload))
                return;
        } else if (type == EvAlarm || type == EvStreamEnd) {
            const DevsimFields f = DevsimFields::parse(payload);
            DevsimEvent ev;
            if (type == EvAlarm) {
                ev.type = DevsimEvent::Alarm;
                ev.alarmKind = int(f.number("kind"));
                ev.index = int(f.number("index"));
                ev.state = int(f.number("state"));
                ev.time = f.number("time");
            } else {
                ev.type = DevsimEvent::StreamEnd;
                ev.stream = int32_t(f.number("stream"));
                ev.reason = f.value("reason");
            }
            if (!dispatchEvent(ev))
                return;
        }
    }
    // Waiters are failed before the Disconnected event, and that event goes out only when the flag
    // was still set.
    const bool wasConnected = m_connected.exchange(false);
    failPending();
    if (wasConnected) {
        DevsimEvent ev;
        ev.type = DevsimEvent::Disconnected;
        dispatchEvent(ev);
    }
}

bool DevsimClient::runCallback(const std::function<void()> &call)
{
    // The callback may destroy the client; then this flag on the reader's own stack says so.
    bool gone = false;
    // The destructor, run inside call on this thread, writes through m_readerGone; once it has run
    // no member may be touched, which is why the check comes first.
    m_readerGone = &gone;
    call();
    if (gone)
        return false;
    m_readerGone = nullptr;
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    // Clears the flag the dispatcher set and wakes a changeCallbacks waiting on another thread.
    m_inCallback = false;
    m_callbackDone.notify_all();
    return true;
}

bool DevsimClient::dispatchFrame(const std::string &payload)
{
    DevsimFrame fr;
    // A payload that does not decode as a frame is skipped, not taken as a lost connection.
    if (!decodeFrame(reinterpret_cast<const uint8_t *>(payload.data()), payload.size(), &fr))
        return true;
    FrameCallback cb; // a copy: the callback may remove itself or destroy the client
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        auto it = m_frameCallbacks.find(fr.stream);
        // Frames of a stream with no callback, such as one already closed, are dropped.
        if (it == m_frameCallbacks.end() || !it->second)
            return true;
        cb = it->second;
        // m_inCallback is set under the same lock a remover takes, so a removal either happens
        // before this lookup or waits until the call ends.
        m_inCallback = true;
    }
    return runCallback([&] { cb(fr); });
}

bool DevsimClient::dispatchEvent(const DevsimEvent &ev)
{
    EventCallback cb;
    {
        std::lock_guard<std::mutex> lock(m_callbackMutex);
        if (!m_eventCallback)
            return true;
        cb = m_eventCallback;
        m_inCallback = true;
    }
    return runCallback([&] { cb(ev); });
}

void DevsimClient::changeCallbacks(const std::function<void()> &change)
{
    // The change runs under m_callbackMutex; the wait releases that lock and returns once no
    // callback is running.
    std::unique_lock<std::mutex> lock(m_callbackMutex);
    change();
    // A callback changing them from the reader thread is the running one: nothing to wait for.
    if (!onReaderThread())
        m_callbackDone.wait(lock, [this] { return !m_inCallback; });
}

void DevsimClient::setEventCallback(EventCallback cb)
{
    // cb is captured by reference and moved inside the call, which completes before
    // setEventCallback returns.
    changeCallbacks([&] { m_eventCallback = std::move(cb); });
}

int DevsimClient::login(const std::string &user, const std::string &password, DevsimLoginInfo *info)
{
    DevsimFields reply;
    const int st = request(MsgLogin, DevsimFields().add("user", user).add("password", password), &reply);
    if (st == StOk && info) {
        info->session = reply.value("session");
        info->name = reply.value("name");
        info->family = reply.value("family");
        info->kind = reply.value("kind");
        info->serial = reply.value("serial");
        info->mac = reply.value("mac");
        info->channels = int(reply.number("channels"));
        info->alarmIn = int(reply.number("alarmIn"));
        info->alarmOut = int(reply.number("alarmOut"));
    }
    return st;
}

int DevsimClient::logout()
{
    return request(MsgLogout, DevsimFields());
}

int DevsimClient::openMedia(uint16_t type, const DevsimFields &f, FrameCallback cb, DevsimStreamInfo *info)
{
    DevsimFields reply;
    // An empty callback is replaced with one that ignores frames, because takeReply registers only
    // a non-empty media callback and treats an empty one as a plain request.
    if (!cb)
        cb = [](const DevsimFrame &) {};
    const int st = exchange(type, f, &reply, std::move(cb));
    if (st == StOk && info) {
        info->stream = int32_t(reply.number("stream"));
        info->codec = reply.value("codec");
        info->width = int(reply.number("width"));
        info->height = int(reply.number("height"));
        info->fps = int(reply.number("fps"));
        info->start = reply.number("start");
        info->end = reply.number("end");
        info->size = reply.number("size");
    }
    return st;
}

int DevsimClient::removeStream(uint16_t type, int32_t stream)
{
    // The callback is removed, and any running call waited out, before the device is asked; so no
    // frame reaches it after return, even when the request fails.
    changeCallbacks([&] { m_frameCallbacks.erase(stream); });
    return request(type, DevsimFields().add("stream", stream));
}

int DevsimClient::openStream(int channel, bool sub, FrameCallback cb, DevsimStreamInfo *info)
{
    return openMedia(MsgStreamOpen, DevsimFields().add("channel", channel).add("sub", sub ? 1 : 0), std::move(cb),
                     info);
}

int DevsimClient::closeStream(int32_t stream)
{
    return removeStream(MsgStreamClose, stream);
}

int DevsimClient::searchRecords(int channel, int type, int64_t start, int64_t end, std::vector<DevsimRecord> *out,
                                int max)
{
    DevsimFields reply;
    const int st = request(
        MsgRecordSearch,
        DevsimFields().add("channel", channel).add("type", type).add("start", start).add("end", end).add("max", max),
        &reply);
    if (st == StOk && out) {
        out->clear();
        // Each record reads file|channel|start|end|type|size; entries with fewer than six parts
        // are skipped, and extra parts are ignored.
        for (const std::string &rec : reply.values("record")) {
            const std::vector<std::string> p = splitBar(rec);
            if (p.size() < 6)
                continue;
            DevsimRecord r;
            r.file = p[0];
            r.channel = std::atoi(p[1].c_str());
            r.start = std::atoll(p[2].c_str());
            r.end = std::atoll(p[3].c_str());
            r.type = std::atoi(p[4].c_str());
            r.size = std::atoll(p[5].c_str());
            out->push_back(r);
        }
    }
    return st;
}

int DevsimClient::playFile(const std::string &file, FrameCallback cb, DevsimStreamInfo *info)
{
    return openMedia(MsgPlayFile, DevsimFields().add("file", file), std::move(cb), info);
}

int DevsimClient::playTime(int channel, int64_t start, int64_t end, FrameCallback cb, DevsimStreamInfo *info)
{
    return openMedia(MsgPlayTime, DevsimFields().add("channel", channel).add("start", start).add("end", end),
                     std::move(cb), info);
}

int DevsimClient::downloadFile(const std::string &file, FrameCallback cb, DevsimStreamInfo *info)
{
    return openMedia(MsgDownload, DevsimFields().add("file", file), std::move(cb), info);
}

int DevsimClient::downloadTime(int channel, int64_t start, int64_t end, FrameCallback cb, DevsimStreamInfo *info)
{
    return openMedia(MsgDownload, DevsimFields().add("channel", channel).add("start", start).add("end", end),
                     std::move(cb), info);
}

int DevsimClient::playControl(int32_t stream, const std::string &op, int value, int *speed)
{
    DevsimFields reply;
    const int st =
        request(MsgPlayControl, DevsimFields().add("stream", stream).add("op", op).add("value", value), &reply);
    if (st == StOk && speed)
        *speed = int(reply.number("speed"));
    return st;
}

int DevsimClient::stopPlay(int32_t stream)
{
    return removeStream(MsgPlayStop, stream);
}

int DevsimClient::openTalk(FrameCallback cb, int32_t *stream)
{
    DevsimStreamInfo info;
    const int st = openMedia(MsgTalkOpen, DevsimFields(), std::move(cb), &info);
    if (st == StOk && stream)
        *stream = info.stream;
    return st;
}

int DevsimClient::sendTalk(int32_t stream, const std::string &frame)
{
    if (frame.size() > kMaxTalkFrame)
        return StBadRequest;
    // Each byte becomes two lowercase hex digits, high nibble first (byte 0xF0 becomes "f0"), so
    // the data field is twice the frame's size.
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(frame.size() * 2);
    for (unsigned char c : frame) {
        hex += kHex[c >> 4];
        hex += kHex[c & 0x0F];
    }
    return request(MsgTalkSend, DevsimFields().add("stream", stream).add("data", hex));
}

int DevsimClient::closeTalk(int32_t stream)
{
    return removeStream(MsgTalkClose, stream);
}

int DevsimClient::ping()
{
    return request(MsgPing, DevsimFields());
}

int DevsimClient::lanSearch(const std::string &family, std::vector<DevsimSearchEntry> *out)
{
    DevsimFields f;
    // Without a family the field is left out rather than sent empty.
    if (!family.empty())
        f.add("family", family);
    DevsimFields reply;
    const int st = request(MsgLanSearch, f, &reply);
    if (st == StOk && out) {
        out->clear();
        for (const std::string &dev : reply.values("device")) {
            // Each device reads name|family|address|port|mac|kind|channels|serial; entries with
            // fewer than eight parts are skipped.
            const std::vector<std::string> p = splitBar(dev);
            if (p.size() < 8)
                continue;
            DevsimSearchEntry e;
            e.name = p[0];
            e.family = p[1];
            e.address = p[2];
            e.port = std::atoi(p[3].c_str());
            e.mac = p[4];
            e.kind = p[5];
            e.channels = std::atoi(p[6].c_str());
            e.serial = p[7];
            out->push_back(e);
        }
    }
    return st;
}

int DevsimClient::ddnsQuery(const std::string &id, DevsimDdnsAnswer *out)
{
    DevsimFields reply;
    const int st = request(MsgDdnsQuery, DevsimFields().add("id", id), &reply);
    if (st == StOk && out) {
        out->address = reply.value("address");
        out->port = int(reply.number("port"));
    }
    return st;
}

int DevsimClient::control(const std::string &command, std::string *text)
{
    DevsimFields reply;
    const int st = request(MsgControl, DevsimFields().add("command", command), &reply);
    // text gets whatever the reply holds, even when the request failed.
    if (text)
        *text = reply.value("text");
    return st;
}

int DevsimClient::streamStats(const std::string &device, std::vector<DevsimStreamStats> *out,
                              std::vector<DevsimStreamStats> *closed)
{
    DevsimFields f;
    if (!device.empty())
        f.add("device", device);
    DevsimFields reply;
    const int st = request(MsgStreamStats, f, &reply);
    // Both lists come from the same reply, each line reading
    // device|channel|sub|stream|sent|skipped|stalled|late, and sub is true only for "1".
    const auto read = [&reply](const char *key, std::vector<DevsimStreamStats> *to) {
        if (!to)
            return;
        to->clear();
        for (const std::string &line : reply.values(key)) {
            const std::vector<std::string> p = splitBar(line);
            if (p.size() < 8)
                continue;
            DevsimStreamStats e;
            e.device = p[0];
            e.channel = std::atoi(p[1].c_str());
            e.sub = p[2] == "1";
            e.stream = int32_t(std::atoi(p[3].c_str()));
            e.sent = std::atoll(p[4].c_str());
            e.skipped = std::atoll(p[5].c_str());
            e.stalled = std::atoll(p[6].c_str());
            e.late = std::atoll(p[7].c_str());
            to->push_back(e);
        }
    };
    // On failure neither list is cleared or filled.
    if (st == StOk) {
        read("stream", out);
        read("closed", closed);
    }
    return st;
}

int DevsimClient::servicePort()
{
    const char *env = std::getenv("KORVEL_DEVSIM_SERVICE");
    if (env && *env) {
        const char *colon = std::strrchr(env, ':');
        const int port = std::atoi(colon ? colon + 1 : env);
        if (port > 0 && port <= 65535)
            return port;
    }
    return kDefaultServicePort;
}

int DevsimClient::lanSearchOnce(const std::string &family, std::vector<DevsimSearchEntry> *out, int port)
{
    // A temporary client makes one connection and one request, and its destructor closes it; a
    // port of 0 or less means servicePort().
    DevsimClient c;
    const int st = c.connect("127.0.0.1", port > 0 ? port : servicePort());
    return st == StOk ? c.lanSearch(family, out) : st;
}

int DevsimClient::ddnsQueryOnce(const std::string &id, DevsimDdnsAnswer *out, int port)
{
    DevsimClient c;
    const int st = c.connect("127.0.0.1", port > 0 ? port : servicePort());
    return st == StOk ? c.ddnsQuery(id, out) : st;
}

int DevsimClient::controlOnce(const std::string &command, std::string *text, int port)
{
    DevsimClient c;
    const int st = c.connect("127.0.0.1", port > 0 ? port : servicePort());
    return st == StOk ? c.control(command, text) : st;
}

int DevsimClient::streamStatsOnce(const std::string &device, std::vector<DevsimStreamStats> *out, int port,
                                  std::vector<DevsimStreamStats> *closed)
{
    DevsimClient c;
    const int st = c.connect("127.0.0.1", port > 0 ? port : servicePort());
    return st == StOk ? c.streamStats(device, out, closed) : st;
}

} // namespace devsim
