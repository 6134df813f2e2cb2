#include "app/StartHeapPolicy.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// The heap of glibc from 2.33 (which tells its top's size) is held; a sanitizer brings its own,
// whose settings and top are not the program's.
#if defined(__GLIBC__)
#if __GLIBC_PREREQ(2, 33)
#define KORVEL_GLIBC_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#undef KORVEL_GLIBC_HEAP
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#undef KORVEL_GLIBC_HEAP
#endif
#endif

namespace {
std::atomic<int> s_heldPolicies{0};
const int kMiB = 1 << 20;
// A TinyXML document takes up to 13 times its file.
const qint64 kDocumentPerFileByte = 13;
const qint64 kLeastRoom = 32LL * kMiB;
const qint64 kMostRoom = 1024LL * kMiB;

// While held: nothing given back; the stores' file buffers from the heap, not mapped anew each.
const int kHeldTrim = 1024 * kMiB;
const int kHeldPad = 16 * kMiB;
// After: the C library's default pad. Any setting ends the library's own raising of the thresholds
// for good, so they stay where that raising tops out (mapped from 32 MiB, given back past twice
// that): a picture of a few MB is not mapped and faulted in anew each time.
const int kMapFrom = 32 * kMiB;
const int kAfterTrim = 2 * kMapFrom;
const int kAfterPad = 128 * 1024;

#if defined(KORVEL_GLIBC_HEAP)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void setHeap(StartHeapPolicy::Setting setting, int value)
{
    const int param = setting == StartHeapPolicy::TRIM_THRESHOLD ? M_TRIM_THRESHOLD
        : setting == StartHeapPolicy::TOP_PAD                    ? M_TOP_PAD
                                                                 : M_MMAP_THRESHOLD;
    mallopt(param, value);
}

// Grows the heap's top by `bytes` at once and has the kernel fault its pages in one call. Where
// the top does not grow so (a free block large enough elsewhere), nothing is made ready.
void reserveHeap(qint64 bytes)
{
    if (bytes <= 0 || bytes > INT32_MAX)
        return;
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    // One byte more than the top holds: the heap grows, by the pad beyond it.
    const size_t past = mallinfo2().keepcost + 1;
    auto *const breakBefore = static_cast<char *>(sbrk(0));
    auto *grown = static_cast<char *>(malloc(past));
    auto *const breakAfter = static_cast<char *>(sbrk(0));
    const bool fromTop = grown && breakAfter > breakBefore && grown < breakAfter && grown + past <= breakAfter;
    const auto start = reinterpret_cast<uintptr_t>(grown);
    free(grown);
    mallopt(M_TOP_PAD, kHeldPad);
    if (!fromTop)
        return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (start + page - 1) & ~(page - 1);
    const auto to = reinterpret_cast<uintptr_t>(breakAfter);
    if (to <= from)
        return;
    const uintptr_t huge = 2 * kMiB;
    const uintptr_t hugeFrom = (from + huge - 1) & ~(huge - 1);
    if (to > hugeFrom)
        madvise(reinterpret_cast<void *>(hugeFrom), to - hugeFrom, MADV_HUGEPAGE);
    madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
}

void trimHeap()
{
    malloc_trim(0);
}
#else
void setHeap(StartHeapPolicy::Setting, int)
{
}
void reserveHeap(qint64)
{
}
void trimHeap()
{
}
#endif
} // namespace

StartHeapPolicy::Heap StartHeapPolicy::SystemHeap()
{
    return {&setHeap, &reserveHeap, &trimHeap};
}

qint64 StartHeapPolicy::RoomFor(qint64 keptBytes, qint64 droppedBytes)
{
    // A dropped document's memory serves the next: only the largest needs room beside the kept one.
    const qint64 room = (qMax<qint64>(0, keptBytes) + qMax<qint64>(0, droppedBytes)) * kDocumentPerFileByte;
    return room < kLeastRoom ? 0 : qMin(room, kMostRoom);
}

StartHeapPolicy::StartHeapPolicy(qint64 roomBytes, const Heap &heap) : m_heap(heap)
{
    m_heap.set(TRIM_THRESHOLD, kHeldTrim);
    m_heap.set(MMAP_THRESHOLD, kMapFrom);
    m_heap.set(TOP_PAD, kHeldPad);
    m_heap.reserve(roomBytes);
    ++s_heldPolicies;
}

StartHeapPolicy::~StartHeapPolicy()
{
    End();
}

void StartHeapPolicy::End()
{
    if (!m_held)
        return;
    m_held = false;
    --s_heldPolicies;
    m_heap.set(TOP_PAD, kAfterPad);
    m_heap.set(TRIM_THRESHOLD, kAfterTrim);
    m_heap.set(MMAP_THRESHOLD, kMapFrom);
    m_heap.trim();
}

bool StartHeapPolicy::StartGoingOn()
{
    return s_heldPolicies.load() > 0;
}
