// The allocation functions of this executable stand before the C library's for every library of
// the process, so each block handed out or back passes here; the C library's own entry points do
// the work.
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

#else

#include <atomic>
#include <cerrno>
#include <cstddef>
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

size_t PageSize()
{
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

extern "C" {

void *malloc(size_t size)
{
    return Counted(__libc_malloc(size));
}

void free(void *block)
{
    Released(block);
    __libc_free(block);
}

void *calloc(size_t count, size_t size)
{
    return Counted(__libc_calloc(count, size));
}

void *realloc(void *block, size_t size)
{
    const long long before = block ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void *moved = __libc_realloc(block, size);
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
    return Counted(__libc_memalign(alignment, size));
}

void *aligned_alloc(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void **out, size_t alignment, size_t size)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *block = __libc_memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *out = Counted(block);
    return 0;
}

void *valloc(size_t size)
{
    return Counted(__libc_memalign(PageSize(), size));
}

void *pvalloc(size_t size)
{
    const size_t page = PageSize();
    return Counted(__libc_memalign(page, size == 0 ? page : (size + page - 1) & ~(page - 1)));
}

} // extern "C"

long Soak::CountedHeapKib()
{
    return static_cast<long>(g_bytes.load(std::memory_order_relaxed) / 1024);
}

#endif
