#pragma once

#include "platform/playsdk/CStreamFramer.h"

// Where an adapter's re-framed stream goes in a fuzz run: every byte handed to the callback is
// read, as the play library's stream input reads it, and cut into frames.
class FuzzStreamSink
{
public:
    static void Callback(int handle, int dataType, const char *data, int length, void *user)
    {
        auto *sink = static_cast<FuzzStreamSink *>(user);
        if (length > 0)
            sink->m_framer.Push(reinterpret_cast<const uint8_t *>(data), size_t(length));
        PlayFrame frame;
        while (sink->m_framer.Next(frame))
            ++sink->m_frames;
    }
    int Frames() const { return m_frames; }

private:
    CStreamFramer m_framer;
    int m_frames = 0;
};
