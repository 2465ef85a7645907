/*
 * Builds the wrapper's tab-separated parameter table by probing a freshly constructed
 * PluginAudioData. Each parameter's range is read by setting it to normalised 0 and 1, and its
 * default is read before probing. Integer parameters that name their values get a "|"-joined list
 * from valueNamesOf instead of the "=" display. The parameter's type, tested as select, then
 * integer, then float, chooses the columns; any other type keeps range 0..1, default 0 and display
 * "=".
 */
#include "AuParameters.h"

#include "AudioParamFloat.h"
#include "AudioParamInt.h"
#include "AudioParamSelect.h"
#include "PluginAudioData.h"
#include "RhythmInfo.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// Whole values in 0..n-1 named by the entries of names.
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    // The separator goes only between entries: {"a", "b", "c"} gives "a|b|c", and no names give an
    // empty string, which the caller takes as no value names.
    for (const auto& name : names)
        text += (text.empty() ? "" : "|") + name;
    return text;
}

std::string number(double value)
{
    char text[32];
    // %g keeps at most six significant digits and drops trailing zeros: 0.5 gives "0.5", 20000
    // gives "20000", 1000000 gives "1e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The value names of the integer parameters that name their values.
std::string valueNamesOf(int index, int minimum, int maximum)
{
    std::vector<std::string> names;
    if (index == kParamRhythm) {
        for (const auto& rhythm : g_rhythmInfo)
            names.push_back(rhythm.name);
    } else if (index == kParamInstrument) {
        // The drum sets: the natural kits' names without the recording.
        const std::string natural = " Natural";
        for (int set = 0; set <= maximum; ++set) {
            std::string name = g_kitInfo[std::size_t(kitIndex(set, 0))];
            const auto at = name.find(natural);
            if (at != std::string::npos)
                name.erase(at, natural.size());
            names.push_back(name);
        }
    } else if (index == kParamSubRhythm || index == kParamSubAttack) {
        // Names count from one: a range 0..3 gives "1|2|3|4".
        for (int k = minimum; k <= maximum; ++k)
            names.push_back(std::to_string(k + 1));
    } else if (index == kParamMapping) {
        names = {"Standard", "V-Drums"};
    } else if (index >= kGlobalParamCount && (index - kGlobalParamCount) % kStripParamCount == kStripParamCount - 1) {
        for (int pair = minimum; pair <= maximum; ++pair)
            names.push_back(std::to_string(2 * pair + 1) + "-" + std::to_string(2 * pair + 2));
    }
    // A naming branch must give one name per whole value in minimum..maximum; parameters that no
    // branch names return an empty string.
    if (!names.empty() && names.size() != std::size_t(maximum - minimum + 1))
        throw std::logic_error("auParametersText: value names do not match the range of parameter " + std::to_string(index));
    return joined(names);
}

} // namespace

std::string auParametersText()
{
    PluginAudioData table;
    std::string text = "Index\tName\tMinimum\tMaximum\tDisplay\tUnit\tDefault\n";
    for (int index = 0; index < kParamCount; ++index) {
        bn::audio::AudioParam* param = table.getParam(index);
        const std::string unit = param->getLabel().empty() ? "-" : param->getLabel();
        const float normalised = param->get();
        double minimum = 0.0;
        double maximum = 1.0;
        double defaultValue = 0.0;
        std::string display = "=";
        std::string shownUnit = unit;
        // The casts are tried in this order, so a parameter that matches more than one takes the
        // first branch.
        if (dynamic_cast<bn::audio::AudioParamSelect*>(param) != nullptr) {
            // Two stops, "Passive" and "Active": on and off.
            defaultValue = param->getDataInt();
            display = "b";
            shownUnit = "-";
        } else if (dynamic_cast<bn::audio::AudioParamInt*>(param) != nullptr) {
            defaultValue = param->getDataInt();
            // Normalised 0 and 1 reach the ends of the range, and getDataInt reads them back as
            // the whole minimum and maximum.
            param->set(0.0f);
            minimum = param->getDataInt();
            param->set(1.0f);
            maximum = param->getDataInt();
            const std::string names = valueNamesOf(index, int(minimum), int(maximum));
            if (!names.empty()) {
                display = names;
                shownUnit = "-";
            }
        } else if (dynamic_cast<bn::audio::AudioParamFloat*>(param) != nullptr) {
            defaultValue = param->getData();
            param->set(0.0f);
            minimum = param->getData();
            param->set(1.0f);
            maximum = param->getData();
        }
        // Restores the normalised value read before probing, so probing leaves each parameter at
        // its constructed value.
        param->set(normalised);
        text += std::to_string(index) + "\t" + param->getName() + "\t" + number(minimum) + "\t" + number(maximum) + "\t" + display + "\t"
                + shownUnit + "\t" + number(defaultValue) + "\n";
    }
    return text;
}
