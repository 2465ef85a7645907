/*
 * Reads a Standard MIDI File through the library reader's callbacks and times its channel messages
 * for the engine. While scan_midi runs, the reader subclass collects each channel message with its
 * tick and arrival index and keeps the division. readMidiInput then sorts the messages by tick and
 * turns each tick into a frame at the fixed render tempo.
 */
#include "MidiInput.h"

#include "MidiFileRead.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rdx::render {

namespace {

struct TickedMidi {
    unsigned long tick;
    std::size_t order;  // arrival, to keep file order among equal ticks
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
};

class ChannelMessageReader : public bn::MidiFileRead {
public:
    using MidiFileRead::MidiFileRead;

    void header_callback(short /*format*/, short /*tracks*/, short division) override { division_ = division; }
    void track_callback(short /*which*/, short /*track*/, unsigned long /*value*/) override {}
    void midi_event_callback(unsigned long time, short type, short channel, short data1, short data2) override
    {
        // Rebuilds the status byte from the event type and the channel, taking the channel as
        // 1-based, so channel 1 gives the low nibble 0.
        messages_.push_back({time, messages_.size(), static_cast<std::uint8_t>(type | (channel - 1)),
                             static_cast<std::uint8_t>(data1), static_cast<std::uint8_t>(data2 < 0 ? 0 : data2)});
    }
    void sys_event_callback(unsigned long /*time*/, short /*status*/, short /*type*/, long /*length*/,
                            const unsigned char* /*data*/) override {}

    short division() const { return division_; }
    std::vector<TickedMidi>& messages() { return messages_; }

private:
    short division_ = 0;
    std::vector<TickedMidi> messages_;
};

}  // namespace

std::vector<TimedMidi> readMidiInput(const std::string& path, int bpm, int sampleRate)
{
    std::vector<TickedMidi> messages;
    short division = 0;
    try {
        ChannelMessageReader reader(path);
        reader.scan_midi();
        division = reader.division();
        messages = std::move(reader.messages());
    } catch (int code) {
        if (code == 79)
            throw std::runtime_error("cannot read the MIDI file \"" + path + "\"");
        throw std::runtime_error("the MIDI file \"" + path + "\" is malformed (reader code " + std::to_string(code) + ")");
    }
    // The frame conversion below divides by division, so it must be a positive tick count.
    if (division <= 0)
        throw std::runtime_error("the MIDI file \"" + path +
                                 "\" counts time in SMPTE frames or has no division; only ticks per quarter note are played");
    // Stable, so messages at equal ticks keep their file order without comparing order.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TickedMidi& a, const TickedMidi& b) { return a.tick < b.tick; });
    const double framesPerBeat = 60.0 * sampleRate / bpm;
    std::vector<TimedMidi> timed;
    timed.reserve(messages.size());
    for (const TickedMidi& m : messages) {
        const double beats = static_cast<double>(m.tick) / division;
        // floor puts a message on the frame at or before its exact time. For example, at division
        // 480, 120 bpm and 48000 Hz, framesPerBeat is 24000, so tick 240 is 0.5 beats and lands on
        // frame 12000.
        timed.push_back({static_cast<std::int64_t>(std::floor(beats * framesPerBeat)), m.status, m.data1, m.data2});
    }
    return timed;
}

}  // namespace rdx::render
