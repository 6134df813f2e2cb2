#pragma once
// Microphone capture for talk: blocks of a fixed length to a callback on a thread of its
// own, from the default input device through Qt Multimedia, or from a synthetic tone when
// the machine has no device. No block is delivered after Close has returned.

#include "platform/playsdk/CAudioThread.h"
#include "platform/playsdk/PlayApi.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QAudioInput;
class QIODevice;

class CAudioCapture
{
public:
    static CAudioCapture &Instance();
    ~CAudioCapture();

    // bitsPerSample 8 or 16 (other values: 16); sampleRate from the talk format, 8000 when
    // the value is no sample rate.
    bool Open(PlayApi_AudioCaptureCallback cb, int bitsPerSample, int sampleRate, int blockLength, void *user);
    bool Close();
    bool IsOpen();

private:
    CAudioCapture() = default;
    void RunSynthetic();
    void Deliver(const char *data, int length);
    void OnDeviceData();

    std::mutex m_life;    // serialises Open and Close
    std::mutex m_cbMutex; // held while the callback runs
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    bool m_quit = false;
    PlayApi_AudioCaptureCallback m_cb = nullptr;
    void *m_user = nullptr;
    int m_bits = 16;
    int m_rate = 8000;
    int m_block = 1024;
    std::thread m_synthetic;
    std::unique_ptr<CAudioThread> m_thread; // owns the input
    QAudioInput *m_input = nullptr;
    QIODevice *m_io = nullptr;
    std::vector<char> m_pending;
    double m_phase = 0;
};
