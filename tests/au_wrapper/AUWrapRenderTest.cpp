// The render path and the MIDI queue on the fixture plug-in, which writes pin number + 1 into
// each output pin (or copies its inputs) and notes every call.

#include "AUWrapComponent.h"
#include "ComponentManager.h"
#include "FixtureBundle.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Every operator new of this program counted while a test asks for it: the render path must make
// none.
namespace {
// Relaxed order is enough: the flag and the counter are only set and read on the test's own thread
// around the measured loops.
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocations{0};
} // namespace

// Counts a call only while countingAllocations is set, so setup and the gtest machinery outside
// the measured loops add nothing. A request for 0 bytes asks malloc for 1, because malloc(0) may
// return null, which would be taken as failure, and operator new must hand back a usable pointer.
// A null from malloc throws std::bad_alloc, as the standard operator new does.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (countingAllocations.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

// Not inlined: the compiler would otherwise pair the free below with the call sites' new and warn.
[[gnu::noinline]] void operator delete(void* block) noexcept
{
    // Blocks come from malloc in the operator new above, so every delete must go back through
    // free.
    std::free(block);
}

// The sized form is replaced too, so that a sized delete also reaches free and not the library's
// own deallocator.
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

using autest::FixtureBundle;
using namespace platform::component;
namespace fs = std::filesystem;

namespace {

// The same identity is given to every wrapped unit built in this file.
const aupreset::ComponentIdentity kIdentity{0x61756D75, 0x66697874, 0x54657374};

// Owns the fixture bundle and the wrapped unit built from it. unit is declared after fixture, so
// it is destroyed first, while the bundle it was made from still exists.
struct RenderUnit {
    // setUp runs after the default of 4 outputs is set, so a test can override it. The resource
    // files are written before the unit is made, so they exist while its constructor runs.
    explicit RenderUnit(const std::function<void(FixtureControl&)>& setUp = nullptr, const AWConfig& config = AWConfig{}, int32_t quirk = 0)
    {
        fixture = std::make_unique<FixtureBundle>();
        // With 2 buffers per bus, 4 output pins give buses 0 and 1: bus 0 holds pins 0 and 1, bus
        // 1 holds pins 2 and 3, as the first render test checks.
        fixture->control()->outputs = 4;
        if (setUp)
            setUp(*fixture->control());
        const std::string resources = fixture->folder() + "/Contents/Resources";
        fs::create_directories(resources);
        // Only the header row is written, so the table lists no parameters.
        testfiles::writeText(resources + "/AWParameters.txt", "Index\tName\tMinimum\tMaximum\tDisplay\tUnit\tDefault\n");
        testfiles::writeText(resources + "/AWFactoryPresets.txt", "");
        unit = std::make_unique<AUWrapComponent>(this, fixture->bundle(), config, kIdentity, "Test: Fixture", quirk);
        // Construction calls are forgotten, so count() sees only what the test itself caused.
        fixture->journal().clear();
    }
    FixtureControl& control() { return *fixture->control(); }
    // Counts the journal lines that equal line exactly, so "processReplacing(512)" does not match
    // a call with another frame count.
    long count(const std::string& line) { return std::count(fixture->journal().begin(), fixture->journal().end(), line); }

    std::unique_ptr<FixtureBundle> fixture;
    std::unique_ptr<AUWrapComponent> unit;
};

// Buffers of a list laid out as the host lays them out: the header, then more buffers.
Buffer* buffersOf(BufferList* list)
{
    // The array declared in BufferList runs past its own end into the room HostBuffers reserves
    // after the header.
    return list->buffers;
}

// A host's buffer list of up to 4 buffers, each with room for 4096 frames or none.
struct HostBuffers {
    // Each sample starts at -1.0f, so a test can tell written frames from untouched ones. A byte
    // size of 4096 * 4 is 16384 bytes, room for 4096 floats. With withData false, each buffer has
    // null data and size 0, which asks the unit to supply its own memory. count must not exceed 4,
    // the number of storage vectors.
    explicit HostBuffers(uint32_t count, bool withData = true)
    {
        get()->numberBuffers = count;
        for (uint32_t k = 0; k < count; ++k) {
            storage[k].assign(4096, -1.0f);
            buffersOf(get())[k] = Buffer{1, withData ? 4096u * 4 : 0u, withData ? storage[k].data() : nullptr};
        }
    }
    // The list is read in place from the raw bytes, the way a host hands it over.
    BufferList* get() { return reinterpret_cast<BufferList*>(bytes); }

    // One Buffer is inside BufferList and three more follow it, 4 in all. alignas keeps the cast
    // in get() correctly aligned.
    alignas(BufferList) unsigned char bytes[sizeof(BufferList) + 3 * sizeof(Buffer)] = {};
    std::vector<float> storage[4];
};

// Builds a time stamp carrying only a sample time and a flags value of 1; every other field is
// zero.
TimeStamp at(double sampleTime)
{
    TimeStamp stamp{};
    stamp.sampleTime = sampleTime;
    stamp.flags = 1;
    return stamp;
}

// flags defaults to null, which the bad-call cases also pass.
int32_t render(AUWrapComponent& unit, double sampleTime, uint32_t bus, uint32_t frames, BufferList* list, uint32_t* flags = nullptr)
{
    const TimeStamp stamp = at(sampleTime);
    return unit.render(flags, &stamp, bus, frames, list);
}

} // namespace

// Pulling two buses for one time stamp must reuse one plug-in run. The fixture writes pin + 1, so
// the four pins read 1, 2, 3 and 4 across the two buses.
TEST(AUWrapRender, BusesOfOneTimeStampRunThePlugInOnce)
{
    RenderUnit fixture;
    HostBuffers bus0(2), bus1(2);
    ASSERT_EQ(render(*fixture.unit, 0, 0, 512, bus0.get()), kNoErr);
    ASSERT_EQ(render(*fixture.unit, 0, 1, 512, bus1.get()), kNoErr);
    EXPECT_EQ(fixture.count("processReplacing(512)"), 1);
    const Buffer* b0 = buffersOf(bus0.get());
    const Buffer* b1 = buffersOf(bus1.get());
    for (std::size_t frame : {std::size_t(0), std::size_t(511)}) {
        EXPECT_EQ(static_cast<float*>(b0[0].data)[frame], 1.0f);
        EXPECT_EQ(static_cast<float*>(b0[1].data)[frame], 2.0f);
        EXPECT_EQ(static_cast<float*>(b1[0].data)[frame], 3.0f);
        EXPECT_EQ(static_cast<float*>(b1[1].data)[frame], 4.0f);
    }
    // Frame 512 keeps its starting -1.0f, which shows that a 512-frame render writes frames 0 to
    // 511 only.
    EXPECT_EQ(static_cast<float*>(b0[0].data)[512], -1.0f) << "only the frames asked for";
    // A new sample time, 512, runs the plug-in a second time.
    ASSERT_EQ(render(*fixture.unit, 512, 0, 512, bus0.get()), kNoErr);
    EXPECT_EQ(fixture.count("processReplacing(512)"), 2);
    // Reset forgets the last time stamp: the same one runs the plug-in again.
    ASSERT_EQ(render(*fixture.unit, 512, 0, 512, bus0.get()), kNoErr);
    EXPECT_EQ(fixture.count("processReplacing(512)"), 2);
    // After reset the unit no longer remembers stamp 512, so the next render at 512 runs the
    // plug-in again and the count rises to 3.
    fixture.unit->reset(kScopeGlobal, 0);
    ASSERT_EQ(render(*fixture.unit, 512, 0, 512, bus0.get()), kNoErr);
    EXPECT_EQ(fixture.count("processReplacing(512)"), 3);
}

namespace {

// Each callback records its name and the flags value it was given, so a test can check both the
// order of the calls and the pre and post flags.
struct Notes {
    std::vector<std::string> calls;
    static int32_t first(void* refCon, uint32_t* flags, const TimeStamp*, uint32_t, uint32_t, BufferList*)
    {
        static_cast<Notes*>(refCon)->calls.push_back("first " + std::to_string(*flags));
        return kNoErr;
    }
    static int32_t second(void* refCon, uint32_t* flags, const TimeStamp*, uint32_t, uint32_t, BufferList*)
    {
        static_cast<Notes*>(refCon)->calls.push_back("second " + std::to_string(*flags));
        return kNoErr;
    }
};

} // namespace

// Every case must be refused with kParamErr before the plug-in runs or any notification fires.
// Frames: 4097 is one more than the 4096-frame slice. Bus 2 lies past buses 0 and 1. A
// three-buffer list does not fit a 2-channel bus. A buffer of 511 frames is one short of the 512
// asked for.
TEST(AUWrapRender, BadCallsAnswerMinus50BeforeAnyNotification)
{
    RenderUnit fixture;
    Notes notes;
    fixture.unit->addRenderNotify(reinterpret_cast<void*>(&Notes::first), &notes);
    HostBuffers good(2), three(3);
    HostBuffers small(2);
    buffersOf(small.get())[1].dataByteSize = 511 * 4;
    const TimeStamp stamp = at(0);
    struct BadCase {
        const char* name;
        const TimeStamp* stamp;
        uint32_t bus, frames;
        BufferList* list;
    };
    const BadCase cases[] = {
        {"frames above the slice", &stamp, 0, 4097, good.get()}, {"no list", &stamp, 0, 512, nullptr},
        {"no time stamp", nullptr, 0, 512, good.get()},          {"a bus past the last", &stamp, 2, 512, good.get()},
        {"more buffers than channels", &stamp, 0, 512, three.get()}, {"a buffer too small", &stamp, 0, 512, small.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixture.unit->render(nullptr, c.stamp, c.bus, c.frames, c.list), kParamErr);
    }
    EXPECT_TRUE(notes.calls.empty());
    EXPECT_EQ(fixture.count("processReplacing(512)"), 0);
    // Buffer 0 still has its size and its -1.0f: the list is checked as a whole before any buffer
    // is filled.
    EXPECT_EQ(buffersOf(small.get())[0].dataByteSize, 4096u * 4) << "nothing written";
    EXPECT_EQ(static_cast<float*>(buffersOf(small.get())[0].data)[0], -1.0f);
}

// The callback added last runs first, both before and after the render. 65540 is the host's
// 0x10000 plus 4, and 65544 is 0x10000 plus 8, so each callback sees the host's flag with one
// extra bit that differs before and after. The caller's flags come back as 0x10000.
TEST(AUWrapRender, NotificationsLastAddedFirstPreAndPost)
{
    // vendorExtension lets the fixture answer the vendor-specific calls that the silence check
    // below depends on.
    RenderUnit fixture([](FixtureControl& c) { c.vendorExtension = true; });
    Notes notes;
    fixture.unit->addRenderNotify(reinterpret_cast<void*>(&Notes::first), &notes);
    fixture.unit->addRenderNotify(reinterpret_cast<void*>(&Notes::second), &notes);
    HostBuffers buffers(2);
    uint32_t flags = 0x10000;  // a host flag passes through
    ASSERT_EQ(render(*fixture.unit, 0, 0, 64, buffers.get(), &flags), kNoErr);
    EXPECT_EQ(notes.calls, (std::vector<std::string>{"second 65540", "first 65540", "second 65544", "first 65544"}));
    EXPECT_EQ(flags, 0x10000u);
    // 'sO00' answering silent output sets output-is-silence; 'sI00' hears the silent inputs.
    fixture.control().silentOutput = true;
    ASSERT_EQ(render(*fixture.unit, 64, 0, 64, buffers.get(), &flags), kNoErr);
    EXPECT_EQ(flags, 0x10000u | kRenderOutputIsSilence);
    EXPECT_EQ(fixture.count("vendorSpecific(1934176304,1,0)"), 2) << "'sI00' with 1: no inputs";
    fixture.control().silentOutput = false;
    ASSERT_EQ(render(*fixture.unit, 128, 0, 64, buffers.get(), &flags), kNoErr);
    EXPECT_EQ(flags, 0x10000u);
}

// With null data, the unit points the host's buffers at its own pin buffers: bus 1 gets pins 2 and
// 3, with a byte size of 100 frames * 4 = 400. Pin 3 holds 4.0f, its pin number + 1.
TEST(AUWrapRender, NullDataGetsThePinBuffers)
{
    RenderUnit fixture;
    HostBuffers buffers(2, false);
    ASSERT_EQ(render(*fixture.unit, 0, 1, 100, buffers.get()), kNoErr);
    EXPECT_EQ(buffersOf(buffers.get())[0].data, fixture.unit->pinBuffer(2));
    EXPECT_EQ(buffersOf(buffers.get())[1].data, fixture.unit->pinBuffer(3));
    EXPECT_EQ(buffersOf(buffers.get())[1].dataByteSize, 400u);
    EXPECT_EQ(fixture.unit->pinBuffer(3)[99], 4.0f);
}

// Each block builds its own unit, so the two format changes do not affect each other.
TEST(AUWrapRender, FormatsNarrowerAndWiderThanTheBus)
{
    {
        SCOPED_TRACE("a 1-channel format on a 2-pin bus");
        AWConfig config;
        // Without canDoMonoIO, the 1-channel output format would not be accepted.
        config.canDoMonoIO = true;
        RenderUnit fixture(nullptr, config);
        const StreamDescription mono = autest::floatFormat(1);
        fixture.unit->setProperty(kPropertyStreamFormat, kScopeOutput, 0, &mono, sizeof mono);
        HostBuffers one(1), two(2);
        EXPECT_EQ(render(*fixture.unit, 0, 0, 64, two.get()), kParamErr);
        ASSERT_EQ(render(*fixture.unit, 0, 0, 64, one.get()), kNoErr);
        // Pins 0 and 1 write 1.0f and 2.0f into the same buffer, and 2.0f remains, so pin 1 wrote
        // last.
        EXPECT_EQ(one.storage[0][0], 2.0f) << "both pins wrote the one buffer, the second last";
    }
    {
        SCOPED_TRACE("a stereo format on a mono bus (quirk 3)");
        // monoPins gives one pin per bus, so bus 3 is pin 3. Quirk 3 lets that bus take a stereo
        // format, and both host buffers receive pin 3's value, 4.0f.
        RenderUnit fixture([](FixtureControl& c) { c.monoPins = true; }, AWConfig{}, 3);
        const StreamDescription stereo = autest::floatFormat(2);
        fixture.unit->setProperty(kPropertyStreamFormat, kScopeOutput, 3, &stereo, sizeof stereo);
        HostBuffers two(2);
        ASSERT_EQ(render(*fixture.unit, 0, 3, 64, two.get()), kNoErr);
        EXPECT_EQ(two.storage[0][0], 4.0f);
        EXPECT_EQ(two.storage[1][0], 4.0f) << "the bus's one pin twice, not past the last";
    }
}

namespace {

// Host callbacks that return fixed values. status is returned by every callback, so a test can
// make any of them fail.
struct Transport {
    int32_t status = kNoErr;
    static int32_t beatAndTempo(void* user, double* beat, double* tempo)
    {
        *beat = 12.5;
        *tempo = 96.0;
        return static_cast<Transport*>(user)->status;
    }
    static int32_t location(void* user, uint32_t*, float* numerator, uint32_t* denominator, double* downBeat)
    {
        *numerator = 7.0f;
        *denominator = 8;
        *downBeat = 10.5;
        return static_cast<Transport*>(user)->status;
    }
    static int32_t state(void* user, uint8_t* playing, uint8_t* changed, double* sample, uint8_t* cycling, double* start, double* end)
    {
        *playing = 1;
        *changed = 1;
        *sample = 44100.0;
        *cycling = 1;
        *start = 4.0;
        *end = 8.0;
        return static_cast<Transport*>(user)->status;
    }
};

} // namespace

// Time information comes from the render's time stamp and from whichever host callbacks are set. A
// callback that returns an error adds none of its fields.
TEST(AUWrapRender, TimeInformationFromTheHostCallbacks)
{
    RenderUnit fixture;
    AUWrapComponent& unit = *fixture.unit;
    HostBuffers buffers(2);
    ASSERT_EQ(render(unit, 300, 0, 64, buffers.get()), kNoErr);
    // info is read again after later renders, so the test relies on this pointer staying valid and
    // being refreshed by each render.
    const VstTimeInfo* info = unit.getTimeInfo(unit.plugIn(), 0);
    EXPECT_EQ(info->flags, 0) << "no host callbacks";
    EXPECT_EQ(info->samplePosition, 300.0);
    EXPECT_EQ(info->sampleRate, 44100.0);

    Transport transport;
    struct CallbackCase {
        const char* name;
        int which;  // 0 beat and tempo, 1 musical time, 2 transport
        int32_t flags;
    };
    // flags is the set each callback contributes on its own. The final check expects all three
    // combined.
    const CallbackCase cases[] = {{"beat and tempo", 0, 0x600}, {"musical time", 1, 0x2800}, {"transport", 2, 0x1007}};
    double stamp = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostCallbacks callbacks{};
        callbacks.hostUserData = &transport;
        void* procs[] = {reinterpret_cast<void*>(&Transport::beatAndTempo), reinterpret_cast<void*>(&Transport::location),
                         reinterpret_cast<void*>(&Transport::state)};
        (&callbacks.beatAndTempoProc)[c.which] = procs[c.which];
        unit.setProperty(kPropertyHostCallbacks, kScopeGlobal, 0, &callbacks, sizeof callbacks);
        // With status -1, the only callback that is set fails, so flags must fall back to 0.
        for (int32_t status : {kNoErr, -1}) {
            transport.status = status;
            // stamp grows by 64 on every render, so no render repeats the previous time stamp and
            // each one runs the plug-in and refreshes the time information.
            ASSERT_EQ(render(unit, stamp += 64, 0, 64, buffers.get()), kNoErr);
            EXPECT_EQ(info->flags, status == kNoErr ? c.flags : 0) << status;
        }
    }
    transport.status = kNoErr;
    HostCallbacks all{&transport, reinterpret_cast<void*>(&Transport::beatAndTempo), reinterpret_cast<void*>(&Transport::location),
                      reinterpret_cast<void*>(&Transport::state)};
    unit.setProperty(kPropertyHostCallbacks, kScopeGlobal, 0, &all, sizeof all);
    ASSERT_EQ(render(unit, stamp += 64, 0, 64, buffers.get()), kNoErr);
    EXPECT_EQ(info->flags, 0x600 | 0x2800 | 0x1007);
    EXPECT_EQ(info->quarterNotePosition, 12.5);
    EXPECT_EQ(info->tempoBpm, 96.0);
    EXPECT_EQ(info->timeSigNumerator, 7);
    EXPECT_EQ(info->timeSigDenominator, 8);
    EXPECT_EQ(info->barStartQuarterNotes, 10.5);
    // The sample position comes from the state callback's 44100, not from the render's stamp.
    EXPECT_EQ(info->samplePosition, 44100.0) << "the host's time line";
    EXPECT_EQ(info->cycleStartQuarterNotes, 4.0);
    EXPECT_EQ(info->cycleEndQuarterNotes, 8.0);
}

namespace {

// Shared by fill and by the tests: tests set the level and status that every input pull then
// returns.
float sourceLevel = 0.0f;
int32_t sourceStatus = kNoErr;

// An input callback and a source unit's render both fill every buffer with sourceLevel.
int32_t fill(uint32_t* flags, uint32_t frames, BufferList* list)
{
    // The static vectors are made on the first call. In RenderAllocatesNothing that is the warm-up
    // render, which happens before counting starts.
    static std::vector<float> own[4] = {std::vector<float>(4096), std::vector<float>(4096), std::vector<float>(4096), std::vector<float>(4096)};
    // Buffer k is filled with sourceLevel + k, so channels can be told apart: a level of 0.25
    // gives 0.25 in buffer 0 and 1.25 in buffer 1.
    for (uint32_t k = 0; k < list->numberBuffers; ++k) {
        Buffer& buffer = list->buffers[k];
        if (buffer.data == nullptr)
            buffer.data = own[k % 4].data();  // a source unit may give its own memory
        for (uint32_t i = 0; i < frames; ++i)
            static_cast<float*>(buffer.data)[i] = sourceLevel + float(k);
    }
    *flags = 0;
    // A nonzero sourceStatus comes out of the unit's render unchanged, as the -1234 and -99 checks
    // show.
    return sourceStatus;
}

int32_t inputCallback(void*, uint32_t* flags, const TimeStamp*, uint32_t, uint32_t frames, BufferList* list)
{
    return fill(flags, frames, list);
}

// Any selector other than render and get-property succeeds without doing anything.
int32_t sourceEntry(ComponentParameters* parameters, void*)
{
    const intptr_t* p = parameters->params;
    if (parameters->what == 14)  // Render: flags, time stamp, bus, frames, list (last first)
        return fill(reinterpret_cast<uint32_t*>(p[4]), uint32_t(p[1]), reinterpret_cast<BufferList*>(p[0]));
    if (parameters->what == kAudioUnitGetPropertySelect) {
        const StreamDescription format = autest::floatFormat(2);
        // Every get-property request, whatever property it asks for, is answered with a 2-channel
        // float format. Its size is written through p[0].
        std::memcpy(reinterpret_cast<void*>(p[1]), &format, sizeof format);
        *reinterpret_cast<uint32_t*>(p[0]) = sizeof format;
        return kNoErr;
    }
    return kNoErr;
}

// A source unit registered with the Component Manager, opened and connected to input bus 0 of
// unit; closed and unregistered again at the end.
struct ConnectedSource {
    // Output 0 of the opened source is connected to the unit's input bus 0. The destructor closes
    // the instance before unregistering its component, the reverse of the order they were set up
    // in.
    explicit ConnectedSource(AUWrapComponent& unit)
    {
        component = registerComponent({0x61756678, 0x73726365, 0x54657374, 0, 0}, "Test: Source", 1, &sourceEntry);
        instance = openComponent(component, nullptr);
        EXPECT_NE(instance, nullptr);
        const Connection connection{instance, 0, 0};
        unit.setProperty(kPropertyMakeConnection, kScopeInput, 0, &connection, sizeof connection);
    }
    ~ConnectedSource()
    {
        closeComponent(instance);
        unregisterComponent(component);
    }
    Component component = nullptr;
    ComponentInstance instance = nullptr;
};

} // namespace

TEST(AUWrapRender, InputsFromACallbackAndAConnectedUnit)
{
    RenderUnit fixture([](FixtureControl& c) {
        c.inputs = 2;
        c.outputs = 2;
    });
    AUWrapComponent& unit = *fixture.unit;
    HostBuffers buffers(2);
    ASSERT_EQ(render(unit, 0, 0, 64, buffers.get()), kNoErr);
    // With neither a callback nor a connection set, the input reads as zeros and the fixture
    // copies those zeros to its outputs.
    EXPECT_EQ(buffers.storage[0][0], 0.0f) << "no source: silence";

    RenderCallback callback{reinterpret_cast<void*>(&inputCallback), nullptr};
    unit.setProperty(kPropertySetRenderCallback, kScopeInput, 0, &callback, sizeof callback);
    sourceLevel = 0.25f;
    ASSERT_EQ(render(unit, 64, 0, 64, buffers.get()), kNoErr);
    EXPECT_EQ(buffers.storage[0][63], 0.25f);
    EXPECT_EQ(buffers.storage[1][63], 1.25f);
    sourceStatus = -1234;
    EXPECT_EQ(render(unit, 128, 0, 64, buffers.get()), -1234);
    sourceStatus = kNoErr;

    ConnectedSource source(unit);
    sourceLevel = 0.5f;
    ASSERT_EQ(render(unit, 192, 0, 64, buffers.get()), kNoErr);
    EXPECT_EQ(buffers.storage[0][0], 0.5f) << "from the source's own memory";
    EXPECT_EQ(buffers.storage[1][0], 1.5f);
    sourceStatus = -99;
    EXPECT_EQ(render(unit, 256, 0, 64, buffers.get()), -99);
    sourceStatus = kNoErr;
}

// The queue holds 1024 events: the 1025th gets kMemFullErr. One render hands all of them to the
// plug-in in a single processEvents call, in arrival order and with their offsets. The last event,
// i = 1023, has offset 1023 % 512 = 511 and note 36 + 1023 % 12 = 39.
TEST(AUWrapMidi, QueueOf1024EventsInOrder)
{
    RenderUnit fixture;
    AUWrapComponent& unit = *fixture.unit;
    for (uint32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(unit.midiInput(0x90, 36 + i % 12, 100, i % 512), kNoErr) << i;
    EXPECT_EQ(unit.midiInput(0x90, 60, 100, 0), kMemFullErr);
    HostBuffers buffers(2);
    ASSERT_EQ(render(unit, 0, 0, 512, buffers.get()), kNoErr);
    EXPECT_EQ(fixture.count("processEvents(1024)"), 1);
    ASSERT_EQ(fixture.control().events.size(), 1024u);
    EXPECT_EQ(fixture.control().events[0], (std::vector<int32_t>{0, 0x90, 36, 100}));
    EXPECT_EQ(fixture.control().events[1023], (std::vector<int32_t>{511, 0x90, 36 + 1023 % 12, 100}));
    // A MIDI record is 32 bytes; its byte size counts what follows the type and the size.
    const std::vector<std::vector<int32_t>> headers(1024, std::vector<int32_t>{kVstMidiType, 24});
    EXPECT_EQ(fixture.control().eventHeaders, headers);
    // The second render has nothing queued, so the events vector keeps its 1024 entries.
    ASSERT_EQ(render(unit, 512, 0, 512, buffers.get()), kNoErr);
    EXPECT_EQ(fixture.control().events.size(), 1024u) << "nothing queued: no processEvents";
    for (uint32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(unit.midiInput(0x80, 36, 0, 7), kNoErr) << "room again after the render, " << i;
    EXPECT_EQ(unit.midiInput(0x80, 36, 0, 7), kMemFullErr);
}

// All 2000 events are accepted, past the 1024 limit, with no kMemFullErr, and none of them reaches
// the plug-in.
TEST(AUWrapMidi, DroppedWhenThePlugInAskedForNone)
{
    RenderUnit fixture([](FixtureControl& c) { c.wantsMidi = false; });
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(fixture.unit->midiInput(0x90, 36, 100, 0), kNoErr);
    HostBuffers buffers(2);
    ASSERT_EQ(render(*fixture.unit, 0, 0, 512, buffers.get()), kNoErr);
    EXPECT_TRUE(fixture.control().events.empty());
}

namespace {

// refCon points to a long that counts calls.
int32_t countingNotification(void* refCon, uint32_t*, const TimeStamp*, uint32_t, uint32_t, BufferList*)
{
    ++*static_cast<long*>(refCon);
    return kNoErr;
}

} // namespace

// One warm-up render, then 50 slices each queuing 8 notes and pulling two buses: one copied into
// host memory and one given pin buffers. No operator new may occur. Notifications fire on every
// render call, including bus 1 at the same stamp: 2 * (1 + 100) = 202.
TEST(AUWrapRender, RenderAllocatesNothing)
{
    RenderUnit fixture([](FixtureControl& c) {
        c.inputs = 2;
        c.outputs = 4;
    });
    AUWrapComponent& unit = *fixture.unit;
    fixture.control().quietRender = true;
    long notified = 0;
    unit.addRenderNotify(reinterpret_cast<void*>(&countingNotification), &notified);
    Transport transport;
    HostCallbacks all{&transport, reinterpret_cast<void*>(&Transport::beatAndTempo), reinterpret_cast<void*>(&Transport::location),
                      reinterpret_cast<void*>(&Transport::state)};
    unit.setProperty(kPropertyHostCallbacks, kScopeGlobal, 0, &all, sizeof all);
    RenderCallback callback{reinterpret_cast<void*>(&inputCallback), nullptr};
    unit.setProperty(kPropertySetRenderCallback, kScopeInput, 0, &callback, sizeof callback);
    HostBuffers copied(2), pointed(2, false);
    ASSERT_EQ(render(unit, 0, 0, 512, copied.get()), kNoErr);  // anything made on first use is made now

    allocations = 0;
    countingAllocations = true;
    int32_t statuses = 0;
    double stamp = 512;
    for (int slice = 0; slice < 50; ++slice, stamp += 512) {
        for (uint32_t k = 0; k < 8; ++k)
            statuses |= unit.midiInput(0x90, 36 + k, 100, k * 60);
        statuses |= render(unit, stamp, 0, 512, copied.get());
        statuses |= render(unit, stamp, 1, 512, pointed.get());
    }
    countingAllocations = false;
    EXPECT_EQ(statuses, kNoErr);
    EXPECT_EQ(allocations.load(), 0) << "operator new during render and MIDI";
    // 50 slices * 8 notes = 400 events delivered.
    EXPECT_EQ(fixture.control().quietEvents, 50 * 8) << "the events reached the plug-in";
    EXPECT_EQ(notified, 2 * (1 + 2 * 50)) << "pre and post";

    // The input pulled from a connected unit through the Component Manager.
    ConnectedSource source(unit);
    sourceLevel = 0.5f;
    allocations = 0;
    countingAllocations = true;
    for (int slice = 0; slice < 50; ++slice, stamp += 512)
        statuses |= render(unit, stamp, 0, 512, copied.get());
    countingAllocations = false;
    EXPECT_EQ(statuses, kNoErr);
    EXPECT_EQ(allocations.load(), 0) << "operator new while pulling a connected unit";
    EXPECT_EQ(copied.storage[0][0], 0.5f) << "the source was pulled";
}

namespace {

// A unit whose open holds the Component Manager (it opens under the manager's lock) until the
// test lets it go, or gives up after 10 s.
std::atomic<bool> openHeld{false};
std::atomic<bool> letOpenGo{false};
std::atomic<bool> openGaveUp{false};

// On open, this spins in 1 ms sleeps until letOpenGo is set or 10 s pass. openGaveUp records a
// timeout, which means something kept the test from releasing it in time.
int32_t slowOpenEntry(ComponentParameters* parameters, void*)
{
    if (parameters->what == kComponentOpenSelect) {
        openHeld = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!letOpenGo && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        openGaveUp = !letOpenGo;
    }
    return kNoErr;
}

} // namespace

// The render pulls the connected source while another thread is inside the open of a component. If
// the render blocked on that, it could only finish after the 10 s deadline, and openGaveUp would
// then be true.
TEST(AUWrapRender, PullingAConnectedUnitWaitsForNoOpen)
{
    RenderUnit fixture([](FixtureControl& c) {
        c.inputs = 2;
        c.outputs = 2;
    });
    AUWrapComponent& unit = *fixture.unit;
    ConnectedSource source(unit);
    HostBuffers buffers(2);

    const Component slow = registerComponent({0x61756678, 0x736C6F77, 0x54657374, 0, 0}, "Test: Slow", 1, &slowOpenEntry);
    ComponentInstance slowUnit = nullptr;
    // The main thread waits for openHeld, so the open is known to be in progress before the render
    // starts.
    std::thread opener([&] { slowUnit = openComponent(slow, nullptr); });
    while (!openHeld)
        std::this_thread::yield();
    sourceLevel = 0.75f;
    EXPECT_EQ(render(unit, 0, 0, 64, buffers.get()), kNoErr);
    EXPECT_FALSE(openGaveUp) << "the render waited for the open on another thread";
    letOpenGo = true;
    // The opener thread must finish, and slowUnit must be set, before it is closed and the
    // component unregistered.
    opener.join();
    EXPECT_EQ(buffers.storage[0][0], 0.75f);
    closeComponent(slowUnit);
    unregisterComponent(slow);
}
