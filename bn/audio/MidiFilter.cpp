/*
 * Builds and runs a MIDI rule tree. addFilter turns state names into bits and files each rule
 * under the node its input message reaches. query walks status, data 1 and data 2 to the deepest
 * node that exists, applies its set and clear inputs to the 64-bit state word, then copies out
 * every output whose condition bits all hold. Each 256-entry table is created only when a rule
 * first needs it, so a lookup on an unused byte stops at a null table.
 */
#include "MidiFilter.h"

#include <algorithm>
#include <stdexcept>

namespace bn {
namespace audio {

namespace {
// Creates the table and then the slot on first use, so only rule building allocates. The index is
// a byte, so it always lies inside the 256 entries.
template <typename Node>
Node& nodeAt(std::unique_ptr<std::array<std::unique_ptr<Node>, 256>>& table, std::uint8_t index)
{
    if (!table)
        table = std::make_unique<std::array<std::unique_ptr<Node>, 256>>();
    auto& slot = (*table)[index];
    if (!slot)
        slot = std::make_unique<Node>();
    return *slot;
}

template <typename Node>
const Node* findAt(const std::unique_ptr<std::array<std::unique_ptr<Node>, 256>>& table, std::uint8_t index) noexcept
{
    return table ? (*table)[index].get() : nullptr;
}
} // namespace

std::uint64_t MidiFilter::bitsOf(const std::vector<std::string>& names)
{
    std::uint64_t bits = 0;
    for (const auto& name : names) {
        auto it = std::find(stateNames_.begin(), stateNames_.end(), name);
        if (it == stateNames_.end()) {
            if (static_cast<int>(stateNames_.size()) == maxStateNames)
                throw std::logic_error("MidiFilter::addFilter: Too many state names : " + name);
            it = stateNames_.insert(stateNames_.end(), name);
        }
        // A name's bit is its position in stateNames_; the cap of 64 names keeps the shift below
        // 64.
        bits |= std::uint64_t(1) << (it - stateNames_.begin());
    }
    return bits;
}

void MidiFilter::addFilter(const FilterIn& in, const FilterOut& out)
{
    if (in.message.count <= 0)
        return;
    // Turn every name into its bit first, so a rule that fails leaves the tree unchanged.
    const std::size_t namesBefore = stateNames_.size();
    detail::CompiledIn compiledIn;
    detail::CompiledOut compiledOut;
    try {
        compiledIn.setBits = bitsOf(in.setNames);
        compiledIn.clearBits = bitsOf(in.clearNames);
        compiledOut.conditionBits = bitsOf(out.conditionNames);
    } catch (...) {
        // Drops the names this rule added before the throw, for example its set names when its
        // clear names overflow, so no name without a rule is left behind.
        stateNames_.resize(namesBefore);
        throw;
    }
    compiledOut.message = out.message;

    StatusFilter& status = nodeAt(statuses_, in.message.status);
    detail::FilterNode* node = &status;
    // A count of 1 files the rule on the status node, 2 one level down and 3 on the data 2 node.
    if (in.message.count >= 2) {
        Data1Filter& d1 = nodeAt(status.data1, in.message.data1);
        node = &d1;
        if (in.message.count >= 3)
            node = &nodeAt(d1.data2, in.message.data2);
    }
    node->ins.push_back(compiledIn);
    node->outs.push_back(compiledOut);
    // Tracks the longest output list of any node, which is the capacity query callers must
    // reserve.
    maxOutputCount_ = std::max(maxOutputCount_, node->outs.size());
}

const detail::FilterNode* MidiFilter::findNode(const FilterMidiData& message) const noexcept
{
    const StatusFilter* status = findAt(statuses_, message.status);
    if (!status)
        return nullptr;
    const Data1Filter* d1 = findAt(status->data1, message.data1);
    // A missing deeper level falls back to the shallower node. A count-2 rule for note 22
    // therefore also answers note 22 with any velocity.
    if (!d1)
        return status;
    const Data2Filter* d2 = findAt(d1->data2, message.data2);
    if (!d2)
        return d1;
    return d2;
}

void MidiFilter::processFilterIns(const std::vector<detail::CompiledIn>& ins) noexcept
{
    for (const auto& in : ins)
        state_ = (state_ | in.setBits) & ~in.clearBits;
}

int MidiFilter::processFilterOuts(const std::vector<detail::CompiledOut>& outs,
                                  std::vector<FilterMidiData>& outputs) const noexcept
{
    outputs.clear();
    for (const auto& out : outs) {
        // An output with no condition names has zero condition bits and always passes.
        if ((state_ & out.conditionBits) != out.conditionBits)
            continue;
        if (outputs.size() == outputs.capacity())
            break; // the caller reserved less than maxOutputCount(); never grow here
        outputs.push_back(out.message);
    }
    return static_cast<int>(outputs.size());
}

int MidiFilter::query(const FilterMidiData& message, std::vector<FilterMidiData>& outputs) noexcept
{
    const detail::FilterNode* node = findNode(message);
    if (!node)
        return 0;
    processFilterIns(node->ins);
    return processFilterOuts(node->outs, outputs);
}

bool MidiFilter::movesState(const FilterMidiData& message) const noexcept
{
    const detail::FilterNode* node = findNode(message);
    return node && std::any_of(node->ins.begin(), node->ins.end(),
                               [](const detail::CompiledIn& in) { return (in.setBits | in.clearBits) != 0; });
}

bool MidiFilter::hasState(const std::string& name) const
{
    const auto it = std::find(stateNames_.begin(), stateNames_.end(), name);
    // Parsed as (state_ >> position) & 1.
    return it != stateNames_.end() && (state_ >> (it - stateNames_.begin()) & 1u) != 0;
}

} // namespace audio
} // namespace bn
