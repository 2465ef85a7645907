/*
 * Checks the 24-bit mono WAV writer against the external sox tool and against the project's
 * scrambling. Plain files must decode through sox with out-of-range samples clipped, and must
 * carry only a 44-byte fmt-and-data header. Scrambled files may differ from the plain bytes only
 * in the first scrambledByteCount data bytes, and bn::unscramble with the same path must undo
 * that.
 */
#include "Int24.h"
#include "Scramble.h"
#include "TestFiles.h"
#include "WavWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using testfiles::TempFolder;

namespace {

// A 12-byte RIFF header, a fmt chunk of 8 + 16 bytes and an 8-byte data chunk header.
constexpr std::size_t headerBytes = 44;

// The samples as sox decodes them: raw signed 32-bit little-endian, the 24-bit value in the top bits.
std::vector<int32_t> decodeWithSox(const std::string& path)
{
    int status = 0;
    const std::string raw = testfiles::runCommand(
        std::string(SOX) + " " + testfiles::shellQuoted(path) + " -t s32 -L -", status);
    EXPECT_EQ(status, 0);
    // The division drops trailing bytes that do not make a whole sample.
    std::vector<int32_t> samples(raw.size() / 4);
    std::memcpy(samples.data(), raw.data(), samples.size() * 4);
    for (int32_t& s : samples)
        s >>= 8;
    return samples;
}

std::string soxInfo(const std::string& path, const char* option)
{
    int status = 0;
    std::string text = testfiles::runCommand(std::string(SOX) + " --i " + option + " " + testfiles::shellQuoted(path), status);
    // Trailing line ends are stripped so the answer compares with a bare value such as "48000".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// 8388607 and -8388608 are the 24-bit limits, while 9000000 and -9000000, at indices 7 and 8, lie
// outside them.
const std::vector<int32_t> someSamples = {0, 1, -1, 8388607, -8388608, 123456, -654321, 9000000, -9000000, 42, 7};

}  // namespace

TEST(WavWriter, PlainFileDecodesThroughSoxWithClipping)
{
    TempFolder folder;
    const std::string path = folder.file("plain.wav");
    rdx::writers::writeWav24Mono(path, someSamples, 48000, false);

    EXPECT_EQ(soxInfo(path, "-r"), "48000");
    EXPECT_EQ(soxInfo(path, "-c"), "1");
    EXPECT_EQ(soxInfo(path, "-b"), "24");
    EXPECT_EQ(soxInfo(path, "-e"), "Signed Integer PCM");
    std::vector<int32_t> expected = someSamples;
    // Out-of-range samples are expected clipped to the limits, not wrapped.
    expected[7] = bn::int24Max;
    expected[8] = bn::int24Min;
    EXPECT_EQ(decodeWithSox(path), expected);

    const std::vector<unsigned char> bytes = testfiles::readBytes(path);
    // 44 + 3 × 11 = 77 bytes.
    ASSERT_EQ(bytes.size(), headerBytes + 3 * someSamples.size()) << "no chunk but fmt and data";
    EXPECT_EQ(bytes[16], 16) << "fmt chunk of 16 bytes";
    EXPECT_EQ(bytes[20], 1) << "format tag";
    EXPECT_EQ(bytes[32], 3) << "block alignment";
}

TEST(WavWriter, ScramblesTheLeadingThirdOfTheDataKeyedByThePath)
{
    TempFolder folder;
    const std::string path = folder.file("Snare.wav-L");
    rdx::writers::writeWav24Mono(path, someSamples, 44100, true);
    std::vector<unsigned char> scrambled = testfiles::readBytes(path);
    const std::vector<unsigned char> plain = rdx::writers::wav24MonoBytes(someSamples, 44100);
    ASSERT_EQ(scrambled.size(), plain.size());

    const std::size_t count = bn::scrambledByteCount(someSamples.size());
    ASSERT_EQ(count, 5u);  // (3 x 11) / 6
    // The scrambled prefix must differ from the plain bytes, and everything after it must match
    // them.
    EXPECT_NE(std::memcmp(scrambled.data() + headerBytes, plain.data() + headerBytes, count), 0);
    EXPECT_TRUE(std::equal(scrambled.begin() + headerBytes + count, scrambled.end(), plain.begin() + headerBytes + count))
        << "bytes past the scrambled part must stay plain";

    // Unscrambling is keyed by the same path string that keyed the write.
    bn::unscramble(scrambled.data() + headerBytes, count, path);
    EXPECT_EQ(scrambled, plain);

    // The same data under another name scrambles differently.
    const std::vector<unsigned char> other = rdx::writers::wav24MonoBytes(someSamples, 44100, folder.file("Snare.wav-R"));
    EXPECT_NE(other, testfiles::readBytes(path));
}

TEST(WavWriter, ScrambleWavFileMatchesScrambledWrite)
{
    TempFolder folder;
    const std::string path = folder.file("Kick.wav-R");
    rdx::writers::writeWav24Mono(path, someSamples, 44100, false);
    // Scrambling a plain file in place must give exactly the bytes of a scrambled write to the
    // same path.
    rdx::writers::scrambleWavFile(path);
    EXPECT_EQ(testfiles::readBytes(path), rdx::writers::wav24MonoBytes(someSamples, 44100, path));
}

TEST(WavWriter, RejectsWhatAWavFileCannotHold)
{
    TempFolder folder;
    // A sample rate of 0 is an argument error, while a missing folder or file is a runtime error.
    EXPECT_THROW(rdx::writers::writeWav24Mono(folder.file("a.wav"), someSamples, 0, false), std::invalid_argument);
    EXPECT_THROW(rdx::writers::writeWav24Mono(folder.file("missing/a.wav"), someSamples, 44100, false),
                 std::runtime_error);
    EXPECT_THROW(rdx::writers::scrambleWavFile(folder.file("absent.wav")), std::runtime_error);
}
