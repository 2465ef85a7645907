// Feeds arbitrary bytes to the settings chunk reader as a whole chunk record whose size word is
// the input's length, in a heap block of exactly that size, as a host hands a saved chunk back.
// What was read must write and read back to the same entries and bytes. A failed check traps.
#include "ChunkDataParser.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 4 || size > (1u << 20))
        return 0;
    std::unique_ptr<unsigned char[]> record(new unsigned char[size]);
    std::memcpy(record.get(), data, size);
    const int32_t sizeWord = int32_t(size);
    std::memcpy(record.get(), &sizeWord, 4);

    ChunkDataParser parser;
    parser.Read(reinterpret_cast<const SFicPlugInChunk*>(record.get()));

    std::vector<unsigned char> first(size_t(parser.GetChunkSize()), 0);
    require(parser.Write(reinterpret_cast<SFicPlugInChunk*>(first.data())) == 0);
    ChunkDataParser again;
    again.Read(reinterpret_cast<const SFicPlugInChunk*>(first.data()));
    require(again.GetEntryCount() == parser.GetEntryCount());
    std::vector<unsigned char> second(size_t(again.GetChunkSize()), 0);
    again.Write(reinterpret_cast<SFicPlugInChunk*>(second.data()));
    require(first == second);
    return 0;
}
