/*
 * Plays PCM for all ports on one sound thread that starts lazily. HasDevice checks once, under the
 * mutex, for a running Qt application and a default output device, and starts the thread only when
 * both exist. Write then posts a copy of each block to that thread. Only that thread creates,
 * replaces or deletes the QAudioOutput.
 */
#include "platform/playsdk/CSoundSink.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QCoreApplication>

CSoundSink &CSoundSink::Instance()
{
    static CSoundSink sink;
    return sink;
}

CSoundSink::~CSoundSink()
{
    if (m_thread) {
        // The output belongs to the sound thread: it goes there, before the thread ends.
        m_thread->RunAndWait([this]() {
            delete m_output;
            m_output = nullptr;
            m_io = nullptr;
        });
        m_thread.reset();
    }
}

bool CSoundSink::HasDevice()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_checked) {
        m_checked = true;
        m_hasDevice = QCoreApplication::instance() && !QAudioDeviceInfo::defaultOutputDevice().isNull();
        if (m_hasDevice)
            StartDevice();
    }
    return m_hasDevice;
}

void CSoundSink::StartDevice()
{
    m_thread = std::make_unique<CAudioThread>("PlaySDK sound");
}

void CSoundSink::Write(const int16_t *samples, size_t count, int sampleRate)
{
    if (!samples || count == 0)
        return;
    // Counted before the device check, so the total grows even when there is no device.
    m_samples += count;
    if (!HasDevice())
        return;
    // Copied because the posted task runs later, after the caller's buffer may have been reused.
    QByteArray bytes(reinterpret_cast<const char *>(samples), int(count * sizeof(int16_t)));
    m_thread->Post([this, bytes, sampleRate]() {
        // Runs in the sound thread, which owns the output.
        if (!m_output || m_rate != sampleRate) {
            delete m_output;
            m_output = new QAudioOutput(CAudioThread::PcmFormat(sampleRate, 16));
            m_io = m_output->start();
            m_rate = sampleRate;
        }
        if (m_io)
            m_io->write(bytes);
    });
}
