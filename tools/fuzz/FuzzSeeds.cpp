// Writes the seed inputs of the MIDI and WAV fuzz targets into two folders, made with the
// content writers so that fuzzing starts from files the readers accept.
//   FuzzSeeds <midi folder> <wav folder>
#include "MidiFileWriter.h"
#include "SeedWriter.h"
#include "WavWriter.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // refused is -1 when the writer should go on; otherwise it is 0 after --help, or 2 for an
    // option or a count of folders other than two, and is returned as it is.
    const int refused = fuzzseeds::checkFolders(argc, argv, 2, "FuzzSeeds <midi folder> <wav folder>",
                                                "Writes pattern.mid and single.mid into the MIDI folder, sine.wav and short.wav into\n"
                                                "the WAV folder.");
    if (refused >= 0)
        return refused;
    const std::string midi = argv[1];
    const std::string wav = argv[2];
    try {
        // A format 1 file at 480 ticks a quarter note: a conductor track carrying the 10/8 metre
        // and a tempo of 96, then three note tracks.
        rdx::writers::MidiFileWriter pattern(1, 480);
        const int conductor = pattern.addTrack();
        pattern.addTimeSignature(conductor, 0, 10, 8);
        pattern.addTempo(conductor, 0, 96.0);
        for (int channel : {1, 1, 10}) {
            const int track = pattern.addTrack();
            for (int beat = 0; beat < 10; ++beat) {
                // Notes are 240 ticks (an eighth note) apart and last 120 ticks; key and velocity
                // rise with the beat, so beat 9 plays key 45 at velocity 114.
                pattern.addNoteOn(track, 240 * beat, channel, 36 + beat, 60 + 6 * beat);
                pattern.addNoteOff(track, 240 * beat + 120, channel, 36 + beat);
            }
        }
        pattern.write(midi + "/pattern.mid");

        rdx::writers::MidiFileWriter single(0, 96);
        const int track = single.addTrack();
        single.addTimeSignature(track, 0, 7, 8);
        single.addNoteOn(track, 0, 2, 42, 100);
        // A note on of velocity 0, which MIDI reads as a note off.
        single.addNoteOn(track, 300, 2, 46, 0);
        single.write(midi + "/single.mid");

        // The sine's amplitude of 4,000,000 stays within the 24-bit range of ±8,388,607.
        std::vector<int32_t> samples(301);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int32_t>(4000000 * std::sin(0.05 * static_cast<double>(i)));
        rdx::writers::writeWav24Mono(wav + "/sine.wav", samples, 44100, false);
        samples.resize(40);
        rdx::writers::writeWav24Mono(wav + "/short.wav", samples, 22050, true);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "FuzzSeeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
