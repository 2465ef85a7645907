// What the composed patterns must be musically: the metre's groups open with a dum or tek and
// are accented, density rises with the index, fills build to their bar end, and the strong
// patterns (variation 0, the defaults variation 14 and fill 14) use the whole kit.
#include "NoteLayout.h"
#include "RhythmComposer.h"
#include "RhythmInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace {

using content::Pattern;
using content::PatternNote;
using content::RhythmScore;

// Note numbers of the strokes the grouping test looks at; ka counts toward the accent averages,
// but only dum and tek must open groups.
constexpr int dum = 61, tek = 56, ka = 60;

RhythmScore compose(int row)
{
    // The row indexes g_rhythmInfo directly; composeRhythm itself rejects a row whose name differs
    // from the table's, as the last test shows.
    const RhythmInfo& info = g_rhythmInfo[static_cast<std::size_t>(row)];
    return content::composeRhythm(row, info.name, info.metre, info.tempoRange);
}

int barTicksOf(const RhythmScore& score)
{
    // Bar length in ticks: 10/8 gives 10 × 4 × ticksPerQuarter / 8, five quarters.
    return score.metre.numerator * 4 * content::ticksPerQuarter / score.metre.denominator;
}

std::set<content::Strip> stripsOf(const Pattern& pattern)
{
    // Each note adds the strip of every layout entry with the same note number; a note missing
    // from the layout adds none.
    std::set<content::Strip> strips;
    for (const PatternNote& n : pattern.notes)
        for (const content::NoteSound& sound : content::noteLayout)
            if (sound.note == n.note)
                strips.insert(sound.strip);
    return strips;
}

// Counts notes, so strokes sharing a tick each count, unlike onsetCount.
std::size_t noteCount(const std::vector<Pattern>& patterns, int first, int last)
{
    std::size_t count = 0;
    for (int i = first; i <= last; ++i)
        count += patterns[static_cast<std::size_t>(i)].notes.size();
    return count;
}

// Distinct note-on ticks in [from, to).
std::size_t onsetCount(const Pattern& pattern, uint32_t from, uint32_t to)
{
    // A set, so notes struck together on one tick count once.
    std::set<uint32_t> ticks;
    for (const PatternNote& n : pattern.notes)
        if (n.tick >= from && n.tick < to)
            ticks.insert(n.tick);
    return ticks.size();
}

// Sums each pattern's onsets over its whole length.
std::size_t onsetCount(const std::vector<Pattern>& patterns, int first, int last)
{
    std::size_t count = 0;
    for (int i = first; i <= last; ++i)
        count += onsetCount(patterns[static_cast<std::size_t>(i)], 0, patterns[static_cast<std::size_t>(i)].lengthTicks);
    return count;
}

TEST(RhythmComposer, GroupsOfTheMetreOpenWithAnAccentedStroke)
{
    int rhythmsWithGroups = 0;
    for (int row = 0; row < kRhythmCount; ++row) {
        const RhythmInfo& info = g_rhythmInfo[static_cast<std::size_t>(row)];
        // Only metres with a parenthesised grouping, such as "10/8 (3+2+2+3)", take part.
        const std::size_t paren = info.metre.find('(');
        if (paren == std::string::npos)
            continue;
        SCOPED_TRACE(info.name);
        ++rhythmsWithGroups;
        // Group starts from the text, in ticks of the denominator's note.
        int numerator = 0, denominator = 0;
        std::sscanf(info.metre.c_str(), "%d/%d", &numerator, &denominator);
        // One unit of the grouping in ticks: with denominator 8 it is half of ticksPerQuarter.
        const int unit = 4 * content::ticksPerQuarter / denominator;
        std::set<uint32_t> starts;
        int at = 0;
        // Each number inside the parentheses marks a group start at the running sum: "3+2+2+3"
        // gives starts at 0, 3, 5 and 7 units, and the sum must reach the numerator, 10.
        for (const char* p = info.metre.c_str() + paren + 1; *p && *p != ')'; ++p)
            if (*p >= '0' && *p <= '9') {
                starts.insert(static_cast<uint32_t>(at * unit));
                // atoi reads the whole number; the loop below then steps past its remaining digits
                // so "10" is not read again as "0".
                at += std::atoi(p);
                while (p[1] >= '0' && p[1] <= '9')
                    ++p;
            }
        ASSERT_EQ(at, numerator);

        const RhythmScore score = compose(row);
        for (std::size_t v = 0; v < score.variations.size(); ++v) {
            SCOPED_TRACE(testing::Message() << "variation " << v);
            std::set<uint32_t> struck;
            double onGroups = 0, elsewhere = 0;
            int onGroupCount = 0, elsewhereCount = 0;
            for (const PatternNote& n : score.variations[v].notes) {
                if (n.note != dum && n.note != tek && n.note != ka)
                    continue;
                // Ticks are folded into one bar, so a pattern spanning several bars is checked
                // against the group starts of each bar.
                const bool groupStart = starts.count(n.tick % static_cast<uint32_t>(barTicksOf(score))) > 0;
                // A ka on a group start adds to the accent average but does not count as opening
                // the group.
                if (groupStart && n.note != ka)
                    struck.insert(n.tick % static_cast<uint32_t>(barTicksOf(score)));
                (groupStart ? onGroups : elsewhere) += n.velocity;
                ++(groupStart ? onGroupCount : elsewhereCount);
            }
            // Every group start must be struck by dum or tek somewhere in the pattern.
            EXPECT_EQ(struck, starts);
            ASSERT_GT(onGroupCount, 0);
            if (elsewhereCount > 0) {
                // The mean velocity of strokes on group starts must exceed that of the other
                // strokes; skipped when every stroke lies on a group start.
                EXPECT_GT(onGroups / onGroupCount, elsewhere / elsewhereCount);
            }
        }
    }
    // Exactly six table rows have a grouped metre.
    EXPECT_EQ(rhythmsWithGroups, 6);
}

TEST(RhythmComposer, DensityRisesWithTheIndex)
{
    for (int row = 0; row < kRhythmCount; ++row) {
        SCOPED_TRACE(g_rhythmInfo[static_cast<std::size_t>(row)].name);
        const RhythmScore score = compose(row);
        // Patterns 18..23 against 0..5: variations compared by note count, fills by distinct
        // onsets.
        EXPECT_GT(noteCount(score.variations, 18, 23), noteCount(score.variations, 0, 5));
        EXPECT_GT(onsetCount(score.fills, 18, 23), onsetCount(score.fills, 0, 5));
    }
}

TEST(RhythmComposer, FillsBuildTowardTheirBarEnd)
{
    for (int row = 0; row < kRhythmCount; ++row) {
        const RhythmScore score = compose(row);
        const uint32_t bar = static_cast<uint32_t>(barTicksOf(score));
        for (std::size_t f = 0; f < score.fills.size(); ++f) {
            SCOPED_TRACE(testing::Message() << g_rhythmInfo[static_cast<std::size_t>(row)].name << " fill " << f);
            const Pattern& fill = score.fills[f];
            // The second half of the bar must hold at least as many onsets as the first.
            EXPECT_GE(onsetCount(fill, bar / 2, bar), onsetCount(fill, 0, bar / 2));
            const PatternNote& last = fill.notes.back();
            // The last note in the list must fall in the final quarter of the bar.
            EXPECT_GE(last.tick, bar - bar / 4);
            int loudestAtEnd = 0;
            for (const PatternNote& n : fill.notes)
                if (n.tick == last.tick)
                    loudestAtEnd = std::max(loudestAtEnd, n.velocity);
            // Among the notes on the last note's tick, the loudest must reach velocity 110.
            EXPECT_GE(loudestAtEnd, 110);
        }
    }
}

TEST(RhythmComposer, StrongPatternsUseTheWholeKit)
{
    using content::Strip;
    for (int row = 0; row < kRhythmCount; ++row) {
        const RhythmScore score = compose(row);
        const Pattern* strong[] = {&score.variations[0], &score.variations[14], &score.fills[14]};
        for (const Pattern* p : strong) {
            SCOPED_TRACE(testing::Message() << g_rhythmInfo[static_cast<std::size_t>(row)].name << " pattern "
                                            << (p - strong[0]));
            const std::set<Strip> strips = stripsOf(*p);
            // Each of these five strips must be used at least once; a set's count is 0 or 1.
            for (Strip s : {Strip::Kick, Strip::Snare, Strip::HiHat, Strip::Perc1, Strip::Perc2})
                EXPECT_EQ(strips.count(s), 1u) << "strip " << static_cast<int>(s);
        }
    }
}

TEST(RhythmComposer, NotesEndBeforeTheNextStrokeOfTheirKeyAndThePatternEnd)
{
    for (int row = 0; row < kRhythmCount; ++row) {
        const RhythmScore score = compose(row);
        for (const std::vector<Pattern>* kind : {&score.variations, &score.fills})
            for (const Pattern& p : *kind) {
                // End tick of the previous stroke for each note number; a missing entry reads as
                // 0, so the first stroke of each key passes.
                std::map<int, uint32_t> lastEnd;
                for (const PatternNote& n : p.notes) {
                    EXPECT_GE(n.lengthTicks, 1u);
                    EXPECT_LE(n.tick + n.lengthTicks, p.lengthTicks);
                    // In list order, each stroke must start at or after the end of the previous
                    // stroke of the same key.
                    EXPECT_LE(lastEnd[n.note], n.tick) << "note " << n.note << " at tick " << n.tick;
                    lastEnd[n.note] = n.tick + n.lengthTicks;
                }
            }
    }
}

TEST(RhythmComposer, MetreAndTempoTexts)
{
    struct MetreCase {
        const char* text;
        int numerator, denominator;
        std::vector<int> grouping;
    };
    const MetreCase metres[] = {{"4/4", 4, 4, {}}, {"10/8 (3+2+2+3)", 10, 8, {3, 2, 2, 3}}, {"16/4 (4+6+6)", 16, 4, {4, 6, 6}}};
    for (const MetreCase& c : metres) {
        SCOPED_TRACE(c.text);
        const content::Metre m = content::parseMetre(c.text);
        EXPECT_EQ(m.numerator, c.numerator);
        EXPECT_EQ(m.denominator, c.denominator);
        EXPECT_EQ(m.grouping, c.grouping);
    }
    // Rejected texts include an empty one, one without a slash, a grouping that does not sum to
    // the numerator, a grouping outside parentheses and a group that is not a number.
    for (const char* bad : {"", "4", "4/3", "0/4", "10/8 (3+2)", "10/8 3+2+2+3", "7/8 (2+2+x)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(content::parseMetre(bad), std::invalid_argument);
    }
    // The middle of the range, rounded down: (80 + 120) / 2 = 100 and (60 + 94) / 2 = 77.
    EXPECT_EQ(content::middleTempoBpm("80-120"), 100);
    EXPECT_EQ(content::middleTempoBpm("60-94"), 77);
    for (const char* bad : {"120-80", "80", "80-120 BPM", "-"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(content::middleTempoBpm(bad), std::invalid_argument);
    }
}

TEST(RhythmComposer, RefusesARowNamedOtherwiseThanTheTable)
{
    // Row 15 is "Maksum" in the table, so the name "Saidi" throws, and row 36 lies past the
    // table's last row, 35.
    EXPECT_THROW(content::composeRhythm(15, "Saidi", "4/4", "90-130"), std::logic_error);
    EXPECT_THROW(content::composeRhythm(36, "Extra", "4/4", "90-130"), std::logic_error);
    EXPECT_NO_THROW(content::composeRhythm(15, "Maksum", "4/4", "110-150"));
}

}  // namespace
