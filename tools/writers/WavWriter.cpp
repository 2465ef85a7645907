/*
 * Builds 24-bit mono PCM WAV files in memory and hands the bytes to commitFile, optionally passing
 * the start of the data chunk through bn::unscramble keyed by a path. wav24MonoBytes lays out a
 * fixed 44-byte header followed by the packed samples. writeWav24Mono and writeWav24Pair build and
 * then commit; the pair passes the left length as the governing frame count for both sides.
 * scrambleWavFile takes the data offset and sizes from bn::WavRead, reads the whole file,
 * scrambles it in memory and commits it back.
 */
#include "WavWriter.h"

#include "FileCommit.h"
#include "Int24.h"
#include "Scramble.h"
#include "WavRead.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace rdx::writers {

namespace {

void putLittleEndian(std::vector<unsigned char>& out, uint32_t value, int byteCount)
{
    // Least significant byte first: 0x00012345 with byteCount 4 gives 45 23 01 00.
    for (int i = 0; i < byteCount; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void putId(std::vector<unsigned char>& out, const char* id)
{
    // Copies exactly four characters and no terminator, so every id passed must hold at least
    // four.
    out.insert(out.end(), id, id + 4);
}

// 12 bytes of RIFF header, 24 of "fmt " chunk (8 of chunk header plus a 16-byte body) and 8 of
// "data" chunk header.
constexpr uint32_t headerBytes = 44;  // RIFF header, "fmt " chunk of 16, "data" chunk header

}  // namespace

void scramble(unsigned char* bytes, std::size_t count, const std::string& path)
{
    // The writer scrambles by applying this keyed function to plain bytes.
    bn::unscramble(bytes, count, path);
}

std::vector<unsigned char> wav24MonoBytes(const std::vector<int32_t>& samples, int sampleRate,
                                          const std::string& scrambleKeyPath)
{
    return wav24MonoBytes(samples, sampleRate, scrambleKeyPath, samples.size());
}

std::vector<unsigned char> wav24MonoBytes(const std::vector<int32_t>& samples, int sampleRate,
                                          const std::string& scrambleKeyPath, std::size_t governingFrames)
{
    // The byte rate is rate x 3 in a 32-bit field, so the rate must keep that product within 32
    // bits; 44100 gives 132300.
    if (sampleRate < 1 || static_cast<uint64_t>(sampleRate) * 3 > 0xFFFFFFFFULL)
        throw std::invalid_argument("writeWav24Mono: sample rate out of range : " + std::to_string(sampleRate));
    // Keeps 44 + 3 x samples within 32 bits, so dataSize and the RIFF size below fit their fields.
    if (samples.size() > (0xFFFFFFFFULL - headerBytes) / 3)
        throw std::invalid_argument("writeWav24Mono: too many samples for one WAV file : " +
                                    std::to_string(samples.size()));
    const auto dataSize = static_cast<uint32_t>(samples.size() * 3);

    std::vector<unsigned char> out;
    out.reserve(headerBytes + dataSize);
    putId(out, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 1000 samples give 3000 data bytes,
    // 3036 here and a 3044-byte file.
    putLittleEndian(out, headerBytes - 8 + dataSize, 4);
    putId(out, "WAVE");
    putId(out, bn::fmtStr);
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);                                         // format tag: PCM
    putLittleEndian(out, 1, 2);                                         // mono
    putLittleEndian(out, static_cast<uint32_t>(sampleRate), 4);
    putLittleEndian(out, static_cast<uint32_t>(sampleRate) * 3, 4);    // byte rate
    putLittleEndian(out, 3, 2);                                         // block alignment
    putLittleEndian(out, 24, 2);                                        // bits per sample
    putId(out, bn::dataStr);
    putLittleEndian(out, dataSize, 4);
    for (int32_t sample : samples) {
        const bn::Int24 packed = bn::Int24::fromInt(bn::clampToInt24(sample));
        out.insert(out.end(), std::begin(packed.bytes), std::end(packed.bytes));
    }
    if (!scrambleKeyPath.empty()) {
        // Capped at dataSize so that a governing count taken from a longer file never runs past
        // this file's data: a 400-frame right file paired with a 1000-frame left stops at its own
        // 1200 data bytes.
        const std::size_t count = std::min<std::size_t>(bn::scrambledByteCount(governingFrames), dataSize);
        scramble(out.data() + headerBytes, count, scrambleKeyPath);
    }
    // A WAV file with an odd data size would want a pad byte; the reader expects none and the
    // data chunk is the last one, so none is written.
    return out;
}

void writeWav24Mono(const std::string& path, const std::vector<int32_t>& samples, int sampleRate, bool scrambled)
{
    // The key is the destination path itself; an empty string turns scrambling off.
    commitFile(path, wav24MonoBytes(samples, sampleRate, scrambled ? path : std::string()));
}

void writeWav24Pair(const std::string& path, const std::vector<int32_t>& left, const std::vector<int32_t>& right,
                    int sampleRate, bool scrambled)
{
    const std::string leftPath = path + "-L";
    const std::string rightPath = path + "-R";
    // Each side is committed as soon as it is built, so if the right side throws, the new left
    // file stays written.
    commitFile(leftPath, wav24MonoBytes(left, sampleRate, scrambled ? leftPath : std::string(), left.size()));
    commitFile(rightPath, wav24MonoBytes(right, sampleRate, scrambled ? rightPath : std::string(), left.size()));
}

void scrambleWavFile(const std::string& path)
{
    long dataOffset = 0;
    uint32_t present = 0;
    uint64_t frames = 0;
    {
        const bn::WavRead wav(path.c_str());
        dataOffset = wav.getDataOffset();
        present = wav.getDataBytesPresent();
        // Frames are whole blocks of the data size the header declares; the bytes actually present
        // cap the count below.
        frames = wav.getDataSize() / wav.getBlockAlign();
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The copy reads the stream buffer directly and leaves the stream's flags as the open left
    // them, so a file that could not be opened throws here.
    if (!in.eof() && in.fail())
        throw std::runtime_error("scrambleWavFile: Unable to read file \"" + path + "\"");
    const uint64_t count = std::min<uint64_t>(bn::scrambledByteCount(frames), present);
    // The header was read through a separate open, so a file that shrank in between could put the
    // scrambled range past the bytes read.
    if (static_cast<uint64_t>(dataOffset) + count > bytes.size())
        throw std::runtime_error("scrambleWavFile: File \"" + path + "\" changed while it was read");
    // Keyed by path exactly as passed, which must be the path the reader will use.
    scramble(bytes.data() + dataOffset, count, path);
    commitFile(path, bytes);
}

}  // namespace rdx::writers
