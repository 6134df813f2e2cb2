// For the thread sanitizer. Only the program is instrumented: inside Qt (and the other system
// libraries) the sanitizer sees nothing but the calls that reach its interceptors, memmove and malloc
// on Qt's post-event list for example, while the futex mutex that Qt guards that list with stays
// invisible. Every queued signal or call from a decode or worker thread to the GUI thread therefore
// showed as a race inside Qt, often with the other side's stack lost, so no suppression by name could
// hold. Those libraries' own memory accesses are left out; their synchronisation (pthread mutexes,
// wait conditions, thread starts and joins) is still seen, and every access of the program's code is
// still checked.
extern "C" const char *__tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
