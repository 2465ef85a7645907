#include "Sequencer.h"

#include "PluginAudioData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr int division = 480; // ticks per quarter note of the test patterns

struct NoteAt {
    int tick;
    int note;
    int velocity = 100;
};

struct Onset {
    int note;
    int velocity;
    std::int64_t frame; // on the clock's timeline
    bool operator==(const Onset& o) const { return note == o.note && velocity == o.velocity && frame == o.frame; }
};

std::ostream& operator<<(std::ostream& os, const Onset& o)
{
    return os << "{note " << o.note << ", velocity " << o.velocity << ", frame " << o.frame << "}";
}

void sortByFrame(std::vector<Onset>& onsets)
{
    std::stable_sort(onsets.begin(), onsets.end(), [](const Onset& a, const Onset& b) { return a.frame < b.frame; });
}

bn::MidiTrack pattern(const std::vector<NoteAt>& notes, int lengthTicks)
{
    bn::MidiTrack track;
    for (const auto& n : notes)
        track.events.push_back({static_cast<double>(n.tick) / division, n.note, n.velocity});
    track.length = static_cast<double>(lengthTicks) / division;
    return track;
}

bn::Rhythm rhythm(std::vector<bn::MidiTrack> variations, std::vector<bn::MidiTrack> fills = {}, int numerator = 4,
                  int denominator = 4)
{
    bn::Rhythm r;
    r.variations.tracks = std::move(variations);
    r.fills.tracks = std::move(fills);
    for (bn::MidiObject* kind : {&r.variations, &r.fills}) {
        kind->numerator = numerator;
        kind->denominator = denominator;
    }
    return r;
}

// The notes of a pattern of `lengthTicks` repeated from frame 0, in exact integer arithmetic:
// the note at tick t of repetition m starts on floor((m x length + t) x 60 x rate / (division
// x tempo)). Those in [from, to), by frame.
std::vector<Onset> exactOnsets(const std::vector<NoteAt>& notes, int lengthTicks, std::int64_t tempo, std::int64_t rate,
                               std::int64_t from, std::int64_t to)
{
    std::vector<Onset> onsets;
    auto frameOf = [&](std::int64_t ticks) { return ticks * 60 * rate / (division * tempo); };
    for (std::int64_t m = 0; frameOf(m * lengthTicks) < to; ++m)
        for (const auto& n : notes) {
            const std::int64_t frame = frameOf(m * lengthTicks + n.tick);
            if (frame >= from && frame < to)
                onsets.push_back({n.note, n.velocity, frame});
        }
    sortByFrame(onsets);
    return onsets;
}

class Recorder : public SequencerOutput {
public:
    void sequencerNoteOn(int note, int velocity, long frameOffset) noexcept override
    {
        if (frameOffset < 0)
            ++negativeOffsets;
        onsets.push_back({note, velocity, blockStart + frameOffset});
    }
    void sequencerFillEnded() noexcept override { fillEnds.push_back(blockStart); }
    void sequencerTempo(double tempoBpm) noexcept override { tempos.push_back(tempoBpm); }

    std::int64_t blockStart = 0; // timeline frame of the block being played
    std::vector<Onset> onsets;
    std::vector<std::int64_t> fillEnds; // block starts of the blocks that ended a fill
    std::vector<double> tempos;
    int negativeOffsets = 0;
};

// Integer parameter `index` (range min..max) set so that it reads `value`; its ends are the
// normalised values 0 and 1 ("Humanize" reads its normalised value).
void setInt(bn::audio::AudioData& params, int index, int value, int min, int max)
{
    const float normalised = value == min   ? 0.0f
                             : value == max ? 1.0f
                                            : (static_cast<float>(value - min) + 0.5f) /
                                                  (static_cast<float>(max - min) + 0.99999f);
    params.getParam(index)->set(normalised);
    ASSERT_EQ(params.getParam(index)->getDataInt(), value);
}

void setSwitch(bn::audio::AudioData& params, int index, bool on)
{
    params.getParam(index)->set(on ? 1.0f : 0.0f);
}

// A sequencer over rhythms built by the test, on the internal clock at 120 BPM, 44.1 kHz,
// humanize 0, variation 0 selected.
class Rig {
public:
    explicit Rig(std::vector<bn::Rhythm> r, std::uint32_t seed = 1)
        : rhythms(std::move(r)), sequencer(params, rhythms, out, seed)
    {
        setInt(params, kParamHumanize, 0, 0, 100);
        setSwitch(params, kParamInternalBpm, true);
        tempo(120);
        setInt(params, kParamSubRhythm, 0, 0, 23);
        setInt(params, kParamSubAttack, 0, 0, 23);
    }

    void tempo(int bpm) { setInt(params, kParamBpm, bpm, 20, 320); }
    void play(bool on) { setSwitch(params, kParamPlay, on); }
    void select(int index, int value)
    {
        setInt(params, index, value, 0, index == kParamRhythm ? 35 : 23);
        sequencer.selectionChanged(host.playing);
    }

    // One block on the internal clock (or the host's, while host.playing).
    void block(int frames)
    {
        out.blockStart = host.playing ? static_cast<std::int64_t>(host.samplePosition) : sequencer.getSampleCounter();
        sequencer.autoPlay(frames, host, rate);
        if (host.playing)
            host.samplePosition += frames;
    }
    // Blocks of `size` until the clock reaches frame `until` (the last block may be shorter).
    void runUntil(std::int64_t until, int size)
    {
        for (;;) {
            const std::int64_t now =
                host.playing ? static_cast<std::int64_t>(host.samplePosition) : sequencer.getSampleCounter();
            if (now >= until)
                return;
            block(static_cast<int>(std::min<std::int64_t>(size, until - now)));
        }
    }
    std::vector<Onset> onsetsIn(std::int64_t from, std::int64_t to) const
    {
        std::vector<Onset> found;
        for (const auto& o : out.onsets)
            if (o.frame >= from && o.frame < to)
                found.push_back(o);
        return found;
    }

    PluginAudioData params;
    std::vector<bn::Rhythm> rhythms;
    Recorder out;
    Sequencer sequencer;
    HostTime host;
    double rate = 44100.0;
};

// A two-bar 4/4 groove whose notes sit on triplets, sixteenths, odd ticks and on the
// pattern's very end (where the next repetition starts).
const std::vector<NoteAt> groove = {
    {0, 36},    {7, 46, 60}, {160, 42},  {320, 42}, {480, 38, 90}, {1000, 42}, {1440, 36}, {1920, 36},
    {2879, 38}, {3360, 42},  {3600, 38}, {3840, 49}, // 3840 = the pattern's length
};
constexpr int grooveTicks = 3840; // two bars of 4/4

constexpr int frameOfBar(int bars) { return bars * 4 * 22050; } // at 120 BPM, 44.1 kHz

} // namespace

TEST(Sequencer, NotesStartOnTheirExactFramesForTwentyMinutes)
{
    struct Case {
        int tempo;
        int rate;
    };
    const Case cases[] = {{120, 44100}, {121, 44100}, {120, 48000}};
    for (const auto& c : cases) {
        const std::int64_t total = 20LL * 60 * c.rate;
        const std::vector<Onset> expected = exactOnsets(groove, grooveTicks, c.tempo, c.rate, 0, total);
        for (int blockSize : {512, 64, 300}) {
            SCOPED_TRACE(testing::Message() << c.tempo << " BPM, " << c.rate << " Hz, blocks of " << blockSize);
            Rig rig({rhythm({pattern(groove, grooveTicks)})});
            rig.rate = c.rate;
            rig.tempo(c.tempo);
            rig.out.onsets.reserve(expected.size());
            rig.play(true);
            rig.runUntil(total, blockSize);
            sortByFrame(rig.out.onsets);
            EXPECT_EQ(rig.out.onsets.size(), expected.size());
            const auto diff =
                std::mismatch(rig.out.onsets.begin(), rig.out.onsets.end(), expected.begin(), expected.end());
            if (diff.first != rig.out.onsets.end() || diff.second != expected.end())
                ADD_FAILURE() << "first difference at " << (diff.first - rig.out.onsets.begin()) << ": "
                              << (diff.first != rig.out.onsets.end() ? *diff.first : Onset{-1, -1, -1})
                              << ", expected "
                              << (diff.second != expected.end() ? *diff.second : Onset{-1, -1, -1});
            EXPECT_EQ(rig.out.negativeOffsets, 0);
            if (c.tempo == 120 && c.rate == 44100) {
                ASSERT_GE(expected.size(), 5u);
                EXPECT_EQ(rig.out.onsets[4].frame, 22050); // the note at beat 1
            }
        }
    }
}

TEST(Sequencer, PlayStartsAtBeatZeroEveryTime)
{
    Rig rig({rhythm({pattern({{0, 36}, {480, 38}}, 1920)})});
    rig.block(512); // stopped: nothing
    EXPECT_TRUE(rig.out.onsets.empty());
    rig.play(true);
    rig.runUntil(30000, 512);
    rig.play(false);
    rig.block(512);
    EXPECT_EQ(rig.sequencer.getSampleCounter(), 0);
    rig.play(true);
    rig.block(512);
    const std::vector<Onset> expected = {{36, 100, 0}, {38, 100, 22050}, {36, 100, 0}};
    EXPECT_EQ(rig.out.onsets, expected);
}

TEST(Sequencer, TempoIsReportedOnlyWhenItMoves)
{
    Rig rig({rhythm({pattern({{0, 36}}, 1920)})});
    rig.play(true);
    rig.runUntil(5000, 512);
    EXPECT_EQ(rig.out.tempos, (std::vector<double>{120.0}));
    rig.tempo(121);
    rig.runUntil(10000, 512);
    EXPECT_EQ(rig.out.tempos, (std::vector<double>{120.0, 121.0}));
}

TEST(Sequencer, VariationChangeTakesOverAtTheBarLine)
{
    // A: kick on every beat and a note just before each bar line; B: snare on every beat.
    const bn::MidiTrack a = pattern({{0, 36}, {480, 36}, {960, 36}, {1440, 36}, {1917, 40}}, 1920);
    const bn::MidiTrack b = pattern({{0, 38}, {480, 38}, {960, 38}, {1440, 38}}, 1920);
    struct Case {
        std::int64_t changedBefore; // the block starting here sees the change
        std::int64_t switchFrame;   // first bar line that B plays from
    };
    const Case cases[] = {
        {88000, frameOfBar(1)},  // the block [88000, 89000) reaches the bar line at 88200
        {89000, frameOfBar(2)},  // one block late: a whole bar later
        {44000, frameOfBar(1)},  // mid-bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changedBefore);
        Rig rig({rhythm({a, b})});
        rig.play(true);
        rig.runUntil(c.changedBefore, 1000);
        rig.select(kParamSubRhythm, 1);
        rig.runUntil(frameOfBar(3), 1000);
        for (const auto& o : rig.out.onsets) {
            SCOPED_TRACE(testing::Message() << o);
            EXPECT_EQ(o.note == 38, o.frame >= c.switchFrame);
        }
        // A's last note before the switching bar line still plays (at tick 1917, frame 88062
        // of each bar), and B's first note sits on the bar line.
        EXPECT_EQ(rig.onsetsIn(c.switchFrame - 200, c.switchFrame + 1),
                  (std::vector<Onset>{{40, 100, c.switchFrame - 138}, {38, 100, c.switchFrame}}));
    }
}

TEST(Sequencer, FillStartsAtOnceOrAtTheBarEndAndGivesWayAtTheNext)
{
    const bn::MidiTrack groove4 = pattern({{0, 36}, {480, 36}, {960, 36}, {1440, 36}}, 1920);
    const bn::MidiTrack fill = pattern({{0, 49}, {240, 49}, {480, 49}, {720, 49}, {960, 49}, {1200, 49}, {1440, 49},
                                        {1680, 49}},
                                       1920);
    struct Case {
        const char* what;
        std::int64_t pressedAt; // start of the block that sees "Fill" at 1
        std::int64_t fillFrom;
        std::int64_t fillUntil;
    };
    const Case cases[] = {
        {"half-way through the bar", 44100, 44100, frameOfBar(1)},
        {"0.1 s before the bar end", frameOfBar(1) - 4410, frameOfBar(1), frameOfBar(2)},
        {"in the block that reaches the bar end", 88000, frameOfBar(2), frameOfBar(3)},
        {"in the block that ends on the bar line", 87200, frameOfBar(2), frameOfBar(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig({rhythm({groove4}, {fill})});
        rig.play(true);
        rig.runUntil(c.pressedAt, 1000);
        setSwitch(rig.params, kParamFill, true);
        rig.block(1000);
        EXPECT_EQ(rig.params.getParam(kParamFill)->getDataInt(), 0);
        rig.runUntil(frameOfBar(4), 1000);

        for (const auto& o : rig.out.onsets) {
            SCOPED_TRACE(testing::Message() << o);
            EXPECT_EQ(o.note == 49, o.frame >= c.fillFrom && o.frame < c.fillUntil);
        }
        // The fill plays from the clock's place inside it: its eighths from fillFrom on.
        const std::vector<Onset> fillNotes = rig.onsetsIn(c.fillFrom, c.fillUntil);
        ASSERT_FALSE(fillNotes.empty());
        EXPECT_EQ(fillNotes.front().frame, c.fillFrom);
        EXPECT_EQ(static_cast<std::int64_t>(fillNotes.size()), (c.fillUntil - c.fillFrom) / 11025);
        // Ended once, by the block that reached the bar line (blocks run from pressedAt on).
        ASSERT_EQ(rig.out.fillEnds.size(), 1u);
        EXPECT_EQ(rig.out.fillEnds[0], c.fillUntil - (c.fillUntil - c.pressedAt) % 1000);
    }
}

TEST(Sequencer, HostClockFollowsTheSamplePosition)
{
    const std::vector<NoteAt> notes = {{0, 36}, {240, 42}, {480, 38}, {1200, 42}};
    struct Case {
        const char* what;
        std::int64_t start;     // host position of the first block
        std::int64_t playsFrom; // first frame whose notes play
    };
    const Case cases[] = {
        // The first block holds beat 100.5's note but no whole beat: the host started inside a
        // beat, and that block plays nothing.
        {"inside a beat", 22050 * 100 + 11025 - 100, 22050 * 100 + 11025 - 100 + 512},
        // The first block reaches beat 100: it plays its notes.
        {"just before a beat", 22050 * 100 - 100, 22050 * 100 - 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig({rhythm({pattern(notes, 1920)})});
        setSwitch(rig.params, kParamInternalBpm, false);
        rig.host.tempoBpm = 120.0;
        rig.host.samplePosition = static_cast<double>(c.start);
        rig.host.playing = true;
        rig.play(true);
        rig.runUntil(c.start + 200000, 512);
        EXPECT_EQ(rig.out.onsets, exactOnsets(notes, 1920, 120, 44100, c.playsFrom, c.start + 200000));

        // The host stops: the rhythm stops and stays stopped while "Play" stays on.
        rig.host.playing = false;
        const std::size_t before = rig.out.onsets.size();
        for (int i = 0; i < 200; ++i)
            rig.block(512);
        EXPECT_EQ(rig.out.onsets.size(), before);
        // It starts again with the host, at the host's place.
        rig.host.playing = true;
        rig.host.samplePosition = 0.0;
        rig.runUntil(50000, 512);
        EXPECT_EQ(rig.onsetsIn(0, 50000), exactOnsets(notes, 1920, 120, 44100, 0, 50000));
    }
}

TEST(Sequencer, HostTempoThatIsNoTempoPlaysNothing)
{
    for (double tempo : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(tempo);
        Rig rig({rhythm({pattern({{0, 36}, {480, 38}}, 1920)})});
        setSwitch(rig.params, kParamInternalBpm, false);
        rig.host.tempoBpm = tempo;
        rig.play(true);
        rig.runUntil(100000, 512);
        EXPECT_TRUE(rig.out.onsets.empty());
        EXPECT_EQ(rig.out.tempos, (std::vector<double>{0.0}));
        EXPECT_EQ(rig.sequencer.getSampleCounter(), 100000);
    }
}

// Past the plug-in's own "Bpm" range a host tempo plays at the nearer end of it: a huge tempo
// would make every block walk thousands of bars.
TEST(Sequencer, HostTempoIsHeldToTheBpmRange)
{
    const std::vector<NoteAt> notes = {{0, 36}, {240, 42}, {480, 38}, {1200, 42}};
    struct Case {
        double hostTempo;
        std::int64_t playsAs;
    };
    const Case cases[] = {{10000.0, 320}, {1e9, 320}, {320.0, 320}, {5.0, 20}, {1e-6, 20}, {97.0, 97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostTempo);
        Rig rig({rhythm({pattern(notes, 1920)})});
        setSwitch(rig.params, kParamInternalBpm, false);
        rig.host.tempoBpm = c.hostTempo;
        rig.host.playing = true;
        rig.play(true);
        rig.runUntil(300000, 512);
        EXPECT_EQ(rig.out.onsets, exactOnsets(notes, 1920, c.playsAs, 44100, 0, 300000));
        EXPECT_EQ(rig.out.tempos, (std::vector<double>{static_cast<double>(c.playsAs)}));
    }
}

// A host whose position stands still (or is no number) while it plays: the rhythm runs on from
// where the previous block ended, as the internal clock would, instead of starting every block
// at the same place.
TEST(Sequencer, HostPositionThatDoesNotMoveLetsTheClockRunOn)
{
    const std::vector<NoteAt> notes = {{0, 36}, {240, 42}, {480, 38}, {1200, 42}};
    struct Case {
        const char* what;
        double position; // what the host reports for every block
        std::int64_t start;
    };
    const Case cases[] = {{"standing at 0", 0.0, 0},
                          {"standing inside a beat", 11025.0 - 100.0, 11025 - 100},
                          {"not a number", std::nan(""), 0},
                          {"infinite", HUGE_VAL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig({rhythm({pattern(notes, 1920)})});
        setSwitch(rig.params, kParamInternalBpm, false);
        rig.host.tempoBpm = 120.0;
        rig.host.playing = true;
        rig.play(true);
        std::int64_t clock = c.start;
        for (int b = 0; b < 400; ++b) {
            rig.host.samplePosition = c.position;
            rig.out.blockStart = clock;
            rig.sequencer.autoPlay(512, rig.host, rig.rate);
            clock += 512;
        }
        // The first block after a start inside a beat plays nothing (it reaches no whole beat).
        const std::int64_t from = c.start % 11025 == 0 ? c.start : c.start + 512;
        EXPECT_EQ(rig.out.onsets, exactOnsets(notes, 1920, 120, 44100, from, c.start + 400 * 512));
    }
}

// Below about 32.8 kHz a block of 8192 frames lasts more than a quarter second: a fill asked for
// at the start of one that ends exactly on a bar line is early, so it starts at once; that block
// reaches the bar end, and the fill plays the whole next bar before the variation comes back.
TEST(Sequencer, FillAskedEarlyInALongBlockEndingOnTheBarLinePlaysTheNextBar)
{
    const bn::MidiTrack groove4 = pattern({{0, 36}, {480, 36}, {960, 36}, {1440, 36}}, 1920);
    const bn::MidiTrack fill = pattern({{0, 49}, {240, 49}, {480, 49}, {720, 49}, {960, 49}, {1200, 49}, {1440, 49},
                                        {1680, 49}},
                                       1920);
    // 120 BPM at 22050 Hz: a bar is 44100 frames, six blocks of 7350 (a third of a second).
    constexpr std::int64_t bar = 44100;
    constexpr int blockFrames = 7350;
    Rig rig({rhythm({groove4}, {fill})});
    rig.rate = 22050.0;
    rig.play(true);
    rig.runUntil(bar - blockFrames, blockFrames);
    setSwitch(rig.params, kParamFill, true);
    rig.block(blockFrames);
    rig.runUntil(4 * bar, blockFrames);

    for (const auto& o : rig.out.onsets) {
        SCOPED_TRACE(testing::Message() << o);
        EXPECT_EQ(o.note == 49, o.frame >= bar - blockFrames && o.frame < 2 * bar);
    }
    EXPECT_EQ(rig.onsetsIn(bar, 2 * bar).size(), 8u) << "the fill's whole bar";
    EXPECT_EQ(rig.out.fillEnds, (std::vector<std::int64_t>{2 * bar}));
}

TEST(Sequencer, SnareSideStickTurnsSnareNotesIntoSideStick)
{
    Rig rig({rhythm({pattern({{0, 36}, {480, 38}, {960, 40}}, 1920)})});
    setSwitch(rig.params, kParamSnareSideStick, true);
    rig.play(true);
    rig.runUntil(60000, 512);
    EXPECT_EQ(rig.out.onsets, (std::vector<Onset>{{36, 100, 0}, {37, 100, 22050}, {40, 100, 44100}}));
}

TEST(Sequencer, HumanizeMovesNotesWithinItsRangeButNeverBeforeTheBlock)
{
    std::vector<NoteAt> notes;
    for (int tick = 0; tick < 1920; tick += 120)
        notes.push_back({tick, 42});
    const std::vector<Onset> exact = exactOnsets(notes, 1920, 120, 44100, 0, 441000);
    std::vector<std::vector<std::int64_t>> deviations;
    for (std::uint32_t seed : {1u, 2u}) {
        Rig rig({rhythm({pattern(notes, 1920)})}, seed);
        setInt(rig.params, kParamHumanize, 100, 0, 100);
        rig.play(true);
        rig.runUntil(441000, 512);
        EXPECT_EQ(rig.out.negativeOffsets, 0);
        ASSERT_EQ(rig.out.onsets.size(), exact.size());
        std::vector<std::int64_t> d;
        for (std::size_t i = 0; i < exact.size(); ++i) {
            d.push_back(rig.out.onsets[i].frame - exact[i].frame);
            EXPECT_LE(std::abs(d.back()), 2205); // 50 ms at 100 %
            EXPECT_GE(rig.out.onsets[i].frame, exact[i].frame / 512 * 512);
        }
        EXPECT_GT(std::count_if(d.begin(), d.end(), [](std::int64_t x) { return std::abs(x) > 500; }), 10);
        deviations.push_back(d);
    }
    EXPECT_NE(deviations[0], deviations[1]); // each instance draws its own offsets
}

TEST(Sequencer, SelectionsPastTheListPlayTheLastPattern)
{
    const bn::MidiTrack first = pattern({{0, 36}}, 1920);
    const bn::MidiTrack last = pattern({{0, 38}}, 1920);
    Rig rig({rhythm({first}), rhythm({first, last})});
    rig.select(kParamRhythm, 35);
    rig.select(kParamSubRhythm, 23);
    rig.block(0); // stopped: the switch happens before anything plays
    EXPECT_EQ(rig.sequencer.getCurrentPattern(), &rig.rhythms[1].variations.tracks[1]);
    rig.play(true);
    rig.runUntil(frameOfBar(2), 512);
    EXPECT_EQ(rig.out.onsets, (std::vector<Onset>{{38, 100, 0}, {38, 100, frameOfBar(1)}}));
}

TEST(Sequencer, KindWithoutPatternKeepsTheClockGoing)
{
    // No fills: a fill plays one silent bar, then the variation comes back on time.
    Rig rig({rhythm({pattern({{0, 36}, {960, 38}}, 1920)})});
    rig.play(true);
    rig.runUntil(22050, 1000);
    setSwitch(rig.params, kParamFill, true);
    rig.runUntil(frameOfBar(3), 1000);
    EXPECT_EQ(rig.out.onsets, (std::vector<Onset>{{36, 100, 0},
                                                  {36, 100, frameOfBar(1)},
                                                  {38, 100, frameOfBar(1) + 44100},
                                                  {36, 100, frameOfBar(2)},
                                                  {38, 100, frameOfBar(2) + 44100}}));
    EXPECT_EQ(rig.out.fillEnds, (std::vector<std::int64_t>{88050})); // the block [88050, 89050)

    // A rhythm without any pattern plays nothing at all and still counts its bars.
    Rig empty({bn::Rhythm{}});
    empty.play(true);
    empty.runUntil(frameOfBar(3), 1000);
    EXPECT_TRUE(empty.out.onsets.empty());
    EXPECT_EQ(empty.sequencer.getSampleCounter(), frameOfBar(3));
}

TEST(Sequencer, RhythmChangeIsImmediateWhileStoppedAndWaitsForTheBarWhilePlaying)
{
    Rig rig({rhythm({pattern({{0, 36}}, 1920)}), rhythm({pattern({{0, 38}}, 1920)})});
    rig.select(kParamRhythm, 1);
    rig.block(0);
    EXPECT_EQ(rig.sequencer.getCurrentPattern(), &rig.rhythms[1].variations.tracks[0]);

    rig.play(true);
    rig.block(512);
    rig.select(kParamRhythm, 0);
    rig.block(512);
    EXPECT_EQ(rig.sequencer.getCurrentPattern(), &rig.rhythms[1].variations.tracks[0]);
    rig.runUntil(frameOfBar(2), 512);
    EXPECT_EQ(rig.out.onsets, (std::vector<Onset>{{38, 100, 0}, {36, 100, frameOfBar(1)}}));
}

TEST(Sequencer, ZeroFrameBlockMovesNothing)
{
    Rig rig({rhythm({pattern({{0, 36}, {480, 38}}, 1920)})});
    rig.play(true);
    rig.runUntil(1000, 500);
    for (int i = 0; i < 5; ++i)
        rig.block(0);
    EXPECT_EQ(rig.sequencer.getSampleCounter(), 1000);
    rig.runUntil(30000, 500);
    EXPECT_EQ(rig.out.onsets, (std::vector<Onset>{{36, 100, 0}, {38, 100, 22050}}));
}
