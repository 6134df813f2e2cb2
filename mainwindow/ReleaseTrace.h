#pragma once

// The name of each step of the main window's release as it runs, for tests; nothing by default.
namespace ReleaseTrace {
using Sink = void (*)(const char *step);
void Set(Sink sink);
void Step(const char *step);
} // namespace ReleaseTrace
