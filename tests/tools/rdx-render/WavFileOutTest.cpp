/*
 * Checks the WAV writers by writing known samples and reading the files back. Sox checks the
 * channel count, rate, precision and each sample value, and readWav24 checks clipping. The plain
 * and fast write paths of OutputFiles are compared byte for byte, along with their levels. A file
 * reaches its target path only at commit, so every test commits before reading. One test destroys
 * a writer without committing and checks that an earlier file keeps its contents and nothing else
 * is left.
 */
#include "OutputFiles.h"
#include "WavFileOut.h"
#include "WavIn.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rdx::render::WavFileOut;

// Frame n of channel c: a distinct value on the 24-bit grid.
double sampleAt(int c, int n)
{
    // The numerator is an integer, so the value lies exactly on a 24-bit step. For example, c=1
    // and n=10 give 2000+70-300 = 1770, that is 1770/8388607. For the 165 frames of 2 or 16
    // channels written here, the values stay between 700 and 16848 steps, far inside full scale.
    return static_cast<double>((c + 1) * 1000 + n * 7 - 300) / 8388607.0;
}

// Builds one buffer per channel and hands write an array of channel pointers. `first` keeps frame
// numbering continuous, so a second call carries on where the first stopped.
void writeFrames(WavFileOut& file, int channelCount, int first, int frames)
{
    std::vector<std::vector<double>> data(static_cast<std::size_t>(channelCount), std::vector<double>(frames));
    std::vector<const double*> pointers;
    for (int c = 0; c < channelCount; ++c) {
        for (int n = 0; n < frames; ++n)
            data[c][n] = sampleAt(c, first + n);
        pointers.push_back(data[c].data());
    }
    file.write(pointers.data(), frames);
}

TEST(WavFileOut, SoxReadsStereoAndSixteenChannelFilesSampleForSample)
{
    for (int channels : {2, 16}) {
        SCOPED_TRACE(testing::Message() << channels << " channels");
        testfiles::TempFolder folder;
        const std::string path = folder.file("out.wav");
        WavFileOut file(path, channels, 48000);
        writeFrames(file, channels, 0, 65);   // in two writes of odd length
        writeFrames(file, channels, 65, 100);
        EXPECT_FALSE(std::filesystem::exists(path)) << "the target appears only at commit";
        file.commit();

        int status = 0;
        const std::string info = testfiles::runCommand(std::string(SOX) + " --i " + testfiles::shellQuoted(path) + " 2>&1", status);
        EXPECT_EQ(status, 0) << info;
        EXPECT_NE(info.find("Channels       : " + std::to_string(channels)), std::string::npos) << info;
        EXPECT_NE(info.find("Sample Rate    : 48000"), std::string::npos) << info;
        EXPECT_NE(info.find("Precision      : 24-bit"), std::string::npos) << info;
        // 165 is the number of frames per channel written above: 65 + 100.
        EXPECT_NE(info.find("165 samples"), std::string::npos) << info;

        // sox's own decoding, as 32-bit integers: the 24-bit value shifted up by 8 bits.
        const std::string raw = folder.file("out.s32");
        testfiles::runCommand(std::string(SOX) + " " + testfiles::shellQuoted(path) + " -t s32 " +
                                  testfiles::shellQuoted(raw) + " 2>&1", status);
        ASSERT_EQ(status, 0);
        const std::vector<unsigned char> bytes = testfiles::readBytes(raw);
        // 4 bytes per sample, interleaved frame by frame, for all 165 frames.
        ASSERT_EQ(bytes.size(), 165u * channels * 4);
        for (int n = 0; n < 165; ++n)
            for (int c = 0; c < channels; ++c) {
                const std::size_t at = (static_cast<std::size_t>(n) * channels + c) * 4;
                // The bytes are little-endian. The top byte is shifted as unsigned, and the cast
                // to int32 restores the sign.
                const auto value = static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                                             static_cast<std::uint32_t>(bytes[at + 3]) << 24);
                // The low byte is zero, so dividing by 256 gives back the 24-bit value exactly.
                // That value is compared with the numerator from sampleAt.
                ASSERT_EQ(value / 256, (c + 1) * 1000 + n * 7 - 300) << "frame " << n << " channel " << c;
            }
    }
}

TEST(WavFileOut, ClipsAndCountsSamplesBeyondFullScale)
{
    testfiles::TempFolder folder;
    const std::string path = folder.file("clip.wav");
    WavFileOut file(path, 1, 44100);
    const double values[] = {1.5, -2.0, 1.0, -1.0, 0.5};
    const double* channel = values;
    file.write(&channel, 5);
    file.commit();
    // Only 1.5 and -2.0 lie beyond full scale. Exactly ±1.0 is not counted.
    EXPECT_EQ(file.clippedSamples(), 2u);
    const WavIn wav = readWav24(path);
    ASSERT_EQ(wav.frames(), 5u);
    EXPECT_DOUBLE_EQ(wav.channels[0][0], 1.0);
    // Readback divides by 8388607, so this is the most negative 24-bit code, -8388608. Positive
    // values clip to +8388607 instead.
    EXPECT_DOUBLE_EQ(wav.channels[0][1], -8388608.0 / 8388607.0);
    EXPECT_DOUBLE_EQ(wav.channels[0][2], 1.0);
    EXPECT_DOUBLE_EQ(wav.channels[0][3], -1.0);
    // 0.5 lies between two steps, so it comes back within one step.
    EXPECT_NEAR(wav.channels[0][4], 0.5, 1.0 / 8388607.0);
}

TEST(WavFileOut, AnUncommittedFileLeavesTheTargetAsItWas)
{
    testfiles::TempFolder folder;
    const std::string path = folder.file("keep.wav");
    testfiles::writeText(path, "an earlier take");
    {
        WavFileOut file(path, 2, 44100);
        writeFrames(file, 2, 0, 10);
    }  // a render that failed before commit
    EXPECT_EQ(testfiles::readBytes(path).size(), std::string("an earlier take").size());
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++entries;
    }
    // Only keep.wav itself may remain in the folder.
    EXPECT_EQ(entries, 1u) << "the temporary file is removed";
}

// The one-pass writer gives the plain writer's files and levels bit for bit in every layout, over
// blocks of odd lengths (more than one large write in all) with values past full scale, NaN,
// infinities, signed zeros and ties halfway between two 24-bit steps. Most blocks name only some
// pairs as sounding (the others +0): the one-pass writer leaves those out of the stereo sum.
TEST(OutputFiles, TheFastWayWritesWhatThePlainWayWrites)
{
    using rdx::render::OutputFiles;
    using rdx::render::OutputLayout;
    using rdx::render::WritePath;
    for (int round = 0; round < 6; ++round) {
        // The three layouts are cycled twice. Rounds 0–2 use finite values only, and rounds 3–5
        // add NaN and infinities.
        const OutputLayout layout = std::array{OutputLayout::StereoSum, OutputLayout::Channels16, OutputLayout::StereoFiles}[round % 3];
        const bool nonFinite = round >= 3; // NaN and infinities (which leave the RMS NaN)
        SCOPED_TRACE(round);
        testfiles::TempFolder folder;
        OutputFiles plain(layout, folder.file("plain.wav"), 44100, 200000, WritePath::plain);
        OutputFiles fast(layout, folder.file("fast.wav"), 44100, 200000, WritePath::fast);
        // A fixed seed gives the same run of blocks in every round, so a failure repeats.
        std::mt19937 rng(9);
        std::uniform_real_distribution<double> level(-0.3, 0.3);
        const double special[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), -0.0, 0.5 / 8388607.0, 2.5 / 8388607.0,
                                  -1.5 / 8388607.0, 1.2, -1.2};
        std::int64_t written = 0;
        // Stops after at least 150000 frames, below the 200000 frames announced to both writers.
        while (written < 150000) {
            const int frames = 1 + static_cast<int>(rng() % 3000);
            std::vector<std::vector<double>> data(16, std::vector<double>(static_cast<std::size_t>(frames)));
            std::vector<const double*> pointers;
            // One block in four sounds on all pairs. Otherwise a random 8-bit mask is drawn, with
            // one bit per output pair.
            const unsigned sounding = rng() % 4 == 0 ? rdx::render::allOutputPairs : static_cast<unsigned>(rng() % 256);
            for (std::size_t c = 0; c < data.size(); ++c) {
                auto& channel = data[c];
                for (auto& x : channel)
                    x = rng() % 50 == 0 ? special[rng() % std::size(special)] : level(rng);
                if (!nonFinite)
                    for (auto& x : channel)
                        x = std::isfinite(x) ? x : 0.75;
                // Channel c belongs to pair c/2. For example, channel 5 is pair 2, which is bit 4
                // of the mask.
                if (!(sounding & (1u << (c / 2))))
                    std::fill(channel.begin(), channel.end(), 0.0);
                pointers.push_back(channel.data());
            }
            plain.write(pointers.data(), frames);
            // Only the fast writer is told which pairs sound.
            fast.write(pointers.data(), frames, sounding);
            written += frames;
        }
        plain.commit();
        fast.commit();
        const auto a = plain.levels();
        const auto b = fast.levels();
        EXPECT_EQ(a.peak, b.peak);
        if (nonFinite)
            EXPECT_TRUE(std::isnan(a.rms) && std::isnan(b.rms));
        else
            EXPECT_EQ(a.rms, b.rms);
        EXPECT_EQ(a.clipped, b.clipped);
        // This shows that values past full scale reached the writers in every round.
        EXPECT_GT(a.clipped, 0u);
        EXPECT_EQ(a.frames, b.frames);
        ASSERT_EQ(plain.filePaths().size(), fast.filePaths().size());
        for (std::size_t f = 0; f < plain.filePaths().size(); ++f)
            EXPECT_TRUE(testfiles::readBytes(plain.filePaths()[f]) == testfiles::readBytes(fast.filePaths()[f]))
                << fast.filePaths()[f];
    }
}

}  // namespace
