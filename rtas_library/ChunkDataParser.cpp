/*
 * Keeps parallel lists of keys, value bits, kinds and taken flags. Add and Read fill them, and
 * Write lays them out as big-endian values behind a marker. GetPayloadSize and Write walk the
 * entries with the same rounding, so the size a caller reserves matches the bytes written. Lookups
 * go through Find, which resumes after the last hit in lastFound_ and wraps round. Take also marks
 * what it hands out, so repeated keys are spent in turn until the next Read or Clear.
 */
#include "ChunkDataParser.h"

#include <algorithm>
#include <cstring>

namespace {

// The key text (type letter, '_', key) and its NUL, as Write lays them out for the longest key.
constexpr int32_t kMaxKeyField = ChunkDataParser::kMaxKeyLength + 3;

// Rounds up to a multiple of 4: 11 gives 12, and 12 stays 12.
int32_t RoundUp4(int32_t n)
{
    return (n + 3) & ~3;
}

char LetterOf(int32_t kind)
{
    switch (kind) {
    case ChunkDataParser::kFloat: return 'f';
    case ChunkDataParser::kLong: return 'l';
    case ChunkDataParser::kDouble: return 'd';
    default: return 's';
    }
}

// Only doubles take 8 bytes; a short still takes 4, its last 2 left as the zeros Write clears.
int32_t ValueSize(int32_t kind)
{
    return kind == ChunkDataParser::kDouble ? 8 : 4;
}

// Most significant byte first: 0x01020304 in 4 bytes gives 01 02 03 04, and bytes of value beyond
// the count are dropped.
void PutBigEndian(unsigned char* out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

uint64_t GetBigEndian(const unsigned char* in, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | in[i];
    return value;
}

} // namespace

ChunkDataParser::ChunkDataParser() = default;
ChunkDataParser::~ChunkDataParser() = default;

void ChunkDataParser::Clear()
{
    keys_.clear();
    values_.clear();
    kinds_.clear();
    taken_.clear();
    lastFound_ = -1;
    headerWord_ = -1;
}

void ChunkDataParser::Append(std::string key, uint64_t slot, Kind kind)
{
    keys_.push_back(std::move(key));
    values_.push_back(slot);
    kinds_.push_back(kind);
    taken_.push_back(false);
}

bool ChunkDataParser::AddDouble(const char* key, double value)
{
    const std::string text = key ? key : "";
    if (int32_t(text.size()) > kMaxKeyLength)
        return false;
    uint64_t bits;
    // The double's bit pattern is kept unchanged in the 64-bit slot and copied back by DoubleAt.
    std::memcpy(&bits, &value, sizeof bits);
    Append(text, bits, kDouble);
    return true;
}

bool ChunkDataParser::AddLong(const char* key, int32_t value)
{
    const std::string text = key ? key : "";
    if (int32_t(text.size()) > kMaxKeyLength)
        return false;
    // A negative long is kept as its 32-bit pattern: -1 becomes 0xFFFFFFFF, which LongAt reads
    // back as -1.
    Append(text, uint32_t(value), kLong);
    return true;
}

int32_t ChunkDataParser::GetPayloadSize() const
{
    // The 4 marker bytes, then per entry the key field (letter, '_', key, NUL, padded to 4) and
    // the value: a long under "gain" adds RoundUp4(7) + 4 = 12, so one such entry gives 16.
    int32_t size = 4;
    for (size_t i = 0; i < keys_.size(); ++i)
        size += RoundUp4(int32_t(keys_[i].size()) + 3) + ValueSize(kinds_[i]);
    return size;
}

int32_t ChunkDataParser::GetChunkSize() const
{
    return GetPayloadSize() + kChunkHeaderSize;
}

int32_t ChunkDataParser::Write(SFicPlugInChunk* record) const
{
    const int32_t payloadSize = GetPayloadSize();
    record->fSize = payloadSize + kChunkHeaderSize;
    unsigned char* payload = record->fData;
    // Zeroing first leaves the key padding and the 2 bytes after a short as zeros.
    std::memset(payload, 0, size_t(payloadSize));
    PutBigEndian(payload, kMarker, 4);
    int32_t position = 4;
    for (size_t i = 0; i < keys_.size(); ++i) {
        payload[position] = static_cast<unsigned char>(LetterOf(kinds_[i]));
        payload[position + 1] = '_';
        std::memcpy(payload + position + 2, keys_[i].c_str(), keys_[i].size() + 1);
        // Position stays a multiple of 4, so rounding the end of the key field here matches
        // RoundUp4 of its length in GetPayloadSize.
        position = RoundUp4(position + int32_t(keys_[i].size()) + 3);
        switch (kinds_[i]) {
        case kDouble: PutBigEndian(payload + position, values_[i], 8); break;
        case kShort: PutBigEndian(payload + position, values_[i] & 0xFFFF, 2); break;
        default: PutBigEndian(payload + position, values_[i] & 0xFFFFFFFF, 4); break;
        }
        position += ValueSize(kinds_[i]);
    }
    return 0;
}

void ChunkDataParser::Read(const SFicPlugInChunk* record)
{
    Clear();
    if (!record)
        return;
    const int64_t recordSize = record->fSize;
    // The plug-in number is kept even when the payload turns out unusable.
    if (recordSize >= 8)
        headerWord_ = record->fPlugInNumber;
    const int64_t payloadSize = recordSize - kChunkHeaderSize;
    // At least the marker and one more byte must follow the header.
    if (payloadSize < 5)
        return;
    const unsigned char* payload = record->fData;
    if (GetBigEndian(payload, 4) != kMarker)
        return;

    int64_t position = 4;
    while (position < payloadSize) {
        const int64_t limit = std::min<int64_t>(kMaxKeyField, payloadSize - position);
        const void* end = std::memchr(payload + position, 0, size_t(limit));
        if (!end)
            return; // no key within 255 characters and its NUL, or within the payload
        const int64_t length = static_cast<const unsigned char*>(end) - (payload + position);
        // A field needs at least the type letter and its separator; the key starts after them, so
        // "l_" gives the empty key.
        if (length < 2)
            return;
        const char letter = char(payload[position]);
        Kind kind;
        switch (letter) {
        case 'd': kind = kDouble; break;
        case 'f': kind = kFloat; break;
        case 'l': kind = kLong; break;
        case 's': kind = kShort; break;
        default: return;
        }
        std::string key(reinterpret_cast<const char*>(payload + position + 2), size_t(length - 2));
        // Skips the key text and its NUL, then rounds up to 4: at position 4, "l_gain" (length 6)
        // ends at 11 and the value starts at 12.
        position = (position + length + 1 + 3) & ~int64_t(3);
        // A value that would run past the payload ends reading; the entries already appended stay.
        if (position + ValueSize(kind) > payloadSize)
            return;
        uint64_t slot;
        switch (kind) {
        case kDouble: slot = GetBigEndian(payload + position, 8); break;
        // A short is read from its first 2 bytes but, by ValueSize, still advances 4.
        case kShort: slot = GetBigEndian(payload + position, 2); break;
        default: slot = GetBigEndian(payload + position, 4); break;
        }
        position += ValueSize(kind);
        Append(std::move(key), slot, kind);
    }
}

int32_t ChunkDataParser::Find(const char* key, bool untakenOnly)
{
    const int32_t count = GetEntryCount();
    // Once the last hit is the last entry, the search restarts at entry 0; an empty list also
    // resets to -1 and finds nothing.
    if (lastFound_ >= count - 1)
        lastFound_ = -1;
    const std::string wanted = key ? key : "";
    auto matches = [&](int32_t i) { return keys_[size_t(i)] == wanted && !(untakenOnly && taken_[size_t(i)]); };
    const int32_t previous = lastFound_;
    // First the entries after the last hit, then those up to and including it: with three entries
    // under the empty key, successive calls answer 0, 1, 2, 0.
    for (int32_t i = previous + 1; i < count; ++i)
        if (matches(i))
            return lastFound_ = i;
    for (int32_t i = 0; i <= previous; ++i)
        if (matches(i))
            return lastFound_ = i;
    return -1;
}

int32_t ChunkDataParser::FindKey(const char* key)
{
    return Find(key, false);
}

int32_t ChunkDataParser::Take(const char* key)
{
    const int32_t index = Find(key, true);
    if (index >= 0)
        taken_[size_t(index)] = true;
    return index;
}

bool ChunkDataParser::DoubleAt(int32_t index, double* value) const
{
    if (index < 0 || kinds_[size_t(index)] != kDouble)
        return false;
    std::memcpy(value, &values_[size_t(index)], sizeof *value);
    return true;
}

bool ChunkDataParser::LongAt(int32_t index, int32_t* value) const
{
    if (index < 0 || kinds_[size_t(index)] != kLong)
        return false;
    *value = int32_t(uint32_t(values_[size_t(index)]));
    return true;
}

bool ChunkDataParser::GetDouble(const char* key, double* value) { return DoubleAt(FindKey(key), value); }
bool ChunkDataParser::GetLong(const char* key, int32_t* value) { return LongAt(FindKey(key), value); }
bool ChunkDataParser::TakeDouble(const char* key, double* value) { return DoubleAt(Take(key), value); }
bool ChunkDataParser::TakeLong(const char* key, int32_t* value) { return LongAt(Take(key), value); }
