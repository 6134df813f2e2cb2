// Qt's own thread and wait-condition internals synchronise through its uninstrumented mutex,
// which ThreadSanitizer cannot see; only those reports are silenced.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:QWaitCondition::~QWaitCondition\n"
           "race:QThread::~QThread\n"
           "race:QThreadPrivate::finish\n"
           // the test runner's watchdog thread, ended through QThread::wait
           "race:QTest::qRun\n"
           // the C library's time-zone state behind local-time conversions, under its own lock
           "race:tzset_internal\n";
}
