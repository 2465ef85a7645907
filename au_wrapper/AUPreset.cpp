#include "AUPreset.h"

#include "AUWrapException.h"
#include "AUWrapFiles.h"
#include "PropertyList.h"
#include "TextLines.h"
#include "MacRoman.h"
#include "Number.h"
#include "String.h"

namespace cf = platform::cf;

namespace aupreset {

namespace {

const char* const kMissingKey = "Missing key in dictionary";
const char* const kWrongType = "Value in dictionary is not of expected type";
const char* const kWrongValue = "Data in dictionary is not of expected value";

template <class T>
const T* required(const cf::Dictionary& dictionary, const char* key)
{
    const cf::Value* value = dictionary.get(key);
    if (value == nullptr)
        throw AUWrapException(kMissingKey);
    const T* typed = cf::as<T>(value);
    if (typed == nullptr)
        throw FormatException(kWrongType);
    return typed;
}

void requireNumber(const cf::Dictionary& dictionary, const char* key, uint32_t expected)
{
    int64_t value = 0;
    if (!required<cf::Number>(dictionary, key)->getInt64(&value) || value != int64_t(int32_t(expected)))
        throw FormatException(kWrongValue);
}

void putNumber(cf::Dictionary& dictionary, const char* key, int64_t value)
{
    cf::Ref<cf::Number> number(cf::Number::createInt64(value));
    dictionary.set(key, number.get());
}

} // namespace

cf::Dictionary* createAUPresetWithVSTData(const ComponentIdentity& component, const uint8_t* data, std::size_t size, const std::string& name)
{
    cf::Ref<cf::String> presetName(cf::String::create(name.c_str(), cf::Encoding::MacRoman));
    return createAUPresetWithVSTData(component, data, size, presetName.get());
}

cf::Dictionary* createAUPresetWithVSTData(const ComponentIdentity& component, const uint8_t* data, std::size_t size, const cf::String* name)
{
    cf::Ref<cf::Dictionary> preset(cf::Dictionary::create());
    putNumber(*preset, "version", 1);
    putNumber(*preset, "type", int32_t(component.type));
    putNumber(*preset, "subtype", int32_t(component.subtype));
    putNumber(*preset, "manufacturer", int32_t(component.manufacturer));
    preset->set("name", name);
    cf::Ref<cf::Data> block(cf::Data::create(data, size));
    preset->set("vstdata", block.get());
    return preset.take();
}

ClassInfo readClassInfo(const cf::Value* value, const ComponentIdentity& component, const fxp::PluginInfo& plugin)
{
    const cf::Dictionary* preset = cf::as<cf::Dictionary>(value);
    if (preset == nullptr)
        throw FormatException("Invalid AUPreset format");
    requireNumber(*preset, "version", 1);
    // The codes are stored as 32-bit signed numbers: compare them so.
    requireNumber(*preset, "type", component.type);
    requireNumber(*preset, "subtype", component.subtype);
    requireNumber(*preset, "manufacturer", component.manufacturer);
    ClassInfo info;
    if (const cf::Value* program = preset->get("ProgramNumber")) {
        const cf::Number* number = cf::as<cf::Number>(program);
        if (number == nullptr)
            throw FormatException(kWrongType);
        int64_t index = -1;
        number->getInt64(&index);
        info.program = index >= 0 && index < plugin.numPrograms ? int32_t(index) : 0;
    }
    const cf::String* name = required<cf::String>(*preset, "name");
    const cf::Data* block = required<cf::Data>(*preset, "vstdata");
    for (char16_t unit : name->units()) {
        unsigned char byte = '?';
        cf::unitToMacRoman(unit, &byte);
        info.name.push_back(char(byte));
    }
    info.plan = fxp::readFxpOrFxb(block->bytes(), block->size(), plugin);
    return info;
}

std::vector<FactoryPreset> loadFactoryPresets(const std::string& resourcesFolder, const char* text, std::size_t size)
{
    constexpr std::size_t kMaxLineLength = 2047;
    std::vector<FactoryPreset> presets;
    forEachTextLine(text, size, kMaxLineLength, [&](const std::string& line) {
        std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == ';')
            return true;
        // Each byte one character, kept in the resources folder.
        std::u16string units;
        for (std::size_t i = start; i < line.size(); ++i)
            units.push_back(char16_t(static_cast<unsigned char>(line[i])));
        cf::Ref<cf::String> fileName(cf::String::createWithUnits(std::move(units)));
        const std::string name = fileName->utf8();
        if (name == "." || name == ".." || name.find('/') != std::string::npos)
            return false;
        std::vector<uint8_t> bytes;
        try {
            bytes = auwrap::loadFromFile(resourcesFolder + "/" + name);
        } catch (const MacOSException&) {
            return false;
        }
        cf::Ref<cf::Value> tree(cf::createPropertyListFromBytes(bytes.data(), bytes.size(), nullptr));
        const cf::Dictionary* dictionary = cf::as<cf::Dictionary>(tree.get());
        if (dictionary == nullptr)
            return false;
        const cf::Data* data = cf::as<cf::Data>(dictionary->get("vstdata"));
        const cf::String* presetName = cf::as<cf::String>(dictionary->get("name"));
        if (data == nullptr || presetName == nullptr)
            return false;
        FactoryPreset preset;
        preset.number = int32_t(presets.size());
        preset.name = cf::Ref<const cf::String>::retaining(presetName);
        preset.data = cf::Ref<const cf::Data>::retaining(data);
        presets.push_back(std::move(preset));
        return presets.size() < kMaxFactoryPresets;
    });
    return presets;
}

} // namespace aupreset
