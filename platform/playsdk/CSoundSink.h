#pragma once
// Sound out for every port: 16-bit mono samples to the default output device through
// Qt Multimedia, or to a silent sink that only counts them when the machine has no device.

#include "platform/playsdk/CAudioThread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class QAudioOutput;
class QIODevice;

class CSoundSink
{
public:
    static CSoundSink &Instance();
    ~CSoundSink();

    void Write(const int16_t *samples, size_t count, int sampleRate);
    uint64_t SamplesWritten() const { return m_samples.load(); }
    bool HasDevice();

private:
    CSoundSink() = default;
    void StartDevice();

    std::mutex m_mutex;
    bool m_checked = false;
    bool m_hasDevice = false;
    std::unique_ptr<CAudioThread> m_thread; // owns the output
    QAudioOutput *m_output = nullptr;
    QIODevice *m_io = nullptr;
    int m_rate = 0;
    std::atomic<uint64_t> m_samples{0};
};
