#pragma once

#include "SFicPlugInChunk.h"

#include <cstdint>
#include <string>
#include <vector>

// A list of typed, named values stored in a settings chunk, independent of the order of the
// entries. Payload (from byte 56): the marker 0x01010101, then per entry a key field (type
// letter, '_', key, NUL, zero bytes up to a multiple of 4 from byte 56) and a big-endian value:
// 8 bytes for 'd' (double), 4 for 'f' (float bits), 'l' (long) and 's' (short, then 2 zeros).
// Keys are C strings of at most kMaxKeyLength bytes compared byte for byte; several entries may
// share a key (every control of a process whose ids are all 0 writes its value under the empty
// key): FindKey hands them out in turn, wrapping round, while TakeDouble and TakeLong hand each
// entry out at most once between two reads, so that a chunk with fewer entries than a process
// has controls sets only as many controls as it holds. Main thread only.
class ChunkDataParser {
public:
    enum Kind : int32_t { kFloat = 1, kLong = 2, kDouble = 3, kShort = 4 };
    static constexpr uint32_t kMarker = 0x01010101;
    // The longest key: with its type letter and '_' the key text is at most 255 characters.
    static constexpr int32_t kMaxKeyLength = 253;

    ChunkDataParser();
    virtual ~ChunkDataParser();

    void Clear();
    // Append an entry; a key longer than kMaxKeyLength is refused (false, nothing added).
    bool AddDouble(const char* key, double value);
    bool AddLong(const char* key, int32_t value);
    int32_t GetPayloadSize() const;
    int32_t GetChunkSize() const;
    // The record must hold GetChunkSize() bytes. Writes the size word and the payload, nothing
    // else of the header. Answers 0.
    int32_t Write(SFicPlugInChunk* record) const;
    // Replaces the entries by the record's. The record holds as many bytes as its size word
    // says; nothing outside them is read. A short payload or a wrong marker gives no entries;
    // reading stops, keeping the entries so far, at a key or value that would pass the payload,
    // a key field of fewer than two characters, or an unknown type letter.
    void Read(const SFicPlugInChunk* record);
    // The index of an entry with this key, searching on from the last one found and wrapping
    // round; -1 when none.
    int32_t FindKey(const char* key);
    // True with the value when the key's entry holds this kind; false, value untouched, else.
    bool GetDouble(const char* key, double* value);
    bool GetLong(const char* key, int32_t* value);
    // As GetDouble and GetLong, but only entries that no Take has handed out since the last
    // Read or Clear are searched; the entry found is handed out even when its kind differs (and
    // the answer is then false).
    bool TakeDouble(const char* key, double* value);
    bool TakeLong(const char* key, int32_t* value);

    int32_t GetHeaderWord() const { return headerWord_; }
    int32_t GetEntryCount() const { return int32_t(keys_.size()); }

private:
    void Append(std::string key, uint64_t slot, Kind kind);
    int32_t Find(const char* key, bool untakenOnly);
    int32_t Take(const char* key);
    bool DoubleAt(int32_t index, double* value) const;
    bool LongAt(int32_t index, int32_t* value) const;

    int32_t lastFound_ = -1;
    int32_t headerWord_ = -1;
    std::vector<std::string> keys_;
    std::vector<uint64_t> values_; // a double's bits, or a float's, long's or short's in the low bits
    std::vector<int32_t> kinds_;
    std::vector<bool> taken_; // parallel to the lists: handed out by a Take since the last read
};
