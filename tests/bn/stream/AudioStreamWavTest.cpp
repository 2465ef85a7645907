#include "AudioStreamWav.h"
#include "SignalCheck.h"
#include "TestFiles.h"
#include "WavWriter.h"

#include <gtest/gtest.h>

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
    int status = 0;
    const std::string make = std::string(SOX) + " -D -n -r " + std::to_string(rate) + " -b 24 -c 1 -t wavpcm " +
                             testfiles::shellQuoted(path) + " synth " + synth + " 2>&1";
    const std::string output = testfiles::runCommand(make, status);
    EXPECT_EQ(status, 0) << output;
    const std::string raw =
        testfiles::runCommand(std::string(SOX) + " -t wavpcm " + testfiles::shellQuoted(path) + " -t s32 -L -", status);
    EXPECT_EQ(status, 0);
    std::vector<int32_t> samples(raw.size() / 4);
    std::memcpy(samples.data(), raw.data(), samples.size() * 4);
    for (int32_t& s : samples)
        s >>= 8;
    rdx::writers::scrambleWavFile(path);
    return samples;
}

std::vector<int32_t> channel(const bn::AudioStreamInt24& stream, int which)
{
    std::vector<int32_t> out(stream.getFrames());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = stream.getSample()[which * stream.getFrames() + i].toInt();
    return out;
}

// Scratch buffers left full of garbage, as an earlier, longer sample would leave them.
bn::StreamScratch dirtyScratch()
{
    bn::StreamScratch scratch;
    scratch.reserve(100000);
    std::memset(scratch.left.get(), 0x5A, 3 * 100000);
    std::memset(scratch.right.get(), 0xA5, 3 * 100000);
    return scratch;
}

std::vector<int32_t> ramp(int count, int32_t step)
{
    std::vector<int32_t> out(count);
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
    ASSERT_EQ(left.size(), 2205u);

    bn::StreamScratch scratch = dirtyScratch();
    bn::AudioStreamWav stream(base, 44100.0f, &scratch);
    stream.loadSoundModule();
    EXPECT_EQ(stream.getFrames(), 2205u);
    EXPECT_EQ(stream.getChannels(), 2u);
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

TEST(AudioStreamWav, MissingDataReadsAsSilence)
{
    TempFolder folder;
    const std::string base = folder.file("HiHat.wav");
    const auto left = ramp(100, 1000);
    const auto right = ramp(100, -1000);

    // The right file is shorter than the left.
    rdx::writers::writeWav24Mono(base + "-L", left, 44100, true);
    rdx::writers::writeWav24Mono(base + "-R", std::vector<int32_t>(right.begin(), right.begin() + 10), 44100, true);
    bn::StreamScratch scratch = dirtyScratch();
    bn::AudioStreamWav stream(base, 44100.0f, &scratch);
    stream.loadSoundModule();
    ASSERT_EQ(stream.getFrames(), 100u);
    EXPECT_EQ(channel(stream, 0), left);
    std::vector<int32_t> expectedRight(100, 0);
    std::copy(right.begin(), right.begin() + 10, expectedRight.begin());
    EXPECT_EQ(channel(stream, 1), expectedRight);

    // The left file is cut inside its 61st sample: 60 frames remain, the right one is cut to fit.
    rdx::writers::writeWav24Mono(base + "-R", right, 44100, true);
    std::filesystem::resize_file(base + "-L", 44 + 60 * 3 + 2);
    stream.loadSoundModule();
    ASSERT_EQ(stream.getFrames(), 60u);
    EXPECT_EQ(channel(stream, 0), std::vector<int32_t>(left.begin(), left.begin() + 60));
    EXPECT_EQ(channel(stream, 1), std::vector<int32_t>(right.begin(), right.begin() + 60));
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
        {"left file 16-bit",
         [&] {
             int status = 0;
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
    bn::AudioStreamWav stream(base, 44100.0f, &scratch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
        EXPECT_EQ(stream.getFrames(), 0u);
        EXPECT_EQ(stream.getByteCount(), 0u);
        EXPECT_EQ(stream.getSample(), nullptr);
    }
    rdx::writers::writeWav24Mono(base + "-L", good, 44100, true);
    rdx::writers::writeWav24Mono(base + "-R", good, 44100, true);
    stream.loadSoundModule();
    EXPECT_EQ(channel(stream, 1), good);
}
