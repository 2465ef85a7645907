#include "ProToolsFake.h"

#include <map>
#include <mutex>
#include <set>

namespace {

struct Gestalt {
    intptr_t answer;
    int32_t result;
};

struct Section {
    std::recursive_mutex mutex;
    int32_t held = 0;
};

struct State {
    std::map<uint32_t, Gestalt> gestalts;
    int32_t ficMainResult = 0;
    int32_t initSADriverResult = 0;
    uint8_t alive = 1;
    bool createSectionFails = false;
    int32_t genericResult = 0;
    void* dspManager = nullptr;
    ProToolsFakeCounts counts{};
    std::set<Section*> sections;
    std::set<int*> objects;
};

// Guards the counts and the tables: the sections may be entered from any thread.
std::mutex stateMutex;

State& state()
{
    static State s = [] {
        State fresh;
        fresh.gestalts[0x73647368u] = {1, 0};  // 'sdsh'
        return fresh;
    }();
    return s;
}

constexpr int32_t gestaltUnknown = -5551;

} // namespace

extern "C" void ProToolsFakeReset(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    for (Section* section : s.sections)
        delete section;
    for (int* object : s.objects)
        delete object;
    s = State();
    s.gestalts[0x73647368u] = {1, 0};
}

extern "C" void ProToolsFakeSetGestalt(uint32_t selector, intptr_t answer, int32_t result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().gestalts[selector] = {answer, result};
}

extern "C" void ProToolsFakeSetFicMainResult(int32_t result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().ficMainResult = result;
}

extern "C" void ProToolsFakeSetInitSADriverResult(int32_t result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().initSADriverResult = result;
}

extern "C" void ProToolsFakeSetIsAlive(uint8_t alive)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().alive = alive;
}

extern "C" void ProToolsFakeSetCreateSectionFails(uint8_t fails)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().createSectionFails = fails != 0;
}

extern "C" void ProToolsFakeSetGenericResult(int32_t result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().genericResult = result;
}

extern "C" void ProToolsFakeSetDSPManager(void* manager)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().dspManager = manager;
}

extern "C" void ProToolsFakeGetCounts(ProToolsFakeCounts* counts)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    *counts = state().counts;
}

extern "C" int32_t ProToolsFakeSectionsHeld(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    int32_t held = 0;
    for (Section* section : state().sections)
        held += section->held;
    return held;
}

extern "C" int32_t ProToolsFakeGestalt(uint32_t selector, intptr_t* answer)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    ++s.counts.gestaltCalls;
    auto found = s.gestalts.find(selector);
    if (found == s.gestalts.end())
        return gestaltUnknown;
    if (found->second.result == 0 && answer != nullptr)
        *answer = found->second.answer;
    return found->second.result;
}

extern "C" int32_t ProToolsFakeFicMain(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    ++state().counts.ficMainCalls;
    return state().ficMainResult;
}

extern "C" int32_t ProToolsFakeInitSADriver(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    ++state().counts.initSADriverCalls;
    return state().initSADriverResult;
}

extern "C" uint8_t ProToolsFakeIsAlive(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return state().alive;
}

extern "C" void* ProToolsFakeNewObject(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    int* object = new int(0);
    state().objects.insert(object);
    ++state().counts.objectsCreated;
    return object;
}

extern "C" int32_t ProToolsFakeDeleteObject(void* object)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    auto found = state().objects.find(static_cast<int*>(object));
    if (found == state().objects.end())
        return -1;
    delete *found;
    state().objects.erase(found);
    ++state().counts.objectsDeleted;
    return 0;
}

extern "C" void* ProToolsFakeCreateSection(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (state().createSectionFails)
        return nullptr;
    auto* section = new Section;
    state().sections.insert(section);
    ++state().counts.sectionsCreated;
    return section;
}

extern "C" int32_t ProToolsFakeDeleteSection(void* section)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    auto found = state().sections.find(static_cast<Section*>(section));
    if (found == state().sections.end())
        return -1;
    delete *found;
    state().sections.erase(found);
    ++state().counts.sectionsDeleted;
    return 0;
}

extern "C" int32_t ProToolsFakeEnterSection(void* section)
{
    Section* s = nullptr;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        auto found = state().sections.find(static_cast<Section*>(section));
        if (found == state().sections.end())
            return -1;
        s = *found;
    }
    s->mutex.lock();
    std::lock_guard<std::mutex> lock(stateMutex);
    ++s->held;
    ++state().counts.sectionEnters;
    return 0;
}

extern "C" int32_t ProToolsFakeLeaveSection(void* section)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    auto found = state().sections.find(static_cast<Section*>(section));
    if (found == state().sections.end() || (*found)->held == 0)
        return -1;  // leaving a section that is not held is refused, never undefined
    --(*found)->held;
    ++state().counts.sectionLeaves;
    (*found)->mutex.unlock();
    return 0;
}

extern "C" int32_t ProToolsFakeGenericResult(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return state().genericResult;
}

extern "C" int32_t ProToolsFakeRegisterMIDIClient(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    ++state().counts.midiClientsRegistered;
    return 0;
}

extern "C" int32_t ProToolsFakeIdle(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    ++state().counts.idleCalls;
    return 0;
}

extern "C" void* ProToolsFakeDSPManager(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return state().dspManager;
}
