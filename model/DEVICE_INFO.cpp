#include "model/DEVICE_INFO.h"

#include "core/ToolFunctions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <type_traits>

static_assert(std::is_trivially_copyable<DEVICE_INFO>::value, "DEVICE_INFO is copied whole");

namespace {
// The record keeps no mutex of its own (it stays trivially copyable): records share a small
// pool of locks picked by address. A lock is held for one copy or one group of field writes.
std::mutex &lockOf(const DEVICE_INFO *record)
{
    static std::mutex pool[64];
    return pool[(reinterpret_cast<uintptr_t>(record) / alignof(DEVICE_INFO)) % 64];
}
} // namespace

DEVICE_INFO::FieldLock::FieldLock(const DEVICE_INFO &record) : m_record(record)
{
    lockOf(&m_record).lock();
}

DEVICE_INFO::FieldLock::~FieldLock()
{
    lockOf(&m_record).unlock();
}

int DEVICE_INFO::AddRef()
{
    return __atomic_add_fetch(&refCount, 1, __ATOMIC_ACQ_REL);
}

int DEVICE_INFO::Release()
{
    const int left = __atomic_sub_fetch(&refCount, 1, __ATOMIC_ACQ_REL);
    if (left <= 0)
        delete this;
    return left;
}

void DEVICE_INFO::Assign(const DEVICE_INFO &other)
{
    if (&other == this)
        return;
    std::mutex &from = lockOf(&other);
    std::mutex &to = lockOf(this);
    std::unique_lock<std::mutex> first(from, std::defer_lock), second(to, std::defer_lock);
    if (&from == &to)
        first.lock();
    else
        std::lock(first, second);
    // Copy around the count so that holders on other threads never lose a reference.
    const size_t countAt = offsetof(DEVICE_INFO, refCount);
    const size_t afterCount = countAt + sizeof(refCount);
    char *dst = reinterpret_cast<char *>(this);
    const char *src = reinterpret_cast<const char *>(&other);
    std::memcpy(dst, src, countAt);
    std::memcpy(dst + afterCount, src + afterCount, sizeof(DEVICE_INFO) - afterCount);
}

void DEVICE_INFO::Clear()
{
    std::memset(static_cast<void *>(this), 0, sizeof(DEVICE_INFO));
}

void DEVICE_INFO::TerminateTexts()
{
    TerminateField(DevName, NAME_LEN);
    TerminateField(Adress, ADDRESS_LEN);
    TerminateField(UserName, USER_LEN);
    TerminateField(PassWord, PASSWORD_LEN);
    TerminateField(MAC, P2PID_LEN);
}
