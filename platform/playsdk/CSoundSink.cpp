#include "platform/playsdk/CSoundSink.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QThread>

CSoundSink &CSoundSink::Instance()
{
    static CSoundSink sink;
    return sink;
}

CSoundSink::~CSoundSink()
{
    if (m_thread) {
        // The output belongs to the sound thread: it goes there, before the thread ends.
        QMetaObject::invokeMethod(m_context, [this]() {
            delete m_output;
            m_output = nullptr;
            m_io = nullptr;
        }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_context;
        delete m_thread;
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
    m_thread = new QThread;
    m_thread->setObjectName("PlaySDK sound");
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
}

void CSoundSink::Write(const int16_t *samples, size_t count, int sampleRate)
{
    if (!samples || count == 0)
        return;
    m_samples += count;
    if (!HasDevice())
        return;
    QByteArray bytes(reinterpret_cast<const char *>(samples), int(count * sizeof(int16_t)));
    QMetaObject::invokeMethod(m_context, [this, bytes, sampleRate]() {
        // Runs in the sound thread, which owns the output.
        if (!m_output || m_rate != sampleRate) {
            delete m_output;
            QAudioFormat format;
            format.setSampleRate(sampleRate);
            format.setChannelCount(1);
            format.setSampleSize(16);
            format.setSampleType(QAudioFormat::SignedInt);
            format.setByteOrder(QAudioFormat::LittleEndian);
            format.setCodec("audio/pcm");
            m_output = new QAudioOutput(format);
            m_io = m_output->start();
            m_rate = sampleRate;
        }
        if (m_io)
            m_io->write(bytes);
    }, Qt::QueuedConnection);
}
