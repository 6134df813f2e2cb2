// Linked into the tests whose threads meet Qt. Qt's own thread, wait-condition and event-queue
// internals synchronise through its uninstrumented mutex, which ThreadSanitizer cannot see; only
// those reports are silenced, each for the reason beside it.
extern "C" const char *__tsan_default_suppressions()
{
    return
        // A finished QThread's wait condition and private data are torn down after QThread::wait,
        // which orders them through Qt's mutex.
        "race:QWaitCondition::~QWaitCondition\n"
        "race:QThread::~QThread\n"
        "race:QThreadPrivate::finish\n"
        // QtTest's watchdog thread, joined the same way before qRun deletes it.
        "race:QTest::qRun\n"
        // The video road's queued signals and invokeMethod calls from decode and module threads:
        // the posted event (and what it carries) reaches the receiver's thread through Qt's event
        // list under Qt's mutex.
        "race:NewPlayer::EmitHolding\n"
        "race:NewPlayer::WinMaxPause\n"
        "race:CDecodeChannel::TellWindowSize\n"
        "race:CWndInfo::Stop\n"
        "race:FrameTarget::RequestRepaint\n";
}
