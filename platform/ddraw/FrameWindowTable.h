#pragma once

#include <cstdint>
#include <memory>

class FrameTarget;

// Opaque window handles -> frame buffers. Handles are never reused, so a stale handle finds nothing.
class FrameWindowTable
{
public:
    static std::shared_ptr<FrameTarget> Create();
    static void Remove(intptr_t handle);
    static std::shared_ptr<FrameTarget> Find(intptr_t handle);
    static int Count();
};
