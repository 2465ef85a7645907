#pragma once
// Writes the sample files that bn::WavRead and bn::AudioStreamWav read: RIFF/WAVE, PCM (format
// tag 1), mono, 24 bits, block alignment 3, a "fmt " chunk of 16 bytes and a "data" chunk, no
// other chunk.
//
//     std::vector<int32_t> left = ...;                   // -8388608 .. 8388607, clipped if beyond
//     rdx::writers::writeWav24Mono(dataFolder + "/samples/Kick.wav-L", left, 44100, true);
//     rdx::writers::writeWav24Mono(dataFolder + "/samples/Kick.wav-R", right, 44100, true);
//
// With `scrambled` the first (3 x frames) / 6 data bytes are scrambled keyed by the path as given,
// which must therefore be the path the plug-in will open (its file name: see bn::unscramble). In a
// pair the left file's frames count for both files: writeWav24Pair writes a pair of any lengths.
// scrambleWavFile does the same to a finished file written by another program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rdx::writers {

// The whole file as bytes; `scrambleKeyPath` empty writes plain data.
std::vector<unsigned char> wav24MonoBytes(const std::vector<int32_t>& samples, int sampleRate,
                                          const std::string& scrambleKeyPath = std::string());
// The same with the scrambled length set by `governingFrames` frames, (3 x governingFrames) / 6
// bytes or the whole data when it is shorter: the right file of a pair takes the left's length.
std::vector<unsigned char> wav24MonoBytes(const std::vector<int32_t>& samples, int sampleRate,
                                          const std::string& scrambleKeyPath, std::size_t governingFrames);

// Writes to a temporary file beside `path`, then renames it over `path`. sampleRate 1..(2^32-1)/3.
// Throws std::invalid_argument for a bad rate or too many samples, std::runtime_error naming the
// path when the file cannot be written.
void writeWav24Mono(const std::string& path, const std::vector<int32_t>& samples, int sampleRate, bool scrambled);

// Writes one stereo sample as its pair path + "-L" and path + "-R", each as writeWav24Mono does.
// With `scrambled` each file is keyed by its own path, and the left file's length sets how many
// bytes of both are scrambled: a right file of another length still decodes exactly.
void writeWav24Pair(const std::string& path, const std::vector<int32_t>& left, const std::vector<int32_t>& right,
                    int sampleRate, bool scrambled);

// Scrambles (or unscrambles) bytes in place keyed by `path`: the plug-in's own function.
void scramble(unsigned char* bytes, std::size_t count, const std::string& path);

// Scrambles the first (3 x frames) / 6 data bytes of an existing 24-bit mono PCM WAV file in place,
// keyed by its path, and rewrites it through a temporary file. Throws std::runtime_error when the
// file cannot be read, is not such a file, or cannot be written.
void scrambleWavFile(const std::string& path);

}  // namespace rdx::writers
