#pragma once

#include <atomic>
#include <cstdint>

// A signed 32-bit counter: Next() gives 1 first and wraps from INT32_MAX to INT32_MIN.
class CSeqCounter
{
public:
    CSeqCounter() = default;
    // Starts after `last`; lets tests reach the wrap without 2^31 calls.
    explicit CSeqCounter(int32_t last) : m_value(static_cast<uint32_t>(last)) {}

    int32_t Next()
    {
        // Unsigned arithmetic wraps without undefined behaviour.
        uint32_t v = m_value.fetch_add(1u, std::memory_order_relaxed) + 1u;
        return static_cast<int32_t>(v);
    }

private:
    std::atomic<uint32_t> m_value{0};
};
