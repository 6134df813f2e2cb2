#pragma once

#include <mutex>

namespace TakeUnderLockDetail {
// The value an iterator points at: a QMap's, or a std::map's.
template <typename It>
auto Mapped(const It &it, int) -> decltype(it.value())
{
    return it.value();
}
template <typename It>
auto Mapped(const It &it, long) -> decltype((it->second))
{
    return it->second;
}
} // namespace TakeUnderLockDetail

// Moves the entry under `key` out of a `map` guarded by `mutex` into `out`: 0, or -1 when there is
// none (`out` untouched).
template <typename Map, typename Key, typename Value>
int TakeUnderLock(std::mutex &mutex, Map &map, const Key &key, Value *out)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = map.find(key);
    if (it == map.end())
        return -1;
    *out = TakeUnderLockDetail::Mapped(it, 0);
    map.erase(it);
    return 0;
}
