/*
 * Replaces global new and delete to count allocations in an atomic that allocationCount reads.
 */
#include "bench/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::int64_t> allocations { 0 };

}

void* operator new(std::size_t size)
{
    ++allocations;
    // malloc(0) may return null, which here would throw, so zero becomes one.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace pemmo::bench {

std::int64_t allocationCount()
{
    return allocations.load();
}

}
