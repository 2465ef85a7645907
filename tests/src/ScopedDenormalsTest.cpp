#include "ScopedDenormals.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Half of the smallest normal double: a denormal unless the mode flushes it.
double halfOfSmallestNormal(double smallest)
{
    volatile double x = smallest;
    return x * 0.5;
}

} // namespace

TEST(ScopedDenormals, FlushesInsideAndRestoresTheCallersMode)
{
    const double smallest = std::numeric_limits<double>::min();
    ASSERT_NE(halfOfSmallestNormal(smallest), 0.0); // the test thread keeps denormals
    {
        const ScopedDenormals outer;
        EXPECT_EQ(halfOfSmallestNormal(smallest), 0.0);
        {
            const ScopedDenormals inner; // nested: the outer mode comes back, still flushing
        }
        EXPECT_EQ(halfOfSmallestNormal(smallest), 0.0);
    }
    EXPECT_NE(halfOfSmallestNormal(smallest), 0.0);
}
