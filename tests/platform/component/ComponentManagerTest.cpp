/*
 * Registers a component whose entry function records every call it receives, then checks lookup by
 * description, name and version, and the open, call and close path through an instance. The
 * recorder `calls()` and the flag `openStatus` are shared between the test body and `testEntry`.
 * `openStatus` decides whether an open succeeds, so it must be put back to `kNoErr` after the
 * failing case. `calls()` is cleared just before the open, so the expected list starts with the
 * open request.
 */
#include "ComponentManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::component;

namespace {

// What the test entry saw: selectors and their argument slots as packed.
std::vector<std::vector<intptr_t>>& calls()
{
    // A function-local static, so the recorder is built on first use and lives across every call
    // the manager routes to the entry.
    static std::vector<std::vector<intptr_t>> seen;
    return seen;
}

// The result the entry gives for an open request; the test sets -43 to make an open fail.
int32_t openStatus = kNoErr;
int storageObject = 0;

int32_t testEntry(ComponentParameters* parameters, void* storage)
{
    // Argument slots are counted from the byte size; for example, three arguments on a 64-bit
    // build give 24 bytes and so 3 slots.
    const std::size_t count = parameters->paramSize / sizeof(intptr_t);
    std::vector<intptr_t> line{parameters->what, reinterpret_cast<intptr_t>(storage)};
    for (std::size_t i = 0; i < count; ++i)
        line.push_back(parameters->params[i]);
    calls().push_back(line);
    // Storage is attached only when the open succeeds, so a failed open leaves none; for an open,
    // the first slot carries the new instance.
    if (parameters->what == kComponentOpenSelect && openStatus == kNoErr)
        setComponentInstanceStorage(reinterpret_cast<ComponentInstance>(parameters->params[0]), &storageObject);
    // Any other selector returns 7, which the test can tell apart from `kNoErr` and `kParamErr`.
    return parameters->what == kComponentOpenSelect ? openStatus : 7;
}

} // namespace

TEST(ComponentManager, OpensCallsAndClosesInstances)
{
    ComponentDescription description;
    description.type = 0x61756D75;     // 'aumu'
    description.subType = 0x31667730;  // '1fw0'
    description.manufacturer = 0x424E5244;
    Component component = registerComponent(description, "Brennic Audio: Test", 0x00010204, &testEntry);
    ComponentDescription wanted;
    wanted.type = 0x61756D75;
    EXPECT_EQ(findComponent(wanted), component);
    // With only the type set, the lookup above matches; a subtype that differs from the registered
    // one finds nothing.
    wanted.subType = 1;
    EXPECT_EQ(findComponent(wanted), nullptr);
    EXPECT_EQ(componentName(component), "Brennic Audio: Test");
    EXPECT_EQ(componentVersion(component), 0x00010204u);

    // Cleared here so that the recorded list begins with the open request.
    calls().clear();
    int32_t status = -1;
    ComponentInstance instance = openComponent(component, &status);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(status, kNoErr);
    EXPECT_EQ(componentInstanceStorage(instance), &storageObject);
    EXPECT_EQ(componentOf(instance), component);
    // The arguments last first, then the instance; the storage beside them.
    EXPECT_EQ(callComponent(instance, 4, {10, 20, 30}), 7);
    const auto self = reinterpret_cast<intptr_t>(instance);
    const auto stored = reinterpret_cast<intptr_t>(&storageObject);
    // The open is recorded with storage 0 because the entry records the call before it sets the
    // storage. The call with 10, 20, 30 arrives as 30, 20, 10 followed by the instance.
    const std::vector<std::vector<intptr_t>> expected = {{-1, 0, self}, {4, stored, 30, 20, 10, self}};
    EXPECT_EQ(calls(), expected);
    // Close goes through the entry too, hence 7; afterwards the instance has no storage and any
    // further use of it gives `kParamErr`.
    EXPECT_EQ(closeComponent(instance), 7);
    EXPECT_EQ(componentInstanceStorage(instance), nullptr);
    EXPECT_EQ(callComponent(instance, 4, {}), kParamErr);
    EXPECT_EQ(closeComponent(instance), kParamErr);

    // A failing open leaves no instance.
    openStatus = -43;
    // The entry's failing status is passed back through `status` and no instance is returned.
    EXPECT_EQ(openComponent(component, &status), nullptr);
    EXPECT_EQ(status, -43);
    openStatus = kNoErr;
    // After unregistering, even the full original description finds nothing.
    unregisterComponent(component);
    EXPECT_EQ(findComponent(description), nullptr);
}
