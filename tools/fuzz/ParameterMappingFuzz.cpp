// Feeds arbitrary text to the wrapper's "AWParameters.txt" reader for a plug-in of 64
// parameters. Whatever it accepts must be a sound record: each index once, in range, a range
// with its default inside, the flags the reader sets, value names only for indexed parameters.
// A failed check traps.
#include "AUWrapException.h"
#include "FuzzScratch.h"
#include "ParameterMapping.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using fuzzscratch::require;
    using namespace platform::component;
    ParameterMapping mapping(64);
    try {
        mapping.readParameterMapping(reinterpret_cast<const char*>(data), size);
    } catch (const AUWrapException&) {
        require(false);  // 64 parameters never reach the 1024 limit
    }
    std::set<int32_t> seen;
    for (int32_t index : mapping.mapped()) {
        require(index >= 0 && index < 64 && seen.insert(index).second);
        const ParameterInfo& info = mapping.info(index);
        require(info.maxValue > info.minValue);
        require(info.minValue <= info.defaultValue && info.defaultValue <= info.maxValue);
        require((info.flags & 0xC8000000u) == 0xC8000000u && info.nameString != nullptr);
        require((mapping.valueNames(index) != nullptr) == (info.unit == kParameterUnitIndexed));
        require(info.name[51] == 0);
        const float vst = mapping.scaleFromAUParameter(index, info.defaultValue);
        require(vst >= 0.0f && vst <= 1.0f);
    }
    for (int32_t index = 0; index < 64; ++index) {
        if (seen.count(index) == 0)
            require(mapping.info(index).flags == 0 && mapping.valueNames(index) == nullptr);
    }
    return 0;
}
