/*
 * Builds and reads AU preset dictionaries that carry the plug-in's FXP or FXB bytes, and loads the
 * factory preset list from a text file in the resources folder. Writing goes through putNumber
 * into a new dictionary, and the caller owns that dictionary. Reading checks each identity number
 * with requireNumber and fetches each typed value with required, which throws on a missing or
 * mistyped key. readClassInfo checks every field before it hands the block to fxp::readFxpOrFxb.
 * loadFactoryPresets walks the list one line at a time and stops at the first file it cannot turn
 * into a preset.
 */
#include "AUPreset.h"

#include "AUWrapException.h"
#include "AUWrapFiles.h"
#include "Files.h"
#include "PropertyList.h"
#include "TextLines.h"
#include "MacRoman.h"
#include "Number.h"
#include "String.h"

#include <cstdio>

namespace cf = platform::cf;

namespace aupreset {

namespace {

const char* const kMissingKey = "Missing key in dictionary";
const char* const kWrongType = "Value in dictionary is not of expected type";
const char* const kWrongValue = "Data in dictionary is not of expected value";
const char* const kInvalidPreset = "Invalid AUPreset format";

// What the plug-in's other messages say of a file that could not be read, by the status of the
// failed read.
const char* fileFault(int32_t status)
{
    // The status comes from the MacOSException that auwrap::loadFromFile throws. Any status other
    // than the two named here falls to "is unreadable".
    switch (status) {
    case platform::files::kFileNotFoundErr:
        return "is missing";
    case platform::files::kNotAFileErr:
        return "is not a file";
    default:
        return "is unreadable";
    }
}

// The property list reader's refusal, in the words of the wrapper's other failures.
std::string propertyListFault(const std::string& readerText)
{
    const std::string words = "Could not create property list from XML data";
    // An empty reader text leaves only the fixed words. Otherwise a reader text "bad tag" gives
    // "Could not create property list from XML data (bad tag)".
    return readerText.empty() ? words : words + " (" + readerText + ")";
}

// Looks the key up, then casts the value to T. A missing key and a value of the wrong type throw
// different exception types. The result is a plain pointer into the dictionary, not a reference of
// its own, so a caller that keeps it must retain it (see loadFactoryPresets).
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
    // The stored number must equal the expected code reinterpreted as int32_t, because putNumber
    // writes the codes that way: a code 0x80000000 is written and expected as -2147483648. A
    // number that getInt64 cannot give also counts as the wrong value.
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
    // Converts the 8-bit name as Mac Roman text and forwards it. The temporary string is released
    // when presetName leaves scope.
    cf::Ref<cf::String> presetName(cf::String::create(name.c_str(), cf::Encoding::MacRoman));
    return createAUPresetWithVSTData(component, data, size, presetName.get());
}

cf::Dictionary* createAUPresetWithVSTData(const ComponentIdentity& component, const uint8_t* data, std::size_t size, const cf::String* name)
{
    // take() hands the single reference to the caller. "version" is written as 1, the only value
    // readClassInfo accepts.
    cf::Ref<cf::Dictionary> preset(cf::Dictionary::create());
    putNumber(*preset, "version", 1);
    // Each code passes through int32_t, so a code with its top bit set is stored as a negative
    // number, as requireNumber expects.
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
    // Any value that is not a dictionary is rejected before any key is looked at.
    const cf::Dictionary* preset = cf::as<cf::Dictionary>(value);
    if (preset == nullptr)
        throw FormatException(kInvalidPreset);
    requireNumber(*preset, "version", 1);
    // The codes are stored as 32-bit signed numbers: compare them so.
    requireNumber(*preset, "type", component.type);
    requireNumber(*preset, "subtype", component.subtype);
    requireNumber(*preset, "manufacturer", component.manufacturer);
    ClassInfo info;
    // "ProgramNumber" is optional. It is only checked for type when it is present.
    if (const cf::Value* program = preset->get("ProgramNumber")) {
        const cf::Number* number = cf::as<cf::Number>(program);
        if (number == nullptr)
            throw FormatException(kWrongType);
        // Starts at -1, so a number that getInt64 cannot read lands in the out-of-range case. With
        // numPrograms 4, a stored 3 selects 3, while a stored 5 or -2 selects 0.
        int64_t index = -1;
        number->getInt64(&index);
        info.program = index >= 0 && index < plugin.numPrograms ? int32_t(index) : 0;
    }
    // Both keys are fetched before either is used, so a missing "vstdata" throws before the name
    // is converted.
    const cf::String* name = required<cf::String>(*preset, "name");
    const cf::Data* block = required<cf::Data>(*preset, "vstdata");
    // Each UTF-16 unit becomes exactly one byte. The byte starts as '?' so that a unit with no Mac
    // Roman byte leaves it in place.
    for (char16_t unit : name->units()) {
        unsigned char byte = '?';
        cf::unitToMacRoman(unit, &byte);
        info.name.push_back(char(byte));
    }
    // The block is parsed last, only after every dictionary check above has passed.
    info.plan = fxp::readFxpOrFxb(block->bytes(), block->size(), plugin);
    return info;
}

std::vector<FactoryPreset> loadFactoryPresets(const std::string& resourcesFolder, const char* text, std::size_t size)
{
    constexpr std::size_t kMaxLineLength = 2047;
    std::vector<FactoryPreset> presets;
    // The callback returns true to move on to the next line and false to stop. Returning false is
    // how a failed file or the last allowed preset ends the list.
    forEachTextLine(text, size, kMaxLineLength, [&](const std::string& line) {
        // Only leading spaces are skipped, not tabs. A line of nothing but spaces, or one whose
        // first other character is ';', is passed over.
        std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] == ';')
            return true;
        // Each byte one character, kept in the resources folder.
        std::u16string units;
        // Each byte is widened to a UTF-16 unit as it is, so bytes 0x80 to 0xFF become U+0080 to
        // U+00FF. The name is then re-encoded as UTF-8 for the path. Trailing spaces stay part of
        // the name.
        for (std::size_t i = start; i < line.size(); ++i)
            units.push_back(char16_t(static_cast<unsigned char>(line[i])));
        cf::Ref<cf::String> fileName(cf::String::createWithUnits(std::move(units)));
        const std::string name = fileName->utf8();
        const std::string path = resourcesFolder + "/" + name;
        // The host sees only fewer presets (and -10851 for the ones left out): the line that
        // ends the list is told on standard error, the file and what is wrong with it.
        const auto endsHere = [&](const std::string& fault) {
            const std::string said = "AUWrap: factory preset \"" + path + "\"" + fault + "; the presets listed from it on are left out\n";
            std::fwrite(said.data(), 1, said.size(), stderr);
            std::fflush(stderr);
            return false;
        };
        // Keeps the name inside the resources folder: "." and ".." name folders, and any '/' could
        // lead elsewhere.
        if (name == "." || name == ".." || name.find('/') != std::string::npos)
            return endsHere(" is not a file of the resources folder");
        std::vector<uint8_t> bytes;
        try {
            bytes = auwrap::loadFromFile(path);
        } catch (const MacOSException& failure) {
            // Only MacOSException is caught here, and its status picks the words. A missing file,
            // for example, ends with the path followed by " is missing".
            return endsHere(std::string(" ") + fileFault(failure.status()));
        }
        std::string parserText;
        cf::Ref<cf::Value> tree(cf::createPropertyListFromBytes(bytes.data(), bytes.size(), &parserText));
        if (!tree)
            return endsHere(": " + propertyListFault(parserText));
        const cf::Dictionary* dictionary = cf::as<cf::Dictionary>(tree.get());
        if (dictionary == nullptr)
            return endsHere(std::string(": ") + kInvalidPreset);
        FactoryPreset preset;
        try {
            preset.name = cf::Ref<const cf::String>::retaining(required<cf::String>(*dictionary, "name"));
            preset.data = cf::Ref<const cf::Data>::retaining(required<cf::Data>(*dictionary, "vstdata"));
        } catch (const AUWrapException& failure) {
            return endsHere(std::string(": ") + failure.what());
        }
        // The number is the preset's place among the presets accepted so far, so it equals its
        // index in presets.
        preset.number = int32_t(presets.size());
        presets.push_back(std::move(preset));
        // Returns false once the 128th preset is in, which ends the list.
        return presets.size() < kMaxFactoryPresets;
    });
    return presets;
}

} // namespace aupreset
