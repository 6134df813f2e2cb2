#pragma once
// H.264 / H.265 decoding to tightly packed I420 (Y, then U, then V, no row padding).

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class CVideoDecoder
{
public:
    CVideoDecoder();
    ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder &) = delete;
    CVideoDecoder &operator=(const CVideoDecoder &) = delete;

    // AV_CODEC_ID_H264 or AV_CODEC_ID_HEVC when the Annex B bytes show parameter sets of
    // one of them, else 0.
    static int DetectCodec(const uint8_t *data, size_t length);

    // Opens (or re-opens on a change of codec or threads) the decoder for codecId; extradata is
    // optional.
    bool Open(int codecId, const uint8_t *extradata = nullptr, int extradataSize = 0, int threads = 1);
    void Close();
    int CodecId() const { return m_codecId; }
    int Threads() const { return m_threads; }

    // Decode threads for pictures of this size: one up to 1080p, where one core keeps up with 25
    // pictures a second and the ports of many windows already share the cores; larger pictures
    // one more per 1080p-sized share, at most four. Frame threads hold back one picture each.
    static int ThreadsFor(int width, int height);

    // The moment the sender wrote the last picture handed out (microseconds since the epoch), when
    // its access unit carried it as the sender-time user data; -1 otherwise.
    int64_t SentUs() const { return m_sentUs; }
    // Identifies the sender-time user data.
    static const uint8_t SentUuid[16];

    // Feeds one access unit; each picture that comes out is converted into 'out' and
    // handed to onPicture(width, height, ptsMs). Returns false on a decoder error.
    template <typename F>
    bool Decode(const uint8_t *data, int length, int64_t ptsMs, std::vector<uint8_t> &out, F onPicture);
    // Drops pictures held inside the decoder (after a seek).
    void Flush();
    // At the end of a file: hands out the pictures the decoder still holds (reordered frames),
    // then makes it ready for new input.
    template <typename F>
    void Drain(std::vector<uint8_t> &out, F onPicture);

private:
    bool SendEnd();
    bool Send(const uint8_t *data, int length, int64_t ptsMs);
    // Next picture into 'out'; false when none is ready.
    bool Receive(std::vector<uint8_t> &out, int &width, int &height, int64_t &ptsMs);
    bool ToI420(const AVFrame *frame, std::vector<uint8_t> &out);

    AVCodecContext *m_ctx = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    SwsContext *m_sws = nullptr;
    int m_codecId = 0;
    int m_threads = 1;
    int64_t m_sentUs = -1;
};

template <typename F>
bool CVideoDecoder::Decode(const uint8_t *data, int length, int64_t ptsMs, std::vector<uint8_t> &out, F onPicture)
{
    if (!Send(data, length, ptsMs))
        return false;
    int w = 0, h = 0;
    int64_t pts = -1;
    while (Receive(out, w, h, pts))
        onPicture(w, h, pts);
    return true;
}

template <typename F>
void CVideoDecoder::Drain(std::vector<uint8_t> &out, F onPicture)
{
    if (!SendEnd())
        return;
    int w = 0, h = 0;
    int64_t pts = -1;
    while (Receive(out, w, h, pts))
        onPicture(w, h, pts);
    Flush();
}
