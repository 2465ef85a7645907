/*
 * Tests AudioStreamWav, which loads a sample pair stored as two scrambled 24-bit mono WAV files,
 * base + "-L" and base + "-R", into one planar buffer of Int24 values. Reference files come from
 * sox or from the project's WAV writers, and they are scrambled with the plug-in's own function
 * before loading. The tests check exact copies at the stream rate, resampling to another rate,
 * right files of other lengths and the bound on sample length. They also check that any failed
 * load leaves the stream empty and ready to load again. Scratch buffers are handed in from outside
 * and pre-filled with garbage, so stale bytes would show in the decoded samples.
 */
#include "AudioStreamWav.h"
#include "Scramble.h"
#include "SignalCheck.h"
#include "TestFiles.h"
#include "WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

using signalcheck::zeroCrossingFrequency;
using testfiles::TempFolder;

namespace {

// Makes a 24-bit mono sample file with sox, returns what sox itself decodes from it, then
// scrambles the file with the plug-in's own function.
std::vector<int32_t> soxSample(const std::string& path, int rate, const std::string& synth)
{
    // -D turns off dither, so sox's own decoding below matches the stored 24-bit values exactly.
    int status = 0;
    const std::string make = std::string(SOX) + " -D -n -r " + std::to_string(rate) + " -b 24 -c 1 -t wavpcm " +
                             testfiles::shellQuoted(path) + " synth " + synth + " 2>&1";
    const std::string output = testfiles::runCommand(make, status);
    EXPECT_EQ(status, 0) << output;
    const std::string raw =
        testfiles::runCommand(std::string(SOX) + " -t wavpcm " + testfiles::shellQuoted(path) + " -t s32 -L -", status);
    EXPECT_EQ(status, 0);
    // Decoded as signed 32-bit little-endian words with the 24-bit sample in the top bits; a
    // trailing partial word is dropped by the division.
    std::vector<int32_t> samples(raw.size() / 4);
    std::memcpy(samples.data(), raw.data(), samples.size() * 4);
    // An arithmetic shift keeps the sign, so each value becomes the plain 24-bit sample.
    for (int32_t& s : samples)
        s >>= 8;
    // The reference is taken from the plain file before scrambling, so it does not depend on the
    // plug-in's decoding.
    rdx::writers::scrambleWavFile(path);
    return samples;
}

std::vector<int32_t> channel(const bn::AudioStreamInt24& stream, int which)
{
    // The buffer is planar: all left frames, then all right frames, so channel which starts at
    // which × frames.
    std::vector<int32_t> out(stream.getFrames());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = stream.getSample()[which * stream.getFrames() + i].toInt();
    return out;
}

// Scratch buffers left full of garbage, as an earlier, longer sample would leave them.
bn::StreamScratch dirtyScratch()
{
    bn::StreamScratch scratch;
    // 100000 frames of 3 bytes each per channel, matching the 3 × 100000 bytes filled below.
    scratch.reserve(100000);
    std::memset(scratch.left.get(), 0x5A, 3 * 100000);
    std::memset(scratch.right.get(), 0xA5, 3 * 100000);
    return scratch;
}

std::vector<int32_t> ramp(int count, int32_t step)
{
    std::vector<int32_t> out(count);
    // Starts at step rather than 0, so no frame is zero and silence written in place of data would
    // not match.
    for (int i = 0; i < count; ++i)
        out[i] = (i + 1) * step;
    return out;
}

}  // namespace

TEST(AudioStreamWav, SoxFileAtTheStreamRateIsUnscrambledAndCopied)
{
    TempFolder folder;
    const std::string base = folder.file("Kick.wav");
    const auto left = soxSample(base + "-L", 44100, "0.05 sine 440 vol 0.5");
    const auto right = soxSample(base + "-R", 44100, "0.05 sine 1000 vol 0.25");
    // 0.05 s at 44100 Hz is 2205 frames.
    ASSERT_EQ(left.size(), 2205u);

    bn::StreamScratch scratch = dirtyScratch();
    bn::AudioStreamWav stream(base, 44100.0f, &scratch);
    stream.loadSoundModule();
    EXPECT_EQ(stream.getFrames(), 2205u);
    EXPECT_EQ(stream.getChannels(), 2u);
    // 3 bytes per sample times 2 channels: 2205 × 6 = 13230.
    EXPECT_EQ(stream.getByteCount(), 2205u * 6u);
    EXPECT_EQ(channel(stream, 0), left);
    EXPECT_EQ(channel(stream, 1), right);
}

TEST(AudioStreamWav, SoxFileIsResampledAndTheRightChannelFollowsTheLeft)
{
    TempFolder folder;
    const std::string base = folder.file("Snare");
    soxSample(base + "-L", 44100, "0.5 sine 440 vol 0.5");
    soxSample(base + "-R", 44100, "0.5 sine 1000 vol 0.5");

    bn::StreamScratch scratch;
    bn::AudioStreamWav stream(base, 48000.0f, &scratch);
    stream.loadSoundModule();
    // 0.5 s is 22050 frames at 44100 Hz; scaled by 48000 / 44100 this is 24000, plus 1 for
    // rounding, so 24001.
    const uint64_t capacity = static_cast<uint64_t>(22050 * (48000.0 / 44100.0) + 1.0);
    EXPECT_LE(stream.getFrames(), capacity);
    EXPECT_NEAR(static_cast<double>(stream.getFrames()), 24000.0, 4.0);
    EXPECT_EQ(stream.getByteCount(), stream.getFrames() * 6);
    const bn::Int24* data = stream.getSample();
    EXPECT_NEAR(zeroCrossingFrequency(data, stream.getFrames(), 48000), 440.0, 0.5);
    EXPECT_NEAR(zeroCrossingFrequency(data + stream.getFrames(), stream.getFrames(), 48000), 1000.0, 1.0);
    // The right sine starts at phase 0: its first samples are near zero and then rise.
    EXPECT_LT(std::abs(data[stream.getFrames()].toInt()), 300000);
    EXPECT_GT(data[stream.getFrames() + 5].toInt(), 0);
}

// A right file of another length than the left, scrambled as the pair format has it: its first
// (3 x left frames) / 6 bytes (at most all of them), keyed by its own path. Past its end the
// right channel is silent; beyond the left file's frames it is cut.
TEST(AudioStreamWav, RightFileOfAnyLengthDecodesExactly)
{
    TempFolder folder;
    const std::string base = folder.file("HiHat.wav");
    const auto left = ramp(100, 1000);
    for (const int rightFrames : {10, 60, 100, 150}) {
        SCOPED_TRACE(testing::Message() << rightFrames << " right frames");
        const auto right = ramp(rightFrames, -1000);
        std::vector<unsigned char> rightBytes = rdx::writers::wav24MonoBytes(right, 44100);
        // Worked: 3 × 100 / 6 = 50 bytes. With 10 right frames only 30 bytes exist, so all 30 are
        // scrambled; with 60, 100 or 150 frames the first 50 are.
        const std::size_t scrambled = std::min<std::size_t>(3 * 100 / 6, 3 * right.size());
        // Applied to plain bytes after the 44-byte header, unscramble produces the scrambled form
        // that the loader reverses.
        bn::unscramble(rightBytes.data() + 44, scrambled, base + "-R");
        testfiles::writeBytes(base + "-R", rightBytes);
        rdx::writers::writeWav24Mono(base + "-L", left, 44100, true);

        bn::StreamScratch scratch = dirtyScratch();
        bn::AudioStreamWav stream(base, 44100.0f, &scratch);
        stream.loadSoundModule();
        ASSERT_EQ(stream.getFrames(), 100u);
        EXPECT_EQ(channel(stream, 0), left);
        // Right frames past the right file's end are zero, and frames past the left file's 100 are
        // dropped.
        std::vector<int32_t> expectedRight(100, 0);
        std::copy_n(right.begin(), std::min(rightFrames, 100), expectedRight.begin());
        EXPECT_EQ(channel(stream, 1), expectedRight);

        // The pair writer scrambles the same bytes.
        rdx::writers::writeWav24Pair(base, left, right, 44100, true);
        EXPECT_EQ(testfiles::readBytes(base + "-R"), rightBytes);
    }
}

// A header or a rate that would make the converted sample longer than the loader takes is refused
// before any data is read; right at the bound it loads.
TEST(AudioStreamWav, SampleLongerThanTheBoundIsRefusedByName)
{
    TempFolder folder;
    const std::string base = folder.file("Crash.wav");
    struct Case {
        int frames;
        int fileRate;
        float streamRate;
        bool loads;
    };
    // The third case sits exactly at 300 s and must load. The second is only 200 s long but is
    // refused for the frame count it would reach after conversion.
    const Case cases[] = {
        {300001, 1000, 44100.0f, false},   // 300.001 s
        {200000, 1000, 300000.0f, false},  // 200 s, but 60 million frames at 300 kHz
        {300000, 1000, 1000.0f, true},     // 300 s at its own rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.fileRate << " Hz to " << c.streamRate);
        const std::vector<int32_t> samples(static_cast<std::size_t>(c.frames), 1234);
        rdx::writers::writeWav24Pair(base, samples, samples, c.fileRate, true);
        bn::StreamScratch scratch;
        bn::AudioStreamWav stream(base, c.streamRate, &scratch);
        if (c.loads) {
            stream.loadSoundModule();
            EXPECT_EQ(stream.getFrames(), static_cast<uint64_t>(c.frames));
            continue;
        }
        try {
            stream.loadSoundModule();
            ADD_FAILURE() << "a sample past the bound loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "File \"" + base + "-L\" holds a sample longer than 300 seconds");
        }
        // Refusal comes before any allocation: no sample pointer is set and the scratch capacity
        // stays 0.
        EXPECT_EQ(stream.getSample(), nullptr);
        EXPECT_EQ(scratch.capacity, 0) << "nothing was allocated for it";
    }
}

TEST(AudioStreamWav, FailedLoadLeavesAnEmptyStreamThatCanLoadAgain)
{
    TempFolder folder;
    const std::string base = folder.file("Tom.wav");
    const auto good = ramp(50, 3000);
    struct Case {
        const char* what;
        std::function<void()> breakFiles;
        std::string message;
    };
    const Case cases[] = {
        {"right file missing", [&] { std::filesystem::remove(base + "-R"); },
         "Error : Unable to open file \"" + base + "-R\" for reading."},
        {"left file is text", [&] { testfiles::writeText(base + "-L", "not a wav file at all"); },
         "File \"" + base + "-L\" is corrupt or not a Wav file"},
        // Its plain part would be unscrambled as if the header were right: full-scale noise.
        {"left file cut short of its header's data size",
         [&] { std::filesystem::resize_file(base + "-L", 44 + 30 * 3); },
         "File \"" + base + "-L\" is corrupt or not a Wav file"},
        {"right file cut short of its header's data size",
         [&] { std::filesystem::resize_file(base + "-R", 44 + 49 * 3 + 2); },
         "File \"" + base + "-R\" is corrupt or not a Wav file"},
        {"left file 16-bit",
         [&] {
             int status = 0;
             // sox writes an unscrambled file here; the encoding check rejects it before any
             // unscrambling matters.
             testfiles::runCommand(std::string(SOX) + " -n -r 44100 -b 16 -c 1 -t wavpcm " +
                                       testfiles::shellQuoted(base + "-L") + " synth 0.01 sine 300",
                                   status);
         },
         "File \"" + base + "-L\" uses unsupported encoding."},
        {"right file stereo",
         [&] {
             int status = 0;
             testfiles::runCommand(std::string(SOX) + " -n -r 44100 -b 24 -c 2 -t wavpcm " +
                                       testfiles::shellQuoted(base + "-R") + " synth 0.01 sine 300",
                                   status);
         },
         "File \"" + base + "-R\" uses unsupported encoding."},
    };
    bn::StreamScratch scratch;
    // One stream is reused across all cases, so each failure must also clear what the previous
    // good load left.
    bn::AudioStreamWav stream(base, 44100.0f, &scratch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a good 50-frame pair that loads, then breaks one file, so the
        // failure is the only difference.
        rdx::writers::writeWav24Mono(base + "-L", good, 44100, true);
        rdx::writers::writeWav24Mono(base + "-R", good, 44100, true);
        stream.loadSoundModule();
        ASSERT_EQ(stream.getFrames(), 50u);

        c.breakFiles();
        try {
            stream.loadSoundModule();
            ADD_FAILURE() << "a broken pair loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        // After every kind of failure the frames, byte count and sample pointer are all reset.
        EXPECT_EQ(stream.getFrames(), 0u);
        EXPECT_EQ(stream.getByteCount(), 0u);
        EXPECT_EQ(stream.getSample(), nullptr);
    }
    rdx::writers::writeWav24Mono(base + "-L", good, 44100, true);
    rdx::writers::writeWav24Mono(base + "-R", good, 44100, true);
    // A good pair loads again into the same stream after the last failure.
    stream.loadSoundModule();
    EXPECT_EQ(channel(stream, 1), good);
}
