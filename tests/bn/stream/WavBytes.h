/*
 * Assembles WAV byte images. putLittleEndian appends a value's low bytes, and chunk prefixes a
 * payload with its id and 32-bit length. fmt fills the 16-byte PCM format payload plus zero
 * padding, and riff wraps chunks behind a form id and total length.
 */
#pragma once
// Builds WAV file bytes chunk by chunk, for files no well-behaved writer would produce.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace wavbytes {

using Bytes = std::vector<unsigned char>;

inline void putLittleEndian(Bytes& out, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline Bytes chunk(const std::string& id, const Bytes& payload)
{
    // The id's bytes are copied as given, so an id that is not four bytes long shifts everything
    // after it.
    Bytes out(id.begin(), id.end());
    putLittleEndian(out, static_cast<uint32_t>(payload.size()), 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

struct Format {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t align = 3;
    uint16_t bits = 24;
    int extraBytes = 0;  // beyond the 16 the reader uses
};

inline Bytes fmt(const Format& f)
{
    Bytes payload;
    putLittleEndian(payload, f.tag, 2);
    putLittleEndian(payload, f.channels, 2);
    putLittleEndian(payload, f.rate, 4);
    // The byte-rate field is derived as rate times block alignment, 132300 for the defaults.
    putLittleEndian(payload, f.rate * f.align, 4);
    putLittleEndian(payload, f.align, 2);
    putLittleEndian(payload, f.bits, 2);
    payload.resize(payload.size() + f.extraBytes, 0);
    return chunk("fmt ", payload);
}

inline Bytes riff(std::initializer_list<Bytes> chunks, const char* riffId = "RIFF", const char* waveId = "WAVE")
{
    Bytes body(waveId, waveId + 4);
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out(riffId, riffId + 4);
    // The size covers the form id and the chunks, not this 8-byte header.
    putLittleEndian(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace wavbytes
