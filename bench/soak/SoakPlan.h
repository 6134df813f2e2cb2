#pragma once
// The faults of a soak run, drawn from a seed before it starts: per device one fault after another
// (a disconnect, a stall of the device or of one channel, a wrong-password change, an alarm storm)
// with a quiet gap between them, so that every loss is over and its windows back before the
// device's next fault; the devices' plans overlap each other.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace Soak {

enum class FaultKind { Disconnect, Stall, WrongPassword, AlarmStorm };

inline const char *KindName(FaultKind kind)
{
    switch (kind) {
    case FaultKind::Disconnect: return "disconnect";
    case FaultKind::Stall: return "stall";
    case FaultKind::WrongPassword: return "wrong password";
    case FaultKind::AlarmStorm: return "alarm storm";
    }
    return "?";
}

struct Fault
{
    FaultKind kind = FaultKind::Disconnect;
    int device = 0;          // index among the simulator's devices
    int channel = -1;        // stall: one channel, or -1 for the whole device
    int64_t startMs = 0;     // from the start of the soak
    int64_t endMs = 0;       // stall and password held until then; a disconnect ends where it starts
    int alarmsPerSecond = 0; // storm: starts a second
    int alarmKind = 2;       // storm: the simulator's alarm kind, 2 video loss or 3 blind
};

struct PlanShape
{
    int devices = 4;
    int channelsPerDevice = 16;
    int64_t firstMs = 3000;
    int64_t lastEndMs = 48000; // every fault over by then
    // Quiet time after a fault before the device's next one: long enough for its windows to come back.
    int64_t minGapMs = 9000, maxGapMs = 16000;
    bool storms = true;
};

inline std::vector<Fault> MakePlan(uint32_t seed, const PlanShape &shape)
{
    std::mt19937 random(seed);
    auto between = [&](int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random); };
    std::vector<Fault> plan;
    for (int device = 0; device < shape.devices; ++device) {
        int64_t at = shape.firstMs + between(0, 4000);
        for (;;) {
            Fault f;
            f.kind = FaultKind(between(0, shape.storms ? 3 : 2));
            f.device = device;
            f.startMs = at;
            switch (f.kind) {
            case FaultKind::Disconnect: f.endMs = at; break;
            case FaultKind::Stall:
                f.channel = between(0, 1) ? int(between(0, shape.channelsPerDevice - 1)) : -1;
                f.endMs = at + between(1000, 5000);
                break;
            case FaultKind::WrongPassword: f.endMs = at + between(3000, 10000); break;
            case FaultKind::AlarmStorm:
                f.endMs = at + between(1000, 3000);
                f.alarmsPerSecond = int(between(200, 400));
                f.alarmKind = int(between(2, 3));
                break;
            }
            if (f.endMs > shape.lastEndMs)
                break;
            plan.push_back(f);
            at = f.endMs + between(shape.minGapMs, shape.maxGapMs);
        }
    }
    std::sort(plan.begin(), plan.end(), [](const Fault &a, const Fault &b) { return a.startMs < b.startMs; });
    return plan;
}

} // namespace Soak
