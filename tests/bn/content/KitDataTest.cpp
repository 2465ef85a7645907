/*
 * Checks the KitData registry, which holds velocity groups, samples, channels, layers, parts,
 * instruments and kits by name and links them with the add and bind calls. The tests check the
 * exact message of each failed check and which check comes first when two would fail. They also
 * check that a failed add leaves existing entries unchanged, that one channel is shared per file
 * name, that bindings and velocity ranges keep their call order, and that names sort by bytes.
 * ObjectCounter is checked on its own as a plain up and down count.
 */
#include "KitData.h"

#include "ContentTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace bn {
namespace {

using test::errorOf;

// A registry with one of everything: group G, sample S (channel file "s.wav"), layer L, part P,
// instrument I, kit K.
KitData populated()
{
    // The kit and instrument are not bound to each other here, so each case starts from unlinked
    // entries.
    KitData kit;
    kit.addVelocityGroup("G");
    kit.addSample("S");
    kit.addBindChannel("S", "Dry", "s.wav");
    kit.addLayer("L");
    kit.addPart("P", "Part P", "G");
    kit.addInstrument("I", "Instrument I", 2);
    kit.addKit("K");
    return kit;
}

TEST(KitData, EveryFailedCheckNamesClassOperationAndValue)
{
    struct Case {
        const char* what;
        std::function<void(KitData&)> action;
        const char* message;
    };
    // Each case runs on a fresh copy from populated, so no case sees the changes of another.
    const Case cases[] = {
        {"group twice", [](KitData& k) { k.addVelocityGroup("G"); },
         "KitData::addVelocityGroup: The velocity group name already exists : G"},
        {"velocity into absent group", [](KitData& k) { k.addBindVelocity("X", 0, 127); },
         "KitData::addBindVelocity: The velocity group name does not exist : X"},
        {"sample twice", [](KitData& k) { k.addSample("S"); }, "KitData::addSample: The sample name already exists : S"},
        {"channel into absent sample", [](KitData& k) { k.addBindChannel("X", "Dry", "x.wav"); },
         "KitData::addBindChannel: The sample name does not exist : X"},
        {"layer twice", [](KitData& k) { k.addLayer("L"); }, "KitData::addLayer: The layer name already exists : L"},
        {"sample into absent layer", [](KitData& k) { k.bindSample("X", "S"); },
         "KitData::bindSample: The layer name does not exist : X"},
        {"absent sample into layer", [](KitData& k) { k.bindSample("L", "X"); },
         "KitData::bindSample: The sample name does not exist : X"},
        {"layer and sample absent: layer first", [](KitData& k) { k.bindSample("X", "Y"); },
         "KitData::bindSample: The layer name does not exist : X"},
        {"part with absent group", [](KitData& k) { k.addPart("Q", "Q", "X"); },
         "KitData::addPart: The velocity group name does not exist : X"},
        {"part twice", [](KitData& k) { k.addPart("P", "P", "G"); }, "KitData::addPart: The part name already exists : P"},
        {"part twice with absent group: group first", [](KitData& k) { k.addPart("P", "P", "X"); },
         "KitData::addPart: The velocity group name does not exist : X"},
        {"absent layer into part", [](KitData& k) { k.bindLayer("P", "X"); },
         "KitData::bindLayer: The layer name does not exist : X"},
        {"layer into absent part", [](KitData& k) { k.bindLayer("X", "L"); },
         "KitData::bindLayer: The part name does not exist : X"},
        {"part and layer absent: layer first", [](KitData& k) { k.bindLayer("X", "Y"); },
         "KitData::bindLayer: The layer name does not exist : Y"},
        {"instrument twice", [](KitData& k) { k.addInstrument("I", "I", 1); },
         "KitData::addInstrument: The instrument name already exists : I"},
        {"part into absent instrument", [](KitData& k) { k.bindPart("X", "P"); },
         "KitData::bindPart: The instrument name does not exist : X"},
        {"absent part into instrument", [](KitData& k) { k.bindPart("I", "X"); },
         "KitData::bindPart: The part name does not exist : X"},
        {"kit twice", [](KitData& k) { k.addKit("K"); }, "KitData::addKit: The kit name does already exist : K"},
        {"instrument into absent kit", [](KitData& k) { k.bindInstrument("X", "I"); },
         "KitData::bindInstrument: The kit name does not exist : X"},
        {"absent instrument into kit", [](KitData& k) { k.bindInstrument("K", "X"); },
         "KitData::bindInstrument: The instrument name does not exist : X"},
        {"names differ in case: no clash, but no match", [](KitData& k) { k.bindInstrument("k", "I"); },
         "KitData::bindInstrument: The kit name does not exist : k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KitData kit = populated();
        // errorOf is given std::logic_error, so each check must throw that type or one derived
        // from it.
        EXPECT_EQ(test::errorOf<std::logic_error>([&] { c.action(kit); }), c.message);
    }
}

TEST(KitData, FailedOperationChangesNothingButAChannelStaysRegistered)
{
    KitData kit = populated();
    EXPECT_NE(errorOf([&] { kit.addPart("P", "Other", "G"); }), "");
    // The failed addPart leaves the existing part P with its show name "Part P".
    EXPECT_EQ(kit.parts.at("P")->showName, "Part P");

    EXPECT_NE(errorOf([&] { kit.addBindChannel("Absent", "Wet", "w.wav"); }), "");
    // The channel w.wav is registered even though the sample check fails, and no sample named
    // Absent is created.
    ASSERT_EQ(kit.channels.count("w.wav"), 1u);
    EXPECT_EQ(kit.channels.at("w.wav")->name, "Wet");
    EXPECT_EQ(kit.samples.count("Absent"), 0u);
}

TEST(KitData, OneChannelPerFileNameKeepsItsFirstName)
{
    KitData kit = populated();
    kit.addSample("T");
    // Because s.wav is already registered, this call reuses the existing channel and keeps its
    // first name "Dry".
    kit.addBindChannel("T", "Other name", "s.wav");
    kit.addBindChannel("T", "Reverb", "t.wav");

    ASSERT_EQ(kit.channels.size(), 2u);
    const auto& shared = kit.channels.at("s.wav");
    EXPECT_EQ(shared->name, "Dry");
    EXPECT_EQ(kit.samples.at("S")->channels.at(0), shared);
    EXPECT_EQ(kit.samples.at("T")->channels.at(0), shared);
    // A new channel has a count of 0 and no stream until the loader reads it.
    EXPECT_EQ(shared->useCount.getCount(), 0);
    EXPECT_FALSE(shared->stream);
}

TEST(KitData, BindingTwiceListsTwiceAndKeepsOrder)
{
    KitData kit = populated();
    kit.addInstrument("A", "A", 1);
    kit.bindInstrument("K", "I");
    kit.bindInstrument("K", "A");
    kit.bindInstrument("K", "I");

    const auto& listed = kit.kits.at("K")->instruments;
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], kit.instruments.at("I"));
    EXPECT_EQ(listed[1], kit.instruments.at("A"));
    // The third binding lists the same instrument pointer a second time and does not merge it with
    // the first.
    EXPECT_EQ(listed[2], listed[0]);
}

TEST(KitData, NamesAreCaseSensitiveAndOrderedByBytes)
{
    KitData kit;
    for (const char* name : {"kick", "Kick", "Kick2", "Kic", "\xC3\x84rger"})
        kit.addKit(name);
    std::vector<std::string> order;
    for (const auto& entry : kit.kits)
        order.push_back(entry.first);
    // Names sort by byte: uppercase comes before lowercase, a prefix comes before any longer name,
    // and the name with a non-ASCII lead byte comes last, because std::string compares chars as
    // unsigned.
    EXPECT_EQ(order, (std::vector<std::string>{"Kic", "Kick", "Kick2", "kick", "\xC3\x84rger"}));
}

TEST(KitData, VelocitiesKeepTheirOrder)
{
    KitData kit;
    // The ranges are stored as given, neither sorted nor clamped to 0..127.
    test::addGroup(kit, "G", {{64, 127}, {0, 63}, {-5, 500}});
    const auto& ranges = kit.velocityGroups.at("G")->velocities;
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0]->start, 64);
    EXPECT_EQ(ranges[1]->end, 63);
    EXPECT_EQ(ranges[2]->start, -5);
    EXPECT_EQ(ranges[2]->end, 500);
}

TEST(ObjectCounter, CountsBothWaysWithoutLowerBound)
{
    ObjectCounter counter;
    EXPECT_EQ(counter.getCount(), 0);
    counter.inc();
    counter.inc();
    counter.dec();
    EXPECT_EQ(counter.getCount(), 1);
    counter.dec();
    counter.dec();
    // After two incs and three decs, the count is -1, because dec has no lower bound.
    EXPECT_EQ(counter.getCount(), -1);
}

} // namespace
} // namespace bn
