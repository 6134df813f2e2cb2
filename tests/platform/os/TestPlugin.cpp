// Exported unmangled and visible so the loader test can find it by name; returns 42.
extern "C" __attribute__((visibility("default"))) int OsTestAnswer()
{
    return 42;
}
