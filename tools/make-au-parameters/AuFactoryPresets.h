#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Audio Unit's factory presets, made from the plug-in's own parameter table: "Default" (the
// state after construction) and a few rhythm and kit combinations, each an ".aupreset" property
// list whose "vstdata" is an 'FxCk' program of all 77 values, and "AWFactoryPresets.txt" naming
// them in order.
struct AuFactoryPresetFile {
    std::string fileName;       // "<name>.aupreset"
    std::vector<uint8_t> bytes; // the XML property list
};

std::vector<AuFactoryPresetFile> auFactoryPresets();
std::string auFactoryPresetListText(const std::vector<AuFactoryPresetFile>& presets);
