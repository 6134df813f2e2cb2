// Installs the crash handler for the folder given as argument 1, then faults as argument 2 says.
#include "platform/os/OsCrashHandler.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 3 || !OsCrashHandler::Install(argv[1]))
        return 2;
    if (std::strcmp(argv[2], "segv") == 0) {
        // A low non-null address: a real fault the sanitizers do not intercept first.
        volatile uintptr_t address = 16;
        *reinterpret_cast<volatile int *>(address) = 1;
    } else if (std::strcmp(argv[2], "abort") == 0) {
        std::abort();
    }
    return 0;
}
