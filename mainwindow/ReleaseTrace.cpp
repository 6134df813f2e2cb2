/*
 * Passes each release step name to the sink held atomically, if one is set.
 */
#include "mainwindow/ReleaseTrace.h"

#include <atomic>

namespace {
std::atomic<ReleaseTrace::Sink> g_sink{nullptr};
}

void ReleaseTrace::Set(Sink sink)
{
    g_sink = sink;
}

void ReleaseTrace::Step(const char *step)
{
    // The sink is loaded once, so a concurrent Set cannot null it between the test and the call.
    if (Sink sink = g_sink.load())
        sink(step);
}
