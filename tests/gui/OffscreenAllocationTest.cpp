// An offscreen context whose pixel block could not be held is refused before any allocation: the
// block size is worked out in 64 bits and checked against what a surface can hold.

#include "COffscreenContext.h"
#include "ToolkitGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The pair above and below replaces the library's; the compiler cannot see that they match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace GUI;

TEST(COffscreenContext, HugeContextHasNoSurfaceAndAllocatesNothing)
{
    struct Case {
        long width;
        long height;
    };
    // 40000 x 4 x 40000 bytes do not fit 32 bits; 65536 x 4 x 16384 is exactly 2^32.
    const Case cases[] = {{40000, 40000}, {65536, 16384}, {32768, 1}, {1, 40000}, {0, 0}, {-1, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const long offscreens = gNbCOffscreenContext;
        allocations = 0;
        counting = true;
        auto* context = new COffscreenContext(nullptr, c.width, c.height, kBlackCColor);
        counting = false;
        EXPECT_EQ(allocations, 1);   // the context object itself, nothing more
        EXPECT_EQ(context->getSurface(), nullptr);
        EXPECT_EQ(gNbCOffscreenContext, offscreens + 1);
        context->forget();
        EXPECT_EQ(gNbCOffscreenContext, offscreens);
    }

    allocations = 0;
    counting = true;
    auto* small = new COffscreenContext(nullptr, 16, 16, kBlackCColor);
    counting = false;
    EXPECT_GT(allocations, 1);   // a surface that can be held is made
    EXPECT_NE(small->getSurface(), nullptr);
    small->forget();
}
