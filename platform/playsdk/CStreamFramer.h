#pragma once
// Cuts the adapters' framed byte stream into frames. Headers and frames may arrive whole,
// split across calls, or header and frame in separate calls; bytes between frames that
// carry no header are skipped until the next one.

#include "platform/playsdk/PlayFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CStreamFramer
{
public:
    enum { KeyHeaderSize = 16, OtherHeaderSize = 8, AudioHeaderSize = 8 };
    // Frames larger than this are taken for a damaged header.
    static const uint32_t MaxFrameLength = 16 * 1024 * 1024;

    void Push(const uint8_t *data, size_t length);
    // Takes the next complete frame; false when more bytes are needed.
    bool Next(PlayFrame &frame);
    size_t Pending() const { return m_buffer.size() - m_read; }
    void Reset();
    uint64_t SkippedBytes() const { return m_skipped; }

private:
    bool FindSync();
    void Compact();

    std::vector<uint8_t> m_buffer;
    size_t m_read = 0;
    uint64_t m_skipped = 0;
};
