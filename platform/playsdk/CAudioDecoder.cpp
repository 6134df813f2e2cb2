#include "platform/playsdk/CAudioDecoder.h"

#include "g711/CG711.h"
#include "platform/playsdk/PlayApi.h"

#include <cstring>

// Turns one frame's audio bytes into 16-bit samples, chosen by codec value.
std::vector<int16_t> CAudioDecoder::Decode(int codec, const uint8_t *in, size_t count)
{
    std::vector<int16_t> pcm;
    switch (codec) {
    case PLAYAPI_AUDIO_PCM16:
        // An odd last byte is dropped: 5 bytes give 2 samples.
        pcm.resize(count / 2);
        if (!pcm.empty())
            std::memcpy(pcm.data(), in, pcm.size() * 2);
        break;
    case PLAYAPI_AUDIO_PCM8:
        pcm.resize(count);
        for (size_t i = 0; i < count; ++i)
            pcm[i] = int16_t((int(in[i]) - 128) * 256);
        break;
    case PLAYAPI_AUDIO_MULAW:
        // G.711 gives one sample per byte.
        pcm.resize(count);
        CG711::DecodeMuLaw(in, count, pcm.data());
        break;
    default:
        pcm.resize(count);
        CG711::DecodeALaw(in, count, pcm.data());
        break;
    }
    return pcm;
}
