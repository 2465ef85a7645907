#pragma once

#include "Collections.h"
#include "Data.h"
#include "FxpCodec.h"
#include "String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The ".aupreset" dictionary that carries the plug-in's FXP or FXB data: "version" 1, "type",
// "subtype" and "manufacturer" of the component, "name", "vstdata", and "ProgramNumber" when the
// ClassInfo property writes it. Any thread; values as platform::cf values.
namespace aupreset {

struct ComponentIdentity {
    uint32_t type = 0;
    uint32_t subtype = 0;
    uint32_t manufacturer = 0;
};

// A new preset dictionary of every key but "ProgramNumber"; the name is 8-bit Mac Roman text.
platform::cf::Dictionary* createAUPresetWithVSTData(const ComponentIdentity& component, const uint8_t* data, std::size_t size,
                                                    const std::string& name);
platform::cf::Dictionary* createAUPresetWithVSTData(const ComponentIdentity& component, const uint8_t* data, std::size_t size,
                                                    const platform::cf::String* name);

// A preset dictionary read and checked whole before anything is loaded: the program to select,
// the name as 8-bit Mac Roman text (a character without a byte becomes "?"), and the checked
// "vstdata" block, which the plan points into (keep the dictionary alive while loading it).
struct ClassInfo {
    int32_t program = 0;
    std::string name;
    fxp::LoadPlan plan;
};

// Throws FormatException "Invalid AUPreset format" (not a dictionary), AUWrapException "Missing
// key in dictionary", FormatException "Value in dictionary is not of expected type" and "Data in
// dictionary is not of expected value", and what fxp::readFxpOrFxb throws for the block. A
// "ProgramNumber" outside 0 .. numPrograms - 1, or none, selects program 0.
ClassInfo readClassInfo(const platform::cf::Value* value, const ComponentIdentity& component, const fxp::PluginInfo& plugin);

// One factory preset: its number (its place in the list, from 0), name and "vstdata" block.
struct FactoryPreset {
    int32_t number = 0;
    platform::cf::Ref<const platform::cf::String> name;
    platform::cf::Ref<const platform::cf::Data> data;
};

constexpr std::size_t kMaxFactoryPresets = 128;

// The factory presets that "AWFactoryPresets.txt" (text, size) lists (loadFactoryPresets): each
// line that is not empty or a ";" comment names a property list file in resourcesFolder (each
// byte one character), which must hold a dictionary with "vstdata" (data) and "name" (string).
// The first line that fails (a missing file, one that is no regular file or unreadable, no
// property list, no dictionary, a missing or mistyped key, a name that would leave the folder)
// ends the list, and a line on standard error names the file and the fault; 128 presets end it
// too.
std::vector<FactoryPreset> loadFactoryPresets(const std::string& resourcesFolder, const char* text, std::size_t size);

} // namespace aupreset
