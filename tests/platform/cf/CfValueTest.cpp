/*
 * Tests for the platform::cf strings, numbers and collections. The Mac Roman table is checked
 * against a Python helper run through testfiles::runCommand. Other tests check `getCString` buffer
 * rules, UTF-8 conversion with surrogate pairs and U+FFFD replacement, trimming, splitting and
 * compare options. They also cover exact and inexact number readback, `equal` across kinds, the
 * retain counts that collections hold, and concurrent retain/release.
 */
#include "Collections.h"
#include "Data.h"
#include "MacRoman.h"
#include "Number.h"
#include "String.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

using namespace platform::cf;

namespace {

// Wraps the new string in a Ref so a temporary made inside an expression is released at the end of
// that expression; the retain counts in CollectionsHoldTheirReferences show the Ref holds the
// creation reference without adding one.
Ref<String> utf8(const char* text)
{
    return Ref<String>(String::create(text, Encoding::Utf8));
}

} // namespace

TEST(CfString, MacRomanMatchesPythonForAll256Bytes)
{
    int status = 0;
    // The helper prints one number per byte, 0 to 255 in order, separated by whitespace, and the
    // loop reads them with `>>` in the same order.
    const std::string output = testfiles::runCommand(std::string(PYTHON3) + " " + PLIST_INTEROP + " mac-roman", status);
    ASSERT_EQ(status, 0) << output;
    std::istringstream lines(output);
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        unsigned long expected = 0;
        ASSERT_TRUE(lines >> expected);
        EXPECT_EQ(macRomanToUnit(static_cast<unsigned char>(byte)), expected);
        // Byte 0 would end the one-character C string at once, so it is only checked against the
        // table.
        if (byte == 0)
            continue;
        // Both ways through strings: the byte's character and back to the same byte.
        const char text[2] = {static_cast<char>(byte), 0};
        Ref<String> string(String::create(text, Encoding::MacRoman));
        ASSERT_EQ(string->length(), 1u);
        EXPECT_EQ(string->units()[0], expected);
        // Two bytes: the one character plus the terminating zero, which getCString needs room for.
        char back[2] = {};
        ASSERT_TRUE(string->getCString(back, sizeof back, Encoding::MacRoman));
        EXPECT_EQ(static_cast<unsigned char>(back[0]), byte);
    }
}

TEST(CfString, CharacterOutsideMacRomanGivesFalseAndWritesNothing)
{
    Ref<String> text(utf8("Ritmova \xe2\x98\x83 Drum"));  // U+2603 SNOWMAN
    char buffer[32];
    // Filling with 'x' shows whether a failed call wrote anything at all.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_FALSE(text->getCString(buffer, sizeof buffer, Encoding::MacRoman));
    for (char c : buffer)
        EXPECT_EQ(c, 'x');
    // The same text in UTF-8 fits.
    ASSERT_TRUE(text->getCString(buffer, sizeof buffer, Encoding::Utf8));
    EXPECT_STREQ(buffer, "Ritmova \xe2\x98\x83 Drum");
}

TEST(CfString, CStringNeedsRoomForTheTextAndItsZero)
{
    // With é as 0x8E, the Mac Roman form needs 4 bytes plus the zero (5), and the UTF-8 form needs
    // 5 plus the zero (6).
    Ref<String> text(utf8("Caf\xc3\xa9"));  // 4 Mac Roman bytes, 5 UTF-8 bytes
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // One byte short of room fails, and the first byte stays 'x', so nothing partial is written.
    EXPECT_FALSE(text->getCString(buffer, 4, Encoding::MacRoman));
    EXPECT_EQ(buffer[0], 'x');
    ASSERT_TRUE(text->getCString(buffer, 5, Encoding::MacRoman));
    EXPECT_STREQ(buffer, "Caf\x8e");
    EXPECT_FALSE(text->getCString(buffer, 5, Encoding::Utf8));
    EXPECT_TRUE(text->getCString(buffer, 6, Encoding::Utf8));
    // A null buffer of size 0 has no room even for the zero.
    EXPECT_FALSE(text->getCString(nullptr, 0, Encoding::Utf8));
}

TEST(CfString, Utf8InAndOut)
{
    // Four-byte sequences become surrogate pairs and come back whole.
    Ref<String> clef(utf8("\xf0\x9d\x84\x9e!"));
    // U+1D11E takes two UTF-16 units, a surrogate pair; utf8() joins them back into one four-byte
    // sequence.
    EXPECT_EQ(clef->units(), std::u16string(u"\U0001D11E!"));
    EXPECT_EQ(clef->utf8(), "\xf0\x9d\x84\x9e!");
    // Ill-formed input: no string, or U+FFFD where asked for.
    const char* bad[] = {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x28\xa1"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Strict creation gives no string at all, while createWithUtf8 with `true` keeps going and
        // puts U+FFFD where the bytes are bad.
        EXPECT_EQ(String::create(text, Encoding::Utf8), nullptr);
        Ref<String> replaced(String::createWithUtf8(text, std::strlen(text), true));
        ASSERT_TRUE(replaced);
        EXPECT_NE(replaced->units().find(u'\xFFFD'), std::u16string::npos);
    }
    // An unpaired surrogate has no UTF-8 form.
    const char16_t lone[] = {u'a', char16_t(0xD800)};
    Ref<String> surrogate(String::createWithUnits(lone, 2));
    char buffer[8];
    EXPECT_FALSE(surrogate->getCString(buffer, sizeof buffer, Encoding::Utf8));
    // utf8() does not refuse like getCString; it writes U+FFFD (EF BF BD) in place of the unpaired
    // surrogate.
    EXPECT_EQ(surrogate->utf8(), "a\xef\xbf\xbd");
    EXPECT_EQ(String::create(nullptr, Encoding::Utf8), nullptr);
}

TEST(CfString, EachByteOneUnit)
{
    // File names from 8-bit lines are taken one unit per byte.
    const char16_t units[] = {u'A', char16_t(0xE9), u'.', u'x'};
    // Each unit is one code point, so 0xE9 becomes é, which is the two bytes C3 A9 in UTF-8.
    Ref<String> name(String::createWithUnits(units, 4));
    EXPECT_EQ(name->length(), 4u);
    EXPECT_EQ(name->utf8(), "A\xc3\xa9.x");
}

TEST(CfString, TrimAndSplit)
{
    // The temporary from utf8() lives until the end of the full expression, so it outlasts
    // createTrimmed; spaces and tabs go from both ends.
    Ref<String> trimmed(utf8(" \t Brennic Audio \t")->createTrimmed());
    EXPECT_EQ(trimmed->utf8(), "Brennic Audio");
    EXPECT_EQ(Ref<String>(utf8("   ")->createTrimmed())->length(), 0u);

    struct SplitCase {
        const char* text;
        std::vector<std::string> pieces;
    };
    // The separator itself is dropped and the spaces next to it are kept; adjacent or trailing
    // separators give empty pieces, and an empty string gives one empty piece.
    const SplitCase cases[] = {
        {"Brennic Audio: Ritmova Drum", {"Brennic Audio", " Ritmova Drum"}},
        {"a::b:", {"a", "", "b", ""}},
        {"none", {"none"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Ref<Array> pieces(utf8(c.text)->createSplit(u':'));
        ASSERT_EQ(pieces->size(), c.pieces.size());
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(as<String>(pieces->at(i))->utf8(), c.pieces[i]);
    }
}

TEST(CfString, ComparesNumericallyAndWithoutCase)
{
    // Each sorts before the next.
    const char* ordered[] = {"7.2.3", "8.0", "8.0.0", "8.0.1", "8.0.9", "8.0.10", "10.0"};
    const unsigned options = compareNumerically | compareCaseInsensitive;
    const std::size_t count = std::size(ordered);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < count; ++j) {
            SCOPED_TRACE(std::string(ordered[i]) + " against " + ordered[j]);
            // Every ordered pair, including each with itself, must give exactly -1, 0 or 1, not
            // just the sign.
            EXPECT_EQ(utf8(ordered[i])->compare(*utf8(ordered[j]), options), i < j ? -1 : i > j ? 1 : 0);
        }
    }
    struct CompareCase {
        const char* a;
        const char* b;
        unsigned options;
        int result;
    };
    // "4.10" against "4.2" gives -1 without numeric compare ('1' < '2') and 1 with it (10 > 2);
    // "007" equals "7" as numbers; Ä and ä match without case beyond ASCII.
    const CompareCase cases[] = {
        {"com.apple.Logic.Pro", "com.apple.logic.pro", compareCaseInsensitive, 0},
        {"com.apple.Logic.Pro", "com.apple.logic.pro", 0, -1},
        {"8.0B", "8.0a", options, 1},
        {"8.0A", "8.0b", options, -1},
        {"GarageBand 4.10", "garageband 4.2", options, 1},
        {"4.10", "4.2", 0, -1},
        {"007", "7", options, 0},
        {"\xc3\x84rger", "\xc3\xa4RGER", compareCaseInsensitive, 0},
        {"", "a", options, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        EXPECT_EQ(utf8(c.a)->compare(*utf8(c.b), c.options), c.result);
        // Swapping the sides must negate the result.
        EXPECT_EQ(utf8(c.b)->compare(*utf8(c.a), c.options), -c.result);
    }
}

TEST(CfNumber, ReadsBackAsEitherKindOnlyWhenExact)
{
    struct NumberCase {
        Ref<Number> number;
        bool int32Exact;
        std::int32_t int32;
        bool floatExact;
        double real;
    };
    // On an inexact read, getInt32 still writes a value: 2.5 is cut to 2, and out-of-range values
    // stop at the int32 limits. 2^53+1 has no double form, so getFloat64 reports false and gives
    // 2^53.
    const NumberCase cases[] = {
        {Ref<Number>(Number::createInt32(-7)), true, -7, true, -7.0},
        {Ref<Number>(Number::createFloat64(3.0)), true, 3, true, 3.0},
        {Ref<Number>(Number::createFloat64(2.5)), false, 2, true, 2.5},
        {Ref<Number>(Number::createFloat64(3e9)), false, std::numeric_limits<std::int32_t>::max(), true, 3e9},
        {Ref<Number>(Number::createInt64(-3000000000LL)), false, std::numeric_limits<std::int32_t>::min(), true, -3e9},
        {Ref<Number>(Number::createInt64((1LL << 53) + 1)), false, std::numeric_limits<std::int32_t>::max(), false, 9007199254740992.0},
        {Ref<Number>(Number::createFloat64(std::numeric_limits<double>::quiet_NaN())), false, 0, true, 0.0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        // It starts at 1, not 0, so the NaN case shows that 0 was written.
        std::int32_t int32 = 1;
        double real = 0.0;
        EXPECT_EQ(c.number->getInt32(&int32), c.int32Exact);
        EXPECT_EQ(int32, c.int32);
        EXPECT_EQ(c.number->getFloat64(&real), c.floatExact);
        // NaN reads back as exact but compares unequal to everything, so its value is not
        // compared.
        if (!std::isnan(real)) {
            EXPECT_EQ(real, c.real);
        }
    }
}

TEST(CfValue, EqualityAcrossKindsAndContents)
{
    Ref<Number> one(Number::createInt32(1));
    Ref<Number> oneReal(Number::createFloat64(1.0));
    Ref<Number> oneAndABit(Number::createFloat64(1.0000001));
    Ref<Number> nan(Number::createFloat64(std::numeric_limits<double>::quiet_NaN()));
    Ref<Boolean> yes(Boolean::create(true));
    // Numbers compare by value across integer and real kinds, in both orders.
    EXPECT_TRUE(equal(one.get(), oneReal.get()));
    EXPECT_TRUE(equal(oneReal.get(), one.get()));
    EXPECT_FALSE(equal(one.get(), oneAndABit.get()));
    EXPECT_FALSE(equal(one.get(), nan.get()));
    // NaN equals NaN here, unlike `==` on doubles, while a number never equals a Boolean, and null
    // equals only null.
    EXPECT_TRUE(equal(nan.get(), nan.get()));
    EXPECT_FALSE(equal(one.get(), yes.get()));
    EXPECT_FALSE(equal(one.get(), nullptr));
    EXPECT_TRUE(equal(nullptr, nullptr));
    EXPECT_TRUE(equal(utf8("a").get(), utf8("a").get()));
    EXPECT_FALSE(equal(utf8("a").get(), utf8("A").get()));

    Ref<Dictionary> a(Dictionary::create());
    Ref<Dictionary> b(Dictionary::create());
    a->set("x", one.get());
    b->set("x", oneReal.get());
    // Dictionaries are equal when their keys match and the values under them are `equal`, so 1 and
    // 1.0 under "x" still match.
    EXPECT_TRUE(equal(a.get(), b.get()));
    b->set("y", yes.get());
    EXPECT_FALSE(equal(a.get(), b.get()));
    a->set("y", one.get());
    // Both now have "y", but a number 1 is not the Boolean true.
    EXPECT_FALSE(equal(a.get(), b.get()));
}

TEST(CfValue, CollectionsHoldTheirReferences)
{
    Ref<String> key(utf8("name"));
    Ref<String> first(utf8("first"));
    Ref<String> second(utf8("second"));
    {
        Ref<Dictionary> dictionary(Dictionary::create());
        dictionary->set(key.get(), first.get());
        // 2: our Ref plus the dictionary's own reference.
        EXPECT_EQ(first->retainCount(), 2);
        EXPECT_EQ(key->retainCount(), 2);
        // Replacing keeps the stored key and lets the old value go.
        Ref<String> sameKey(utf8("name"));
        // sameKey is a separate string with the same text, so it finds the existing entry; key's
        // count drops to 1 only at the remove below, which shows the original key stayed stored.
        dictionary->set(sameKey.get(), second.get());
        EXPECT_EQ(first->retainCount(), 1);
        EXPECT_EQ(second->retainCount(), 2);
        EXPECT_EQ(dictionary->size(), 1u);
        EXPECT_EQ(dictionary->get("name"), second.get());
        EXPECT_EQ(dictionary->get("other"), nullptr);

        Ref<Array> array(Array::create());
        array->append(first.get());
        // Appending null adds nothing, and at() past the end gives null instead of failing.
        array->append(nullptr);
        EXPECT_EQ(array->size(), 1u);
        EXPECT_EQ(array->at(1), nullptr);
        dictionary->set("list", array.get());
        dictionary->remove(key.get());
        EXPECT_EQ(second->retainCount(), 1);
        EXPECT_EQ(key->retainCount(), 1);
        // first is still held by the array, which is now inside the dictionary.
        EXPECT_EQ(first->retainCount(), 2);
    }
    // Leaving the block releases the dictionary, which releases the array, which releases first.
    EXPECT_EQ(first->retainCount(), 1);
}

TEST(CfValue, ReferenceCountsAreAtomic)
{
    // Four threads each retain and release 20,000 times; if any update to the count were lost, it
    // would no longer end at 1.
    Ref<Data> data(Data::create("abc", 3));
    constexpr int threads = 4;
    constexpr int rounds = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                data->retain();
                data->release();
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(data->retainCount(), 1);
}
