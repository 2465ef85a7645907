/*
 * Checks the reference counting of the toolkit's base object: a new object holds one reference,
 * remember adds one, the forget that finds the count at one destroys it, and a copy starts a count
 * of its own.
 */
#include "CBaseObject.h"

#include <gtest/gtest.h>

using namespace GUI;

namespace {

// Counts its own destruction through the pointer it is given, so a test sees exactly which forget
// deletes it.
struct Tracked : CBaseObject {
    explicit Tracked(int* destroyed) : destroyed(destroyed) {}
    ~Tracked() override { ++*destroyed; }
    int* destroyed;
};

} // namespace

TEST(CBaseObject, DestroyedByTheForgetThatFindsTheCountAtOne)
{
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    EXPECT_EQ(object->getNbReference(), 1);
    object->remember();
    object->forget();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->getNbReference(), 1);
    object->forget();
    EXPECT_EQ(destroyed, 1);
}

TEST(CBaseObject, CopyStartsItsOwnCountAndNotifyIsUnhandled)
{
    int destroyed = 0;
    auto* original = new Tracked(&destroyed);
    original->remember();
    auto* copy = new Tracked(*original);
    EXPECT_EQ(copy->getNbReference(), 1);
    EXPECT_EQ(copy->notify(original, "anything"), kMessageUnknown);
    copy->forget();
    EXPECT_EQ(destroyed, 1);
    original->forget();
    original->forget();
    EXPECT_EQ(destroyed, 2);
}
