// A stand-in adapter plug-in for the live-video tests and benchmark: every stream is a loop of
// framed H.264 encoded once per picture size, sent at 25 frames a second from a thread of its own.
// Quiet after Quvo_StopRealPlay has returned.

#include "SDK/common/QuvoSdk.h"
#include "tests/platform/playsdk/CTestEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const int kLoopFrames = 50;
const int kGop = 25;
const int kFrameRate = 25;

struct Loop
{
    std::vector<std::vector<uint8_t>> frames; // header + unit each
};

struct Stream
{
    std::atomic<bool> stop{false};
    std::thread thread;
};

std::mutex g_mutex;
std::map<std::pair<int, int>, std::shared_ptr<const Loop>> g_loops;
std::map<int, std::unique_ptr<Stream>> g_streams;
int g_nextHandle = 0;
std::atomic<int> g_startCalls{0};
std::atomic<int> g_refuseCode{0};
int g_size[3][2] = {{0, 0}, {352, 288}, {176, 144}}; // by stream type: 1 main, 2 sub

std::shared_ptr<const Loop> LoopFor(int width, int height)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto &slot = g_loops[{width, height}];
    if (!slot) {
        auto loop = std::make_shared<Loop>();
        for (const TestAccessUnit &au : CTestEncoder::Encode(AV_CODEC_ID_H264, width, height, kLoopFrames, kGop)) {
            std::vector<uint8_t> frame = au.key
                ? CTestEncoder::KeyHeader(kFrameRate, width, height, 0, uint32_t(au.data.size()))
                : CTestEncoder::OtherHeader(uint32_t(au.data.size()));
            frame.insert(frame.end(), au.data.begin(), au.data.end());
            loop->frames.push_back(std::move(frame));
        }
        slot = loop;
    }
    return slot;
}

void Pump(Stream *stream, const std::shared_ptr<const Loop> &loop, int handle, StreamDataCallback cb, void *user)
{
    auto due = std::chrono::steady_clock::now();
    for (size_t n = 0; !stream->stop; ++n) {
        const auto &frame = loop->frames[n % loop->frames.size()];
        cb(handle, 1, reinterpret_cast<const char *>(frame.data()), int(frame.size()), user);
        due += std::chrono::milliseconds(1000 / kFrameRate);
        std::this_thread::sleep_until(due);
    }
}

} // namespace

QUVO_EXPORT QUVO_BOOL Quvo_InitSDK(int)
{
    return 1;
}

// The stream-event callback (message type 10) and its user.
std::atomic<StreamEventCallback> g_eventCallback{nullptr};
std::atomic<void *> g_eventUser{nullptr};

QUVO_EXPORT void Quvo_SetMessageCallback(int type, void *callback, void *user)
{
    if (type != MSG_CALLBACK_STREAM_EVENT)
        return;
    g_eventUser = user;
    g_eventCallback = reinterpret_cast<StreamEventCallback>(callback);
}

QUVO_EXPORT int Quvo_StartRealPlay(int loginHandle, int channel, int streamType, int, StreamDataCallback cb, void *user,
                                   int *error)
{
    ++g_startCalls;
    const int refuse = g_refuseCode;
    if (refuse || loginHandle <= 0 || channel < 0 || !cb || streamType < 1 || streamType > 2) {
        if (error)
            *error = refuse ? refuse : -1;
        return 0;
    }
    int width, height;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        width = g_size[streamType][0];
        height = g_size[streamType][1];
    }
    std::shared_ptr<const Loop> loop = LoopFor(width, height);
    auto stream = std::make_unique<Stream>();
    Stream *raw = stream.get();
    std::lock_guard<std::mutex> lock(g_mutex);
    const int handle = ++g_nextHandle;
    raw->thread = std::thread(Pump, raw, loop, handle, cb, user);
    g_streams[handle] = std::move(stream);
    return handle;
}

QUVO_EXPORT int Quvo_StopRealPlay(int streamHandle, int, int)
{
    std::unique_ptr<Stream> stream;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_streams.find(streamHandle);
        if (it == g_streams.end())
            return -1;
        stream = std::move(it->second);
        g_streams.erase(it);
    }
    stream->stop = true;
    stream->thread.join();
    return 0;
}

// A download that reports its progress once, when it starts, and then falls silent.
std::atomic<int> g_downloadPos{0};
std::atomic<int> g_downloads{0};

QUVO_EXPORT int Quvo_DownLoadByRecordFile(int loginHandle, int, VG_Record_File_Info *file, const char *localPath,
                                          PlayPosCallback posCb, void *user)
{
    if (loginHandle <= 0 || !file || !localPath || !posCb)
        return 0;
    const int handle = 5000 + ++g_downloads;
    posCb(handle, 100, g_downloadPos, user);
    return handle;
}

QUVO_EXPORT QUVO_BOOL Quvo_StopDownLoad(int, int, int)
{
    return 1;
}

// Test controls.
// Reports `event` for every open stream, as the vendor would on its own thread.
QUVO_EXPORT void FakeLive_StreamEvent(int event)
{
    std::vector<int> handles;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (const auto &item : g_streams)
            handles.push_back(item.first);
    }
    std::thread([handles, event] {
        if (StreamEventCallback cb = g_eventCallback)
            for (int handle : handles)
                cb(handle, event, g_eventUser);
    }).join();
}

QUVO_EXPORT void FakeLive_SetDownloadPos(int percent)
{
    g_downloadPos = percent;
}

QUVO_EXPORT int FakeLive_StartCalls()
{
    return g_startCalls;
}

QUVO_EXPORT int FakeLive_OpenStreams()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return int(g_streams.size());
}

// A nonzero code makes every start fail with it.
QUVO_EXPORT void FakeLive_Refuse(int code)
{
    g_refuseCode = code;
}

QUVO_EXPORT void FakeLive_SetSize(int streamType, int width, int height)
{
    if (streamType < 1 || streamType > 2)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_size[streamType][0] = width;
    g_size[streamType][1] = height;
}

// Encodes the loop of a size now, so that the first start does not wait for the encoder.
QUVO_EXPORT void FakeLive_Prepare(int width, int height)
{
    LoopFor(width, height);
}
