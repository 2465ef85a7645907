/*
 * Holds the process-wide state behind the test journal: the journal lines, the pointer-to-name
 * table used when printing arguments, and the one current FakeHost that the static callback
 * answers from. Each lives in a function-local static, so it is built on first use whatever the
 * static initialisation order.
 */
#include "TestJournal.h"

namespace testing_vst2 {

namespace {

std::map<const void*, std::string>& names()
{
    static std::map<const void*, std::string> table;
    return table;
}

// The newest FakeHost replaces the old one in this slot, and destroying any FakeHost empties the
// slot.
FakeHost*& currentHost()
{
    static FakeHost* host = nullptr;
    return host;
}

} // namespace

std::vector<std::string>& journal()
{
    static std::vector<std::string> lines;
    return lines;
}

void nameOf(const void* pointer, const std::string& name)
{
    names()[pointer] = name;
}

std::string describe(const void* pointer)
{
    if (!pointer)
        return "null";
    const auto found = names().find(pointer);
    return found == names().end() ? "unnamed" : found->second;
}

void clearNames()
{
    names().clear();
}

FakeHost::FakeHost()
{
    currentHost() = this;
}

FakeHost::~FakeHost()
{
    currentHost() = nullptr;
}

// The call is journaled even when no host exists, and in that case every opcode answers 0.
intptr_t FakeHost::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    journal().push_back("host " + std::to_string(opcode) + callText("", static_cast<const void*>(effect), index, value,
                                                                      static_cast<const void*>(ptr), opt));
    FakeHost* host = currentHost();
    if (!host)
        return 0;
    const auto found = host->answers_.find(opcode);
    return found == host->answers_.end() ? 0 : found->second;
}

} // namespace testing_vst2
