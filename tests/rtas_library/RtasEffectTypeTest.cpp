/*
 * Checks the effect type and group as the library exposes them. The tests cover choosing a name by
 * length from newline-separated forms, names and IDs through the group, and direct lookup of
 * routine 6. They also cover type and group properties, type search by stem formats and matching,
 * the base name path, and removal of a process whose open failed. Each test uses EffectHost with
 * the default TestEffectGroup or with a hook that adjusts the type before it is added.
 */
#include "ProToolsFake.h"
#include "RtasEffectSupport.h"
#include "RtasRoutines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using rtastest::EffectHost;
using rtastest::TestEffectGroup;
using rtastest::TestEffectProcess;

// The first byte holds the length, so no terminator is needed.
std::string fromPString(const unsigned char* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

TEST(RtasEffectType, NamesByLength)
{
    unsigned char out[256];
    struct Case {
        const char* names;
        int32_t length;
        const char* expected;
    };
    // The longest form that fits is chosen, so length 5 picks "Short" over "S". When none fits,
    // the shortest form is cut, so length 2 gives "RD"; a null list or a length of 0 gives an
    // empty name.
    for (Case c : {Case{"BrennicRitmovaDrum\nRDX", 31, "BrennicRitmovaDrum"}, Case{"BrennicRitmovaDrum\nRDX", 4, "RDX"},
                   Case{"BrennicRitmovaDrum\nRDX", 2, "RD"}, Case{"Long name\nShort\nS", 5, "Short"},
                   Case{nullptr, 31, ""}, Case{"One", 0, ""}}) {
        NameForLength(c.names, c.length, out);
        EXPECT_EQ(fromPString(out), c.expected) << c.length;
    }
}

TEST(RtasEffectType, TypeAndGroupAnswerThroughTheEntry)
{
    EffectHost host(new TestEffectGroup);
    ASSERT_EQ(host.result, 0);
    TestEffectGroup& group = *host.group();
    char text[256] = {};
    ASSERT_EQ(group.GetTypeName(rtastest::effectTypeID, 31, text), 0);
    EXPECT_EQ(fromPString(reinterpret_cast<unsigned char*>(text)), "Test Effect Type");
    // An unknown type ID answers with the plug-in name: "Test FX" fits 10 and "Test Effect
    // Plug-In" does not.
    ASSERT_EQ(group.GetTypeName(FourCharCode("????"), 10, text), 0);
    EXPECT_EQ(fromPString(reinterpret_cast<unsigned char*>(text)), "Test FX");
    ASSERT_EQ(group.GetManufacturerName(31, text), 0);
    EXPECT_EQ(fromPString(reinterpret_cast<unsigned char*>(text)), "Test Manufacturer Inc");
    uint32_t manufacturer = 0, plugIn = 0, typeID = 0;
    ASSERT_EQ(group.GetTypeIDs(1, &manufacturer, &plugIn, &typeID), 0);
    EXPECT_EQ(manufacturer, rtastest::effectManufacturer);
    EXPECT_EQ(plugIn, rtastest::effectPlugInID);
    EXPECT_EQ(typeID, rtastest::effectTypeID);
    // Index 2 is past the single type and throws instead of returning a code.
    EXPECT_THROW(group.GetTypeIDs(2, &manufacturer, &plugIn, &typeID), CDAEError);
    EXPECT_EQ(group.HandleSelector75(), 3);
    int16_t count = 0;
    group.type->GetNumInputs(-1, &count);
    EXPECT_EQ(count, 2);
    int32_t kind = 0;
    group.type->GetTypeKind(&kind);
    EXPECT_EQ(kind, 3);
}

TEST(RtasEffectType, SelectorSixWithAnUnknownIndexGivesNoSuchType)
{
    EffectHost host(new TestEffectGroup);
    rtas::Routine6 routine6 = nullptr;
    void* found = nullptr;
    // Looked up directly through the routine table instead of through the group.
    ASSERT_EQ(_PI_GetRoutineDescriptor.lookup(6, &found), 0);
    routine6 = reinterpret_cast<rtas::Routine6>(found);
    uint32_t a = 0, b = 0, c = 0;
    // Index 5 is past the single type, so -7125 is returned.
    EXPECT_EQ(routine6(5, &a, &b, &c), -7125);
    EXPECT_EQ(routine6(1, &a, &b, &c), 0);
    EXPECT_EQ(a, rtastest::effectManufacturer);
}

TEST(RtasEffectType, Properties)
{
    EffectHost host(new TestEffectGroup([](CEffectTypeRTAS& type) { type.SetTypeOption(6); }));
    CEffectTypeRTAS& type = *host.group()->type;
    int32_t value = -9;
    type.GetProperty(5, &value);
    EXPECT_EQ(value, 0);   // not listed
    type.AddProperty(5);
    type.GetProperty(5, &value);
    // Listing property 5 makes it answer 3, two inputs plus one.
    EXPECT_EQ(value, 3);   // inputs + 1
    for (int32_t selector : {41, 38, 30}) {
        type.GetProperty(selector, &value);
        EXPECT_EQ(value, 0) << selector;
    }
    // Listing 41 also makes 38, 30, 7 and 29 answer 1.
    type.AddProperty(41);
    for (int32_t selector : {41, 38, 30, 7, 29}) {
        type.GetProperty(selector, &value);
        EXPECT_EQ(value, 1) << selector;
    }
    type.GetProperty(21, &value);
    // 2048 is the value given to the type's constructor, and 6 is the type option set by the hook.
    EXPECT_EQ(value, 2048);
    type.GetProperty(32, &value);
    EXPECT_EQ(value, 6);
    CEffectType plain(FourCharCode("Plin"), FourCharCode("plug"), 0, 0);
    plain.AddProperty(41);
    plain.GetProperty(38, &value);
    EXPECT_EQ(value, 0);   // only the RTAS type adds 38
    value = 77;
    plain.GetProperty(32, &value);
    EXPECT_EQ(value, 77);  // kind 0: left as passed

    TestEffectGroup& group = *host.group();
    for (uint32_t incoming : {FourCharCode("midi"), FourCharCode("MIDI"), 0u}) {
        // The answer is primed with the incoming code, and only "midi" turns it into 2.
        int32_t answer = int32_t(incoming);
        EXPECT_EQ(group.GetProperty(rtastest::effectTypeID, 28, &answer), 0);
        EXPECT_EQ(answer, incoming == FourCharCode("midi") ? 2 : 0);
    }
    group.AddGroupProperty(99);
    group.GetProperty(rtastest::effectTypeID, 99, &value);
    EXPECT_EQ(value, 1);
    group.GetProperty(rtastest::effectTypeID, 41, &value);
    // 41 is not a group property, so the type answers.
    EXPECT_EQ(value, 1);   // the type's answer
    EXPECT_THROW(type.SetStemFormats(13, 1, 0), CDAEError);
}

SFicPlugInSpec specFor(uint32_t manufacturer, uint32_t typeID)
{
    SFicPlugInSpec spec{};
    // Words 8 and 10 hold the manufacturer and type; FindTypeForFormats fills word 9.
    SetSpecWord(&spec, 8, manufacturer);
    SetSpecWord(&spec, 10, typeID);
    return spec;
}

TEST(RtasEffectType, FindTypeForFormatsAndMatchType)
{
    EffectHost host(new TestEffectGroup);
    TestEffectGroup& group = *host.group();
    SFicPlugInSpec spec = specFor(rtastest::effectManufacturer, rtastest::effectTypeID);
    EXPECT_EQ(group.FindTypeForFormats(&spec, 2, 2), -7055);   // no type enabled yet (selector 91)
    ASSERT_EQ(group.EnableTypesOfKind(3), 0);
    spec = specFor(rtastest::effectManufacturer, rtastest::effectTypeID);
    EXPECT_EQ(group.FindTypeForFormats(&spec, 3, 2), 0);   // three channels: no search
    // A three-channel request returns 0 and leaves word 9 at zero.
    EXPECT_EQ(GetSpecWord(&spec, 9), 0u);
    EXPECT_EQ(group.FindTypeForFormats(&spec, 2, 2), 0);   // stereo in and out: the type
    EXPECT_EQ(GetSpecWord(&spec, 9), rtastest::effectPlugInID);
    EXPECT_EQ(group.FindTypeForFormats(&spec, 1, 2), -7055);
    EXPECT_EQ(group.FindTypeForFormats(&spec, -3, 3), 0);  // its own formats with kind 3
    EXPECT_EQ(group.FindTypeForFormats(&spec, -3, 0), -7055);

    struct Case {
        uint32_t manufacturer;
        uint32_t typeID;
        int32_t kind;
        int32_t inputStem;
        int32_t outputStem;
        int32_t expected;
    };
    // A match needs the right manufacturer, kind 3 and input stem 1; changing any one gives -7055.
    for (Case c : {Case{rtastest::effectManufacturer, rtastest::effectTypeID, 3, 1, 1, 0},
                   Case{FourCharCode("Othr"), rtastest::effectTypeID, 3, 1, 1, -7055},
                   Case{rtastest::effectManufacturer, rtastest::effectTypeID, 0, 1, 1, -7055},
                   Case{rtastest::effectManufacturer, rtastest::effectTypeID, 3, 0, 1, -7055}}) {
        SFicPlugInSpec request = specFor(c.manufacturer, c.typeID);
        EXPECT_EQ(group.MatchType(&request, c.kind, 2, 2, c.inputStem, c.outputStem), c.expected);
    }
    SFicPlugInSpec unknown = specFor(rtastest::effectManufacturer, FourCharCode("Nope"));
    // An unknown type ID throws rather than returning a code.
    EXPECT_THROW(group.MatchType(&unknown, 3, 2, 2, 1, 1), CDAEError);
}

TEST(RtasEffectType, BaseNameEndsInTheLowByteOfThePlugInNumber)
{
    struct NumberedGroup : TestEffectGroup {
        // 257 keeps only its low byte, 1, in the base name, while GetPlugInNumber still returns
        // 257.
        NumberedGroup() { SetPlugInName("Test Effect Plug-In", 257); }
    };
    EffectHost host(new NumberedGroup);
    char text[256];
    host.group()->GetBaseName(text);
    EXPECT_STREQ(text, "Plug-Ins/Test Manufacturer Inc/Test Effect Plug-In/1");
    TestEffectProcess* process = host.open();
    ASSERT_NE(process, nullptr);
    char fromProcess[256];
    process->GetBaseName(fromProcess);
    EXPECT_STREQ(fromProcess, text);
    EXPECT_EQ(host.group()->GetPlugInNumber(), 257);
}

TEST(RtasEffectType, OpeningRunsEffectInitAndAFailureRemovesTheProcess)
{
    EffectHost host(new TestEffectGroup);
    int32_t index = 0;
    rtastest::TestEffectProcess* process = host.open(&index);
    ASSERT_NE(process, nullptr);
    EXPECT_NE(process->GetHostInstance(), nullptr);
    EXPECT_EQ(host.group()->type->GetNumProcesses(), 1);
    // The next process's DefineControls throws, so OpenProcess returns -7300 and the process count
    // stays at 1.
    rtastest::processDefinition() = [](rtastest::TestEffectProcess&) { throw CDAEError(-7300); };
    int32_t second = 0;
    EXPECT_EQ(host.group()->OpenProcess(rtastest::effectTypeID, &second), -7300);
    EXPECT_EQ(host.group()->type->GetNumProcesses(), 1);
    EXPECT_EQ(host.group()->CloseProcess(rtastest::effectTypeID, index), 0);
    EXPECT_EQ(host.group()->type->GetNumProcesses(), 0);
}

} // namespace
