#include "AuFactoryPresets.h"

#include "AUPreset.h"
#include "AuParameters.h"
#include "Collections.h"
#include "Data.h"
#include "FxpCodec.h"
#include "ParameterMapping.h"
#include "PluginAudioData.h"
#include "PropertyList.h"
#include "RhythmInfo.h"

#include <stdexcept>

namespace cf = platform::cf;

namespace {

// The component as its Info.plist registers it, and the plug-in as its AEffect record tells.
const aupreset::ComponentIdentity kComponent{0x61756D75, 0x31667730, 0x424E5244};  // 'aumu', '1fw0', 'BNRD'
const fxp::PluginInfo kPlugin{0x31667730, 1, 1, kParamCount};

struct Combination {
    const char* rhythm;
    int drumSet;  // 0..5
    int variation;
};

// A few rhythms on different drum sets, each playing its own variation.
const Combination kCombinations[] = {{"Maksum", 3, 2}, {"Baio", 1, 0}, {"Chiftetelli", 4, 1}, {"Zorofat", 0, 3}};

int rhythmIndex(const std::string& name)
{
    for (std::size_t i = 0; i < g_rhythmInfo.size(); ++i) {
        if (g_rhythmInfo[i].name == name)
            return int(i);
    }
    throw std::logic_error("auFactoryPresets: no rhythm " + name);
}

// An indexed parameter set to the whole value k as an Audio Unit host sends it through the
// wrapper's mapping: k / (n - 1) of its range, which the wrapper shows back as k. The engine
// must play k from that value too, or the host shows another rhythm than the one that sounds.
void setWhole(PluginAudioData& table, const ParameterMapping& mapping, int index, int value)
{
    bn::audio::AudioParam* param = table.getParam(index);
    const float vstValue = mapping.scaleFromAUParameter(index, float(value));
    param->set(vstValue);
    if (param->getDataInt() != value || mapping.scaleToAUParameter(index, vstValue) != float(value))
        throw std::logic_error("auFactoryPresets: parameter " + std::to_string(index) + " cannot take " + std::to_string(value));
}

AuFactoryPresetFile presetFile(const std::string& name, PluginAudioData& table)
{
    std::vector<float> values;
    for (int index = 0; index < kParamCount; ++index)
        values.push_back(table.getParam(index)->get());
    // The plug-in keeps its one program's name whatever a preset says.
    const std::vector<uint8_t> block = fxp::writeProgram(kPlugin, "Preset 0", values);
    cf::Ref<cf::Dictionary> preset(aupreset::createAUPresetWithVSTData(kComponent, block.data(), block.size(), name));
    cf::Ref<cf::Data> xml(cf::createXmlFromPropertyList(preset.get()));
    if (!xml)
        throw std::runtime_error("auFactoryPresets: no XML for " + name);
    return {name + ".aupreset", xml->vector()};
}

} // namespace

std::vector<AuFactoryPresetFile> auFactoryPresets()
{
    std::vector<AuFactoryPresetFile> presets;
    const std::string parameters = auParametersText();
    ParameterMapping mapping(kParamCount);
    mapping.readParameterMapping(parameters.data(), parameters.size());
    PluginAudioData defaults;
    presets.push_back(presetFile("Default", defaults));
    for (const Combination& combination : kCombinations) {
        PluginAudioData table;
        setWhole(table, mapping, kParamRhythm, rhythmIndex(combination.rhythm));
        setWhole(table, mapping, kParamInstrument, combination.drumSet);
        setWhole(table, mapping, kParamSubRhythm, combination.variation);
        std::string drumSet = g_kitInfo[std::size_t(kitIndex(combination.drumSet, 0))];
        const std::string natural = " Natural";
        if (const auto at = drumSet.find(natural); at != std::string::npos)
            drumSet.erase(at, natural.size());
        presets.push_back(presetFile(std::string(combination.rhythm) + " on " + drumSet, table));
    }
    return presets;
}

std::string auFactoryPresetListText(const std::vector<AuFactoryPresetFile>& presets)
{
    std::string text = "; The factory presets of the Audio Unit, in the order hosts show them.\n";
    for (const AuFactoryPresetFile& preset : presets)
        text += preset.fileName + "\n";
    return text;
}
