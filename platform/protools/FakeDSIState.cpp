// The DSI part of the control library: the records a test hands the fake DSI, its call log and
// its answers.

#include "ProToolsFake.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

// DSIState holds the test's list heads, which are borrowed and never freed here, along with the
// call log, the results and values set per entry index, the hook, and the shells made by
// ProToolsFakeNewShell, which it owns.
struct DSIState {
    ProToolsFakeCard* cards = nullptr;
    ProToolsFakeDSP* dsps = nullptr;
    ProToolsFakeShell* shells = nullptr;
    std::vector<ProToolsFakeDSICall> calls;
    std::map<int32_t, int32_t> results;
    std::map<int32_t, int32_t> values;
    void (*hook)(int32_t) = nullptr;
    std::set<ProToolsFakeShell*> made;
};

std::mutex dsiMutex;

// A function-local static, so the state is built on first use.
DSIState& dsi()
{
    static DSIState state;
    return state;
}

} // namespace

// Called by ProToolsFakeReset.
void ProToolsFakeResetDSI()
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    // Shells still alive are deleted before the state is replaced, so a reset leaves no made shell
    // and forgets the lists, log, results, values and hook.
    for (ProToolsFakeShell* shell : dsi().made)
        delete shell;
    dsi() = DSIState();
}

extern "C" void ProToolsFakeSetDSIRecords(ProToolsFakeCard* cards, ProToolsFakeDSP* dsps, ProToolsFakeShell* shells)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    dsi().cards = cards;
    dsi().dsps = dsps;
    dsi().shells = shells;
}

extern "C" void ProToolsFakeGetDSIRecords(ProToolsFakeCard** cards, ProToolsFakeDSP** dsps, ProToolsFakeShell** shells)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    *cards = dsi().cards;
    *dsps = dsi().dsps;
    *shells = dsi().shells;
}

extern "C" int32_t ProToolsFakeDSICallCount(void)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    return int32_t(dsi().calls.size());
}

extern "C" int32_t ProToolsFakeGetDSICall(int32_t index, ProToolsFakeDSICall* call)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    // An index outside the log answers -1 and leaves *call untouched.
    if (index < 0 || size_t(index) >= dsi().calls.size())
        return -1;
    *call = dsi().calls[size_t(index)];
    return 0;
}

extern "C" void ProToolsFakeClearDSICalls(void)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    dsi().calls.clear();
}

extern "C" void ProToolsFakeSetDSIResult(int32_t entry, int32_t result)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    dsi().results[entry] = result;
}

extern "C" void ProToolsFakeSetDSIValue(int32_t entry, int32_t value)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    dsi().values[entry] = value;
}

extern "C" void ProToolsFakeSetDSIHook(void (*hook)(int32_t entry))
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    dsi().hook = hook;
}

extern "C" int32_t ProToolsFakeShellsLive(void)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    return int32_t(dsi().made.size());
}

// The call is logged and the hook is read under the lock, but the hook runs after the lock is
// released, so it can call these functions, for example to set a value, without blocking on the
// non-recursive mutex.
extern "C" int32_t ProToolsFakeDSICall4(int32_t entry, intptr_t a, intptr_t b, intptr_t c, intptr_t d)
{
    void (*hook)(int32_t) = nullptr;
    int32_t result = 0;
    {
        std::lock_guard<std::mutex> lock(dsiMutex);
        dsi().calls.push_back({entry, {a, b, c, d}});
        hook = dsi().hook;
        auto found = dsi().results.find(entry);
        // A result set for the entry wins; otherwise the generic result is used.
        result = found != dsi().results.end() ? found->second : ProToolsFakeGenericResult();
    }
    if (hook != nullptr)
        hook(entry);
    return result;
}

extern "C" int32_t ProToolsFakeDSIValue(int32_t entry)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    auto found = dsi().values.find(entry);
    // An entry with no value set reads 0.
    return found != dsi().values.end() ? found->second : 0;
}

extern "C" ProToolsFakeShell* ProToolsFakeNewShell(void)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    auto* shell = new ProToolsFakeShell{};
    dsi().made.insert(shell);
    return shell;
}

extern "C" int32_t ProToolsFakeDeleteShell(ProToolsFakeShell* shell)
{
    std::lock_guard<std::mutex> lock(dsiMutex);
    // Only shells from ProToolsFakeNewShell are deleted; any other pointer, or one deleted
    // already, answers -1 and is left alone.
    if (dsi().made.erase(shell) == 0)
        return -1;
    delete shell;
    return 0;
}
