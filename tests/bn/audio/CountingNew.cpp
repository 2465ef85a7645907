#include "CountingNew.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long t_allocations = 0;
}

long allocationCount() { return t_allocations; }

void* operator new(std::size_t size)
{
    ++t_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// std::stable_sort's scratch buffer comes from here: it must pair with the delete below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++t_allocations;
    return std::malloc(size ? size : 1);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
