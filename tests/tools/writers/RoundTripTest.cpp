/*
 * Writes files with the project's writers and reads them back with the product's own readers. A
 * MIDI file goes through bn::MidiFileRead and bn::MidiData::readRhythm, and a scrambled pair of
 * mono WAV files through bn::AudioStreamWav. CollectingReader stores every scan callback in
 * vectors, which the tests compare with what was written.
 */
#include "AudioStreamWav.h"
#include "MidiData.h"
#include "MidiFileRead.h"
#include "MidiFileWriter.h"
#include "TestFiles.h"
#include "WavWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

using testfiles::TempFolder;

namespace {

using ChannelEvent = std::tuple<unsigned long, int, int, int, int>;  // time, type, channel, data1, data2
using MetaEvent = std::tuple<unsigned long, int, std::vector<unsigned char>>;  // time, type, data

// It only stores: scan_midi drives the callbacks, so each vector holds events in the order the
// reader met them.
class CollectingReader : public bn::MidiFileRead {
public:
    using bn::MidiFileRead::MidiFileRead;
    void header_callback(short format, short tracks, short division) override
    {
        header = {format, tracks, division};
    }
    void track_callback(short which, short track, unsigned long value) override
    {
        // The test expects exactly one entry per track here, with the tick where that track ended:
        // 0 for the conductor and 200000 for the groove.
        if (which == 1)
            trackEnds.emplace_back(track, value);
    }
    void midi_event_callback(unsigned long time, short type, short channel, short data1, short data2) override
    {
        channelEvents.emplace_back(time, type, channel, data1, data2);
    }
    void sys_event_callback(unsigned long time, short, short type, long length, const unsigned char* data) override
    {
        // The length bytes behind data are copied into the tuple so they can be compared after the
        // scan.
        metaEvents.emplace_back(time, type, std::vector<unsigned char>(data, data + length));
    }

    std::tuple<int, int, int> header;
    std::vector<std::pair<int, unsigned long>> trackEnds;
    std::vector<ChannelEvent> channelEvents;
    std::vector<MetaEvent> metaEvents;
};

}  // namespace

TEST(WriterRoundTrip, MidiFileReadsBackToTheSameEvents)
{
    TempFolder folder;
    rdx::writers::MidiFileWriter writer(1, 120);
    const int conductor = writer.addTrack();
    writer.addTimeSignature(conductor, 0, 10, 8);
    writer.addTempo(conductor, 0, 100.0);  // 600000 microseconds per beat
    const int groove = writer.addTrack();
    // Channels 1 and 10, velocities 127 and 1, and a note-off velocity of 64 show that nothing is
    // clamped or dropped; tick 200000 needs a three-byte delta.
    const std::vector<ChannelEvent> notes = {
        {0, 0x90, 1, 36, 127}, {60, 0x80, 1, 36, 0}, {60, 0x90, 10, 61, 1}, {200000, 0x80, 10, 61, 64}};
    for (const auto& [time, type, channel, note, velocity] : notes) {
        if (type == 0x90)
            writer.addNoteOn(groove, time, channel, note, velocity);
        else
            writer.addNoteOff(groove, time, channel, note, velocity);
    }
    const std::string path = folder.file("roundtrip.mid");
    writer.write(path);

    CollectingReader reader(path);
    reader.scan_midi();
    EXPECT_EQ(reader.header, std::make_tuple(1, 2, 120));
    // Both meta events come back in the order added at tick 0. First comes the time signature 10/8
    // as 10, 3 (8 = 2^3), 24 and 8. Then comes the tempo 600000 as the big-endian bytes 0x09 0x27
    // 0xC0.
    const std::vector<MetaEvent> meta = {{0, 0x58, {10, 3, 24, 8}}, {0, 0x51, {0x09, 0x27, 0xC0}}};
    EXPECT_EQ(reader.metaEvents, meta);
    // The reader reports channels in the same 1-to-16 numbering the writer takes, so the lists
    // compare directly.
    EXPECT_EQ(reader.channelEvents, notes);
    const std::vector<std::pair<int, unsigned long>> ends = {{1, 0}, {2, 200000}};
    EXPECT_EQ(reader.trackEnds, ends);

    // And as a rhythm: the channel 1 track is a variation, bars of 5 beats.
    const bn::Rhythm rhythm = bn::MidiData::readRhythm(path);
    EXPECT_EQ(rhythm.variations.numerator, 10);
    EXPECT_EQ(rhythm.variations.denominator, 8);
    ASSERT_EQ(rhythm.fills.tracks.size(), 1u) << "the last note-on is on channel 10";
    // Tick 60 at 120 ticks per quarter gives 0.5. A 10/8 bar is ten eighths, which is five
    // quarters, hence the length 5.0.
    EXPECT_EQ(rhythm.fills.tracks[0].events[1].position, 0.5);
    EXPECT_EQ(rhythm.fills.tracks[0].length, 5.0);
}

TEST(WriterRoundTrip, ScrambledWavPairLoadsBackToTheSameSamples)
{
    TempFolder folder;
    const std::string base = folder.file("Crash.wav");
    // A fixed seed makes any failing frame reproducible.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> anySample(bn::int24Min, bn::int24Max);
    std::vector<int32_t> left(1001), right(1001);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = anySample(random);
        right[i] = anySample(random);
    }
    // The two 24-bit extremes are forced in so that both ends of the range go through scrambling
    // and loading.
    left[3] = bn::int24Min;
    right[4] = bn::int24Max;
    rdx::writers::writeWav24Mono(base + "-L", left, 48000, true);
    rdx::writers::writeWav24Mono(base + "-R", right, 48000, true);

    bn::StreamScratch scratch;
    // The stream is given the base name and reads the -L and -R files that share it.
    bn::AudioStreamWav stream(base, 48000.0f, &scratch);
    stream.loadSoundModule();
    ASSERT_EQ(stream.getFrames(), left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        // getSample holds all left frames followed by all right frames, so right frame i sits at
        // left.size() + i.
        ASSERT_EQ(stream.getSample()[i].toInt(), left[i]) << "left frame " << i;
        ASSERT_EQ(stream.getSample()[left.size() + i].toInt(), right[i]) << "right frame " << i;
    }
}
