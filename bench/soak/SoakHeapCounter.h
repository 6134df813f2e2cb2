#pragma once
// The heap the process holds, counted at every allocation and release: the allocator's own
// statistics also count what it keeps for itself, which grows and shrinks with the pattern of
// allocations and hides what the program holds. -1 when not counted (a sanitizer's allocator).

namespace Soak {

long CountedHeapKib();

// A block of a size nothing else asks for (kHeapMarkBytes + which), taken and given back at once:
// it marks the moment of a reading in a heap profiler's record of the run.
constexpr unsigned long kHeapMarkBytes = 987650;
void MarkInHeapProfile(int which);

} // namespace Soak
