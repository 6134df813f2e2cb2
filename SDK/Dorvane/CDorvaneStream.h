#pragma once

#include "SDK/common/QuvoSdk.h"
#include "platform/vendor/qv_net/QvNetSdk.h"

#include <cstdint>
#include <vector>

// One live stream or playback of the Dorvane adapter: turns the vendor's single H.264 NAL units into whole
// frames behind the family's headers (00 00 01 FD key frames carrying size and frame rate with
// the parameter sets, 00 00 01 FC other frames) and hands each to the caller.
class CDorvaneStream
{
public:
    enum { PARAMETER_AREA = 512 };

    CDorvaneStream(int streamType, StreamDataCallback callback, void *user);

    // One NAL unit (data type 1; every other type is ignored). info may be null.
    void OnVideoData(int handle, int dataType, const char *data, int length, const QvFrameInfo *info,
                     uint64_t timestamp);

    int FrameRate() const { return m_frameRate; }

private:
    void EstimateFrameRate(uint64_t timestamp);
    bool Reserve(size_t size);
    void Deliver(int handle, size_t length);

    const int m_streamType;
    const StreamDataCallback m_callback;
    void *const m_user;
    int m_frameRate = 25;
    uint32_t m_windowStart = 0;
    int m_frameCount = 0;
    uint8_t m_parameters[PARAMETER_AREA] = {};
    size_t m_parameterLength = 0; // 0 until an SPS came: no key frame can be built before
    std::vector<uint8_t> m_frame;
};
