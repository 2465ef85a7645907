// The whole engine on a data folder written by the test: kit requests and swaps through the
// loader thread, the sequencer's notes in the rendered audio, the pads, the render's output
// rules, and a render that never allocates.

#include "PluginProcess.h"

#include "CountingNew.h"
#include "EngineData.h"
#include "TempFolder.h"

#include "Alert.h"
#include "AudioStreamInt24.h"
#include "MainPath.h"
#include "RhythmInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using enginetest::Note;

// Sample values of the kits in the folder, by g_kitInfo row.
constexpr int kitValue6 = 1000000;
constexpr int kitValue8 = 2000000;
constexpr int kitValue2 = 3000000;
constexpr int sampleFrames = 20000; // long enough to sound through a kit swap, shorter than a beat

// Rhythm 100: variation 0 a kick on every beat of a 4/4 bar; variation 1 sixteenths over every
// key of the kits; fill 0 a crash on every eighth.
enginetest::Pattern kickOnTheBeat() { return {{0, 36}, {480, 36}, {960, 36}, {1440, 36}}; }

enginetest::Pattern sixteenthsOnEveryKey()
{
    enginetest::Pattern p;
    const auto& keys = enginetest::kitKeys();
    for (int i = 0; i < 16; ++i)
        p.push_back({i * 120, keys[static_cast<std::size_t>(i) % keys.size()], 64 + i * 4});
    return p;
}

class Alerts {
public:
    void add(const std::string& title, const std::string& text)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(title + ": " + text);
    }
    std::vector<std::string> take()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return std::move(seen_);
    }

private:
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

Alerts& alerts()
{
    static Alerts a;
    return a;
}

class RenderData : public testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::make_unique<TempFolder>();
        enginetest::writeKits(folder_->path(), {{6, kitValue6, sampleFrames},
                                                {8, kitValue8, sampleFrames},
                                                {2, kitValue2, sampleFrames}});
        enginetest::writeRhythm(folder_->path(), "100", {kickOnTheBeat(), sixteenthsOnEveryKey()},
                                {{{0, 49}, {240, 49}, {480, 49}, {720, 49}, {960, 49}, {1200, 49}, {1440, 49}, {1680, 49}}});
        bn::overrideMainPath(folder_->path());
        platform::setAlertHandler([](const std::string& title, const std::string& text) { alerts().add(title, text); });
    }
    void TearDown() override
    {
        platform::setAlertHandler({});
        bn::overrideMainPath("");
        folder_.reset();
    }
    static std::string folder() { return folder_->path(); }

private:
    static std::unique_ptr<TempFolder> folder_;
};
std::unique_ptr<TempFolder> RenderData::folder_;

testing::Environment* const renderData = testing::AddGlobalTestEnvironment(new RenderData);

struct Outputs {
    explicit Outputs(int frames, int count = 16, double fill = 0.0)
        : data(static_cast<std::size_t>(count), std::vector<double>(static_cast<std::size_t>(frames), fill)),
          pointers(static_cast<std::size_t>(count))
    {
        for (int c = 0; c < count; ++c)
            pointers[static_cast<std::size_t>(c)] = data[static_cast<std::size_t>(c)].data();
    }
    std::vector<std::vector<double>> data;
    std::vector<double*> pointers;
};

void render(PluginProcess& engine, Outputs& o, int frames)
{
    engine.process(nullptr, o.pointers.data(), frames, 0, static_cast<int>(o.pointers.size()));
}

// Renders empty blocks until the loader has dealt with the kit (each render serves one key).
void waitForKit(PluginProcess& engine)
{
    for (int i = 0; i < 200000 && engine.isKitLoading(); ++i) {
        engine.process(nullptr, nullptr, 0, 0, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    ASSERT_FALSE(engine.isKitLoading()) << "the kit did not load";
}

// The sample value (in the middle of the sample) and the length a key plays now.
struct Played {
    int value;
    std::int64_t frames;
};
Played playKey(PluginProcess& engine, int note)
{
    engine.noteOff(0, -2);
    engine.noteOn(0, note, 100, 0);
    if (engine.getVoices().activeCount() == 0)
        return {0, 0};
    const Voice& v = engine.getVoices().voice(0);
    return {v.data[v.frameCount / 2].toInt(), v.frameCount};
}

void setInt(PluginProcess& engine, int index, int value, int min, int max)
{
    engine.setPadValue(index, value == min ? 0.0f
                                           : (static_cast<float>(value - min) + 0.5f) /
                                                 (static_cast<float>(max - min) + 0.99999f));
}

// Internal clock at 120 BPM, humanize 0, variation `variation`, limiter off, Play on.
void playAt120(PluginProcess& engine, int variation)
{
    engine.setPadValue(kParamInternalBpm, 1.0f);
    setInt(engine, kParamBpm, 120, 20, 320);
    engine.setPadValue(kParamHumanize, 0.0f);
    setInt(engine, kParamSubRhythm, variation, 0, 23);
    engine.setPadValue(kParamLimiterOnOff, 0.0f);
    engine.setPadValue(kParamPlay, 1.0f);
}

// Frames of output 0 where a sound starts after silence.
std::vector<std::int64_t> onsets(const std::vector<double>& out)
{
    std::vector<std::int64_t> found;
    for (std::size_t f = 0; f < out.size(); ++f)
        if (out[f] != 0.0 && (f == 0 || out[f - 1] == 0.0))
            found.push_back(static_cast<std::int64_t>(f));
    return found;
}

struct TempoLog : PluginProcess::Listener {
    void sendEvent(int, int, int) override {}
    void sendEvent(int type, int, double value) override
    {
        if (type == biz::brennic::util::kEventTempo)
            tempos.push_back(value);
    }
    std::vector<double> tempos;
};

// An engine whose next hand-over of a kit wish, once asked to, waits at the point where its
// thread has read the wish and not yet given it to the loader, until the test lets it go.
class HeldHandOverEngine : public PluginProcess {
public:
    void holdNextHandOver()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        holdNext_ = true;
    }
    // False when no hand-over came within 30 s.
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return held_; });
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        holdNext_ = false;
        held_ = false;
        changed_.notify_all();
    }

protected:
    void handingOverKit(int) noexcept override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!holdNext_)
            return;
        holdNext_ = false;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holdNext_ = false;
    bool held_ = false;
};

} // namespace

TEST(EngineKits, FirstRenderRequestsTheFirstProcessedKit)
{
    PluginProcess engine;
    EXPECT_TRUE(engine.isKitLoading());
    EXPECT_FALSE(engine.getDataLoad()->isLoading()); // construction requests nothing
    waitForKit(engine);
    const Played kick = playKey(engine, 36);
    EXPECT_EQ(kick.value, kitValue6);
    EXPECT_EQ(kick.frames, sampleFrames);
    Outputs o(512);
    render(engine, o, 512);
    EXPECT_FALSE(engine.isKitLoading()); // no second request
}

TEST(EngineKits, SampleRateBeforeTheFirstRenderRequestsTheFirstProcessedKitAtThatRate)
{
    PluginProcess engine;
    engine.setSampleRate(48000.0f);
    EXPECT_TRUE(engine.getDataLoad()->isLoading());
    waitForKit(engine);
    const Played kick = playKey(engine, 36);
    EXPECT_NEAR(kick.value, kitValue6, kitValue6 / 20); // resampled
    EXPECT_NEAR(static_cast<double>(kick.frames), sampleFrames * 48000.0 / 44100.0, 1.0);
}

TEST(EngineKits, InstrumentAndNaturalProcessedPickTheKitRow)
{
    struct Case {
        int instrument;
        float naturalProcessed;
        int value; // of the kit row they name
    };
    const Case cases[] = {{2, 1.0f, kitValue8}, {2, 0.0f, kitValue2}, {0, 1.0f, kitValue6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Instrument " << c.instrument << ", Natural / Processed " << c.naturalProcessed);
        PluginProcess engine;
        engine.setPadValue(kParamNaturalProcessed, c.naturalProcessed);
        setInt(engine, kParamInstrument, c.instrument, 0, 5);
        waitForKit(engine);
        EXPECT_EQ(playKey(engine, 38).value, c.value);
    }
}

// Two threads wish kits at once: the first has read its wish (row 8) and is held before it hands
// it over while the second wishes another (row 2). The kit that plays is the one wished last, the
// one "Instrument" and "Natural / Processed" name.
TEST(EngineKits, TheKitWishedLastPlaysWhenTwoThreadsWishAtOnce)
{
    HeldHandOverEngine engine;
    engine.setPadValue(kParamNaturalProcessed, 1.0f);
    waitForKit(engine);
    ASSERT_EQ(playKey(engine, 38).value, kitValue6);

    engine.holdNextHandOver();
    std::thread first([&] { setInt(engine, kParamInstrument, 2, 0, 5); });
    const bool held = engine.waitUntilHeld();
    if (held)
        engine.setPadValue(kParamNaturalProcessed, 0.0f);
    engine.release();
    first.join();
    ASSERT_TRUE(held) << "the first thread's hand-over never came";
    waitForKit(engine);

    const PluginAudioData& params = *engine.getAudioData();
    ASSERT_EQ(kitIndex(params.getParam(kParamInstrument)->getDataInt(), params.getParam(kParamNaturalProcessed)->getDataInt()), 2);
    EXPECT_EQ(playKey(engine, 38).value, kitValue2) << "a kit wished earlier plays";
}

TEST(EngineKits, NewSampleRateReloadsTheKitAtThatRate)
{
    PluginProcess engine;
    waitForKit(engine);
    ASSERT_EQ(playKey(engine, 42).frames, sampleFrames);
    engine.setSampleRate(96000.0f);
    EXPECT_TRUE(engine.isKitLoading());
    waitForKit(engine);
    EXPECT_NEAR(static_cast<double>(playKey(engine, 42).frames), sampleFrames * 96000.0 / 44100.0, 1.0);
    EXPECT_FLOAT_EQ(engine.getSampleRate(), 96000.0f);
}

TEST(EngineKits, RateThatIsNoRateChangesNothing)
{
    PluginProcess engine;
    // A rate far below 8 kHz made release rates and resampled kits that burst to hundreds of dB;
    // one far above took the loader minutes and memory it did not have.
    for (float rate : {0.0f, -44100.0f, std::nanf(""), HUGE_VALF, 1e-30f, 1e-5f, 1.0f, 7999.0f, 768001.0f, 1e9f}) {
        SCOPED_TRACE(rate);
        engine.setSampleRate(rate);
        EXPECT_FLOAT_EQ(engine.getSampleRate(), 44100.0f);
        EXPECT_FALSE(engine.getDataLoad()->isLoading());
    }
}

TEST(EngineRender, ZeroFrameRenderPlaysThePadsAndWritesNothing)
{
    PluginProcess engine;
    waitForKit(engine);
    engine.setPadValue(kParamAccent, 1.0f);
    Outputs o(16, 16, 7.0);
    render(engine, o, 0);
    EXPECT_EQ(engine.getAudioData()->getParam(kParamAccent)->getDataInt(), 0);
    EXPECT_EQ(engine.getVoices().activeCount(), 2);
    for (const auto& channel : o.data)
        EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](double x) { return x == 7.0; }));
}

TEST(EngineRender, PadsPlayTheirNotesAtTheBlockStartOnce)
{
    struct Case {
        int param;
        std::vector<int> notes;
    };
    const Case cases[] = {
        {kParamAccent, {36, 49}},
        {g_mixerParams[3][kStripPlay], {42}},
        {g_mixerParams[7][kStripPlay], {56}},
    };
    PluginProcess engine;
    waitForKit(engine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        engine.noteOff(0, -2);
        engine.setPadValue(c.param, 1.0f);
        Outputs o(64);
        render(engine, o, 0);
        render(engine, o, 0); // the trigger fires once
        ASSERT_EQ(engine.getVoices().activeCount(), static_cast<int>(c.notes.size()));
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            const Voice& v = engine.getVoices().voice(static_cast<int>(i));
            EXPECT_EQ(v.note, c.notes[i]);
            EXPECT_EQ(v.velocity, 100);
            EXPECT_EQ(v.delay, 0);
        }
        EXPECT_EQ(engine.getAudioData()->getParam(c.param)->getDataInt(), 0);
    }
}

TEST(EngineRender, OutputsPastTheCallersCountAreNotTouched)
{
    PluginProcess engine;
    waitForKit(engine);
    for (int count : {0, 1, 4, 16, 20}) {
        SCOPED_TRACE(count);
        engine.setPadValue(kParamAccent, 1.0f); // kick and crash, both on pair 0
        Outputs o(128, count, 7.0);
        if (count > 2)
            o.pointers[2] = nullptr; // skipped
        engine.process(nullptr, o.pointers.data(), 128, 0, count);
        for (int c = 0; c < count; ++c) {
            const auto& channel = o.data[static_cast<std::size_t>(c)];
            const bool written = c < 16 && c != 2;
            EXPECT_EQ(channel[100] != 7.0, written) << "output " << c;
            EXPECT_EQ(channel[0] != 0.0 && channel[0] != 7.0, written && c < 2) << "output " << c;
        }
    }
}

// Gains past their range reach the engine from callers other than a host: 1e30 on a volume and
// the master overflowed the mix to infinity (and, limited, to NaN for good). They act as the
// nearer end of 0..1, a NaN as 0, and once the defaults are back the pair plays as it did.
TEST(EngineRender, GainsPastTheirRangeActAsTheirEndsAndNothingNonFiniteComesOut)
{
    const int kickVolume = g_mixerParams[0][kStripVolume];
    const int kickReverb = g_mixerParams[0][kStripReverb];
    struct Case {
        float sent, actsAs;
    };
    const Case cases[] = {{1e30f, 1.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {-1e30f, 0.0f}, {std::nanf(""), 0.0f}};
    const PluginAudioData defaults;
    for (const bool limiter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.sent << (limiter ? ", limiter on" : ", limiter off"));
            PluginProcess engine;
            PluginProcess reference;
            for (PluginProcess* e : {&engine, &reference}) {
                waitForKit(*e);
                e->setPadValue(kParamLimiterOnOff, limiter ? 1.0f : 0.0f);
            }
            for (const int index : {kParamMasterVolume, kickVolume, kickReverb}) {
                engine.setPadValue(index, c.sent);
                reference.setPadValue(index, c.actsAs);
            }
            auto play = [&](PluginProcess& e) {
                e.setPadValue(kParamAccent, 1.0f); // kick and crash on pair 0
                Outputs o(512);
                std::vector<std::vector<double>> blocks;
                for (int b = 0; b < 8; ++b) {
                    render(e, o, 512);
                    blocks.insert(blocks.end(), o.data.begin(), o.data.end());
                }
                return blocks;
            };
            const auto sent = play(engine);
            for (const auto& channel : sent)
                ASSERT_TRUE(std::all_of(channel.begin(), channel.end(), [](double x) { return std::isfinite(x); }));
            EXPECT_EQ(sent, play(reference));

            for (const int index : {kParamMasterVolume, kickVolume, kickReverb}) {
                engine.setPadValue(index, defaults.getParam(index)->get());
                reference.setPadValue(index, defaults.getParam(index)->get());
            }
            EXPECT_EQ(play(engine), play(reference)) << "back at the defaults";
        }
    }
}

TEST(EngineRender, RhythmNotesSoundOnTheirFramesWhateverTheBlockSize)
{
    for (int block : {1, 512, 10000}) {
        SCOPED_TRACE(block);
        PluginProcess engine;
        waitForKit(engine);
        TempoLog log;
        engine.setEventListener(&log);
        playAt120(engine, 0);
        const int total = 3 * 44100;
        std::vector<double> out;
        out.reserve(total);
        for (int done = 0; done < total; done += block) {
            const int n = std::min(block, total - done);
            Outputs o(n);
            render(engine, o, n);
            out.insert(out.end(), o.data[0].begin(), o.data[0].end());
        }
        EXPECT_EQ(onsets(out), (std::vector<std::int64_t>{0, 22050, 44100, 66150, 88200, 110250}));
        EXPECT_EQ(log.tempos, (std::vector<double>{120.0}));
        engine.setEventListener(nullptr);
    }
}

TEST(EngineRender, HostClockPlaysAtTheHostsPosition)
{
    for (int block : {500, 10000}) { // 10000: pieces of one host block follow the host's position
        SCOPED_TRACE(block);
        PluginProcess engine;
        waitForKit(engine);
        playAt120(engine, 0);
        engine.setPadValue(kParamInternalBpm, 0.0f);
        const double start = 22050.0 * 10 - 300; // 300 frames before beat 10
        engine.setHostTempo(120.0);
        engine.setHostPlaying(true);
        std::vector<double> out;
        for (int done = 0; done < 50000; done += block) {
            engine.setHostSamplePosition(start + done);
            Outputs o(block);
            render(engine, o, block);
            out.insert(out.end(), o.data[0].begin(), o.data[0].end());
        }
        out.resize(50000);
        EXPECT_EQ(onsets(out), (std::vector<std::int64_t>{300, 300 + 22050, 300 + 44100}));
    }
}

TEST(EngineRender, KitSwapDuringPlaybackNeverPlaysASampleBeingReplaced)
{
    PluginProcess engine;
    waitForKit(engine);
    playAt120(engine, 1);
    const bn::KeyLookupTable& records = engine.getDataLoad()->keyLookup();
    int swaps = 0;
    std::vector<int> valuesHeard;
    for (int block = 0; block < 6000; ++block) {
        if (block % 1500 == 10) {
            // Every key sounds while the loader walks the keys.
            for (int key : enginetest::kitKeys())
                engine.noteOn(0, key, 100, 0);
            setInt(engine, kParamInstrument, swaps % 2 == 0 ? 2 : 0, 0, 5); // rows 8 and 6
            ++swaps;
        }
        Outputs o(128);
        render(engine, o, 128);
        // Every sounding voice reads samples its key holds now. The keys the loader has named are
        // left alone: their records may be being replaced, and their voices go in the next
        // handshake, before the loader touches their samples.
        const bn::KeyRefusals& refused = engine.getDataLoad()->refusals();
        for (int i = 0; i < engine.getVoices().activeCount(); ++i) {
            const Voice& v = engine.getVoices().voice(i);
            if (refused.refuses(static_cast<int>(v.note)))
                continue;
            bool held = false;
            for (int velocity = 1; velocity <= 127 && !held; velocity += 63)
                for (const auto& channel : records[static_cast<int>(v.note)].channels(velocity))
                    held = held || (channel->loadedStream() && channel->loadedStream()->getSample() == v.data);
            ASSERT_TRUE(held) << "voice of note " << v.note << " plays a sample its key no longer holds";
            if (valuesHeard.empty() || valuesHeard.back() != v.data[0].toInt())
                valuesHeard.push_back(v.data[0].toInt());
        }
        if (engine.isKitLoading())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    EXPECT_EQ(swaps, 4);
    EXPECT_FALSE(engine.isKitLoading());
    // Both kits sounded, one after the other, more than once.
    EXPECT_GE(std::count(valuesHeard.begin(), valuesHeard.end(), kitValue8), 2);
    EXPECT_GE(std::count(valuesHeard.begin(), valuesHeard.end(), kitValue6), 2);
}

TEST(EngineRender, PlaybackMidiAndAKitSwapAllocateNothing)
{
    PluginProcess engine;
    waitForKit(engine);
    playAt120(engine, 1);
    Outputs o(256);
    render(engine, o, 256);
    const long before = allocationCount();
    for (int block = 0; block < 10000; ++block) {
        if (block % 3 == 0) {
            bn::MidiEvent e;
            e.frameOffset = block % 256;
            e.midiData[0] = 0x99;
            e.midiData[1] = static_cast<std::uint8_t>(enginetest::kitKeys()[static_cast<std::size_t>(block) % 11]);
            e.midiData[2] = static_cast<std::uint8_t>(1 + block % 127);
            engine.dispatchMidiEvent(e);
        }
        if (block == 100)
            setInt(engine, kParamInstrument, 2, 0, 5); // a kit swap requested from the audio thread
        if (block == 7000)
            engine.setPadValue(kParamFill, 1.0f);
        render(engine, o, 256);
        if (engine.isKitLoading())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    EXPECT_EQ(allocationCount() - before, 0);
    EXPECT_FALSE(engine.isKitLoading());
    EXPECT_EQ(playKey(engine, 36).value, kitValue8); // the swap happened during the run
}

TEST(EngineConstruction, FailsWithAClearErrorOnBadContent)
{
    // In `error` and `shown`, "@" stands for the data folder.
    struct Case {
        const char* what;
        const char* badRhythm;   // the rhythm file written over with `rhythmBytes` (or removed), or null
        std::string rhythmBytes;
        const char* description; // written over SetupData.xml when not null ("-": removed)
        std::string error;       // the exception's text ("" the engine builds); a trailing ':' checks the start only
        std::string shown;       // the one message box shown, or "" for none
    };
    // A header and a track chunk cut off before its length; ten bytes of a header.
    const std::string truncated("MThd\0\0\0\6\0\1\0\1\1\340MTrk", 18);
    const std::string tenBytes("MThd\0\0\0\6\0\1", 10);
    const std::string cannotRead = "Error: MidiData::process: The rhythm file cannot be read : @/data/";
    const std::string noVariation = "PluginProcess::readRhythms: The first rhythm has no variation : @/data/100.mid ";
    const Case cases[] = {
        {"all content in place", nullptr, "", nullptr, "", ""},
        {"no data folder", nullptr, "", nullptr, noVariation + "is missing (there is no folder \"@/data\")", ""},
        // A malformed file counts as a missing one: the first rhythm is needed, the others not.
        {"missing first rhythm file", "100", "-", nullptr, noVariation + "is missing", ""},
        {"malformed first rhythm file", "100", truncated, nullptr, noVariation + "is cut short", ""},
        {"first rhythm file without notes", "100", std::string("MThd\0\0\0\6\0\1\0\0\1\340", 14), nullptr,
         noVariation + "holds no notes", ""},
        {"malformed later rhythm file", "105", truncated, nullptr, "", cannotRead + "105.mid is cut short"},
        {"later rhythm file of ten bytes", "105", tenBytes, nullptr, "", cannotRead + "105.mid is cut short"},
        {"missing later rhythm file", "135", "-", nullptr, "", cannotRead + "135.mid is missing"},
        {"later file that is no MIDI file", "101", "RIFF, not a MIDI file", nullptr, "", cannotRead + "101.mid is not a MIDI file"},
        {"missing kit description", nullptr, "", "-", "parse: LoadFile : \"@/data/SetupData.xml\" is missing", ""},
        {"empty kit description", nullptr, "", "", "parse: LoadFile : \"@/data/SetupData.xml\" is empty", ""},
        {"kit description cut short", nullptr, "", "<SetupData><Kit>", "parse: LoadFile : \"@/data/SetupData.xml\" is cut short:", ""},
    };
    auto inFolder = [](std::string text, const std::string& folder) {
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size()))
            text.replace(at, 1, folder);
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        if (std::string(c.what) != "no data folder") {
            enginetest::writeKits(folder.path(), {});
            for (const RhythmInfo& row : g_rhythmInfo)
                enginetest::writeRhythm(folder.path(), row.identifier, {kickOnTheBeat()});
        }
        const std::string dataFolder = folder.path() + "/data/";
        if (c.badRhythm && c.rhythmBytes == "-")
            std::filesystem::remove(dataFolder + c.badRhythm + ".mid");
        else if (c.badRhythm)
            folder.write(std::string("data/") + c.badRhythm + ".mid", c.rhythmBytes);
        if (c.description && std::string(c.description) == "-")
            std::filesystem::remove(dataFolder + "SetupData.xml");
        else if (c.description)
            folder.write("data/SetupData.xml", c.description);
        bn::overrideMainPath(folder.path());
        alerts().take();
        std::string error;
        try {
            PluginProcess engine;
            if (c.badRhythm) {
                EXPECT_TRUE(engine.getRhythms().at(std::stoul(c.badRhythm) - 100).variations.tracks.empty());
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        const std::string expected = inFolder(c.error, folder.path());
        if (!expected.empty() && expected.back() == ':') {
            EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
        } else {
            EXPECT_EQ(error, expected);
        }
        const std::vector<std::string> shown = alerts().take();
        std::vector<std::string> expectedShown;
        if (c.description && !error.empty())
            expectedShown.push_back("Error: " + error); // the loader's errors are shown as they leave
        else if (!c.shown.empty())
            expectedShown.push_back(inFolder(c.shown, folder.path()));
        EXPECT_EQ(shown, expectedShown);
    }
    bn::overrideMainPath(RenderData::folder());
    PluginProcess engine; // the good folder builds again
}

// The settings file's faults stop the engine, and are shown in the "Error" box naming the file:
// a data folder it names that is not there (every file below it is missing) or holds no content,
// a line it cannot read.
TEST(EngineConstruction, TheSettingsFilesFaultsAreShownWithItsName)
{
    TempFolder folder;
    const std::string ini = folder.path("rdx.ini");
    const std::string absent = folder.path("Drums");
    const std::string empty = folder.path("Empty");
    std::filesystem::create_directories(empty);
    struct Case {
        const char* what;
        std::string settings;
        std::string error;
    };
    const Case cases[] = {
        {"a data folder that is not there", "DataFolder = " + absent + "\n",
         "PluginProcess::readRhythms: The first rhythm has no variation : " + absent + "/data/100.mid is missing (there is no folder \"" +
             absent + "/data\"): the data folder \"" + absent + "\" that the settings file \"" + ini + "\" names does not exist"},
        {"a data folder that holds no content", "DataFolder = " + empty + "\n",
         "PluginProcess::readRhythms: The first rhythm has no variation : " + empty + "/data/100.mid is missing (there is no folder \"" +
             empty + "/data\"): the settings file \"" + ini + "\" names the data folder \"" + empty + "\""},
        {"a line it cannot read", "DataFolder = " + RenderData::folder() + "\nhello\n",
         "getMainPath: the options configuration file contains an invalid line 'hello' in the settings file \"" + ini + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("rdx.ini", c.settings);
        bn::overrideMainPath("");
        bn::overridePreferencesFile(ini);
        alerts().take();
        std::string error;
        try {
            PluginProcess engine;
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(alerts().take(), std::vector<std::string>{"Error: " + c.error});
    }
    bn::overridePreferencesFile("");
    bn::overrideMainPath(RenderData::folder());
}

TEST(EngineConstruction, DestructionDuringALoadEndsTheLoader)
{
    for (int i = 0; i < 5; ++i) {
        PluginProcess engine;
        Outputs o(64);
        for (int b = 0; b < i * 3; ++b) // the loader waits in the handshake of some key
            render(engine, o, 64);
    }
}
