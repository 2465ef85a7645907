#pragma once
// Builds Standard MIDI File bytes by hand, for files no well-behaved writer would produce.
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace smfbytes {

using Bytes = std::vector<unsigned char>;

inline void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

inline Bytes bigEndian(uint32_t value, int count)
{
    Bytes out;
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
    return out;
}

inline Bytes header(uint16_t format, uint16_t tracks, uint16_t division)
{
    Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    append(out, bigEndian(format, 2));
    append(out, bigEndian(tracks, 2));
    append(out, bigEndian(division, 2));
    return out;
}

// A track chunk around `events` (delta-time and event bytes as given; no end-of-track is added).
inline Bytes track(const Bytes& events)
{
    Bytes out{'M', 'T', 'r', 'k'};
    append(out, bigEndian(static_cast<uint32_t>(events.size()), 4));
    append(out, events);
    return out;
}

inline const Bytes endOfTrack{0x00, 0xFF, 0x2F, 0x00};

inline Bytes file(const Bytes& head, std::initializer_list<Bytes> tracks)
{
    Bytes out = head;
    for (const Bytes& t : tracks)
        append(out, t);
    return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        append(out, p);
    return out;
}

}  // namespace smfbytes
