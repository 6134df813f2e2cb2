#pragma once
// A local file that a port plays: frames in order, a position and a seek.

#include "platform/playsdk/PlayFrame.h"

#include <cstdint>
#include <vector>

class IPlaySource
{
public:
    virtual ~IPlaySource() = default;
    // The next frame; false at the end of the file.
    virtual bool Read(PlayFrame &frame) = 0;
    // Jumps near fraction 0..1 of the file, to a key frame at or before it.
    virtual bool Seek(double fraction) = 0;
    // Fraction 0..1 reached by the frame of time ptsMs (or by the bytes read when ptsMs is -1).
    virtual double Position(int64_t ptsMs) const = 0;
    virtual int64_t DurationMs() const = 0;
    // Decoder set-up known from the container; 0 / empty when the frames carry it.
    virtual int CodecId() const = 0;
    virtual std::vector<uint8_t> Extradata() const = 0;
};
