#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The VST 2 program (FXP) and bank (FXB) byte formats, as pure functions over bytes: the host
// object writes and loads the plug-in's state through them, and so do the preset tools and the
// fuzz target. All numbers are 32-bit big-endian; floats by their bits. Any thread.
namespace fxp {

// What the formats record of a plug-in, read from its AEffect.
struct PluginInfo {
    int32_t uniqueId = 0;
    int32_t version = 0;
    int32_t numPrograms = 0;
    int32_t numParams = 0;
};

constexpr std::size_t kProgramNameBytes = 28;   // the field; at most 24 characters are used
constexpr std::size_t kProgramNameLength = 24;
constexpr std::size_t kProgramHeaderBytes = 56; // up to the values or the chunk size
constexpr std::size_t kBankHeaderBytes = 156;   // up to the programs or the chunk size

// An 'FxCk' program of values (one per parameter, in index order).
std::vector<uint8_t> writeProgram(const PluginInfo& plugin, const std::string& name, const std::vector<float>& values);
// An 'FPCh' program of the plug-in's opaque data.
std::vector<uint8_t> writeProgramChunk(const PluginInfo& plugin, const std::string& name, const void* data, std::size_t size);
// An 'FxBk' bank of 'FxCk' programs made by writeProgram; its count is programs.size().
std::vector<uint8_t> writeBank(const PluginInfo& plugin, const std::vector<std::vector<uint8_t>>& programs);
// An 'FBCh' bank of the plug-in's opaque data.
std::vector<uint8_t> writeBankChunk(const PluginInfo& plugin, const void* data, std::size_t size);

// One program as it will be loaded: its name and a value for every parameter of the plug-in.
struct ProgramValues {
    std::string name;
    std::vector<float> values;
};

// A whole block read and checked, ready to load. Only the chunk forms point into the block.
struct LoadPlan {
    enum class Kind { Program, ProgramChunk, Bank, BankChunk };
    Kind kind = Kind::Program;
    std::vector<ProgramValues> programs;  // Program: one; Bank: the first min(count, numPrograms)
    std::string chunkName;                // ProgramChunk
    const uint8_t* chunk = nullptr;       // the chunk forms' data
    std::size_t chunkSize = 0;
    // False when the block does not fit the plug-in exactly: another count of parameters or
    // programs, or a value outside 0..1 (clamped) or not a number (0).
    bool complete = true;
};

// Reads and checks every header, size, count and record of the block before anything is
// loaded, so a block that fails loads nothing. Throws EOFException "End of file error" for a
// block too short for a header or a field, "Unexpected end of file in FXP / FXB data" ('FPCh')
// or "Unexpected end of file in FXB data" ('FBCh') for chunk data past the end, and
// FormatException "Invalid format of FXP / FXB data" for a wrong magic, version, plug-in id or
// format, or a negative size or count.
LoadPlan readFxpOrFxb(const uint8_t* data, std::size_t size, const PluginInfo& plugin);

} // namespace fxp
