#include "DOAUnknown.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int destroyed = 0;

class Counted : public DOA::CUnknown {
public:
    ~Counted() override { ++destroyed; }
};

TEST(RtasCom, IdentifiersKeepTheLittleEndianLayout)
{
    // 297F5760-2366-11D2-817A-0060089A8916 as the bytes a GUID stores.
    const uint8_t expected[16] = {0x60, 0x57, 0x7F, 0x29, 0x66, 0x23, 0xD2, 0x11,
                                  0x81, 0x7A, 0x00, 0x60, 0x08, 0x9A, 0x89, 0x16};
    EXPECT_EQ(std::memcmp(&DOA::IID_IProcess2, expected, 16), 0);
}

TEST(RtasCom, QueryAnswersOnlyTheRootInterface)
{
    auto* object = new Counted;
    void* out = &destroyed;
    EXPECT_EQ(object->QueryInterface(DOA::IID_IProcess, &out), int32_t(0x80004002u));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object->AddRef(), 2u);   // the failed query added nothing
    EXPECT_EQ(object->Release(), 1u);

    EXPECT_EQ(object->QueryInterface(DOA::IID_IUnknown, &out), 0);
    EXPECT_EQ(out, static_cast<DOA::IUnknown*>(object));
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u);
}

TEST(RtasCom, LastReleaseDestroys)
{
    destroyed = 0;
    auto* object = new Counted;
    object->AddRef();
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

// An object that lives inside an outer one answers through its non-delegating part for itself:
// the root query hands out that part, and the outer object's count is not touched.
TEST(RtasCom, TheNondelegatingPartAnswersForTheObjectItself)
{
    struct Inner : DOA::CUnknown {
        explicit Inner(DOA::IUnknown* outer) : CUnknown(outer) {}
    };
    auto* outer = new Counted;
    auto* inner = new Inner(outer);
    EXPECT_EQ(inner->GetOuterUnknown(), static_cast<DOA::IUnknown*>(outer));
    DOA::INondelegatingUnknown* part = inner;
    void* out = nullptr;
    EXPECT_EQ(part->QueryInterface(DOA::IID_IUnknown, &out), 0);
    EXPECT_EQ(out, static_cast<DOA::INondelegatingUnknown*>(inner));
    EXPECT_EQ(part->Release(), 1u);
    EXPECT_EQ(outer->AddRef(), 2u);   // the outer object was never asked
    EXPECT_EQ(part->Release(), 0u);
    EXPECT_EQ(outer->Release(), 1u);
    EXPECT_EQ(outer->Release(), 0u);
}

} // namespace
