#include "SDK/Dorvane/CDorvaneStream.h"

#include "SDK/common/FrameHeader.h"

#include <cstring>
#include <new>

namespace {

// NAL unit types (the low five bits of the header byte). The reference bits above them are the
// encoder's choice (a P slice is 0x41 as often as 0x61), so they do not decide.
enum { NAL_SLICE = 1, NAL_IDR = 5, NAL_SPS = 7, NAL_PPS = 8, NAL_TYPE_MASK = 0x1F, NAL_FORBIDDEN = 0x80 };

} // namespace

CDorvaneStream::CDorvaneStream(int streamType, StreamDataCallback callback, void *user)
    : m_streamType(streamType), m_callback(callback), m_user(user)
{
}

void CDorvaneStream::EstimateFrameRate(uint64_t timestamp)
{
    // The unsigned difference also catches a time stamp that went backwards.
    if (timestamp - uint64_t(m_windowStart) > 50000) {
        m_windowStart = static_cast<uint32_t>(timestamp);
        m_frameCount = 0;
    }
    ++m_frameCount;
    if (timestamp - uint64_t(m_windowStart) > 4980) {
        m_frameRate = m_frameCount / 5;
        m_frameCount = 0;
        m_windowStart = static_cast<uint32_t>(timestamp);
    }
}

bool CDorvaneStream::Reserve(size_t size)
{
    if (m_frame.size() >= size)
        return true;
    try {
        m_frame.resize(size);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void CDorvaneStream::Deliver(int handle, size_t length)
{
    if (m_callback)
        m_callback(handle, m_streamType, reinterpret_cast<const char *>(m_frame.data()), static_cast<int>(length),
                   m_user);
}

void CDorvaneStream::OnVideoData(int handle, int dataType, const char *data, int length, const QvFrameInfo *info,
                                 uint64_t timestamp)
{
    if (dataType != QV_DATA_VIDEO)
        return;
    EstimateFrameRate(timestamp);
    if (!data || length <= 5)
        return;
    const auto *unit = reinterpret_cast<const uint8_t *>(data);
    if (unit[0] != 0 || unit[1] != 0 || unit[2] != 0 || unit[3] != 1)
        return;
    const size_t size = static_cast<size_t>(length);
    if (unit[4] & NAL_FORBIDDEN)
        return;
    switch (unit[4] & NAL_TYPE_MASK) {
    case NAL_SPS: {
        // A parameter set that does not fit leaves the stream without one until the next SPS.
        m_parameterLength = 0;
        if (FrameHeader::KEY_SIZE + size > PARAMETER_AREA)
            return;
        // Time stamp and length are filled in when the key slice comes.
        FrameHeader::Key(m_parameters, info ? info->width : 0, info ? info->height : 0, m_frameRate, 0, 0);
        memcpy(m_parameters + FrameHeader::KEY_SIZE, unit, size);
        m_parameterLength = FrameHeader::KEY_SIZE + size;
        return;
    }
    case NAL_PPS:
        if (m_parameterLength == 0 || m_parameterLength + size > PARAMETER_AREA)
            return;
        memcpy(m_parameters + m_parameterLength, unit, size);
        m_parameterLength += size;
        return;
    case NAL_IDR: {
        // A key slice without the parameter sets before it cannot be decoded: it is dropped.
        if (m_parameterLength == 0 || !Reserve(m_parameterLength + size))
            return;
        memcpy(m_frame.data(), m_parameters, m_parameterLength);
        memcpy(m_frame.data() + m_parameterLength, unit, size);
        const size_t total = m_parameterLength + size;
        FrameHeader::PutLe32(m_frame.data() + 8, static_cast<uint32_t>(timestamp));
        FrameHeader::PutLe32(m_frame.data() + 12, static_cast<uint32_t>(total - FrameHeader::KEY_SIZE));
        Deliver(handle, total);
        return;
    }
    case NAL_SLICE:
        if (!Reserve(FrameHeader::OTHER_SIZE + size))
            return;
        FrameHeader::Other(m_frame.data(), static_cast<uint32_t>(size));
        memcpy(m_frame.data() + FrameHeader::OTHER_SIZE, unit, size);
        Deliver(handle, FrameHeader::OTHER_SIZE + size);
        return;
    default: return;
    }
}
