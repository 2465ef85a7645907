/*
 * Exports the host's entry point: it builds the plug-in only for a host that answers the version
 * query with a nonzero value, and turns every exception from construction into a line on standard
 * error naming the data folder, answering null.
 */
#include "VstPluginMain.h"

#include "MainPath.h"
#include "VstEffect.h"
#include "VstOpcodes.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

// The folder the engine read its content from, as far as it can still be told.
std::string triedDataFolder() noexcept
{
    // getMainPath may throw as well; this helper is noexcept, so each failure becomes text in the
    // report instead.
    try {
        return getMainPath();
    } catch (const std::exception& e) {
        return std::string("unknown (") + e.what() + ")";
    } catch (...) {
        return "unknown";
    }
}

void reportFailure(const char* what) noexcept
{
    std::fprintf(stderr, "Brennic Ritmova Drum: the plug-in could not start: %s (data folder: %s)\n", what,
                 triedDataFolder().c_str());
}

} // namespace

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (!audioMaster)
        return nullptr;
    try {
        // A host answering 0 here gets no plug-in and no error line.
        if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            return nullptr;
        AudioEffect* effect = createEffectInstance(audioMaster);
        return effect ? effect->getAeffect() : nullptr;
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        reportFailure("an unknown error");
    }
    return nullptr;
}
