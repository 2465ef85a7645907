#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bn {
namespace audio {

// One MIDI message as a filter sees it.
struct FilterMidiData {
    std::int32_t count = 0;   // meaningful MIDI bytes: 1 status, 2 + data 1, 3 + data 2
    std::uint8_t skip = 0;    // in an output: non-zero means the output plays nothing
    std::uint8_t status = 0;  // channel bits cleared: 0x90 note-on, 0xB0 control change
    std::uint8_t data1 = 0;   // note or controller number
    std::uint8_t data2 = 0;   // velocity or controller value
};

// Input side of a rule. message.count tells how deep the rule matches: 1 on the status,
// 2 on status and data 1, 3 on all three bytes.
struct FilterIn {
    std::vector<std::string> setNames;
    std::vector<std::string> clearNames;
    FilterMidiData message;
};

// Output side of a rule: `message` is produced when every condition name is present.
struct FilterOut {
    std::vector<std::string> conditionNames;
    FilterMidiData message;
};

namespace detail {
// Rules as the audio thread runs them: state names turned into bits when the rule is added.
struct CompiledIn {
    std::uint64_t setBits = 0;
    std::uint64_t clearBits = 0;
};
struct CompiledOut {
    std::uint64_t conditionBits = 0;
    FilterMidiData message;
};
struct FilterNode {
    std::vector<CompiledIn> ins;
    std::vector<CompiledOut> outs;
};
} // namespace detail

struct Data2Filter : detail::FilterNode {};
struct Data1Filter : detail::FilterNode {
    std::unique_ptr<std::array<std::unique_ptr<Data2Filter>, 256>> data2; // by data 2, made on demand
};
struct StatusFilter : detail::FilterNode {
    std::unique_ptr<std::array<std::unique_ptr<Data1Filter>, 256>> data1; // by data 1, made on demand
};

// A rule table for MIDI input: a small state machine whose inputs set and clear named
// states and whose outputs are produced only while all their named states are present.
// Rules sit in a tree indexed by status, data 1 and data 2, so a lookup is three direct
// indexings.
//
// Threads: addFilter runs on the thread that builds the engine, before any query; query
// runs on the audio thread only. The state lives in one 64-bit word, one bit per name.
class MidiFilter {
public:
    static constexpr int maxStateNames = 64;

    MidiFilter() = default;
    MidiFilter(const MidiFilter&) = delete;
    MidiFilter& operator=(const MidiFilter&) = delete;

    // Adds one rule; an input count of 0 or below adds nothing. Rules that share a node
    // keep the order in which they were added. Throws std::logic_error when the rule would
    // bring the number of distinct state names above maxStateNames.
    void addFilter(const FilterIn& in, const FilterOut& out);

    // Audio thread. Runs one message through the rules: picks the deepest node along
    // status -> data 1 -> data 2, applies all its inputs in order, then writes into
    // `outputs` (emptied first) the message of every output whose conditions all hold.
    // Returns the number of outputs written. With no node for the status, returns 0 and
    // leaves `outputs` alone. Never allocates: outputs go only into the capacity reserved
    // beforehand; reserve maxOutputCount() and none is ever dropped.
    int query(const FilterMidiData& message, std::vector<FilterMidiData>& outputs) noexcept;

    // Any thread once the rules are in place. Whether a query of `message` would set or clear a
    // state: false where no node matches or the node's inputs name no state.
    bool movesState(const FilterMidiData& message) const noexcept;

    // The longest output list of any node: the capacity a query may need.
    std::size_t maxOutputCount() const noexcept { return maxOutputCount_; }

    // Whether the named state is present. Not for the audio thread (compares strings).
    bool hasState(const std::string& name) const;

private:
    std::uint64_t bitsOf(const std::vector<std::string>& names);
    const detail::FilterNode* findNode(const FilterMidiData& message) const noexcept;
    void processFilterIns(const std::vector<detail::CompiledIn>& ins) noexcept;
    int processFilterOuts(const std::vector<detail::CompiledOut>& outs,
                          std::vector<FilterMidiData>& outputs) const noexcept;

    std::uint64_t state_ = 0;
    std::vector<std::string> stateNames_; // bit i stands for stateNames_[i]
    std::unique_ptr<std::array<std::unique_ptr<StatusFilter>, 256>> statuses_;
    std::size_t maxOutputCount_ = 0;
};

} // namespace audio
} // namespace bn
