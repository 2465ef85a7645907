/*
 * Tests a rule table that maps incoming MIDI messages to output messages and to named on/off
 * states. A rule's count decides how deep its node sits in a tree keyed by status, then data 1,
 * then data 2. A query takes the deepest node that exists for the message, applies every set and
 * clear of that node's inputs, then writes each output whose required states are all on. It writes
 * into a caller's vector reserved for maxOutputCount entries. The tests also cover movesState, the
 * limit on state names, and query's lack of allocation, measured by the per-thread counter from
 * CountingNew.
 */
#include "CountingNew.h"
#include "MidiEvent.h"
#include "MidiFilter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

using namespace bn::audio;

namespace {

// count is the number of bytes in use; for a rule's input it also sets the node depth: 1 for
// status only, 2 adding data 1, 3 adding data 2.
FilterMidiData message(int count, int status, int data1 = 0, int data2 = 0, int skip = 0)
{
    FilterMidiData m;
    m.count = count;
    m.status = static_cast<std::uint8_t>(status);
    m.data1 = static_cast<std::uint8_t>(data1);
    m.data2 = static_cast<std::uint8_t>(data2);
    m.skip = static_cast<std::uint8_t>(skip);
    return m;
}

// A rule input: states to turn on, states to turn off, and the message that picks the node.
FilterIn in(FilterMidiData m, std::vector<std::string> set = {}, std::vector<std::string> clear = {})
{
    return FilterIn{std::move(set), std::move(clear), m};
}

// Every output built here is a two-byte 0x90 message with the note in data 1, so notesOf can
// compare outputs by data 1 alone; conditions are states that must all be on.
FilterOut out(int note, std::vector<std::string> conditions = {}, int skip = 0)
{
    return FilterOut{std::move(conditions), message(2, 0x90, note, 0, skip)};
}

std::vector<int> notesOf(const std::vector<FilterMidiData>& outputs)
{
    std::vector<int> notes;
    for (const auto& o : outputs)
        notes.push_back(o.data1);
    return notes;
}

} // namespace

TEST(MidiEvent, IsTheFortyByteHostRecord)
{
    const bn::MidiEvent event;
    // The layout is checked byte for byte: 40 bytes in all, the size field holds 40, and midiData,
    // detune and noteOffVelocity sit at offsets 32, 36 and 37.
    EXPECT_EQ(sizeof(event), 40u);
    EXPECT_EQ(event.size, 40);
    EXPECT_EQ(offsetof(bn::MidiEvent, midiData), 32u);
    EXPECT_EQ(offsetof(bn::MidiEvent, detune), 36u);
    EXPECT_EQ(offsetof(bn::MidiEvent, noteOffVelocity), 37u);
}

TEST(MidiFilter, EmptyFilterAnswersNothingAndLeavesOutputsAlone)
{
    MidiFilter filter;
    std::vector<FilterMidiData> outputs{message(2, 0x90, 99)};
    // With no rules the result is 0 and the caller's vector keeps its old entry, since no status
    // node exists to clear it.
    EXPECT_EQ(filter.query(message(3, 0x90, 36, 100), outputs), 0);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].data1, 99);
}

TEST(MidiFilter, AnswersFromTheDeepestNodeThatExists)
{
    MidiFilter filter;
    // Status 0x90 gets one rule at data 1 = 40 and a deeper one at 40/100; status 0xB0 gets a
    // status-only rule.
    filter.addFilter(in(message(2, 0x90, 40)), out(38));
    filter.addFilter(in(message(3, 0x90, 40, 100)), out(50));
    filter.addFilter(in(message(1, 0xB0)), out(70));
    filter.addFilter(in(message(0, 0x90, 41)), out(1)); // count 0: not added

    struct Case {
        FilterMidiData query;
        int result;
        std::vector<int> notes;
    };
    // Note 40 with data 2 = 90 has no data-2 node, so the data-1 node answers. Note 41 reaches
    // only the status node, which holds no outputs yet still clears the vector.
    const Case cases[] = {
        {message(3, 0x90, 40, 90), 1, {38}},  // status -> data 1 node
        {message(3, 0x90, 40, 100), 1, {50}}, // status -> data 1 -> data 2 node
        {message(3, 0x90, 41, 90), 0, {}},    // status node only: its lists are empty
        {message(3, 0xB0, 7, 1), 1, {70}},    // status-only rule matches any data
    };
    std::vector<FilterMidiData> outputs;
    // Room for the longest output list of any node, so query can write without growing the vector.
    outputs.reserve(filter.maxOutputCount());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << int(c.query.status) << " data " << int(c.query.data1)
                                        << "/" << int(c.query.data2));
        outputs.assign(1, message(2, 0x90, 99)); // a stale entry the query must clear
        EXPECT_EQ(filter.query(c.query, outputs), c.result);
        EXPECT_EQ(notesOf(outputs), c.notes);
    }

    outputs.assign(1, message(2, 0x90, 99));
    EXPECT_EQ(filter.query(message(3, 0x80, 40, 0), outputs), 0); // no node for the status
    EXPECT_EQ(notesOf(outputs), std::vector<int>{99});
}

TEST(MidiFilter, OutputsNeedAllTheirStatesAndKeepRuleOrder)
{
    MidiFilter filter;
    // Controller rules with data 2 = 1 set A, 2 set B and clear A, 3 set both; their outputs carry
    // skip 1.
    filter.addFilter(in(message(3, 0xB0, 1, 1), {"A"}), out(0, {}, 1));
    filter.addFilter(in(message(3, 0xB0, 1, 2), {"B"}, {"A"}), out(0, {}, 1));
    filter.addFilter(in(message(3, 0xB0, 1, 3), {"A", "B"}), out(0, {}, 1));
    // Four rules on one note node, kept in the order added, needing no state, A, both A and B, and
    // none.
    filter.addFilter(in(message(2, 0x90, 60)), out(61));
    filter.addFilter(in(message(2, 0x90, 60)), out(62, {"A"}));
    filter.addFilter(in(message(2, 0x90, 60)), out(63, {"A", "B"}));
    filter.addFilter(in(message(2, 0x90, 60)), out(64, {}, 1));

    std::vector<FilterMidiData> outputs;
    outputs.reserve(filter.maxOutputCount());
    const auto note = message(3, 0x90, 60, 80);

    // With no state on, only the unconditioned outputs 61 and 64 appear.
    filter.query(note, outputs);
    EXPECT_EQ(notesOf(outputs), (std::vector<int>{61, 64}));
    EXPECT_EQ(outputs[1].skip, 1); // a skipped output still counts

    filter.query(message(3, 0xB0, 1, 1), outputs);
    EXPECT_TRUE(filter.hasState("A"));
    // With A on, 62 joins in rule order, so the query reports 3.
    EXPECT_EQ(filter.query(note, outputs), 3);
    EXPECT_EQ(notesOf(outputs), (std::vector<int>{61, 62, 64}));

    filter.query(message(3, 0xB0, 1, 2), outputs); // sets B, clears A
    EXPECT_FALSE(filter.hasState("A"));
    EXPECT_TRUE(filter.hasState("B"));
    filter.query(note, outputs);
    EXPECT_EQ(notesOf(outputs), (std::vector<int>{61, 64}));

    // With both A and B on, all four outputs pass.
    filter.query(message(3, 0xB0, 1, 3), outputs);
    filter.query(note, outputs);
    EXPECT_EQ(notesOf(outputs), (std::vector<int>{61, 62, 63, 64}));
    // A name that no rule uses reads as off.
    EXPECT_FALSE(filter.hasState("C"));
}

TEST(MidiFilter, AppliesEveryInputOfTheNodeBeforeTestingOutputs)
{
    // Both rules share one node: the second rule's clear runs before the first rule's output
    // is tested, so the output that needs "On" never appears.
    MidiFilter filter;
    filter.addFilter(in(message(2, 0x90, 10), {"On"}), out(11, {"On"}));
    filter.addFilter(in(message(2, 0x90, 10), {}, {"On"}), out(12));
    std::vector<FilterMidiData> outputs;
    outputs.reserve(filter.maxOutputCount());
    filter.query(message(3, 0x90, 10, 1), outputs);
    EXPECT_EQ(notesOf(outputs), std::vector<int>{12});
    EXPECT_FALSE(filter.hasState("On"));
}

TEST(MidiFilter, TellsWhichMessagesMoveAState)
{
    // A controller whose rules set a state, one whose rule only answers, and a note with a rule
    // that sets nothing; the deepest node decides, as for a query.
    MidiFilter filter;
    // Only controller 4 at data 2 = 100 has a rule that sets states; controller 7 and note 22 have
    // rules that set none.
    filter.addFilter(in(message(3, 0xB0, 4, 100), {"Down"}, {"Up"}), out(0, {}, 1));
    filter.addFilter(in(message(2, 0xB0, 7)), out(0, {}, 1));
    filter.addFilter(in(message(2, 0x90, 22)), out(42));
    struct Case {
        FilterMidiData message;
        bool moves;
    };
    const Case cases[] = {
        {message(3, 0xB0, 4, 100), true},
        {message(3, 0xB0, 4, 99), false}, // no rule for that value: the controller's node sets nothing
        {message(3, 0xB0, 7, 50), false},
        {message(3, 0xB0, 1, 50), false},
        {message(3, 0x90, 22, 100), false},
        {message(3, 0xE0, 0, 64), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << int(c.message.status) << ", " << int(c.message.data1) << ", "
                                        << int(c.message.data2));
        EXPECT_EQ(filter.movesState(c.message), c.moves);
    }
    // A filter with no rules moves no state.
    EXPECT_FALSE(MidiFilter().movesState(message(3, 0xB0, 4, 100)));
}

TEST(MidiFilter, QueryNeverAllocates)
{
    MidiFilter filter;
    // One rule per note plus a second rule on note 5, so the longest node list is 2 outputs, as
    // maxOutputCount reports.
    for (int n = 0; n < 128; ++n)
        filter.addFilter(in(message(2, 0x90, n)), out(127 - n));
    filter.addFilter(in(message(2, 0x90, 5)), out(6));
    filter.addFilter(in(message(3, 0xB0, 4, 9), {"X"}), out(0, {}, 1));
    EXPECT_EQ(filter.maxOutputCount(), 2u);

    std::vector<FilterMidiData> outputs;
    outputs.reserve(filter.maxOutputCount());
    // The counter is per thread, so only this thread's allocations during the loop are compared.
    const long before = allocationCount();
    int total = 0;
    for (int i = 0; i < 10000; ++i) {
        total += filter.query(message(3, 0x90, i % 128, 100), outputs);
        total += filter.query(message(3, 0xB0, 4, i % 16), outputs);
    }
    EXPECT_EQ(allocationCount() - before, 0);
    // Each note query answers at least once, giving 10000 alone; the controller rule adds more
    // whenever i % 16 is 9, so the total passes 10000.
    EXPECT_GT(total, 10000);
}

TEST(MidiFilter, WritesOnlyIntoReservedStorage)
{
    MidiFilter filter;
    filter.addFilter(in(message(2, 0x90, 5)), out(6));
    filter.addFilter(in(message(2, 0x90, 5)), out(7));
    std::vector<FilterMidiData> outputs;
    // Room for one while the node holds two outputs: query neither grows the vector nor allocates,
    // and its result matches the entries it wrote.
    outputs.reserve(1);
    const auto capacity = outputs.capacity();
    const long before = allocationCount();
    const int written = filter.query(message(3, 0x90, 5, 1), outputs);
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_EQ(outputs.capacity(), capacity);
    EXPECT_EQ(written, static_cast<int>(outputs.size()));
    EXPECT_EQ(outputs[0].data1, 6);
}

TEST(MidiFilter, RefusesMoreStateNamesThanBitsAndKeepsItsRules)
{
    MidiFilter filter;
    // maxStateNames rules, each adding one new state name, use up every state bit.
    for (int i = 0; i < MidiFilter::maxStateNames; ++i)
        filter.addFilter(in(message(3, 0xB0, 1, i), {"S" + std::to_string(i)}), out(0, {}, 1));
    filter.addFilter(in(message(2, 0x90, 5)), out(6, {"S3"}));

    try {
        // S0 exists already but extra would be one name too many, so the whole rule is refused
        // with this message and adds nothing, not even output 9.
        filter.addFilter(in(message(2, 0x90, 5), {"S0", "extra"}), out(9));
        FAIL() << "expected std::logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "MidiFilter::addFilter: Too many state names : extra");
    }

    std::vector<FilterMidiData> outputs;
    outputs.reserve(filter.maxOutputCount());
    // Rules added before the refusal still work: S3 gets set and note 5 answers 6 alone.
    filter.query(message(3, 0xB0, 1, 3), outputs);
    filter.query(message(3, 0x90, 5, 1), outputs);
    EXPECT_EQ(notesOf(outputs), std::vector<int>{6});
    EXPECT_TRUE(filter.hasState("S3"));
    EXPECT_FALSE(filter.hasState("extra"));
}
