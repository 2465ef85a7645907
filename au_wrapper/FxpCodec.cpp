/*
 * Writes and reads FXP/FXB preset blocks: big-endian records that open with a 24-byte head of
 * magic, byte size, format, version, plug-in id and plug-in version. The writers build a program
 * or bank either from parameter values or from an opaque chunk; writeBank concatenates program
 * blocks the caller has already built. readFxpOrFxb checks the head, dispatches on the format
 * field and returns a LoadPlan. Value forms are copied out and clamped to 0..1, with complete
 * cleared on any mismatch or clamp. Chunk forms are returned as a pointer and size into the
 * caller's block, so that block must outlive the plan.
 */
#include "FxpCodec.h"

#include "AUWrapException.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fxp {

namespace {

constexpr int32_t fourCharCode(const char (&code)[5])
{
    // The first character goes in the top byte, so the code reads in order when stored big-endian.
    return static_cast<int32_t>(uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16
                                | uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3])));
}

constexpr int32_t kChunkMagic = fourCharCode("CcnK");
constexpr int32_t kProgramValues = fourCharCode("FxCk");
constexpr int32_t kProgramChunk = fourCharCode("FPCh");
constexpr int32_t kBankPrograms = fourCharCode("FxBk");
constexpr int32_t kBankChunk = fourCharCode("FBCh");

const char* const kEndOfFile = "End of file error";
const char* const kBadFormat = "Invalid format of FXP / FXB data";

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void putFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    // The float's bit pattern is stored unchanged as a big-endian 32-bit word.
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, bits);
}

void putName(std::vector<uint8_t>& out, const std::string& name)
{
    uint8_t field[kProgramNameBytes] = {};
    // Names longer than kProgramNameLength are cut; a name "Lead" followed by a zero byte and more
    // text is written as "Lead" and zeros.
    std::memcpy(field, name.data(), std::min(name.size(), kProgramNameLength));
    // A zero inside the name ends it: the rest of the field stays zero.
    const std::size_t length = strnlen(reinterpret_cast<const char*>(field), kProgramNameLength);
    std::memset(field + length, 0, kProgramNameBytes - length);
    out.insert(out.end(), field, field + kProgramNameBytes);
}

// The common head: magic, byte size, format, version 1, id, plug-in version.
void putHead(std::vector<uint8_t>& out, int32_t format, std::size_t totalSize, const PluginInfo& plugin)
{
    put32(out, uint32_t(kChunkMagic));
    // The stored size excludes the magic and the size field themselves.
    put32(out, uint32_t(totalSize - 8));
    put32(out, uint32_t(format));
    put32(out, 1);
    put32(out, uint32_t(plugin.uniqueId));
    put32(out, uint32_t(plugin.version));
}

// Reading over [data, data + size) with the block's own checks. Sizes and counts in the block
// are signed 32-bit; every sum is taken in 64 bits.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t size() const { return size_; }
    // Throws EOFException with text unless end bytes are in the block.
    void need(std::size_t end, const char* text = kEndOfFile) const
    {
        if (end > size_)
            throw EOFException(text);
    }
    int32_t int32At(std::size_t offset) const
    {
        need(offset + 4);
        const uint8_t* p = data_ + offset;
        return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
    }
    float floatAt(std::size_t offset) const
    {
        const uint32_t bits = static_cast<uint32_t>(int32At(offset));
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string nameAt(std::size_t offset) const
    {
        need(offset + kProgramNameLength);
        const char* text = reinterpret_cast<const char*>(data_ + offset);
        return std::string(text, strnlen(text, kProgramNameLength));
    }
    // Unchecked; callers call need for the range first.
    const uint8_t* at(std::size_t offset) const { return data_ + offset; }

private:
    const uint8_t* data_;
    std::size_t size_;
};

// One 'FxCk' record at offset: checked and read; answers the offset after the values it used.
std::size_t readFxCk(const Reader& in, std::size_t offset, const PluginInfo& plugin, ProgramValues& program, bool& complete)
{
    in.need(offset + 24);
    if (in.int32At(offset) != kChunkMagic || in.int32At(offset + 12) != 1 || in.int32At(offset + 16) != plugin.uniqueId)
        throw FormatException(kBadFormat);
    in.need(offset + 52);
    const int32_t count = in.int32At(offset + 24);
    if (count < 0)
        throw FormatException(kBadFormat);
    // A count that differs from the plug-in's is not an error. With 8 parameters and a 10-value
    // record, 8 values are read and the offset moves past all 10. With a 5-value record, values 5
    // to 7 stay 0.
    if (count != plugin.numParams)
        complete = false;
    program.name = in.nameAt(offset + 28);
    program.values.assign(std::size_t(std::max(plugin.numParams, 0)), 0.0f);
    const std::size_t values = offset + kProgramHeaderBytes;
    // Every value the record holds must be there, the surplus over the plug-in's count too: the
    // next record of a bank starts after them.
    in.need(values + 4 * std::size_t(count));
    for (std::size_t i = 0; i < program.values.size() && i < std::size_t(count); ++i) {
        float value = in.floatAt(values + 4 * i);
        // NaN becomes 0 and out-of-range values are clamped; each such value clears complete.
        if (std::isnan(value)) {
            value = 0.0f;
            complete = false;
        } else if (value < 0.0f) {
            value = 0.0f;
            complete = false;
        } else if (value > 1.0f) {
            value = 1.0f;
            complete = false;
        }
        program.values[i] = value;
    }
    return values + 4 * std::size_t(count);
}

// The size of a chunk form's data at offset, checked against the block.
std::size_t chunkSizeAt(const Reader& in, std::size_t offset, const char* shortText)
{
    in.need(offset + 4);
    const int32_t size = in.int32At(offset);
    if (size < 0)
        throw FormatException(kBadFormat);
    // shortText names the truncation error, so program and bank chunks report different texts.
    in.need(offset + 4 + std::size_t(size), shortText);
    return std::size_t(size);
}

} // namespace

std::vector<uint8_t> writeProgram(const PluginInfo& plugin, const std::string& name, const std::vector<float>& values)
{
    std::vector<uint8_t> out;
    // The value count written is values.size(), while writeProgramChunk writes the plug-in's
    // numParams instead.
    const std::size_t total = kProgramHeaderBytes + 4 * values.size();
    out.reserve(total);
    putHead(out, kProgramValues, total, plugin);
    put32(out, uint32_t(values.size()));
    putName(out, name);
    for (float value : values)
        putFloat(out, value);
    return out;
}

std::vector<uint8_t> writeProgramChunk(const PluginInfo& plugin, const std::string& name, const void* data, std::size_t size)
{
    std::vector<uint8_t> out;
    const std::size_t total = kProgramHeaderBytes + 4 + size;
    out.reserve(total);
    putHead(out, kProgramChunk, total, plugin);
    put32(out, uint32_t(plugin.numParams));
    putName(out, name);
    put32(out, uint32_t(size));
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size > 0)
        out.insert(out.end(), bytes, bytes + size);
    return out;
}

// Each entry is copied verbatim and should be a complete 'FxCk' block, as writeProgram builds.
std::vector<uint8_t> writeBank(const PluginInfo& plugin, const std::vector<std::vector<uint8_t>>& programs)
{
    std::size_t total = kBankHeaderBytes;
    for (const auto& program : programs)
        total += program.size();
    std::vector<uint8_t> out;
    out.reserve(total);
    putHead(out, kBankPrograms, total, plugin);
    put32(out, uint32_t(programs.size()));
    // Zero-pads the head from after the count up to kBankHeaderBytes.
    out.resize(kBankHeaderBytes, 0);
    for (const auto& program : programs)
        out.insert(out.end(), program.begin(), program.end());
    return out;
}

// The program count written is the plug-in's numPrograms, and the chunk size follows the padded
// head.
std::vector<uint8_t> writeBankChunk(const PluginInfo& plugin, const void* data, std::size_t size)
{
    std::vector<uint8_t> out;
    const std::size_t total = kBankHeaderBytes + 4 + size;
    out.reserve(total);
    putHead(out, kBankChunk, total, plugin);
    put32(out, uint32_t(plugin.numPrograms));
    out.resize(kBankHeaderBytes, 0);
    put32(out, uint32_t(size));
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size > 0)
        out.insert(out.end(), bytes, bytes + size);
    return out;
}

LoadPlan readFxpOrFxb(const uint8_t* data, std::size_t size, const PluginInfo& plugin)
{
    const Reader in(data, size);
    in.need(24);
    const int32_t byteSize = in.int32At(4);
    const int32_t version = in.int32At(12);
    // The declared byte size plus its 8 head bytes must fit in the block: a 100-byte block may
    // declare 92, but not 93. Reads are still bounded by size, not by the declared byte size.
    if (in.int32At(0) != kChunkMagic || byteSize < 0 || std::size_t(byteSize) + 8 > size || (version != 1 && version != 2)
        || in.int32At(16) != plugin.uniqueId)
        throw FormatException(kBadFormat);

    LoadPlan plan;
    switch (in.int32At(8)) {
    case kProgramValues:
        plan.kind = LoadPlan::Kind::Program;
        plan.programs.resize(1);
        readFxCk(in, 0, plugin, plan.programs[0], plan.complete);
        return plan;
    case kProgramChunk:
        plan.kind = LoadPlan::Kind::ProgramChunk;
        in.need(kProgramHeaderBytes + 4);
        plan.chunkName = in.nameAt(28);
        plan.chunkSize = chunkSizeAt(in, kProgramHeaderBytes, "Unexpected end of file in FXP / FXB data");
        // Points into the caller's data; nothing is copied.
        plan.chunk = in.at(kProgramHeaderBytes + 4);
        return plan;
    case kBankPrograms: {
        plan.kind = LoadPlan::Kind::Bank;
        in.need(kBankHeaderBytes);
        const int32_t count = in.int32At(24);
        if (count < 0)
            throw FormatException(kBadFormat);
        if (count != plugin.numPrograms)
            plan.complete = false;
        // Only the plug-in's number of programs is read: with a stored count of 4 and 2 programs,
        // 2 are read and complete is cleared. A negative numPrograms reads none.
        const int32_t loaded = std::min(count, std::max(plugin.numPrograms, 0));
        plan.programs.resize(std::size_t(loaded));
        std::size_t offset = kBankHeaderBytes;
        for (auto& program : plan.programs)
            offset = readFxCk(in, offset, plugin, program, plan.complete);
        return plan;
    }
    case kBankChunk:
        plan.kind = LoadPlan::Kind::BankChunk;
        in.need(kBankHeaderBytes + 4);
        plan.chunkSize = chunkSizeAt(in, kBankHeaderBytes, "Unexpected end of file in FXB data");
        plan.chunk = in.at(kBankHeaderBytes + 4);
        return plan;
    default:
        // Any other format value is refused.
        throw FormatException(kBadFormat);
    }
}

} // namespace fxp
