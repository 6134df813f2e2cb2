/*
 * Delivers microphone audio to one callback in blocks of a fixed length. It reads from the default
 * input device on its own audio thread, or from a generated tone on a plain thread when there is
 * no Qt application or no device. Open and Close are serialised by m_life. Deliver holds m_cbMutex
 * while the callback runs, so Close, which takes that mutex first, waits for a block in progress.
 * Device bytes collect in m_pending until whole blocks can be cut from them.
 */
#include "platform/playsdk/CAudioCapture.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstring>

CAudioCapture &CAudioCapture::Instance()
{
    // One capture per process, built on first use; its destructor closes it at exit.
    static CAudioCapture capture;
    return capture;
}

CAudioCapture::~CAudioCapture()
{
    Close();
}

bool CAudioCapture::IsOpen()
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    return m_open;
}

bool CAudioCapture::Open(PlayApi_AudioCaptureCallback cb, int bitsPerSample, int sampleRate, int blockLength,
                         void *user)
{
    std::lock_guard<std::mutex> life(m_life);
    // A second Open is refused while a tone thread or an audio thread still exists.
    if (!cb || blockLength <= 0 || blockLength > 1024 * 1024 || m_synthetic.joinable() || m_thread)
        return false;
    m_bits = bitsPerSample == 8 ? 8 : 16;
    // Example: 44100 is kept, while 96000 or 0 becomes 8000.
    m_rate = sampleRate >= 4000 && sampleRate <= 48000 ? sampleRate : 8000;
    m_block = blockLength;
    m_pending.clear();
    m_phase = 0;
    {
        std::lock_guard<std::mutex> lock(m_cbMutex);
        m_cb = cb;
        m_user = user;
        m_open = true;
    }
    const bool device = QCoreApplication::instance() && !QAudioDeviceInfo::defaultInputDevice().isNull();
    if (!device) {
        m_quit = false;
        m_synthetic = std::thread([this] { RunSynthetic(); });
        return true;
    }
    m_thread = std::make_unique<CAudioThread>("PlaySDK capture");
    // The input is created on the audio thread, so it signals and is deleted there, and readyRead
    // runs OnDeviceData in that thread.
    m_thread->Post([this]() {
        m_input = new QAudioInput(CAudioThread::PcmFormat(m_rate, m_bits));
        m_io = m_input->start();
        if (m_io)
            QObject::connect(m_io, &QIODevice::readyRead, m_thread->Context(), [this] { OnDeviceData(); });
    });
    return true;
}

bool CAudioCapture::Close()
{
    std::lock_guard<std::mutex> life(m_life);
    {
        // Waits for a block being delivered; none starts afterwards.
        std::lock_guard<std::mutex> lock(m_cbMutex);
        if (!m_open && !m_synthetic.joinable() && !m_thread)
            return true;
        m_open = false;
        m_cb = nullptr;
    }
    if (m_synthetic.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the mutex the tone thread waits on, so its wait cannot miss it.
            m_quit = true;
        }
        m_cv.notify_all();
        m_synthetic.join();
    }
    if (m_thread) {
        // The input is stopped and deleted on its own thread before that thread ends, as
        // CAudioThread's destructor requires.
        m_thread->RunAndWait([this]() {
            if (m_input)
                m_input->stop();
            delete m_input;
            m_input = nullptr;
            m_io = nullptr;
        });
        m_thread.reset();
    }
    return true;
}

void CAudioCapture::Deliver(const char *data, int length)
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    if (m_open && m_cb)
        m_cb(data, length, m_user);
}

void CAudioCapture::OnDeviceData()
{
    if (!m_io)
        return;
    const QByteArray bytes = m_io->readAll();
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    size_t used = 0;
    // Example: block 320 with 700 bytes pending sends two blocks and keeps 60 bytes for the next
    // read.
    while (m_pending.size() - used >= size_t(m_block)) {
        Deliver(m_pending.data() + used, m_block);
        used += size_t(m_block);
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(used));
}

void CAudioCapture::RunSynthetic()
{
    // A quiet 440 Hz tone at the pace a microphone would deliver it.
    const int bytesPerSample = m_bits / 8;
    const int samples = m_block / bytesPerSample;
    // Example: 16-bit samples, block 320, 8000 Hz gives 160 samples every 20000 µs.
    const auto period = std::chrono::microseconds(int64_t(samples) * 1000000 / m_rate);
    std::vector<char> block(size_t(m_block), 0);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        for (int i = 0; i < samples; ++i) {
            const double v = std::sin(m_phase) * 0.25;
            m_phase += 2 * M_PI * 440.0 / m_rate;
            if (bytesPerSample == 2) {
                const int16_t s = int16_t(v * 32767);
                memcpy(block.data() + 2 * i, &s, 2);
            } else {
                block[size_t(i)] = char(uint8_t(128 + int(v * 127)));
            }
        }
        m_phase = std::fmod(m_phase, 2 * M_PI);
        Deliver(block.data(), m_block);
        // Deadlines advance from the start rather than from now, so the time spent generating does
        // not add drift.
        next += period;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_cv.wait_until(lock, next, [this] { return m_quit; }))
            return;
    }
}
