// Writes a settings chunk and the entries it was given, for decode_chunk.py to compare:
//   RtasChunkSample DIR   writes DIR/chunk.bin and DIR/entries.txt ("kind key value" lines).

#include "ChunkDataParser.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Fills a ChunkDataParser with six double and long entries and lists each one as a text line in
// DIR/entries.txt. It then has the parser write its chunk into a zero-filled record and saves that
// record as DIR/chunk.bin. It exits with 2 on wrong usage and 1 on any file error.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: RtasChunkSample DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);

    struct Entry {
        char kind;
        const char* key;
        double value;
    };
    // The entries cover an empty key, INT32_MAX, a tiny double and a key with a space. Each long
    // value is integral and in range, so the int32_t conversion is exact.
    const Entry entries[] = {
        {'d', "gain", 0.7071067811865476}, {'l', "mode", -123456789}, {'d', "", 1e-300},
        {'l', "x", 2147483647},            {'d', "abcde", -2.5},      {'l', "longer key", -1},
    };
    ChunkDataParser parser;
    FILE* list = std::fopen((dir + "/entries.txt").c_str(), "w");
    if (!list)
        return 1;
    for (const auto& e : entries) {
        if (e.kind == 'd')
            parser.AddDouble(e.key, e.value);
        else
            parser.AddLong(e.key, int32_t(e.value));
        // %.17g prints enough digits for a double to read back to the same value, and the brackets
        // keep an empty key visible.
        std::fprintf(list, "%c [%s] %.17g\n", e.kind, e.key, e.value);
    }
    std::fclose(list);

    // The record is zeroed first so that bytes the parser does not write are still defined.
    std::vector<unsigned char> record(size_t(parser.GetChunkSize()), 0);
    const int32_t plugInNumber = 3;
    // Bytes 4 to 7 of the record hold the plug-in number 3, in host byte order.
    std::memcpy(record.data() + 4, &plugInNumber, 4);
    parser.Write(reinterpret_cast<SFicPlugInChunk*>(record.data()));
    FILE* out = std::fopen((dir + "/chunk.bin").c_str(), "wb");
    // A short write or a failing close counts as an error, as well as a failing open.
    if (!out || std::fwrite(record.data(), 1, record.size(), out) != record.size() || std::fclose(out) != 0)
        return 1;
    return 0;
}
