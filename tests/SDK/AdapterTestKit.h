#pragma once
// What the engine-level adapter tests share: recorders of the adapters' callbacks and a decoder
// that feeds stream blocks to the play library the way a live session does.
#include "SDK/common/QuvoSdk.h"
#include "engine/CPlaySdkWrapper.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace kit {

inline uint32_t Le32(const QByteArray &b, int at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// The blocks and positions of one stream, playback or download.
struct Sink
{
    std::mutex mutex;
    std::vector<QByteArray> blocks; // the first 50
    std::vector<int> dataTypes;
    std::vector<int> handles;
    std::vector<int> positions;
    std::atomic<int> blockCount{0};
    std::atomic<int> lastTotal{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};
    std::function<void(int handle)> onBlock; // run inside the callback
    std::function<void(int dataType, const char *data, int length)> onBytes; // likewise, with every block

    static void OnData(int handle, int dataType, const char *data, int length, void *user)
    {
        auto *self = static_cast<Sink *>(user);
        if (self->stopped)
            ++self->afterStop;
        {
            std::unique_lock<std::mutex> lock(self->mutex);
            if (self->blocks.size() < 50) {
                self->blocks.emplace_back(data, length);
                self->dataTypes.push_back(dataType);
            }
            self->handles.push_back(handle);
        }
        ++self->blockCount;
        if (self->onBytes)
            self->onBytes(dataType, data, length);
        if (self->onBlock)
            self->onBlock(handle);
    }
    static void OnPos(int handle, int total, int position, void *user)
    {
        auto *self = static_cast<Sink *>(user);
        if (self->stopped)
            ++self->afterStop;
        std::unique_lock<std::mutex> lock(self->mutex);
        self->handles.push_back(handle);
        self->positions.push_back(position);
        self->lastTotal = total;
        if (position == -1)
            self->finished = true;
    }
    QByteArray block(size_t i)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return i < blocks.size() ? blocks[i] : QByteArray();
    }
    std::vector<QByteArray> allBlocks()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return blocks;
    }
    std::vector<int> allPositions()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return positions;
    }
    bool allHandlesAre(int handle)
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (int h : handles)
            if (h != handle)
                return false;
        return !handles.empty();
    }
};

struct SearchAnswer
{
    std::mutex mutex;
    std::vector<VG_Record_File_Info> entries;
    std::vector<int> pages;
    std::atomic<int> calls{0};
    std::atomic<int> lastCount{-2};

    static void OnAnswer(VG_Record_File_Info *entries, int count, void *user)
    {
        auto *self = static_cast<SearchAnswer *>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        if (count > 0)
            self->entries.insert(self->entries.end(), entries, entries + count);
        self->pages.push_back(count);
        self->lastCount = count;
        ++self->calls;
    }
};

struct AlarmLog
{
    std::mutex mutex;
    std::vector<std::pair<int, QByteArray>> messages;
    std::atomic<int> loginHandle{0};

    static void OnAlarm(int login, int type, const char *states, int length, void *user)
    {
        auto *self = static_cast<AlarmLog *>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        self->loginHandle = login;
        self->messages.emplace_back(type, QByteArray(states, length));
    }
    int size()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return static_cast<int>(messages.size());
    }
};

struct DisconnectLog
{
    std::atomic<int> calls{0};
    std::atomic<int> loginHandle{0};
    static void OnDisconnect(int login, int, int, void *user)
    {
        auto *self = static_cast<DisconnectLog *>(user);
        self->loginHandle = login;
        ++self->calls;
    }
};

struct TalkLog
{
    std::atomic<int> frames{0};
    std::atomic<int> handle{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};
    static void OnAudio(int talkHandle, const char *, int length, unsigned char, void *user)
    {
        auto *self = static_cast<TalkLog *>(user);
        if (self->stopped)
            ++self->afterStop;
        self->handle = talkHandle;
        if (length > 0)
            ++self->frames;
    }
};

// One play-library port decoding what it is given; the size of the pictures it made.
class Decoder
{
public:
    Decoder(CPlaySdkWrapper *play, int port) : m_play(play), m_port(port) {}
    ~Decoder() { Close(); }

    bool OpenStream()
    {
        m_open = m_play->OpenStreamEx(m_port, 7680000, 0, &Decoder::OnPicture, 1, this)
            && m_play->StartPlay(m_port, nullptr);
        return m_open;
    }
    bool OpenFile(const char *path)
    {
        m_file = m_play->OpenFileEx(m_port, path, nullptr, &Decoder::OnPicture, this)
            && m_play->StartPlay(m_port, nullptr);
        return m_file;
    }
    void Input(const QByteArray &block, int dataType)
    {
        m_play->InputData(m_port, reinterpret_cast<const unsigned char *>(block.constData()), block.size(),
                          dataType);
    }
    void Close()
    {
        if (m_open || m_file)
            m_play->StopPlay(m_port);
        if (m_open)
            m_play->CloseStream(m_port);
        if (m_file)
            m_play->CloseFile(m_port);
        m_open = m_file = false;
    }
    std::atomic<int> pictures{0};
    std::atomic<int> width{0};
    std::atomic<int> height{0};

    // A stream data callback that feeds the port.
    static void Feed(int, int dataType, const char *data, int length, void *user)
    {
        static_cast<Decoder *>(user)->Input(QByteArray(data, length), dataType);
    }

private:
    static void OnPicture(int, const char *, int, int w, int h, int, int, void *user)
    {
        auto *self = static_cast<Decoder *>(user);
        self->width = w;
        self->height = h;
        ++self->pictures;
    }

    CPlaySdkWrapper *m_play;
    int m_port;
    bool m_open = false;
    bool m_file = false;
};

} // namespace kit
