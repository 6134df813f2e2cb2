#include "platform/playsdk/CAudioThread.h"

#include <QObject>
#include <QThread>

// Runs a Qt event loop on its own QThread with a context object living there. Functions posted to
// that object run on the thread; RunAndWait blocks the caller until its function has run.
CAudioThread::CAudioThread(const char *name) : m_thread(new QThread), m_context(new QObject)
{
    m_thread->setObjectName(QString::fromLatin1(name));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

CAudioThread::~CAudioThread()
{
    // The loop is stopped and joined before the context is deleted, so no queued function runs on
    // a deleted object.
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
}

void CAudioThread::Post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_context, std::move(fn), Qt::QueuedConnection);
}

void CAudioThread::RunAndWait(std::function<void()> fn)
{
    // Must not be called from the audio thread itself, where the blocking call would wait on its
    // own loop.
    QMetaObject::invokeMethod(m_context, std::move(fn), Qt::BlockingQueuedConnection);
}

QAudioFormat CAudioThread::PcmFormat(int sampleRate, int bitsPerSample)
{
    const int bits = bitsPerSample == 8 ? 8 : 16;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleSize(bits);
    format.setSampleType(bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}
