/*
 * Writes a crash report when the process receives a fatal signal, then exits. Install stores the
 * dump path in a fixed buffer, loads the unwinder, sets up an alternate signal stack and registers
 * onFatalSignal. The handler works only from that stored path and formats numbers itself instead
 * of calling printf.
 */
#include "platform/os/OsCrashHandler.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace OsCrashHandler {
namespace {
char g_dumpPath[4096];
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void writeText(int fd, const char *s)
{
    size_t len = std::strlen(s);
    while (len > 0) {
        const ssize_t n = write(fd, s, len);
        if (n <= 0)
            return;
        s += n;
        len -= static_cast<size_t>(n);
    }
}

void writeNumber(int fd, long v)
{
    char buf[24];
    char *p = buf + sizeof(buf) - 1;
    *p = 0;
    const bool neg = v < 0;
    // Negation is done in unsigned arithmetic so that LONG_MIN does not overflow.
    unsigned long u = neg ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (neg)
        *--p = '-';
    writeText(fd, p);
}

void onFatalSignal(int sig, siginfo_t *info, void *)
{
    const int fd = open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        writeText(fd, "Korvel VMS crash\nsignal ");
        writeNumber(fd, sig);
        writeText(fd, "\npid ");
        writeNumber(fd, static_cast<long>(getpid()));
        writeText(fd, "\naddress 0x");
        char hex[2 * sizeof(void *) + 1];
        uintptr_t addr = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
        // Prints every nibble of the address, zero-padded to pointer width: 16 hex digits on a
        // 64-bit build.
        for (int i = static_cast<int>(sizeof(hex)) - 2; i >= 0; --i, addr >>= 4)
            hex[i] = "0123456789abcdef"[addr & 0xF];
        hex[sizeof(hex) - 1] = 0;
        writeText(fd, hex);
        writeText(fd, "\nbacktrace\n");
        void *frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    // End here: no system error dialog, no return into the faulting code.
    _exit(128 + sig);
}
} // namespace

bool Install(const char *folder)
{
    if (!folder)
        return false;
    const size_t len = std::strlen(folder);
    static const char kName[] = "/Test.dmp";
    // sizeof(kName) counts its terminator, so the check leaves room for it.
    if (len + sizeof(kName) > sizeof(g_dumpPath))
        return false;
    std::memcpy(g_dumpPath, folder, len + 1);
    std::memcpy(g_dumpPath + len, kName, sizeof(kName));

    // Load the unwinder now: backtrace() may allocate on its first call.
    void *warm[1];
    backtrace(warm, 1);

    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof(altStack);
    sigaltstack(&ss, nullptr);

    struct sigaction sa
    {};
    sa.sa_sigaction = onFatalSignal;
    // SA_ONSTACK runs the handler on altStack, so a stack overflow can still be reported;
    // SA_RESETHAND restores the default action after the first delivery.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    bool ok = true;
    for (int sig : kSignals)
        ok = sigaction(sig, &sa, nullptr) == 0 && ok;
    return ok;
}

const char *DumpPath()
{
    return g_dumpPath;
}

} // namespace OsCrashHandler
