// Linked into every test and, in thread-sanitizer builds, into the program; it only matters there.
//
// Only the program is instrumented: inside Qt (and the other system libraries) the sanitizer sees
// nothing but the calls that reach its interceptors, memmove and malloc on Qt's post-event list for
// example, while the futex mutex that Qt guards that list with stays invisible. Every queued signal or
// call from a decode or worker thread to the GUI thread therefore showed as a race inside Qt, often
// with the other side's stack lost, so no suppression by name could hold. Those libraries' own memory
// accesses are left out; their synchronisation (pthread mutexes, wait conditions, thread starts and
// joins) is still seen, and every access of the program's code is still checked.
extern "C" const char *__tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}

// Reports that come only from Qt's uninstrumented locking, each for the reason beside it.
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
        // The C library's time-zone state behind local-time conversions, under its own lock.
        "race:tzset_internal\n"
        // The video road's queued signals and invokeMethod calls from decode and module threads:
        // the posted event (and what it carries) reaches the receiver's thread through Qt's event
        // list under Qt's mutex.
        "race:NewPlayer::EmitHolding\n"
        "race:NewPlayer::WinMaxPause\n"
        "race:CDecodeChannel::AddWindow\n"
        "race:CDecodeChannel::TellWindowSize\n"
        "race:CWndInfo::Stop\n"
        "race:FrameTarget::RequestRepaint\n"
        // The start-up test hands a functor to a worker thread with invokeMethod: the functor is
        // built in the main thread and reaches the worker through Qt's event list.
        "race:TestProgramStart::metaTypesTravelQueued\n";
}
