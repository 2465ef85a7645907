/*
 * Composes each rhythm's variations and fills as tick-based note patterns from a row of
 * rhythmPatterns, whose skeleton and answer strings give one goblet-drum stroke per step.
 * composeRhythm matches the row against the table's name, parses the metre and tempo range, and
 * builds a Composer, which checks that the row's step sizes nest and computes the group starts
 * over the cycle. Each variation lays its recipe's strokes, ornaments, kit, cymbals and colour
 * into a NoteList over the whole cycle. Each fill does the same on the cycle's last bar and then
 * replaces its tail with a roll. NoteList spreads velocities from a seed per rhythm, kind and
 * index, so the output is reproducible. finish then applies swing, sorts the notes and sets their
 * lengths, and each pattern's last note must fall inside its final bar.
 */
#include "RhythmComposer.h"

#include "NoteLayout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace content {

namespace {

// Notes, by the strip they play on (all in noteLayout).
constexpr int kick = 36, snare = 38, sideStick = 37;
constexpr int hatClosed = 42, hatPedal = 44, hatOpen = 46;
constexpr int ride = 51, rideBell = 53, crash = 49;
constexpr int tomHigh = 50, tomMid = 47, tomLow = 41;
constexpr int dum = 61, ka = 60, tek = 56;
constexpr int frameDum = 63, frameTek = 64;
constexpr int tambourine = 54, fingerCymbals = 58;

// A note-off comes at most this long after its note-on, and earlier when the same note strikes
// again (see finish).
constexpr uint32_t noteTicksMax = ticksPerQuarter / 8;  // a drum hit's note-off, or earlier
constexpr uint32_t shortestStepTicks = ticksPerQuarter / 8;  // graces and the quickest rolls
// That is 18 strokes a second. addRoll halves a roll's step only while it stays at or below this
// rate.
constexpr int fastestRollPerMinute = 18 * 60;           // strokes a player can roll at the most

// ---- recipes ------------------------------------------------------------------------------

enum class Cymbal { None, Hat, HatFine, HatOpen, HatPedal, Ride, RideBell };
enum class Kit { None, Kick, KickSnare, KickSideStick };
enum class Colour { None, Tambourine, FingerCymbals, FrameDrum, Toms };

// A recipe is picked by variation number, and fill i also grooves on recipe i before its roll.
struct VariationRecipe {
    int ornament;  // 0 skeleton only; 1 strokes on the free pulse steps; 2 also on the free fine
                   // steps; 3 also grace notes before the group strokes
    bool answer;   // the second half of the cycle as the rhythm's answer
    Cymbal cymbal;
    Kit kit;
    Colour colour;
    bool crash;    // a crash on the cycle's first beat
};

// Density rises by rows of six; within a row the colour changes. 0 and 14 are full grooves.
const VariationRecipe variationRecipes[patternsPerKind] = {
    {1, false, Cymbal::Hat, Kit::KickSnare, Colour::None, false},                 // 0
    {0, false, Cymbal::None, Kit::None, Colour::None, false},                     // 1
    {1, false, Cymbal::None, Kit::None, Colour::FrameDrum, false},                // 2
    {1, false, Cymbal::HatPedal, Kit::Kick, Colour::FingerCymbals, false},        // 3
    {1, true, Cymbal::Hat, Kit::KickSideStick, Colour::None, false},              // 4
    {1, false, Cymbal::Ride, Kit::KickSnare, Colour::None, false},                // 5
    {2, false, Cymbal::Hat, Kit::KickSnare, Colour::None, false},                 // 6
    {2, true, Cymbal::None, Kit::None, Colour::Tambourine, false},                // 7
    {2, false, Cymbal::HatFine, Kit::KickSideStick, Colour::None, false},         // 8
    {2, true, Cymbal::Ride, Kit::KickSnare, Colour::FingerCymbals, false},        // 9
    {2, false, Cymbal::HatOpen, Kit::KickSnare, Colour::None, false},             // 10
    {2, true, Cymbal::Hat, Kit::KickSnare, Colour::FrameDrum, false},             // 11
    {2, false, Cymbal::HatFine, Kit::KickSnare, Colour::Tambourine, false},       // 12
    {2, true, Cymbal::RideBell, Kit::KickSideStick, Colour::None, false},         // 13
    {2, false, Cymbal::Hat, Kit::KickSnare, Colour::Tambourine, false},           // 14
    {3, true, Cymbal::None, Kit::None, Colour::FrameDrum, false},                 // 15
    {3, false, Cymbal::HatFine, Kit::KickSnare, Colour::None, false},             // 16
    {3, true, Cymbal::Ride, Kit::KickSnare, Colour::Tambourine, false},           // 17
    {3, false, Cymbal::Hat, Kit::KickSnare, Colour::Toms, false},                 // 18
    {3, true, Cymbal::HatOpen, Kit::KickSnare, Colour::Tambourine, false},        // 19
    {3, false, Cymbal::HatFine, Kit::KickSnare, Colour::FingerCymbals, false},    // 20
    {3, true, Cymbal::RideBell, Kit::KickSnare, Colour::Toms, false},             // 21
    {3, false, Cymbal::HatFine, Kit::KickSnare, Colour::Tambourine, true},        // 22
    {3, true, Cymbal::Ride, Kit::KickSnare, Colour::Toms, true},                  // 23
};

// addRoll sets which notes the roll's strokes play for each of these voices.
enum class Roll { Darbuka, Snare, Toms, FrameDrum, Unison, Tambourine };

// Fill i: the roll's voice by i mod 6, its span (in eighths of the bar) by i / 6.
const Roll rollVoices[6] = {Roll::Darbuka, Roll::Snare, Roll::Toms, Roll::FrameDrum, Roll::Unison, Roll::Tambourine};
// The roll span grows by rows of six fills: fills 0–5 roll over a quarter of the bar and fills
// 18–23 over three quarters, before start rounding.
const int rollSpanEighths[4] = {2, 3, 4, 6};

// ---- notes --------------------------------------------------------------------------------

uint32_t mix(uint32_t x)
{
    // Scrambles 32 bits with xor-shifts and multiplications, so neighbouring inputs give unrelated
    // outputs. It drives the velocity spread and the pattern seeds.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The bar, its groups and its accents over one pattern.
struct Grid {
    uint32_t lengthTicks = 0;
    uint32_t barTicks = 0;
    uint32_t unitTicks = 0;               // the metre's denominator note
    // Must stay ascending, because isGroupStart uses a binary search.
    std::vector<uint32_t> groupStarts;    // over the pattern, ascending

    bool isGroupStart(uint32_t tick) const
    {
        return std::binary_search(groupStarts.begin(), groupStarts.end(), tick);
    }
    // 3 bar line, 2 group start, 1 on a unit of the metre, 0 between.
    int accent(uint32_t tick) const
    {
        // The bar line is tested first, so a bar line that is also a group start scores 3. In 7/8
        // grouped 2+2+3, the third eighth scores 2, the second eighth 1 and a sixteenth between
        // them 0.
        if (tick % barTicks == 0)
            return 3;
        if (isGroupStart(tick))
            return 2;
        return tick % unitTicks == 0 ? 1 : 0;
    }
};

// Collects the notes of one pattern; keeps the louder of two equal notes at one tick.
class NoteList {
public:
    // The grid is held by reference, so it must outlive the list; variation and fill declare it
    // before the list.
    NoteList(uint32_t seed, const Grid& grid) : seed_(seed), grid_(grid) {}

    // velocity before the small deterministic spread every hit gets
    void add(uint32_t tick, int note, int velocity)
    {
        if (!isLayoutNote(note))
            throw std::logic_error("composeRhythm: note outside the kits' note layout : " + std::to_string(note));
        // Notes at or past the pattern end are dropped without error, so callers may add a note
        // one step ahead of the end.
        if (tick >= grid_.lengthTicks)
            return;
        // The spread is −3..+3, from a hash of the seed, tick and note, so the same call always
        // gets the same velocity; h % 7 = 0 gives −3. The result is then clamped to 1..127.
        const uint32_t h = mix(seed_ ^ mix(tick * 131u + static_cast<uint32_t>(note)));
        velocity = std::clamp(velocity + static_cast<int>(h % 7) - 3, 1, 127);
        // A second note of the same pitch at the same tick, such as a groove kick under a roll
        // kick, merges into one note with the louder velocity.
        for (PatternNote& n : notes_)
            if (n.tick == tick && n.note == note) {
                n.velocity = std::max(n.velocity, velocity);
                return;
            }
        notes_.push_back({tick, note, velocity, 0});
    }
    // Drops every note from `tick` on (a fill's roll replaces the groove there).
    void cutFrom(uint32_t tick)
    {
        // Notes before the tick stay, so a fill keeps its groove up to the roll's start.
        notes_.erase(std::remove_if(notes_.begin(), notes_.end(), [tick](const PatternNote& n) { return n.tick >= tick; }),
                     notes_.end());
    }
    // Delays every second fine step by swingTicks, sorts, and gives each note its length.
    std::vector<PatternNote> finish(uint32_t fineTicks, uint32_t swingTicks)
    {
        // Only odd multiples of the fine step move. With fine 60 and swing 20, tick 60 moves to 80
        // and tick 120 stays. The constructor keeps swing below the fine step, so swung notes
        // never pass the next step.
        if (swingTicks > 0)
            for (PatternNote& n : notes_)
                if (n.tick % (2 * fineTicks) == fineTicks)
                    n.tick += swingTicks;
        // Ordering by tick, then note, makes the output independent of the order in which the
        // notes were added.
        std::sort(notes_.begin(), notes_.end(), [](const PatternNote& a, const PatternNote& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.note < b.note;
        });
        // A note lasts up to noteTicksMax, cut at the pattern end or at the next strike of the
        // same note. A note at tick 0 struck again at tick 30 gets length 30 when noteTicksMax is
        // longer.
        for (std::size_t i = 0; i < notes_.size(); ++i) {
            uint32_t end = std::min(notes_[i].tick + noteTicksMax, grid_.lengthTicks);
            for (std::size_t j = i + 1; j < notes_.size() && notes_[j].tick < end; ++j)
                if (notes_[j].note == notes_[i].note)
                    end = notes_[j].tick;
            notes_[i].lengthTicks = end - notes_[i].tick;
        }
        return notes_;
    }

private:
    uint32_t seed_;
    const Grid& grid_;
    std::vector<PatternNote> notes_;
};

struct Stroke {
    int note;
    int velocity;
};

// 0 note for '-'.
Stroke strokeOf(char c)
{
    // Uppercase letters are accented strokes and lowercase letters soft ones: D and d play dum, T
    // and t tek, K and k ka. '-' and any other character give note 0, a rest, though the
    // constructor rejects letters other than these and '-'.
    switch (c) {
    case 'D': return {dum, 106};
    case 'd': return {dum, 76};
    case 'T': return {tek, 96};
    case 't': return {tek, 62};
    case 'K': return {ka, 88};
    case 'k': return {ka, 54};
    default: return {0, 0};
    }
}

// Added to a goblet-drum stroke by accent level 0..3, so a 'D' on the bar line plays at 106 + 14 =
// 120 before the spread.
const int accentBoost[4] = {0, 4, 9, 14};

// ---- one rhythm ---------------------------------------------------------------------------

class Composer {
public:
    // Built once per rhythm; it refers to the row it is given.
    Composer(int rhythmIndex, const RhythmPattern& row, const Metre& metre, int tempoBpm);

    Pattern variation(int index) const;
    Pattern fill(int index) const;

private:
    // The strokes of the pattern for `recipe`, one character a step over [firstStep, lastStep).
    std::string strokes(const VariationRecipe& recipe, std::size_t firstStep, std::size_t lastStep) const;
    void addGroove(NoteList& notes, const Grid& grid, const std::string& strokes, const VariationRecipe& recipe) const;
    void addRoll(NoteList& notes, const Grid& grid, int fillIndex) const;
    Grid gridOf(uint32_t lengthTicks, uint32_t offsetTicks) const;
    // Kind 0 is used for variations and kind 1 for fills. For example, rhythm 2, fill 5 hashes 2 ×
    // 4096 + 64 + 5 = 8261.
    uint32_t seed(int kind, int index) const { return mix(static_cast<uint32_t>(rhythmIndex_ * 4096 + kind * 64 + index)); }

    int rhythmIndex_;
    const RhythmPattern& row_;
    Metre metre_;
    int tempoBpm_;
    uint32_t cycleTicks_;
    // Group starts in ticks over the whole cycle, ascending; every bar line is among them.
    std::vector<uint32_t> groupStarts_;  // over the cycle
};

std::string rowError(const RhythmPattern& row, const std::string& what)
{
    return std::string("composeRhythm: ") + row.name + ": " + what;
}

// "2+2+3" gives {2, 2, 3}. Each number must be 1..64 and the numbers are separated only by '+'.
std::vector<int> parseGrouping(const char* text)
{
    std::vector<int> groups;
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p || n <= 0 || n > 64)
            throw std::invalid_argument(std::string("bad grouping : ") + text);
        groups.push_back(static_cast<int>(n));
        p = end;
        if (*p == '+')
            ++p;
        else if (*p)
            throw std::invalid_argument(std::string("bad grouping : ") + text);
    }
    return groups;
}

Composer::Composer(int rhythmIndex, const RhythmPattern& row, const Metre& metre, int tempoBpm)
    : rhythmIndex_(rhythmIndex), row_(row), metre_(metre), tempoBpm_(tempoBpm)
{
    // The cycle is the skeleton's step count times stepTicks, and it must fill whole bars; sixteen
    // sixteenth steps, for example, fill one 4/4 bar.
    const std::size_t steps = std::strlen(row.skeleton);
    cycleTicks_ = static_cast<uint32_t>(steps * row.stepTicks);
    const uint32_t bar = static_cast<uint32_t>(metre.barTicks());
    if (steps == 0 || cycleTicks_ % bar != 0)
        throw std::logic_error(rowError(row, "the skeleton does not fill whole bars of " + std::to_string(bar) + " ticks"));
    if (std::strlen(row.answer) != steps)
        throw std::logic_error(rowError(row, "the answer differs in length from the skeleton"));
    for (const char* s : {row.skeleton, row.answer})
        for (const char* c = s; *c; ++c)
            if (*c != '-' && strokeOf(*c).note == 0)
                throw std::logic_error(rowError(row, std::string("unknown stroke : ") + *c));
    // The fine step must divide the step, the step must divide the pulse, and the swing must be
    // shorter than a fine step.
    if (row.fineTicks <= 0 || row.stepTicks % row.fineTicks != 0 || row.pulseTicks % row.stepTicks != 0 ||
        row.swingTicks < 0 || row.swingTicks >= row.fineTicks)
        throw std::logic_error(rowError(row, "the pulse, fine step and swing do not nest"));

    // The groups in ticks: the row's own, else the metre's, else two beats of a x/4 metre
    // (a 3/4 bar is one group) and three eighths of a x/8 metre.
    std::vector<uint32_t> groupTicks;
    if (row.grouping) {
        for (int g : parseGrouping(row.grouping))
            groupTicks.push_back(static_cast<uint32_t>(g * row.stepTicks));
    } else if (!metre.grouping.empty()) {
        for (int g : metre.grouping)
            groupTicks.push_back(static_cast<uint32_t>(g * metre.unitTicks()));
    } else {
        // Default groups: 4/4 gives two beats, and 3/4 or 5/4 one group of the whole bar. 6/8
        // gives three eighths, while 7/8 gives the whole bar, since 7 is not a multiple of 3.
        int units = metre.denominator >= 8 ? 3 : (metre.numerator % 2 == 0 ? 2 : metre.numerator);
        if (metre.numerator % units != 0)
            units = metre.numerator;
        groupTicks.push_back(static_cast<uint32_t>(units * metre.unitTicks()));
    }
    // The group list repeats from tick 0 and must end exactly on the cycle end after whole
    // repeats. Groups 3+3+2 of eighths fit a 16-eighth cycle but throw on a 12-eighth one, because
    // the list restarts at the end and overshoots.
    for (uint32_t tick = 0; tick < cycleTicks_;)
        for (uint32_t g : groupTicks) {
            groupStarts_.push_back(tick);
            tick += g;
            if (tick > cycleTicks_)
                throw std::logic_error(rowError(row, "the grouping does not divide the cycle"));
        }
    // A bar line that falls inside a group throws, which guarantees accent 3 on bar lines and
    // accent 2 on group starts.
    for (uint32_t barLine = 0; barLine < cycleTicks_; barLine += bar)
        if (!std::binary_search(groupStarts_.begin(), groupStarts_.end(), barLine))
            throw std::logic_error(rowError(row, "a group runs across a bar line"));
}

// Keeps the group starts inside [offset, offset + length) and makes them relative to the pattern.
// A fill passes the offset of the cycle's last bar.
Grid Composer::gridOf(uint32_t lengthTicks, uint32_t offsetTicks) const
{
    Grid grid;
    grid.lengthTicks = lengthTicks;
    grid.barTicks = static_cast<uint32_t>(metre_.barTicks());
    grid.unitTicks = static_cast<uint32_t>(metre_.unitTicks());
    for (uint32_t start : groupStarts_)
        if (start >= offsetTicks && start < offsetTicks + lengthTicks)
            grid.groupStarts.push_back(start - offsetTicks);
    return grid;
}

// The answer replaces the skeleton from step steps / 2 on, counted over the whole cycle. A fill's
// slice of the last bar therefore takes answer strokes when the recipe answers.
std::string Composer::strokes(const VariationRecipe& recipe, std::size_t firstStep, std::size_t lastStep) const
{
    const std::size_t steps = std::strlen(row_.skeleton);
    std::string s;
    for (std::size_t i = firstStep; i < lastStep; ++i)
        s += (recipe.answer && i >= steps / 2) ? row_.answer[i] : row_.skeleton[i];
    return s;
}

void Composer::addGroove(NoteList& notes, const Grid& grid, const std::string& strokes, const VariationRecipe& recipe) const
{
    const uint32_t step = static_cast<uint32_t>(row_.stepTicks);
    const uint32_t pulse = static_cast<uint32_t>(row_.pulseTicks);
    const uint32_t fine = static_cast<uint32_t>(row_.fineTicks);
    // Ticks off the step grid, or past the slice, read as a rest.
    auto strokeAt = [&](uint32_t tick) -> char {
        return (tick % step == 0 && tick / step < strokes.size()) ? strokes[tick / step] : '-';
    };

    // Goblet drum: the strokes, then soft teks and kas (right and left hand in turn) on free steps.
    std::vector<bool> played(grid.lengthTicks / fine + 1, false);
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const Stroke s = strokeOf(strokes[i]);
        if (s.note == 0)
            continue;
        const uint32_t tick = static_cast<uint32_t>(i) * step;
        notes.add(tick, s.note, s.velocity + accentBoost[grid.accent(tick)]);
        if (tick % fine == 0)
            played[tick / fine] = true;
    }
    // Ornaments on the free steps, by level: 1 a soft ka on each pulse step that leads into a
    // stroke; 2 every pulse step (strong hand's tek on even steps, weak hand's ka on odd ones) and
    // a ka on each fine step that leads into a stroke; 3 every fine step.
    struct Pass {
        int level;
        uint32_t grid;
        bool leadInOnly;
        int velocity;
    };
    // The passes run in this order, so level-1 lead-in kas take their pulse steps before level 2
    // fills the remaining ones.
    const Pass passes[] = {{1, pulse, true, 50}, {2, pulse, false, 44}, {2, fine, true, 40}, {3, fine, false, 34}};
    for (const Pass& pass : passes) {
        if (pass.level > recipe.ornament)
            continue;
        for (uint32_t tick = 0; tick < grid.lengthTicks; tick += pass.grid) {
            // The look-ahead wraps to the pattern start, so the last pulse can lead into the first
            // stroke of the next repeat.
            const bool leadsIn = strokeOf(strokeAt((tick + pass.grid) % grid.lengthTicks)).note != 0;
            if (played[tick / fine] || (pass.leadInOnly && !leadsIn))
                continue;
            played[tick / fine] = true;
            // Lead-in passes always play ka. The other passes play tek on even multiples of their
            // grid and ka on odd ones, so a pulse pass plays tek at 0 and ka at one pulse.
            const int hand = (pass.leadInOnly || (tick / pass.grid) % 2 == 1) ? ka : tek;
            notes.add(tick, hand, pass.velocity + 4 * grid.accent(tick));
        }
    }
    // The grace sits half a fine step before each group's opening stroke, and only when that half
    // step is at least the shortest step. A group at tick 0 gets none, because its grace would
    // fall before the pattern.
    if (recipe.ornament >= 3 && fine / 2 >= shortestStepTicks) {
        // A ka grace before every stroke that opens a group: "ka-DUM".
        for (uint32_t start : grid.groupStarts)
            if (start >= fine / 2 && strokeOf(strokeAt(start)).note != 0)
                notes.add(start - fine / 2, ka, 44);
    }

    // Kit.
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const uint32_t tick = static_cast<uint32_t>(i) * step;
        const int boost = 5 * grid.accent(tick);
        if (strokes[i] == 'D' && recipe.kit != Kit::None)
            notes.add(tick, kick, 98 + boost);
        if (strokes[i] == 'T' && recipe.kit == Kit::KickSnare)
            notes.add(tick, snare, 88 + boost);
        if (strokes[i] == 'T' && recipe.kit == Kit::KickSideStick)
            notes.add(tick, sideStick, 84 + boost);
    }

    // Cymbals.
    for (uint32_t tick = 0; tick < grid.lengthTicks; tick += fine) {
        const int a = grid.accent(tick);
        const bool onPulse = tick % pulse == 0;
        switch (recipe.cymbal) {
        case Cymbal::None:
            break;
        case Cymbal::Hat:
            if (onPulse)
                notes.add(tick, hatClosed, 62 + 12 * a);
            break;
        case Cymbal::HatFine:
            notes.add(tick, hatClosed, (onPulse ? 56 : 44) + 12 * a);
            break;
        case Cymbal::HatOpen:
            if (onPulse) {
                // The hat opens on the pulse just before a group start, wrapping to the pattern
                // start, so the last pulse opens into the next repeat.
                const bool beforeGroup = grid.isGroupStart((tick + pulse) % grid.lengthTicks);
                notes.add(tick, beforeGroup ? hatOpen : hatClosed, (beforeGroup ? 78 : 60) + 10 * a);
            }
            break;
        case Cymbal::HatPedal:
            // The pedal plays on bar lines and group starts, and also on every unit of the metre
            // when the denominator is 4 or less. In 7/8 it plays only on group starts.
            if (a >= 2 || (a == 1 && metre_.denominator <= 4))
                notes.add(tick, hatPedal, 66 + 6 * a);
            break;
        case Cymbal::Ride:
            if (onPulse)
                notes.add(tick, ride, 64 + 10 * a);
            break;
        case Cymbal::RideBell:
            if (onPulse)
                notes.add(tick, a >= 2 ? rideBell : ride, (a >= 2 ? 84 : 62) + 6 * a);
            break;
        }
    }
    if (recipe.crash)
        notes.add(0, crash, 104);

    // Colour.
    for (uint32_t tick = 0; tick < grid.lengthTicks; tick += fine) {
        const int a = grid.accent(tick);
        const char c = strokeAt(tick);
        switch (recipe.colour) {
        case Colour::None:
            break;
        case Colour::Tambourine:
            if (tick % pulse == 0)
                notes.add(tick, tambourine, 48 + 14 * a);
            break;
        case Colour::FingerCymbals:
            // A group start gets a loud stroke, and the fine step before it a soft one at 58.
            if (grid.isGroupStart(tick))
                notes.add(tick, fingerCymbals, 86 + 4 * a);
            if (grid.isGroupStart((tick + fine) % grid.lengthTicks))
                notes.add(tick, fingerCymbals, 58);
            break;
        case Colour::FrameDrum:
            if (c == 'D' || c == 'd')
                notes.add(tick, frameDum, strokeOf(c).velocity - 10 + accentBoost[a]);
            if (c == 'T' || c == 't')
                notes.add(tick, frameTek, strokeOf(c).velocity - 12 + accentBoost[a]);
            break;
        case Colour::Toms:
            // Dums off bar lines go to the middle tom, ka to the high tom and soft dums to the low
            // tom.
            if (c == 'D' && a < 3)
                notes.add(tick, tomMid, 90 + 4 * a);
            if (c == 'K')
                notes.add(tick, tomHigh, 80 + 4 * a);
            if (c == 'd')
                notes.add(tick, tomLow, 76);
            break;
        }
    }
}

void Composer::addRoll(NoteList& notes, const Grid& grid, int fillIndex) const
{
    const uint32_t bar = grid.lengthTicks;
    const uint32_t pulse = static_cast<uint32_t>(row_.pulseTicks);
    const int row = fillIndex / 6;
    const Roll voice = rollVoices[fillIndex % 6];

    // In a 4/4 bar with a quarter-note pulse, fill row 1 asks for 3/8 of the bar. The start is 5/8
    // floored to pulses, which is 2/4, so the span becomes half a bar. The min with bar − pulse
    // keeps at least one pulse of roll.
    uint32_t span = bar * static_cast<uint32_t>(rollSpanEighths[row]) / 8;
    const uint32_t start = std::min((bar - span) / pulse * pulse, bar - pulse);
    span = bar - start;
    // Groove notes from the roll's start on are removed before the roll is added; those before it
    // remain.
    notes.cutFrom(start);

    // The roll's step: the fine step, halved where a player can still roll it at the rhythm's
    // middle tempo: on the last pulse (a drag into the next bar), in busier fills over the roll's
    // second half.
    const uint32_t fine = static_cast<uint32_t>(row_.fineTicks);
    const uint32_t fast = fine / 2;
    // The roll rate is tempo × ticksPerQuarter / fast strokes a minute. If fast is an eighth of a
    // quarter, 120 bpm gives 960 and doubles, while 140 bpm gives 1120 and does not.
    const bool doubles = fast >= shortestStepTicks &&
                         static_cast<long>(tempoBpm_) * ticksPerQuarter / static_cast<long>(fast) <= fastestRollPerMinute;
    // Fill rows 0–1 double only over the last pulse, and rows 2–3 from the middle of the span.
    const uint32_t doubleFrom = row >= 2 ? start + span / 2 : bar - pulse;
    std::vector<uint32_t> ticks;
    for (uint32_t tick = start; tick < bar;) {
        ticks.push_back(tick);
        tick += (doubles && tick >= doubleFrom) ? fast : fine;
    }

    const int tomsDown[3] = {tomHigh, tomMid, tomLow};
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const uint32_t tick = ticks[i];
        const int a = grid.isGroupStart(tick) ? 2 : (tick % pulse == 0 ? 1 : 0);
        // A crescendo from 50 toward 112 over the span plus 4 per accent level; a pulse stroke
        // halfway reaches 50 + 31 + 4 = 85.
        const int velocity = 50 + static_cast<int>((tick - start) * 62 / span) + 4 * a;
        const bool last = i + 1 == ticks.size();
        const bool handDum = a == 2;
        // Group starts play dum, other strokes alternate tek and ka by stroke count, and the last
        // stroke is always tek.
        const int hand = last ? tek : (handDum ? dum : (i % 2 == 0 ? tek : ka));
        switch (voice) {
        case Roll::Darbuka:
            notes.add(tick, hand, velocity);
            break;
        case Roll::Snare:
            notes.add(tick, snare, velocity);
            if (handDum)
                notes.add(tick, kick, velocity + 6);
            break;
        case Roll::Toms:
            // The toms step down high, middle and low by thirds of the span.
            notes.add(tick, tomsDown[std::min<std::size_t>(2, (tick - start) * 3 / span)], velocity);
            if (handDum)
                notes.add(tick, kick, velocity + 6);
            break;
        case Roll::FrameDrum:
            notes.add(tick, handDum ? frameDum : frameTek, velocity);
            break;
        case Roll::Unison:
            notes.add(tick, hand, velocity);
            if (i % 2 == 0 || handDum)
                notes.add(tick, handDum ? kick : snare, velocity);
            break;
        case Roll::Tambourine:
            notes.add(tick, hand, velocity);
            notes.add(tick, tambourine, velocity - 10);
            break;
        }
        // The accent is added as a louder note at the same tick. NoteList keeps the louder of
        // equal notes, so it raises the stroke already there.
        if (last) {
            // The roll's last stroke, leading into the next bar's first dum.
            if (voice == Roll::Darbuka || voice == Roll::Unison || voice == Roll::Tambourine)
                notes.add(tick, tek, 122);
            if (voice == Roll::Snare || voice == Roll::Toms || voice == Roll::Unison)
                notes.add(tick, snare, 120);
            if (voice == Roll::FrameDrum)
                notes.add(tick, frameTek, 120);
        }
    }
}

Pattern Composer::variation(int index) const
{
    // A variation spans the whole cycle from tick 0 with its own seed, kind 0.
    const Grid grid = gridOf(cycleTicks_, 0);
    NoteList notes(seed(0, index), grid);
    const VariationRecipe& recipe = variationRecipes[index];
    addGroove(notes, grid, strokes(recipe, 0, std::strlen(row_.skeleton)), recipe);
    Pattern p;
    p.channel = variationChannel;
    p.lengthTicks = cycleTicks_;
    p.notes = notes.finish(static_cast<uint32_t>(row_.fineTicks), static_cast<uint32_t>(row_.swingTicks));
    return p;
}

Pattern Composer::fill(int index) const
{
    // The fill grooves on the cycle's last bar, the one that leads back to its first dum.
    const uint32_t bar = static_cast<uint32_t>(metre_.barTicks());
    // The fill spans only the last bar of the cycle; the offset places its grid and stroke slice
    // there, and its length is one bar.
    const uint32_t offset = cycleTicks_ - bar;
    const Grid grid = gridOf(bar, offset);
    NoteList notes(seed(1, index), grid);
    const VariationRecipe& recipe = variationRecipes[index];
    const std::size_t step = static_cast<std::size_t>(row_.stepTicks);
    addGroove(notes, grid, strokes(recipe, offset / step, cycleTicks_ / step), recipe);
    addRoll(notes, grid, index);
    Pattern p;
    p.channel = fillChannel;
    p.lengthTicks = bar;
    p.notes = notes.finish(static_cast<uint32_t>(row_.fineTicks), static_cast<uint32_t>(row_.swingTicks));
    return p;
}

// The reader rounds a pattern up to whole bars from its last note-on: that note must start after
// the final bar line and before the pattern end.
void requireLastNoteInFinalBar(const Pattern& p, uint32_t barTicks, const RhythmPattern& row, const char* what, int index)
{
    // The patterns are whole bars long, so lengthTicks − barTicks does not wrap. The last note
    // must lie strictly after the final bar line and before the end, so a one-bar pattern whose
    // last note is on tick 0 fails.
    if (p.notes.empty() || p.notes.back().tick <= p.lengthTicks - barTicks || p.notes.back().tick >= p.lengthTicks)
        throw std::logic_error(rowError(row, std::string(what) + " " + std::to_string(index) +
                                                 ": its last note does not lie inside its final bar"));
}

}  // namespace

// A linear search over the layout table.
bool isLayoutNote(int note)
{
    for (const NoteSound& sound : noteLayout)
        if (sound.note == note)
            return true;
    return false;
}

Metre parseMetre(const std::string& text)
{
    Metre m;
    int consumed = 0;
    // For example "7/8 (2+2+3)". %n records how much "7/8" consumed, the denominator must be a
    // power of two from 1 to 32, and the numerator is limited to 1..64.
    if (std::sscanf(text.c_str(), "%d/%d%n", &m.numerator, &m.denominator, &consumed) != 2 || m.numerator < 1 ||
        m.numerator > 64 || m.denominator < 1 || m.denominator > 32 || (m.denominator & (m.denominator - 1)) != 0)
        throw std::invalid_argument("parseMetre: not a metre : " + text);
    std::string rest = text.substr(static_cast<std::size_t>(consumed));
    // Spaces between the fraction and the grouping are skipped; anything else after them must be a
    // bracketed grouping.
    rest.erase(0, rest.find_first_not_of(' '));
    if (!rest.empty()) {
        if (rest.front() != '(' || rest.back() != ')')
            throw std::invalid_argument("parseMetre: not a metre : " + text);
        m.grouping = parseGrouping(rest.substr(1, rest.size() - 2).c_str());
        int sum = 0;
        for (int g : m.grouping)
            sum += g;
        // The grouping counts metre units, so 2+2+3 must add up to a numerator of 7.
        if (sum != m.numerator)
            throw std::invalid_argument("parseMetre: the grouping does not add up to the bar : " + text);
    }
    return m;
}

int middleTempoBpm(const std::string& tempoRange)
{
    int low = 0, high = 0, consumed = 0;
    // The whole string must be "low-high". "90-120" gives 105, and "90-121" also gives 105 because
    // of integer division.
    if (std::sscanf(tempoRange.c_str(), "%d-%d%n", &low, &high, &consumed) != 2 ||
        consumed != static_cast<int>(tempoRange.size()) || low < 1 || high < low || high > 1000)
        throw std::invalid_argument("middleTempoBpm: not a tempo range : " + tempoRange);
    return (low + high) / 2;
}

RhythmScore composeRhythm(int rhythmIndex, const std::string& name, const std::string& metre,
                          const std::string& tempoRange)
{
    if (rhythmIndex < 0 || rhythmIndex >= rhythmCount)
        throw std::logic_error("composeRhythm: no rhythm row " + std::to_string(rhythmIndex));
    const RhythmPattern& row = rhythmPatterns[rhythmIndex];
    // The pattern row and the rhythm table must agree by position and name, otherwise a rhythm
    // would be composed from another row.
    if (name != row.name)
        throw std::logic_error("composeRhythm: row " + std::to_string(rhythmIndex) + " is " + row.name +
                               " in the patterns, " + name + " in the rhythm table");
    RhythmScore score;
    score.metre = parseMetre(metre);
    score.tempoBpm = middleTempoBpm(tempoRange);
    const Composer composer(rhythmIndex, row, score.metre, score.tempoBpm);
    const uint32_t bar = static_cast<uint32_t>(score.metre.barTicks());
    // Variation i and fill i share recipe i. Each pattern is validated as soon as it is made, so
    // the first failure names its kind and index.
    for (int i = 0; i < patternsPerKind; ++i) {
        score.variations.push_back(composer.variation(i));
        requireLastNoteInFinalBar(score.variations.back(), bar, row, "variation", i);
        score.fills.push_back(composer.fill(i));
        requireLastNoteInFinalBar(score.fills.back(), bar, row, "fill", i);
    }
    return score;
}

}  // namespace content
