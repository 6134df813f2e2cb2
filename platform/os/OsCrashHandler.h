#pragma once

// On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes "Test.dmp" (signal and
// backtrace) into the given folder, overwriting an older one, then ends the process.
namespace OsCrashHandler {
// The folder's path is copied at install time: the handler itself must not allocate.
bool Install(const char *folder);
// Path of the dump the handler would write (empty before Install).
const char *DumpPath();
}
