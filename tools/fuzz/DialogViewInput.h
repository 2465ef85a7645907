#pragma once
// The input of DialogViewFuzz, shared with the program that writes its seeds: a run of records,
// each a kind byte ('D' a 'DLOG', 'I' a 'DITL', 'T' a view description of its own), the id
// (signed 16 bits, big-endian), the length of the bytes (16 bits, big-endian), then the bytes.
// A record cut short ends the run.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dialogfuzz {

struct Record {
    char kind;
    int16_t id;
    std::vector<uint8_t> bytes;
};

inline std::vector<Record> Decode(const uint8_t* data, std::size_t size)
{
    std::vector<Record> records;
    std::size_t at = 0;
    while (size - at >= 5) {
        Record record{char(data[at]), int16_t(uint16_t((data[at + 1] << 8) | data[at + 2])), {}};
        const std::size_t length = std::size_t((data[at + 3] << 8) | data[at + 4]);
        at += 5;
        if (size - at < length)
            break;
        record.bytes.assign(data + at, data + at + length);
        at += length;
        records.push_back(std::move(record));
    }
    return records;
}

inline void Encode(const Record& record, std::vector<uint8_t>* out)
{
    out->push_back(uint8_t(record.kind));
    out->push_back(uint8_t(uint16_t(record.id) >> 8));
    out->push_back(uint8_t(record.id));
    out->push_back(uint8_t(record.bytes.size() >> 8));
    out->push_back(uint8_t(record.bytes.size()));
    out->insert(out->end(), record.bytes.begin(), record.bytes.end());
}

} // namespace dialogfuzz
