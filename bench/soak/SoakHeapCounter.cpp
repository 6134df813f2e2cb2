// The allocation functions of this executable stand before the C library's for every library of
// the process, so each block handed out or back passes here. The work is done by the next
// definitions in line: a heap profiler's, when one is preloaded, else the C library's. Until they
// are looked up (the lookup itself allocates), the C library's own entry points serve.
#include "SoakHeapCounter.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SOAK_NO_HEAP_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SOAK_NO_HEAP_COUNT 1
#endif

#ifdef SOAK_NO_HEAP_COUNT

long Soak::CountedHeapKib()
{
    return -1;
}

void Soak::MarkInHeapProfile(int /*which*/)
{
}

#else

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

// The C library's own entry points, under their reserved names.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void *__libc_malloc(size_t size);
void __libc_free(void *block);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

std::atomic<long long> g_bytes{0};

size_t PageSize()
{
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

int BootPosixMemalign(void **out, size_t alignment, size_t size)
{
    void *block = __libc_memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = block;
    return 0;
}

void *BootValloc(size_t size)
{
    return __libc_memalign(PageSize(), size);
}

struct Next
{
    void *(*malloc)(size_t) = __libc_malloc;
    void (*free)(void *) = __libc_free;
    void *(*calloc)(size_t, size_t) = __libc_calloc;
    void *(*realloc)(void *, size_t) = __libc_realloc;
    void *(*memalign)(size_t, size_t) = __libc_memalign;
    void *(*alignedAlloc)(size_t, size_t) = __libc_memalign;
    int (*posixMemalign)(void **, size_t, size_t) = BootPosixMemalign;
    void *(*valloc)(size_t) = BootValloc;
};

template <typename T>
void Take(T *to, const char *name)
{
    if (void *found = dlsym(RTLD_NEXT, name))
        *to = reinterpret_cast<T>(found);
}

// Looked up once, at the first allocation; allocations during the lookup get the C library's.
const Next &Forward()
{
    static Next next;
    static std::atomic<int> state{0}; // 0 not looked up, 1 looking up, 2 done
    int expected = 0;
    if (state.load(std::memory_order_acquire) == 2)
        return next;
    if (state.compare_exchange_strong(expected, 1)) {
        Next found;
        Take(&found.malloc, "malloc");
        Take(&found.free, "free");
        Take(&found.calloc, "calloc");
        Take(&found.realloc, "realloc");
        Take(&found.memalign, "memalign");
        Take(&found.alignedAlloc, "aligned_alloc");
        Take(&found.posixMemalign, "posix_memalign");
        Take(&found.valloc, "valloc");
        next = found;
        state.store(2, std::memory_order_release);
    }
    static const Next libc;
    return state.load(std::memory_order_acquire) == 2 ? next : libc;
}

void *Counted(void *block)
{
    if (block)
        g_bytes.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
    return block;
}

void Released(void *block)
{
    if (block)
        g_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void *malloc(size_t size)
{
    return Counted(Forward().malloc(size));
}

void free(void *block)
{
    Released(block);
    Forward().free(block);
}

void *calloc(size_t count, size_t size)
{
    return Counted(Forward().calloc(count, size));
}

void *realloc(void *block, size_t size)
{
    const long long before = block ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void *moved = Forward().realloc(block, size);
    // A failed growth leaves the block as it was; a block resized to nothing is freed.
    if (moved || size == 0) {
        g_bytes.fetch_sub(before, std::memory_order_relaxed);
        Counted(moved);
    }
    return moved;
}

void *reallocarray(void *block, size_t count, size_t size)
{
    if (size != 0 && count > static_cast<size_t>(-1) / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, count * size);
}

void *memalign(size_t alignment, size_t size)
{
    return Counted(Forward().memalign(alignment, size));
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return Counted(Forward().alignedAlloc(alignment, size));
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    const int result = Forward().posixMemalign(out, alignment, size);
    if (result == 0)
        Counted(*out);
    return result;
}

void *valloc(size_t size)
{
    return Counted(Forward().valloc(size));
}

void *pvalloc(size_t size)
{
    const size_t page = PageSize();
    return Counted(Forward().memalign(page, size == 0 ? page : (size + page - 1) & ~(page - 1)));
}

} // extern "C"

long Soak::CountedHeapKib()
{
    return static_cast<long>(g_bytes.load(std::memory_order_relaxed) / 1024);
}

void Soak::MarkInHeapProfile(int which)
{
    // Through the next allocator's entry points, which the compiler cannot leave out.
    const Next &next = Forward();
    next.free(next.malloc(kHeapMarkBytes + static_cast<unsigned long>(which)));
}

#endif
