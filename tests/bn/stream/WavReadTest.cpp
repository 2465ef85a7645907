/*
 * Writes WAV images built by WavBytes into a temporary folder and opens them with bn::WavRead.
 * Accepted files must report and read back exactly their 6 data bytes. Rejected ones throw
 * std::runtime_error, whose text tells a corrupt or non-WAV file from an unsupported encoding or
 * an unopenable path. Paths that are not regular files are refused without blocking, and reads
 * stop at the data chunk's end.
 */
#include "Fifo.h"
#include "TestFiles.h"
#include "WavBytes.h"
#include "WavRead.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace wavbytes;
using testfiles::TempFolder;

namespace {

// Two 3-byte frames; checking the first and last byte shows that they come back in order.
const Bytes sixBytes{1, 2, 3, 4, 5, 6};

enum class Outcome { Reads, Corrupt, Unsupported };

// Reads maps to an empty message, so a file that should read but throws fails the comparison.
std::string messageFor(Outcome outcome, const std::string& path)
{
    switch (outcome) {
    case Outcome::Corrupt:
        return "File \"" + path + "\" is corrupt or not a Wav file";
    case Outcome::Unsupported:
        return "File \"" + path + "\" uses unsupported encoding.";
    case Outcome::Reads:
        break;
    }
    return "";
}

Bytes withFormat(Format f)
{
    return riff({fmt(f), chunk("data", sixBytes)});
}

}  // namespace

TEST(WavRead, AcceptsOnlyWellFormedPcmMono24BitFiles)
{
    // chunk gives only the two id bytes before its zero length, so bytes 2 and 3 are overwritten
    // to complete a four-byte id and a fresh zero length is appended.
    Bytes oddId = chunk("ab", {});  // "ab\0\xff": only the bytes before the first zero are checked
    oddId[2] = 0;
    oddId[3] = 0xFF;
    oddId.resize(4);
    oddId.insert(oddId.end(), {0, 0, 0, 0});

    // Each Format differs from the default mono 24-bit PCM at 44100 in one field only.
    Format stereo, float32, bits16, align6, rate0, rateHigh, extended;
    stereo.channels = 2;
    float32.tag = 3;
    bits16.bits = 16;
    align6.align = 6;
    rate0.rate = 0;
    rateHigh.rate = 2000000;
    extended.extraBytes = 2;

    Bytes truncatedFmt = riff({fmt(Format())});
    // The fmt header still claims 16 payload bytes, but the last six are cut, so the file ends
    // inside that chunk.
    truncatedFmt.resize(truncatedFmt.size() - 6);
    // A data chunk that claims 3000 bytes in a file that holds 6 of them.
    Bytes cutData = riff({fmt(Format()), chunk("data", Bytes(3000, 7))});
    cutData.resize(cutData.size() - 2994);
    struct Case {
        const char* what;
        Bytes bytes;
        Outcome outcome;
    };
    const Case cases[] = {
        {"plain file", withFormat(Format()), Outcome::Reads},
        {"LIST chunk between fmt and data", riff({fmt(Format()), chunk("LIST", {'I', 'N', 'F', 'O'}), chunk("data", sixBytes)}),
         Outcome::Reads},
        {"fmt chunk of 18 bytes", withFormat(extended), Outcome::Reads},
        {"chunk id with a zero byte", riff({fmt(Format()), oddId, chunk("data", sixBytes)}), Outcome::Reads},
        {"empty file", {}, Outcome::Corrupt},
        {"cut inside the RIFF header", {'R', 'I', 'F', 'F', 0, 0}, Outcome::Corrupt},
        {"RIFX", riff({fmt(Format()), chunk("data", sixBytes)}, "RIFX"), Outcome::Corrupt},
        {"WAVX", riff({fmt(Format()), chunk("data", sixBytes)}, "RIFF", "WAVX"), Outcome::Corrupt},
        {"data before fmt", riff({chunk("data", sixBytes), fmt(Format())}), Outcome::Corrupt},
        {"no fmt chunk", riff({chunk("data", sixBytes)}), Outcome::Corrupt},
        {"no data chunk", riff({fmt(Format())}), Outcome::Corrupt},
        {"chunk id byte above z", riff({fmt(Format()), chunk("{bad", {}), chunk("data", sixBytes)}), Outcome::Corrupt},
        {"chunk id with a control byte", riff({fmt(Format()), chunk("a\x01" "bc", {}), chunk("data", sixBytes)}),
         Outcome::Corrupt},
        {"chunk longer than the file", riff({fmt(Format()), Bytes{'L', 'I', 'S', 'T', 0x78, 0, 0, 0, 'x'}}),
         Outcome::Corrupt},
        {"file ends inside fmt", truncatedFmt, Outcome::Corrupt},
        {"data chunk longer than the file", cutData, Outcome::Corrupt},
        // A header damaged to claim a frame or none leaves the real data behind it unread.
        {"empty data chunk", riff({fmt(Format()), chunk("data", {}), Bytes(3000, 7)}), Outcome::Corrupt},
        {"data chunk of one frame", riff({fmt(Format()), chunk("data", {1, 2, 3}), Bytes(3000, 7)}), Outcome::Corrupt},
        {"stereo", withFormat(stereo), Outcome::Unsupported},
        {"format tag 3", withFormat(float32), Outcome::Unsupported},
        {"16 bits", withFormat(bits16), Outcome::Unsupported},
        {"block alignment 6", withFormat(align6), Outcome::Unsupported},
        {"sample rate 0", withFormat(rate0), Outcome::Unsupported},
        {"sample rate 2 MHz", withFormat(rateHigh), Outcome::Unsupported},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses one path, overwritten by writeBytes, so the expected messages name the
        // same file.
        const std::string path = folder.file("case.wav-L");
        testfiles::writeBytes(path, c.bytes);
        try {
            bn::WavRead wav(path.c_str());
            // Reaching this line means the constructor accepted the file, which only Reads cases
            // may do.
            EXPECT_EQ(c.outcome, Outcome::Reads);
            EXPECT_EQ(wav.getDataSize(), 6u);
            unsigned char data[8] = {};
            // Asking for 8 bytes yields 6, because readData stops at the data chunk's length.
            EXPECT_EQ(wav.readData(data, sizeof data), 6u);
            EXPECT_EQ(data[0], 1);
            EXPECT_EQ(data[5], 6);
            EXPECT_EQ(wav.getBytesRead(), 6u);
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), messageFor(c.outcome, path));
        }
    }
}

TEST(WavRead, MissingFileGivesTheOpenMessage)
{
    TempFolder folder;
    const std::string path = folder.file("absent.wav-L");
    try {
        bn::WavRead wav(path.c_str());
        FAIL() << "a reader exists for a missing file";
    } catch (const std::runtime_error& error) {
        // A missing file gets its own message, distinct from the corrupt and unsupported ones.
        EXPECT_EQ(std::string(error.what()), "Error : Unable to open file \"" + path + "\" for reading.");
    }
}

// A FIFO, a folder or a device among the samples is no WAV file; a FIFO without a writer once
// kept the loader waiting for ever, and the host's effClose with it.
TEST(WavRead, AnythingButARegularFileIsRefusedWithoutWaiting)
{
    TempFolder folder;
    testfiles::makeFifo(folder.file("fifo.wav-L"));
    for (const std::string& path : {folder.file("fifo.wav-L"), folder.path(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        // Each open runs inside testfiles::returnsWithoutWaitingOn with the FIFO's path, and the
        // folder and /dev/null must get the same corrupt-file message as the FIFO.
        testfiles::returnsWithoutWaitingOn(folder.file("fifo.wav-L"), [&] {
            try {
                bn::WavRead wav(path.c_str());
                ADD_FAILURE() << "a reader exists for something that is not a file";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), "File \"" + path + "\" is corrupt or not a Wav file");
            }
        });
    }
}

TEST(WavRead, ReadsNoFurtherThanTheDataChunk)
{
    TempFolder folder;
    const std::string path = folder.file("bounds.wav-L");
    // A data chunk of 6 followed by another chunk: reading stops at 6.
    testfiles::writeBytes(path, riff({fmt(Format()), chunk("data", sixBytes), chunk("LIST", {9, 9, 9, 9})}));
    {
        bn::WavRead wav(path.c_str());
        unsigned char data[32] = {};
        EXPECT_EQ(wav.readData(data, sizeof data), 6u);
        // The LIST chunk's 9s follow the data directly; a second read returning 0 shows that the
        // reader stops at the data chunk's end instead of moving into them.
        EXPECT_EQ(wav.readData(data, sizeof data), 0u);
    }
}
