/*
 * Pulls an RTSP stream with libavformat and hands its video and audio packets to the caller's
 * callbacks. The setters store the connection settings and callbacks under m_mutex. Start copies
 * them into a fresh Reader, opens and probes the input, requires an H.264 or H.265 video stream,
 * and then starts a thread running Reader::Run. The session and that thread share the Reader, so
 * it lives until both let go. Stop takes the Reader out under the lock and ends it outside the
 * lock.
 */
#include "platform/vendor/YNC_StreamSDK/CYncSession.h"

#include "platform/vendor/common/VendorCallGate.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sys/time.h>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// A stream silent this long is lost (a UDP stream has no other sign of a dead camera).
const int kStallSeconds = 10;

int64_t Ms(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Whether an access unit carries its own parameter sets.
bool HasParameterSets(const uint8_t *data, int length, bool h265)
{
    // Walks three-byte start codes. H.265 takes the type from bits 1-6 (32 and 33 are parameter
    // sets), and H.264 from the low five bits (7). For example, 00 00 01 67 gives 0x67 & 0x1f = 7.
    for (int i = 0; i + 3 < length; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            const uint8_t header = data[i + 3];
            const int type = h265 ? (header >> 1) & 0x3f : header & 0x1f;
            if (h265 ? (type == 32 || type == 33) : type == 7)
                return true;
            i += 2;
        }
    }
    return false;
}

bool IsAnnexB(const uint8_t *data, int length)
{
    // Accepts a 3- or 4-byte start code. The length > 4 test comes first, so empty extradata is
    // never read.
    return length > 4 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || (data[2] == 0 && data[3] == 1));
}

int AudioCodec(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_PCM_ALAW: return 0;
    case AV_CODEC_ID_PCM_MULAW: return 1;
    case AV_CODEC_ID_AAC: return 3;
    default: return -1;
    }
}

} // namespace

// What the reading thread owns; outlives the session when a stop comes from inside a callback.
struct CYncSession::Reader
{
    AVFormatContext *input = nullptr;
    std::thread thread;
    VendorCallGate gate;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> deadlineMs{0}; // interrupt past this (0: none)
    int video = -1, audio = -1;
    bool h265 = false;
    int width = 0, height = 0;
    YncConnectionCallback onConnection = nullptr;
    void *connectionUser = nullptr;
    YncVideoCallback onVideo = nullptr;
    void *videoUser = nullptr;
    YncAudioCallback onAudio = nullptr;
    void *audioUser = nullptr;

    ~Reader() { avformat_close_input(&input); }

    // libavformat polls this during blocking calls. A nonzero result aborts them, either on stop
    // or once the deadline set by Start or Run has passed.
    static int Interrupt(void *opaque)
    {
        auto *self = static_cast<Reader *>(opaque);
        const int64_t deadline = self->deadlineMs;
        return self->stop || (deadline > 0 && Ms(Clock::now()) > deadline);
    }

    void Run();
    void DeliverVideo(const AVPacket *packet, uint32_t *lastTimestamp);
    void DeliverAudio(const AVPacket *packet);
};

void CYncSession::Reader::Run()
{
    AVPacket *packet = av_packet_alloc();
    uint32_t lastTimestamp = 0;
    bool lost = false;
    while (!stop) {
        // The deadline is renewed before each read, so a read that waits more than kStallSeconds
        // is aborted. For example, a read begun at 1000 ms must finish by 11000 ms.
        deadlineMs = Ms(Clock::now()) + kStallSeconds * 1000;
        const int r = av_read_frame(input, packet);
        // EAGAIN is not an end of stream, so the read is retried.
        if (r == AVERROR(EAGAIN))
            continue;
        if (r < 0) {
            // An error caused by a stop is not reported as lost; only an error that happens while
            // running is.
            lost = !stop;
            break;
        }
        if (packet->stream_index == video)
            DeliverVideo(packet, &lastTimestamp);
        else if (packet->stream_index == audio)
            DeliverAudio(packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (lost && onConnection) {
        // The lost message goes out only if the gate still lets calls through.
        VendorCallScope call(gate);
        if (call)
            onConnection(YNC_MSG_CONNECTION_LOST, connectionUser);
    }
}

void CYncSession::Reader::DeliverVideo(const AVPacket *packet, uint32_t *lastTimestamp)
{
    if (!onVideo || packet->size <= 0)
        return;
    const AVStream *stream = input->streams[video];
    const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    // Timestamps are in 90 kHz units: pts 1000 with a time base of 1/1000 gives 90000. With
    // neither pts nor dts, the last value is advanced by 3600, and the uint32_t wraps.
    const uint32_t timestamp = pts != AV_NOPTS_VALUE
        ? uint32_t(av_rescale_q(pts, stream->time_base, AVRational{1, 90000}))
        : *lastTimestamp + 3600;
    *lastTimestamp = timestamp;

    YncVideoFrame frame = {};
    frame.keyFrame = (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 0;
    std::vector<uint8_t> joined;
    frame.data = packet->data;
    frame.length = packet->size;
    // Cameras that send their parameter sets only in the session description: each key frame gets them.
    const AVCodecParameters *par = stream->codecpar;
    // The session description's parameter sets are put ahead of a key frame only when the frame
    // lacks its own and the extradata is Annex-B. joined is local, so the frame points into it
    // only for this call.
    if (frame.keyFrame && !HasParameterSets(packet->data, packet->size, h265)
        && IsAnnexB(par->extradata, par->extradata_size)) {
        joined.assign(par->extradata, par->extradata + par->extradata_size);
        joined.insert(joined.end(), packet->data, packet->data + packet->size);
        frame.data = joined.data();
        frame.length = int32_t(joined.size());
    }
    frame.codec = h265 ? YNC_CODEC_H265 : YNC_CODEC_H264;
    frame.width = par->width;
    frame.height = par->height;
    // The wall-clock date goes with key frames only (their headers carry it): no clock reads for the rest.
    if (frame.keyFrame) {
        timeval now = {};
        gettimeofday(&now, nullptr);
        tm local = {};
        const time_t seconds = now.tv_sec;
        localtime_r(&seconds, &local);
        frame.year = local.tm_year + 1900;
        frame.month = local.tm_mon + 1;
        frame.day = local.tm_mday;
        frame.hour = local.tm_hour;
        frame.minute = local.tm_min;
        // Seconds and microseconds share one field: 12 s and 500000 us give 12500000.
        frame.microseconds = local.tm_sec * 1000000 + int32_t(now.tv_usec);
    }
    frame.timestamp = timestamp;
    VendorCallScope call(gate);
    // The stop check keeps a packet that was already read from reaching the callback once Stop has
    // begun.
    if (call && !stop)
        onVideo(&frame, videoUser);
}

void CYncSession::Reader::DeliverAudio(const AVPacket *packet)
{
    if (!onAudio || packet->size <= 0)
        return;
    const AVCodecParameters *par = input->streams[audio]->codecpar;
    YncAudioFrame frame = {};
    frame.data = packet->data;
    frame.length = packet->size;
    frame.codec = AudioCodec(par->codec_id);
    frame.channels = par->ch_layout.nb_channels;
    frame.sampleRate = par->sample_rate;
    // A codec that states no bits per sample is reported as 16.
    frame.bitsPerSample = par->bits_per_coded_sample > 0 ? par->bits_per_coded_sample : 16;
    VendorCallScope call(gate);
    if (call && !stop)
        onAudio(&frame, audioUser);
}

CYncSession::~CYncSession()
{
    Stop();
}

void CYncSession::SetConnectInfo(const YncConnectInfo &info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_address.assign(info.address, strnlen(info.address, sizeof info.address));
    m_user.assign(info.user, strnlen(info.user, sizeof info.user));
    m_password.assign(info.password, strnlen(info.password, sizeof info.password));
    m_port = info.port;
}

void CYncSession::SetTransport(int transport)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transport = transport;
}

void CYncSession::SetConnectTimeout(int seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Zero or negative seconds fall back to 5.
    m_connectSeconds = seconds > 0 ? seconds : 5;
}

void CYncSession::SetPath(const char *path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path ? path : "";
}

// An unknown kind is ignored. Callbacks set here reach only the next Start, which copies them into
// the Reader.
void CYncSession::SetCallback(int kind, void *callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (kind == YNC_CALLBACK_CONNECTION) {
        m_onConnection = reinterpret_cast<YncConnectionCallback>(callback);
        m_connectionUser = user;
    } else if (kind == YNC_CALLBACK_VIDEO) {
        m_onVideo = reinterpret_cast<YncVideoCallback>(callback);
        m_videoUser = user;
    } else if (kind == YNC_CALLBACK_AUDIO) {
        m_onAudio = reinterpret_cast<YncAudioCallback>(callback);
        m_audioUser = user;
    }
}

std::string CYncSession::Url(const std::string &address, int port, const std::string &user, const std::string &password,
                             const std::string &path)
{
    // Percent-encodes every byte outside the unreserved set, so user "a b" becomes "a%20b". The
    // address is not escaped.
    auto escape = [](const std::string &text) {
        static const char hex[] = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : text) {
            if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
                out += char(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    };
    std::string url = "rtsp://";
    if (!user.empty())
        url += escape(user) + ":" + escape(password) + "@";
    url += address + ":" + std::to_string(port);
    // A path without a leading slash gets one, and an empty path gives just "/".
    if (path.empty() || path[0] != '/')
        url += '/';
    return url + path;
}

uint32_t CYncSession::Start()
{
    // Any running stream is stopped first, so Start also restarts. On any failure below, the local
    // Reader is freed and its destructor closes the input.
    Stop();
    auto reader = std::make_shared<Reader>();
    std::string url;
    int transport, seconds;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_address.empty())
            return YNC_ERR_PARAM;
        url = Url(m_address, m_port, m_user, m_password, m_path);
        transport = m_transport;
        seconds = m_connectSeconds;
        reader->onConnection = m_onConnection;
        reader->connectionUser = m_connectionUser;
        reader->onVideo = m_onVideo;
        reader->videoUser = m_videoUser;
        reader->onAudio = m_onAudio;
        reader->audioUser = m_audioUser;
    }
    reader->input = avformat_alloc_context();
    if (!reader->input)
        return YNC_ERR_STREAM;
    // The interrupt callback points at the Reader, which the shared pointer keeps alive as long as
    // the input exists.
    reader->input->interrupt_callback = {&Reader::Interrupt, reader.get()};
    reader->deadlineMs = Ms(Clock::now()) + int64_t(seconds) * 1000;
    AVDictionary *options = nullptr;
    if (transport == YNC_TRANSPORT_TCP)
        av_dict_set(&options, "rtsp_transport", "tcp", 0);
    else if (transport == YNC_TRANSPORT_UDP)
        av_dict_set(&options, "rtsp_transport", "udp", 0);
    // This timeout option is in microseconds: 5 seconds gives "5000000".
    av_dict_set(&options, "timeout", std::to_string(int64_t(seconds) * 1000000).c_str(), 0);
    av_dict_set(&options, "analyzeduration", "2000000", 0);
    const int opened = avformat_open_input(&reader->input, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    // Not found and invalid data mean the stream itself is wrong; every other open failure counts
    // as a connect error.
    if (opened < 0)
        return opened == AVERROR_HTTP_NOT_FOUND || opened == AVERROR_INVALIDDATA ? YNC_ERR_STREAM : YNC_ERR_CONNECT;
    if (avformat_find_stream_info(reader->input, nullptr) < 0)
        return YNC_ERR_STREAM;
    reader->video = av_find_best_stream(reader->input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    reader->audio = av_find_best_stream(reader->input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (reader->video < 0)
        return YNC_ERR_STREAM;
    const AVCodecID codec = reader->input->streams[reader->video]->codecpar->codec_id;
    if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC)
        return YNC_ERR_STREAM;
    reader->h265 = codec == AV_CODEC_ID_HEVC;
    // The thread holds its own copy of the shared pointer, so even a detached thread keeps the
    // Reader alive.
    reader->thread = std::thread([reader] { reader->Run(); });
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reader = reader;
    return YNC_OK;
}

int CYncSession::Stop()
{
    std::shared_ptr<Reader> reader;
    {
        // Only the swap is under the lock. Joining while holding it would block forever on a
        // callback that calls a setter.
        std::lock_guard<std::mutex> lock(m_mutex);
        reader.swap(m_reader);
    }
    if (!reader)
        return -1;
    // stop is set before the gate closes, so the read loop, Interrupt and both delivery checks all
    // see it.
    reader->stop = true;
    reader->gate.Close();
    // A Stop made from inside a callback runs on the reader thread, which cannot join itself.
    if (reader->thread.get_id() == std::this_thread::get_id())
        reader->thread.detach(); // it ends when the callback it is in returns
    else
        reader->thread.join();
    return 0;
}
