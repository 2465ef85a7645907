#pragma once
// One timeline for a test: the probe plug-in, the recording editor and the fake host each add
// a line per call they receive, so a test checks what was called, with which arguments and in
// which order. Pointers appear by the names the test gave them ("buf", "record", ...).

#include "AEffect.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace testing_vst2 {

std::vector<std::string>& journal();
void nameOf(const void* pointer, const std::string& name);  // "null" is taken
std::string describe(const void* pointer);
void clearNames();

inline void appendArgument(std::ostringstream& out, bool value) { out << (value ? "true" : "false"); }
inline void appendArgument(std::ostringstream& out, double value) { out << value; }
inline void appendArgument(std::ostringstream& out, const void* pointer) { out << describe(pointer); }
template <typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>>>
void appendArgument(std::ostringstream& out, Integer value)
{
    out << static_cast<long long>(value);
}
inline void appendArgument(std::ostringstream& out, float value) { appendArgument(out, static_cast<double>(value)); }

// "name(a,b,c)"
template <typename... Args>
std::string callText(const char* name, Args... args)
{
    std::ostringstream out;
    out << name << '(';
    [[maybe_unused]] bool first = true;
    ((out << (first ? "" : ","), appendArgument(out, args), first = false), ...);
    out << ')';
    return out.str();
}

template <typename... Args>
void note(const char* name, Args... args)
{
    journal().push_back(callText(name, args...));
}

// Journals a call, then throws when asked to: how the probes fail inside a call.
template <typename... Args>
void noteOrThrow(bool throwing, const char* name, Args... args)
{
    note(name, args...);
    if (throwing)
        throw std::runtime_error(std::string("probe: ") + name);
}

// The host callback of a test: it answers every opcode with the answer set for it (0 by
// default) and adds "host <opcode>(effect,index,value,ptr,opt)" to the journal.
class FakeHost {
public:
    FakeHost();   // becomes the host that callback() reaches
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void answer(int32_t opcode, intptr_t result) { answers_[opcode] = result; }

private:
    std::map<int32_t, intptr_t> answers_;
};

} // namespace testing_vst2
