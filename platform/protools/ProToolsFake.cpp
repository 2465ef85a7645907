/*
 * Holds one process-wide record behind the fake Pro Tools frameworks: what each fake entry should
 * answer, and what each entry was asked. Setters store the scripted answers. The entries
 * themselves (gestalt, sections, objects, the message service, the connection entries and direct
 * MIDI) count or record each call and return the stored answer. Getters read the records back for
 * a test. All of this lives in one lazily built State reached through state() and guarded by
 * stateMutex. The exceptions are the transport values, which are atomics read without the lock,
 * and each section's own mutex, which is locked outside stateMutex. ProToolsFakeReset frees the
 * live sections and objects and rebuilds State, so a test calls it between cases.
 */
#include "ProToolsFake.h"

#include "MidiHostTypes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// One scripted gestalt: answer is written out only when result is 0, and a non-zero result is
// returned to the caller as the failure.
struct Gestalt {
    intptr_t answer;
    int32_t result;
};

// A critical section. The mutex is recursive, so the thread holding it can enter again at once.
// held counts enters not yet left, which lets ProToolsFakeLeaveSection refuse an unbalanced leave
// and lets ProToolsFakeSectionsHeld sum the levels.
struct Section {
    std::recursive_mutex mutex;
    int32_t held = 0;
};

// Everything a reset discards. ProToolsFakeReset replaces it whole by assigning a fresh State, so
// every default here is also the post-reset value.
struct State {
    std::map<uint32_t, Gestalt> gestalts;
    int32_t ficMainResult = 0;
    int32_t initSADriverResult = 0;
    uint8_t alive = 1;
    bool createSectionFails = false;
    int32_t genericResult = 0;
    void* dspManager = nullptr;
    ProToolsFakeCounts counts{};
    // The live pointers handed out. Delete, enter and leave look the pointer up here first, which
    // is how an unknown or already-deleted pointer answers -1 instead of being touched.
    std::set<Section*> sections;
    // Objects are heap ints only so that each one has a distinct address to act as its handle.
    std::set<int*> objects;
    // The message service.
    std::map<std::pair<int32_t, std::string>, int32_t> names{{{0, ""}, 1}};
    // Ids from ProToolsFakeReserveName start here and only grow, so a freed id is never handed out
    // again. The root's empty name keeps the id 1 given by the initializer above.
    int32_t nextNameId = 100;
    // Listener records are kept in creation order, keyed by their object pointer, with at most one
    // per object; ProToolsFakeGetListener indexes this vector directly.
    std::vector<std::pair<void*, ProToolsFakeListener>> listeners;
    struct Token {
        std::vector<uint8_t> bytes;
        void* process;
        int32_t index;
    };
    // Tokens wait here until ProToolsFakeNextToken moves them to handedOut. The unique_ptr keeps
    // each byte buffer at a fixed address while the containers move, and that address is the token
    // the caller receives and later returns.
    std::deque<std::unique_ptr<Token>> queued;
    std::vector<std::unique_ptr<Token>> handedOut;
    int32_t tokensDone = 0;
    // Each dispatched message is stored as the bytes its size field covers.
    std::vector<std::vector<uint8_t>> sent;
    int32_t dispatchResult = 0;
    // The engine's connection entries.
    std::vector<ProToolsFakeCall> calls;
    std::map<int32_t, int32_t> entryResults;
    std::map<int32_t, std::pair<int32_t, int32_t>> failures;  // entry: (calls to go, result)
    // Direct MIDI.
    int32_t midiHighest = 7;
    uint8_t midiGives = 1;
    int32_t midiNodeResult = 0;
    // Handed to the client inside the MIDI interface by address. A later ProToolsFakeSetMIDIEvents
    // is therefore seen without registering again, and the reset's assignment keeps the same
    // array.
    SFicMIDIEventBlock eventTable[18]{};
    std::vector<ProToolsFakeMIDICall> midiCalls;
    std::vector<ProToolsFakeMIDIRegistration> registrations;
    int32_t unregistrations = 0;
};

// Guards the counts and the tables: the sections may be entered from any thread.
std::mutex stateMutex;

// What the transport operations answer. A plug-in asks them on its audio thread every block, so
// they read without the state's lock; each value is read whole, and a test sets them between
// blocks.
struct Transport {
    // Reset restores these three defaults separately, because Transport is not part of State.
    std::atomic<double> tempo{120.0};
    std::atomic<uint8_t> playing{0};
    std::atomic<int64_t> position{0};
};
Transport transport;

// The function-local static builds the state on first use. The lambda seeds the one default
// gestalt, which ProToolsFakeReset must seed again because assigning State() drops it.
State& state()
{
    static State s = [] {
        State fresh;
        fresh.gestalts[0x73647368u] = {1, 0};  // 'sdsh'
        return fresh;
    }();
    return s;
}

// Answered for any selector that has no entry in the gestalt table.
constexpr int32_t gestaltUnknown = -5551;

} // namespace

void ProToolsFakeResetDSI();

extern "C" void ProToolsFakeReset(void)
{
    // The DSI side is reset first, before stateMutex is taken, so it never runs while this lock is
    // held.
    ProToolsFakeResetDSI();
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    // Sections and objects are raw allocations tracked only by these sets. They are freed here
    // before the assignment below drops the sets.
    for (Section* section : s.sections)
        delete section;
    for (int* object : s.objects)
        delete object;
    s = State();
    s.gestalts[0x73647368u] = {1, 0};
    // The transport is outside State, so the assignment above does not reset it.
    transport.tempo.store(120.0);
    transport.playing.store(0);
    transport.position.store(0);
}

extern "C" void ProToolsFakeSetGestalt(uint32_t selector, intptr_t answer, int32_t result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    // Replaces any earlier script for the same selector.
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
    // Any non-zero byte means fail.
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
    // Copies a snapshot of the counts as they stand under the lock.
    std::lock_guard<std::mutex> lock(stateMutex);
    *counts = state().counts;
}

// Sums the levels over every live section. For example, one section entered twice and another
// entered once gives 3.
extern "C" int32_t ProToolsFakeSectionsHeld(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    int32_t held = 0;
    for (Section* section : state().sections)
        held += section->held;
    return held;
}

// Every call is counted, including unknown selectors. On any non-zero result answer is left
// untouched. For example, after ProToolsFakeSetGestalt(x, 5, -50), a call for x returns -50 and
// writes nothing.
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
    // The int's value is never read; only its address matters.
    int* object = new int(0);
    state().objects.insert(object);
    ++state().counts.objectsCreated;
    return object;
}

// An unknown pointer, including a second delete of the same one, answers -1 and changes no count.
extern "C" int32_t ProToolsFakeDeleteObject(void* object)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    auto found = state().objects.find(static_cast<int*>(object));
    if (found == state().objects.end())
        return -1;
    delete *found;
    state().objects.erase(found);
    ++state().counts.objectsDeleted;
    // The deleted object's listener record goes too, which is why the listener getters see only
    // live listeners. The loop can stop at the first match because there is at most one record per
    // object.
    auto& listeners = state().listeners;
    for (auto at = listeners.begin(); at != listeners.end(); ++at)
        if (at->first == object) {
            listeners.erase(at);
            break;
        }
    return 0;
}

extern "C" void* ProToolsFakeCreateSection(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    // A scripted failure answers null and counts nothing.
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

// The section is found under stateMutex, and that lock is dropped before the section's own mutex
// is locked. Blocking on a section held by another thread while still holding stateMutex would
// stall every other fake call, including the leave that would release it.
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
    // Blocks while another thread holds the section. Because the mutex is recursive, the holding
    // thread itself passes straight through.
    s->mutex.lock();
    // stateMutex is retaken only after the section is owned, to bump the level and the count.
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
    // The level drops before the unlock, so ProToolsFakeSectionsHeld never counts a section that
    // another thread may already be entering.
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

// Only counts the call; it always answers 0.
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

// ---- The control-surface message service ----

namespace {

constexpr int32_t noSuchName = -1;
constexpr int32_t noToken = -1;
// Caps a dispatched message's copy, whatever its size field claims.
constexpr size_t maxMessage = 512;

// Reads the 16-bit size at byte 36 in host byte order. For example, a field of 600 yields 512, and
// a field of 40 yields 40.
size_t messageSize(const uint8_t* message)
{
    uint16_t size;
    std::memcpy(&size, message + 36, sizeof size);
    return std::min<size_t>(size, maxMessage);
}

} // namespace

// Test-side lookup. Here 0 means not reserved; reserved names get 1 (the root's empty name) or ids
// from 100 up.
extern "C" int32_t ProToolsFakeNameId(int32_t parent, const char* name)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    auto found = state().names.find({parent, name});
    return found == state().names.end() ? 0 : found->second;
}

extern "C" int32_t ProToolsFakeNamesReserved(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    // The root's empty name is always in the map and is not counted.
    return int32_t(state().names.size()) - 1;
}

extern "C" int32_t ProToolsFakeListenerCount(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return int32_t(state().listeners.size());
}

extern "C" int32_t ProToolsFakeGetListener(int32_t index, ProToolsFakeListener* listener)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (index < 0 || size_t(index) >= state().listeners.size())
        return -1;
    *listener = state().listeners[size_t(index)].second;
    return 0;
}

// Copies exactly size bytes, whatever the size field inside the message says. The copy is what
// ProToolsFakeNextToken later hands out.
extern "C" void ProToolsFakeQueueToken(const void* message, int32_t size, void* process, int32_t index)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    auto token = std::make_unique<State::Token>();
    const auto* bytes = static_cast<const uint8_t*>(message);
    token->bytes.assign(bytes, bytes + size);
    token->process = process;
    token->index = index;
    state().queued.push_back(std::move(token));
}

extern "C" int32_t ProToolsFakeTokensQueued(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return int32_t(state().queued.size());
}

extern "C" int32_t ProToolsFakeTokensDone(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return state().tokensDone;
}

extern "C" int32_t ProToolsFakeSentCount(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return int32_t(state().sent.size());
}

// room of 0 or less copies nothing. The full size is answered regardless, so the caller can detect
// truncation. For example, a 40-byte message with room 16 copies 16 bytes and answers 40.
extern "C" int32_t ProToolsFakeGetSent(int32_t index, uint8_t* bytes, int32_t room)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (index < 0 || size_t(index) >= state().sent.size())
        return -1;
    const std::vector<uint8_t>& message = state().sent[size_t(index)];
    std::memcpy(bytes, message.data(), std::min<size_t>(message.size(), size_t(std::max(room, 0))));
    return int32_t(message.size());
}

extern "C" void ProToolsFakeClearSent(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().sent.clear();
}

extern "C" void ProToolsFakeSetDispatchResult(int32_t result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().dispatchResult = result;
}

// A null name counts as the empty name. operator[] inserts a new name with slot 0, which then
// takes the next id. Reserving an existing name answers its old id and consumes none; for example,
// the empty name under parent 0 answers 1.
extern "C" int32_t ProToolsFakeReserveName(void*, int32_t parent, const char* name, int32_t* id)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    int32_t& slot = s.names[{parent, name == nullptr ? "" : name}];
    if (slot == 0)
        slot = s.nextNameId++;
    if (id != nullptr)
        *id = slot;
    return 0;
}

// The scan goes by id because the map is keyed by name. Id 1, the root's empty name, is never
// removed and answers noSuchName just like an unknown id.
extern "C" int32_t ProToolsFakeFreeName(void*, int32_t id)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    auto& names = state().names;
    for (auto at = names.begin(); at != names.end(); ++at)
        if (at->second == id && id != 1) {
            names.erase(at);
            return 0;
        }
    return noSuchName;
}

extern "C" int32_t ProToolsFakeGetNameId(void*, int32_t parent, const char* name, int32_t* id)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    auto found = state().names.find({parent, name == nullptr ? "" : name});
    if (found == state().names.end())
        return noSuchName;
    if (id != nullptr)
        *id = found->second;
    return 0;
}

// Only objects made by ProToolsFakeNewObject can be listeners. The first field set on one creates
// its record with every field zero; this happens before the field number is checked.
extern "C" int32_t ProToolsFakeSetListenerField(void* listener, int32_t field, intptr_t value, intptr_t extra)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    if (s.objects.count(static_cast<int*>(listener)) == 0)
        return -1;
    ProToolsFakeListener* found = nullptr;
    for (auto& entry : s.listeners)
        if (entry.first == listener)
            found = &entry.second;
    if (found == nullptr) {
        s.listeners.push_back({listener, ProToolsFakeListener{}});
        found = &s.listeners.back().second;
    }
    switch (field) {
    case 0: found->nameId = int32_t(value); break;
    case 1: found->type = uint32_t(value); break;
    case 2: found->subtype = uint32_t(value); break;
    case 3: found->goal = int32_t(value); break;
    case 4: found->critical = int32_t(value); break;
    case 5: found->latest = int32_t(value); break;
    case 6: found->task = reinterpret_cast<void*>(value); break;
    // The task value is a pair: value is the process and extra is the index.
    case 7:
        found->taskProcess = reinterpret_cast<void*>(value);
        found->taskIndex = int32_t(extra);
        break;
    case 8: found->protocol = uint32_t(value); break;
    case 9: found->manufacturer = uint32_t(value); break;
    default: return -1;
    }
    return 0;
}

// Records only as many bytes as the message's size field gives, capped at 512, then answers the
// scripted dispatch result.
extern "C" int32_t ProToolsFakeDispatch(void*, const void* message)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    const auto* bytes = static_cast<const uint8_t*>(message);
    state().sent.emplace_back(bytes, bytes + messageSize(bytes));
    return state().dispatchResult;
}

// Hands out tokens first in, first out. The token pointer is the address of the copied bytes,
// which stay owned here in handedOut until ProToolsFakeDoneWithToken.
extern "C" int32_t ProToolsFakeNextToken(void*, void** token, void** process, int32_t* index)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    if (s.queued.empty())
        return noToken;
    std::unique_ptr<State::Token> next = std::move(s.queued.front());
    s.queued.pop_front();
    *token = next->bytes.data();
    *process = next->process;
    *index = next->index;
    s.handedOut.push_back(std::move(next));
    return 0;
}

// The token is matched by that address. An unknown or already returned token answers -1 and leaves
// tokensDone unchanged.
extern "C" int32_t ProToolsFakeDoneWithToken(void*, void* token)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    auto& out = state().handedOut;
    for (auto at = out.begin(); at != out.end(); ++at)
        if ((*at)->bytes.data() == token) {
            out.erase(at);
            ++state().tokensDone;
            return 0;
        }
    return -1;
}

// ---- The engine's connection entries ----

extern "C" int32_t ProToolsFakeConnectionCall(int32_t entry, intptr_t a, intptr_t b, intptr_t c, intptr_t d)
{
    // The call is logged before its answer is chosen, so failing calls appear in the log too.
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    ProToolsFakeCall call{entry, {a, b, c, d}, 0};
    // For the plug-in spec entry, d points at the spec. Bytes 12 to 15 are its fourth 32-bit word,
    // which is copied as the identity.
    if (entry == kFakeCreatePlugInSpec && d != 0)
        std::memcpy(&call.identity, reinterpret_cast<const uint8_t*>(d) + 12, sizeof call.identity);
    s.calls.push_back(call);
    auto failure = s.failures.find(entry);
    // A scheduled failure counts down on each call of its entry and fires once, then is removed.
    // For example, ProToolsFakeFailCall(2, 3, -9) lets two calls answer normally, makes the third
    // answer -9, and later calls answer the entry's set result again.
    if (failure != s.failures.end() && --failure->second.first == 0) {
        int32_t result = failure->second.second;
        s.failures.erase(failure);
        return result;
    }
    auto result = s.entryResults.find(entry);
    return result != s.entryResults.end() ? result->second : 0;
}

extern "C" int32_t ProToolsFakeCallCount(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return int32_t(state().calls.size());
}

extern "C" int32_t ProToolsFakeGetCall(int32_t index, ProToolsFakeCall* call)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    const State& s = state();
    if (index < 0 || size_t(index) >= s.calls.size() || call == nullptr)
        return -1;
    *call = s.calls[size_t(index)];
    return 0;
}

extern "C" void ProToolsFakeClearCalls(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().calls.clear();
}

extern "C" void ProToolsFakeSetEntryResult(int32_t entry, int32_t result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().entryResults[entry] = result;
}

// Replaces any failure still pending for the same entry.
extern "C" void ProToolsFakeFailCall(int32_t entry, int32_t n, int32_t result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().failures[entry] = {n, result};
}

// ---- Direct MIDI ----

namespace {

// The caller must already hold stateMutex. strncpy stops one byte short, and the {} initializer
// zeroed the buffer, so a long name is cut to 127 characters and stays terminated.
void recordMIDI(int32_t operation, int32_t slot, int32_t value, int32_t extra, const char* name)
{
    ProToolsFakeMIDICall call{operation, slot, value, extra, {}};
    if (name != nullptr)
        std::strncpy(call.name, name, sizeof call.name - 1);
    state().midiCalls.push_back(call);
}

// The kind 1 registration below records operation 3 the same way, with slot 0 and no name. Both
// answer the scripted node result.
int32_t registerNode(SFicMIDIInterface*, int32_t slot, const char* name, int32_t mask, int32_t extra)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    recordMIDI(0, slot, mask, extra, name);
    return state().midiNodeResult;
}

int32_t registerKind1(SFicMIDIInterface*, int32_t mask)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    recordMIDI(3, 0, mask, 0, nullptr);
    return state().midiNodeResult;
}

int32_t detachNode(SFicMIDIInterface*, int32_t slot)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    recordMIDI(6, slot, 0, 0, nullptr);
    return 0;
}

int32_t setNodeName(SFicMIDIInterface*, int32_t slot, const char* name)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    recordMIDI(9, slot, 0, 0, name);
    return 0;
}

// The transport operations (10, 12, 22): audio thread, nothing recorded.
int32_t getTempo(SFicMIDIInterface*, double* tempo)
{
    *tempo = transport.tempo.load(std::memory_order_relaxed);
    return 0;
}

int32_t getPlayState(SFicMIDIInterface*, uint8_t* playing)
{
    *playing = transport.playing.load(std::memory_order_relaxed);
    return 0;
}

int32_t setNodeFlag(SFicMIDIInterface*, int32_t slot, uint8_t flag)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    recordMIDI(14, slot, flag, 0, nullptr);
    return 0;
}

int32_t getPosition(SFicMIDIInterface*, int64_t* position)
{
    *position = transport.position.load(std::memory_order_relaxed);
    return 0;
}

// Slots not set here stay null. The static table is refilled with the same pointers on each call,
// so every registration receives the same address.
void* const* midiOperations()
{
    static void* table[kFicMIDIOperationCount] = {};
    table[0] = reinterpret_cast<void*>(&registerNode);
    table[3] = reinterpret_cast<void*>(&registerKind1);
    table[6] = reinterpret_cast<void*>(&detachNode);
    table[9] = reinterpret_cast<void*>(&setNodeName);
    table[10] = reinterpret_cast<void*>(&getTempo);
    table[12] = reinterpret_cast<void*>(&getPlayState);
    table[14] = reinterpret_cast<void*>(&setNodeFlag);
    table[22] = reinterpret_cast<void*>(&getPosition);
    return table;
}

// A single interface shared by every client that is given one.
SFicMIDIInterface midiInterface;

} // namespace

extern "C" int32_t ProToolsFakeRegisterDirectMIDIClient(int32_t version, void* connection, const void* spec,
                                                         void* client)
{
    // Every attempt is counted and logged, along with the 13 spec words, before the version check,
    // so rejected attempts also appear in the registration log.
    std::lock_guard<std::mutex> lock(stateMutex);
    State& s = state();
    ++s.counts.midiClientsRegistered;
    ProToolsFakeMIDIRegistration registration{};
    registration.version = version;
    registration.connection = connection;
    registration.client = client;
    if (spec != nullptr)
        std::memcpy(registration.spec, spec, sizeof registration.spec);
    s.registrations.push_back(registration);
    // For example, with highest 7, a request for version 8 answers -1 and the connection is left
    // untouched.
    if (version > s.midiHighest)
        return -1;
    // With gives off or a null connection, the call still answers 0 but writes no interface.
    if (s.midiGives != 0 && connection != nullptr) {
        midiInterface.operations = midiOperations();
        midiInterface.eventTable = s.eventTable;
        static_cast<SFicMIDIConnection*>(connection)->interface = &midiInterface;
    }
    return 0;
}

// Only counts; the connection argument is not examined.
extern "C" int32_t ProToolsFakeUnregisterDirectMIDIClient(void*)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    ++state().unregistrations;
    return 0;
}

extern "C" void ProToolsFakeSetMIDIHost(int32_t highest, uint8_t gives)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().midiHighest = highest;
    state().midiGives = gives;
}

extern "C" void ProToolsFakeSetMIDINodeResult(int32_t result)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    state().midiNodeResult = result;
}

extern "C" void ProToolsFakeSetMIDIEvents(int32_t entry, int32_t count, const void* events)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    // Entries outside 0 to 17 are ignored. The events pointer is stored as given, not copied.
    if (entry >= 0 && entry < 18)
        state().eventTable[entry] = SFicMIDIEventBlock{count, events};
}

// Each value is stored on its own without the lock. The values are meant to be set between blocks,
// so that a block reads one consistent set.
extern "C" void ProToolsFakeSetTransport(double tempo, uint8_t playing, int64_t position)
{
    transport.tempo.store(tempo, std::memory_order_relaxed);
    transport.playing.store(playing, std::memory_order_relaxed);
    transport.position.store(position, std::memory_order_relaxed);
}

extern "C" int32_t ProToolsFakeMIDICallCount(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return int32_t(state().midiCalls.size());
}

extern "C" int32_t ProToolsFakeGetMIDICall(int32_t index, ProToolsFakeMIDICall* call)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    const State& s = state();
    if (index < 0 || size_t(index) >= s.midiCalls.size() || call == nullptr)
        return -1;
    *call = s.midiCalls[size_t(index)];
    return 0;
}

extern "C" int32_t ProToolsFakeMIDIRegistrationCount(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return int32_t(state().registrations.size());
}

// Answers -1 for an index out of range.
extern "C" int32_t ProToolsFakeMIDIRegistrationVersion(int32_t index)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    const State& s = state();
    return index >= 0 && size_t(index) < s.registrations.size() ? s.registrations[size_t(index)].version : -1;
}

extern "C" int32_t ProToolsFakeGetMIDIRegistration(int32_t index, ProToolsFakeMIDIRegistration* registration)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    const State& s = state();
    if (index < 0 || size_t(index) >= s.registrations.size())
        return -1;
    *registration = s.registrations[size_t(index)];
    return 0;
}

extern "C" int32_t ProToolsFakeMIDIUnregistrations(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return state().unregistrations;
}
