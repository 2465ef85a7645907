// The class run time: names, registration and disposal, instance variables, method lookup
// through superclasses, calls to the superclass, reference counts and dealloc.

#include "ClassRegistry.h"
#include "Message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::objc;

namespace {

// A global log of the methods called, in order, because methods are free functions. SetUp clears
// it.
std::vector<std::string> calls;

std::string baseDescribe(Object*, const Selector& sel, int n)
{
    calls.push_back("base " + sel);
    return "base " + std::to_string(n);
}

std::string derivedDescribe(Object* self, const Selector& sel, int n)
{
    calls.push_back("derived " + sel);
    // For a Leaf instance the superclass is Derived, which has no describe:, so the call goes on
    // to Base. n grows by one on the way, so 1 gives "derived/base 2".
    return "derived/" + sendSuper<std::string(int)>({self, self->getClass()->superclass()}, sel, n + 1);
}

void countedDealloc(Object* self, const Selector&)
{
    calls.push_back("dealloc " + self->getClass()->name());
    // Dealloc is passed on up the chain after logging.
    sendSuper<void()>({self, self->getClass()->superclass()}, "dealloc");
}

struct ClassRegistryTest : testing::Test {
    void SetUp() override { calls.clear(); }
    ClassRegistry registry;
};

} // namespace

TEST_F(ClassRegistryTest, NamesAreFoundOnlyOnceRegisteredAndNeverTwice)
{
    RuntimeClass* pending = registry.allocateClassPair(registry.rootClass(), "Pad", 0);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(registry.lookUpClass("Pad"), nullptr);
    // A name allocated but not yet registered is already taken.
    EXPECT_EQ(registry.allocateClassPair(registry.rootClass(), "Pad", 0), nullptr) << "a pending name is taken";
    registry.registerClassPair(pending);
    EXPECT_EQ(registry.lookUpClass("Pad"), pending);
    EXPECT_EQ(registry.allocateClassPair(registry.rootClass(), "Pad", 0), nullptr);
    // Empty names are refused, and so is a nonzero extra-byte count.
    EXPECT_EQ(registry.allocateClassPair(registry.rootClass(), "", 0), nullptr);
    EXPECT_EQ(registry.allocateClassPair(registry.rootClass(), "Extra", 16), nullptr);

    ClassRegistry other;
    // The superclass must belong to this registry and be registered.
    EXPECT_EQ(registry.allocateClassPair(other.rootClass(), "Stranger", 0), nullptr)
        << "a superclass from another registry";
    RuntimeClass* unregistered = registry.allocateClassPair(registry.rootClass(), "Half", 0);
    EXPECT_EQ(registry.allocateClassPair(unregistered, "UnderHalf", 0), nullptr);
}

TEST_F(ClassRegistryTest, DisposalFreesTheNameButRefusesAClassWithSubclasses)
{
    RuntimeClass* base = registry.allocateClassPair(registry.rootClass(), "Base", 0);
    registry.registerClassPair(base);
    RuntimeClass* derived = registry.allocateClassPair(base, "Derived", 0);
    registry.registerClassPair(derived);

    // A class with a registered subclass cannot be disposed. After Derived goes, Base can be
    // disposed and its name reused.
    EXPECT_FALSE(registry.disposeClassPair(base));
    EXPECT_TRUE(registry.disposeClassPair(derived));
    EXPECT_EQ(registry.lookUpClass("Derived"), nullptr);
    EXPECT_TRUE(registry.disposeClassPair(base));
    RuntimeClass* again = registry.allocateClassPair(registry.rootClass(), "Base", 0);
    EXPECT_NE(again, nullptr);
}

TEST_F(ClassRegistryTest, InstanceVariablesFollowTheirSuperclassesAndCloseAtRegistration)
{
    RuntimeClass* base = registry.allocateClassPair(registry.rootClass(), "Base", 0);
    EXPECT_TRUE(base->addIvar("_a", 8, 8));
    EXPECT_FALSE(base->addIvar("_a", 8, 8)) << "a name once";
    // A size of 3 is refused.
    EXPECT_FALSE(base->addIvar("_odd", 3, 1));
    registry.registerClassPair(base);
    // Instance variables close once the class is registered.
    EXPECT_FALSE(base->addIvar("_late", 8, 8));

    RuntimeClass* derived = registry.allocateClassPair(base, "Derived", 0);
    // A name already used by an inherited variable is refused.
    EXPECT_FALSE(derived->addIvar("_a", 8, 8)) << "the superclass has it";
    EXPECT_TRUE(derived->addIvar("_byte", 1, 1));
    EXPECT_TRUE(derived->addIvar("_b", 8, 8));
    registry.registerClassPair(derived);
    // _a ends at 8 and _byte takes 8, ending at 9. _b is aligned up to 16, so the size is 16 + 8 =
    // 24.
    EXPECT_EQ(derived->getInstanceVariable("_b")->offset, 16u) << "aligned after the byte";
    EXPECT_EQ(derived->instanceSize(), 24u);

    Object* object = derived->createInstance();
    int a = 1;
    int b = 2;
    // Slots start null. setIvar stores a pointer only in a pointer-sized slot, so the one-byte
    // slot stays null.
    EXPECT_EQ(object->getIvar(derived->getInstanceVariable("_a")), nullptr) << "slots start empty";
    object->setIvar(derived->getInstanceVariable("_a"), &a);
    object->setIvar(derived->getInstanceVariable("_b"), &b);
    object->setIvar(derived->getInstanceVariable("_byte"), &a);   // not pointer-sized: ignored
    // The base class's descriptor reads the same slot in the derived instance.
    EXPECT_EQ(object->getIvar(base->getInstanceVariable("_a")), &a);
    EXPECT_EQ(object->getIvar(derived->getInstanceVariable("_b")), &b);
    EXPECT_EQ(object->getIvar(derived->getInstanceVariable("_byte")), nullptr);
    EXPECT_EQ(object->getIvar(nullptr), nullptr);
    object->release();
}

TEST_F(ClassRegistryTest, MessagesFindTheNearestMethodAndCallsToTheSuperclassSkipIt)
{
    RuntimeClass* base = registry.allocateClassPair(registry.rootClass(), "Base", 0);
    base->addMethod("describe:", &baseDescribe);
    registry.registerClassPair(base);
    RuntimeClass* derived = registry.allocateClassPair(base, "Derived", 0);
    registry.registerClassPair(derived);
    RuntimeClass* leaf = registry.allocateClassPair(derived, "Leaf", 0);
    leaf->addMethod("describe:", &derivedDescribe);
    registry.registerClassPair(leaf);

    Object* plain = derived->createInstance();
    Object* special = leaf->createInstance();
    // A Derived instance finds Base's describe:, the nearest one up the chain.
    EXPECT_EQ(send<std::string(int)>(plain, "describe:", 1), "base 1");
    EXPECT_EQ(send<std::string(int)>(special, "describe:", 1), "derived/base 2");
    EXPECT_EQ(calls, (std::vector<std::string>{"base describe:", "derived describe:", "base describe:"}));
    EXPECT_TRUE(respondsToSelector(special, "describe:"));
    EXPECT_FALSE(respondsToSelector(special, "other:"));
    // A message to null calls nothing and answers a default-constructed value.
    EXPECT_EQ(send<std::string(int)>(nullptr, "describe:", 1), "") << "a message to null answers a default";
    // init from the root class answers the receiver itself.
    EXPECT_EQ(send<Object*()>(plain, "init"), plain);
    plain->release();
    special->release();
}

TEST_F(ClassRegistryTest, TheLastReleaseSendsDeallocThroughTheChain)
{
    RuntimeClass* counted = registry.allocateClassPair(registry.rootClass(), "Counted", 0);
    counted->addMethod("dealloc", &countedDealloc);
    registry.registerClassPair(counted);

    Object* object = counted->createInstance();
    // A balanced retain and release leaves the count at 1 and sends no dealloc. Only the release
    // that ends the last reference does.
    object->retain();
    object->release();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(object->retainCount(), 1);
    object->release();
    EXPECT_EQ(calls, std::vector<std::string>{"dealloc Counted"});
}

TEST(ClassRegistryDeathTest, AnUnknownSelectorOrAnotherSignatureEndsTheProgram)
{
    ClassRegistry registry;
    RuntimeClass* base = registry.allocateClassPair(registry.rootClass(), "Base", 0);
    base->addMethod("describe:", &baseDescribe);
    registry.registerClassPair(base);
    Object* object = base->createInstance();
    // An unknown selector ends the program with the quoted name in the message. A call whose
    // signature differs from the method's (long instead of int) ends it as well.
    EXPECT_DEATH(send<void()>(object, "missing"), "\"missing\" not recognised");
    EXPECT_DEATH(send<std::string(long)>(object, "describe:", 1L), "another signature");
    object->release();
}
