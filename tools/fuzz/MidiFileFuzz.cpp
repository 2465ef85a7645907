// Feeds arbitrary bytes to the rhythm pattern reader as a MIDI file. Malformed files must end in
// one of the reader's integer codes; a file that reads must give patterns with events in time
// order within a finite length above 0, and a usable metre. (A length is whole bars of the metre
// in force when its track ended; a later time signature may change the kind's metre.)
// A failed check traps.
#include "FuzzScratch.h"
#include "MidiData.h"

#include <cmath>

namespace {

void checkKind(const bn::MidiObject& kind)
{
    using fuzzscratch::require;
    const double bar = kind.getBarLength();
    require(std::isfinite(bar) && bar > 0);
    for (const bn::MidiTrack& track : kind.tracks) {
        require(!track.events.empty());
        require(std::isfinite(track.length) && track.length > 0);
        require(track.channel >= 1 && track.channel <= 16);
        double previous = 0.0;
        for (const bn::AutoMidiEvent& event : track.events) {
            require(event.position >= previous && event.position <= track.length * (1 + 1e-12));
            require(event.note >= -1 && event.note <= 255 && event.velocity >= -1 && event.velocity <= 255);
            previous = event.position;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = fuzzscratch::writeFile("pattern.mid", data, size);
    try {
        const bn::Rhythm rhythm = bn::MidiData::readRhythm(path);
        checkKind(rhythm.variations);
        checkKind(rhythm.fills);
    } catch (int) {
        // A malformed file: the reader's code is the expected outcome.
    }
    return 0;
}
