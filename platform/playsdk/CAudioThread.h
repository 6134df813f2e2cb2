#pragma once
// A thread of its own for Qt Multimedia objects: they are created, used and deleted there,
// through functions run on its context object.

#include <QAudioFormat>
#include <functional>

class QObject;
class QThread;

class CAudioThread
{
public:
    explicit CAudioThread(const char *name);
    // Ends the thread; the objects living there must have been deleted with RunAndWait first.
    ~CAudioThread();
    CAudioThread(const CAudioThread &) = delete;
    CAudioThread &operator=(const CAudioThread &) = delete;

    QObject *Context() const { return m_context; }
    void Post(std::function<void()> fn);
    void RunAndWait(std::function<void()> fn);

    // Mono linear PCM, little-endian; 8-bit samples are unsigned, others signed 16-bit.
    static QAudioFormat PcmFormat(int sampleRate, int bitsPerSample);

private:
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
};
