#pragma once

#include "platform/playsdk/CAudioDecoder.h"
#include "platform/playsdk/CVideoDecoder.h"
#include "platform/playsdk/IPlaySource.h"

extern "C" {
#include <libavutil/log.h>
}

// What a play port's decode thread does with each frame a source hands it: the decoder is opened
// by the first key frame's codec, video is decoded from then on, sound converted to samples.
class FuzzFrameDecoder
{
public:
    // The decoders' complaints about damaged input would bury the fuzzer's own report.
    FuzzFrameDecoder() { av_log_set_level(AV_LOG_QUIET); }

    void Process(const PlayFrame &frame, const IPlaySource *source = nullptr)
    {
        if (frame.kind == PlayFrame::Audio) {
            CAudioDecoder::Decode(frame.audioCodec, frame.payload.data(), frame.payload.size());
            return;
        }
        if (frame.kind == PlayFrame::VideoKey) {
            const int codec =
                frame.codecId ? frame.codecId : CVideoDecoder::DetectCodec(frame.payload.data(), frame.payload.size());
            if (codec && codec != m_decoder.CodecId()) {
                const std::vector<uint8_t> extradata = source ? source->Extradata() : std::vector<uint8_t>();
                m_decoder.Open(codec, extradata.data(), int(extradata.size()));
            }
        }
        if (m_decoder.CodecId())
            m_decoder.Decode(frame.payload.data(), int(frame.payload.size()), frame.ptsMs, m_work,
                             [](int, int, int64_t) {});
    }

private:
    CVideoDecoder m_decoder;
    std::vector<uint8_t> m_work;
};
