/*
 * WavIn holds what readWav24 decodes: the format fields and one vector of scaled samples per
 * channel. wavField reads little-endian fields. readWav24 walks the RIFF chunks that follow the
 * 12-byte header and stops at the first data chunk.
 */
#pragma once
// Reads back the 24-bit PCM WAV files rdx-render writes (plain or extensible format), scaled as
// the engine's samples: 8388607 is 1.0.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct WavIn {
    int channelCount = 0;
    int sampleRate = 0;
    int formatTag = 0;
    std::vector<std::vector<double>> channels;

    // Zero for the empty record that a failed read returns.
    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

inline std::uint32_t wavField(const std::vector<unsigned char>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(b.at(at + i)) << (8 * i);
    return v;
}

// Fails the calling test (ADD_FAILURE) and returns an empty record for anything else.
inline WavIn readWav24(const std::string& path)
{
    WavIn wav;
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into memory. A missing file gives an empty vector, which fails the
    // next check.
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        ADD_FAILURE() << path << " is not a RIFF/WAVE file";
        return wav;
    }
    std::size_t at = 12;
    // Each chunk begins with a 4-byte id and a 4-byte size.
    while (at + 8 <= b.size()) {
        const std::uint32_t size = wavField(b, at + 4, 4);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            wav.formatTag = static_cast<int>(wavField(b, at + 8, 2));
            wav.channelCount = static_cast<int>(wavField(b, at + 10, 2));
            wav.sampleRate = static_cast<int>(wavField(b, at + 12, 4));
            // Offset 22 within the chunk is the fmt field for bits per sample.
            if (wavField(b, at + 22, 2) != 24) {
                ADD_FAILURE() << path << " is not 24-bit";
                return wav;
            }
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            // The fmt chunk must come before the data chunk.
            if (wav.channelCount == 0 || at + 8 + size > b.size()) {
                ADD_FAILURE() << path << ": no format before the data, or data past the end";
                return wav;
            }
            // A trailing partial frame is dropped. For example, 990 bytes of stereo give 165
            // frames.
            const std::size_t frames = size / (3u * static_cast<unsigned>(wav.channelCount));
            wav.channels.assign(static_cast<std::size_t>(wav.channelCount), std::vector<double>(frames));
            const unsigned char* p = b.data() + at + 8;
            for (std::size_t n = 0; n < frames; ++n)
                for (int c = 0; c < wav.channelCount; ++c, p += 3) {
                    const auto raw = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16);
                    // Sign-extends the 24-bit value. For example, 0xFFFFFF gives 0x7FFFFF -
                    // 0x800000 = -1.
                    wav.channels[static_cast<std::size_t>(c)][n] = ((raw ^ 0x800000) - 0x800000) / 8388607.0;
                }
            return wav;
        }
        // A chunk with an odd size has one pad byte after it.
        at += 8 + size + (size & 1);
    }
    ADD_FAILURE() << path << " has no data chunk";
    return wav;
}
