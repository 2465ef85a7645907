// AUWrapComponent's presets: ClassInfo, the current and present preset, the factory presets
// and the conversion of the user's VST program and bank files into ".aupreset" files. Main
// thread.

#include "AUWrapComponent.h"

#include "AUWrapException.h"
#include "AUWrapFiles.h"
#include "Collections.h"
#include "Data.h"
#include "Files.h"
#include "FxpCodec.h"
#include "Log.h"
#include "MacRoman.h"
#include "Number.h"
#include "String.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <set>
#include <strings.h>
#include <tuple>

using namespace platform::component;
namespace cf = platform::cf;
namespace files = platform::files;

namespace {

constexpr const char* kFactoryPresetsFileName = "AWFactoryPresets.txt";
constexpr const char* kPresetExtension = ".aupreset";
constexpr uint32_t kProgramFileType = 0x41467850;  // 'AFxP'
constexpr uint32_t kBankFileType = 0x41467842;     // 'AFxB'
constexpr std::size_t kProgramNameLength = 24;

void check(int32_t status)
{
    if (status != files::kNoErr)
        throw MacOSException(status);
}

// Mac Roman bytes of a string, "?" for a character without one.
std::string macRomanOf(const cf::String& string)
{
    std::string bytes;
    for (char16_t unit : string.units()) {
        unsigned char byte = '?';
        cf::unitToMacRoman(unit, &byte);
        bytes.push_back(char(byte));
    }
    return bytes;
}

std::string trimmedSpaces(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The folder name inside parent, created when missing.
files::FileRef folderIn(const files::FileRef& parent, const std::string& name)
{
    files::FileRef folder;
    check(files::makeChild(parent, name, folder));
    if (!files::exists(folder))
        check(files::createFolder(parent, name, folder));
    if (!files::isFolder(folder))
        throw MacOSException(files::kDuplicateNameErr);
    return folder;
}

// The codec's reading of a user's file: a block it refuses would make a preset that never
// loads, so the file is left alone and the log says why.
bool loadable(const std::vector<uint8_t>& bytes, const fxp::PluginInfo& plugin, const files::FileRef& file)
{
    try {
        fxp::readFxpOrFxb(bytes.data(), bytes.size(), plugin);
        return true;
    } catch (const AUWrapException& failure) {
        // Only into a log that a program has set up: until then the logger caches every line,
        // and in a host that never sets it up they would pile up at every open.
        if (gLogLevel().load() != 0)
            logMessage(gLog(), kLogLevelInfo, "info", "AUWrap: " + file.path + " is left as it is, not a preset of this plug-in: " + failure.what());
        return false;
    }
}

// The user's preset files the codec refused, for the life of the process. A refused file gets
// no ".aupreset" to mark it done, and every construction lists the preset folders again: without
// this a large junk file would be read whole at every open. A file is known by its path, size
// and modification time, so that one written anew is read again, and by the plug-in that refused
// it. Remembering is exact where a size bound is not: a bank of another version of the plug-in,
// with more programs or parameters than this one writes, converts today and still does. Any
// thread that constructs a unit.
class RefusedFiles {
public:
    struct Key {
        std::string path;
        int32_t plugin = 0;
        long long size = 0;
        long long modifiedNs = 0;
        bool operator<(const Key& other) const
        {
            return std::tie(path, plugin, size, modifiedNs) < std::tie(other.path, other.plugin, other.size, other.modifiedNs);
        }
    };

    // The file at path as it is now, for plugin; false when it cannot be looked at.
    static bool identify(const std::string& path, int32_t plugin, Key* key)
    {
        struct stat info;
        if (::stat(path.c_str(), &info) != 0)
            return false;
        *key = {path, plugin, static_cast<long long>(info.st_size),
                static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
        return true;
    }

    bool contains(const Key& key)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return keys_.count(key) != 0;
    }
    void add(const Key& key)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keys_.insert(key);
    }

private:
    std::mutex mutex_;
    std::set<Key> keys_;
};

RefusedFiles& refusedFiles()
{
    static RefusedFiles files;
    return files;
}

} // namespace

std::string AUWrapComponent::currentPresetName() const
{
    return currentPresetName_->utf8();
}

bool AUWrapComponent::updateCurrentAUPreset()
{
    cf::Ref<cf::String> name(cf::String::create(plugIn_->getCurrentProgramName().c_str(), cf::Encoding::MacRoman));
    if (cf::equal(name.get(), currentPresetName_.get()))
        return false;
    currentPresetNumber_ = -1;
    currentPresetName_ = name;
    return true;
}

void AUWrapComponent::updateCurrentVSTProgramName(const cf::String* name)
{
    // VSTPlugIn sends at most 24 characters.
    plugIn_->setCurrentProgramName(macRomanOf(*name).substr(0, kProgramNameLength));
}

// ---- ClassInfo ----

cf::Dictionary* AUWrapComponent::createAUPresetOfCurrentProgram(const cf::String* name)
{
    const std::vector<uint8_t> block = plugIn_->createFXP();
    return aupreset::createAUPresetWithVSTData(identity_, block.data(), block.size(), name);
}

cf::Dictionary* AUWrapComponent::createAUPresetOfCurrentBank(const cf::String* name)
{
    const std::vector<uint8_t> block = plugIn_->createFXB();
    return aupreset::createAUPresetWithVSTData(identity_, block.data(), block.size(), name);
}

cf::Dictionary* AUWrapComponent::createClassInfo()
{
    cf::Ref<cf::Dictionary> preset(config_.presetIsFXB ? createAUPresetOfCurrentBank(currentPresetName_.get())
                                                        : createAUPresetOfCurrentProgram(currentPresetName_.get()));
    cf::Ref<cf::Number> program(cf::Number::createInt64(plugIn_->getCurrentProgram()));
    preset->set("ProgramNumber", program.get());
    return preset.take();
}

void AUWrapComponent::setClassInfo(const cf::Value* value)
{
    // Everything is checked before the plug-in hears of it: a bad dictionary changes nothing.
    const aupreset::ClassInfo info = aupreset::readClassInfo(value, identity_, plugIn_->pluginInfo());
    const cf::Dictionary* preset = cf::as<cf::Dictionary>(value);
    const cf::Data* block = cf::as<cf::Data>(preset->get("vstdata"));
    const cf::String* name = cf::as<cf::String>(preset->get("name"));
    plugIn_->setCurrentProgram(info.program);
    plugIn_->loadFXPOrFXB(block->bytes(), block->size());
    if (config_.updateNameOnLoad)
        updateCurrentVSTProgramName(name);
    updateCurrentAUPreset();
    currentPresetNumber_ = -1;
    presetChanged();
}

// ---- CurrentPreset and PresentPreset ----

void AUWrapComponent::setCurrentPreset(int32_t number, const cf::String* name)
{
    if (number < 0) {
        if (name != nullptr)
            updateCurrentVSTProgramName(name);
        const bool renamed = updateCurrentAUPreset();
        if (renamed || currentPresetNumber_ != -1) {
            currentPresetNumber_ = -1;
            presetChanged();
        }
        return;
    }
    if (std::size_t(number) >= factoryPresets_.size())
        throw MacOSException(kInvalidPropertyValue);
    const aupreset::FactoryPreset& preset = factoryPresets_[std::size_t(number)];
    plugIn_->loadFXPOrFXB(preset.data->bytes(), preset.data->size());
    currentPresetNumber_ = preset.number;
    currentPresetName_ = cf::Ref<cf::String>::retaining(const_cast<cf::String*>(preset.name.get()));
    presetChanged();
}

// ---- Factory presets ----

void AUWrapComponent::loadOrCreateFactoryPresets(const std::string& resourcesFolder)
{
    const std::vector<uint8_t> text = auwrap::loadFromFile(resourcesFolder + "/" + kFactoryPresetsFileName);
    factoryPresets_ = aupreset::loadFactoryPresets(resourcesFolder, reinterpret_cast<const char*>(text.data()), text.size());
    factoryRecords_.clear();
    for (const aupreset::FactoryPreset& preset : factoryPresets_)
        factoryRecords_.push_back(Preset{preset.number, preset.name.get()});
}

// ---- Converting the user's VST presets ----

void AUWrapComponent::convertVSTPresets()
{
    for (files::Domain domain : {files::Domain::User, files::Domain::Local}) {
        try {
            convertVSTPresetsInDomain(domain, getComponentName());
        } catch (...) {
            // A domain that fails is left as it is; the next one is still converted.
        }
    }
}

void AUWrapComponent::convertVSTPresetsInDomain(files::Domain domain, const std::string& path)
{
    files::FileRef audio;
    check(files::findFolder(domain, files::kAudioSupportFolderType, false, audio));
    files::FileRef folder = folderIn(audio, "Presets");
    // "Maker: Product" is the folder Presets/Maker/Product.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string piece = trimmedSpaces(path.substr(start, end - start));
        if (!piece.empty())
            folder = folderIn(folder, piece);
        start = end + 1;
    }
    files::FolderIterator items(folder);
    check(items.status());
    std::vector<files::CatalogItem> batch;
    while (items.next(batch, 64) == files::kNoErr) {
        for (const files::CatalogItem& item : batch) {
            if (!item.isPlainFile || item.invisible)
                continue;
            const files::NameParts parts = files::splitExtension(item.name);
            const bool bank = item.fileType == kBankFileType || (parts.hasExtension && strcasecmp(parts.extension.c_str(), "fxb") == 0);
            const bool program =
                !bank && (item.fileType == kProgramFileType || (parts.hasExtension && strcasecmp(parts.extension.c_str(), "fxp") == 0));
            if (bank || (program && !config_.presetIsFXB))
                convertVSTPreset(item.ref, bank);
        }
    }
}

void AUWrapComponent::convertVSTPreset(const files::FileRef& file, bool isBank)
{
    try {
        const std::string fileName = file.path.substr(file.path.rfind('/') + 1);
        const files::NameParts parts = files::splitExtension(fileName);
        files::FileRef parent{file.path.substr(0, file.path.rfind('/'))};
        if (parent.path.empty())
            parent.path = "/";
        RefusedFiles::Key identity;
        const bool identified = RefusedFiles::identify(file.path, plugIn_->pluginInfo().uniqueId, &identity);
        if (identified && refusedFiles().contains(identity))
            return;  // refused before, and not changed since
        const auto refused = [&] {
            if (identified)
                refusedFiles().add(identity);
        };
        std::vector<uint8_t> bytes;
        if (isBank && !config_.presetIsFXB) {
            files::FileRef folder;
            if (files::createFolder(parent, parts.base, folder) != files::kNoErr)
                return;  // converted before, or no room for it
            try {
                bytes = auwrap::loadFromFile(file.path);
                if (!loadable(bytes, plugIn_->pluginInfo(), file)) {
                    refused();
                    throw MacOSException(kParamErr);
                }
                convertBank(bytes, folder);
            } catch (...) {
                files::deleteObject(folder);  // only when nothing was written into it
                throw;
            }
            return;
        }
        // The target first: a file converted before is not read again at every open.
        const std::string presetFileName = parts.base + kPresetExtension;
        files::FileRef target;
        check(files::makeChild(parent, presetFileName, target));
        if (files::exists(target))
            return;
        bytes = auwrap::loadFromFile(file.path);
        if (!loadable(bytes, plugIn_->pluginInfo(), file)) {
            refused();
            return;
        }
        cf::Ref<cf::String> name(cf::String::createWithUtf8(parts.base.data(), parts.base.size(), true));
        cf::Ref<cf::Dictionary> preset(aupreset::createAUPresetWithVSTData(identity_, bytes.data(), bytes.size(), name.get()));
        auwrap::saveProperties(*preset, parent, presetFileName);
    } catch (...) {
        // A file that cannot be converted stays as it is.
    }
}

void AUWrapComponent::convertBank(const std::vector<uint8_t>& bank, const files::FileRef& folder)
{
    // The bank passes through the plug-in, whose own programs come back afterwards: the unit
    // opens with its state, not with the first program of a file it converted.
    const std::vector<uint8_t> own = plugIn_->createFXB();
    try {
        plugIn_->loadFXPOrFXB(bank.data(), bank.size());
        convertLoadedPrograms(folder);
    } catch (...) {
        plugIn_->loadFXPOrFXB(own.data(), own.size());
        throw;
    }
    plugIn_->loadFXPOrFXB(own.data(), own.size());
}

void AUWrapComponent::convertLoadedPrograms(const files::FileRef& folder)
{
    const int32_t remembered = plugIn_->getCurrentProgram();
    try {
        std::string lastWritten;
        for (int32_t program = 0; program < plugIn_->getProgramCount(); ++program) {
            plugIn_->setCurrentProgram(program);
            const std::string name = trimmedSpaces(plugIn_->getCurrentProgramName());
            if (name.empty())
                continue;
            if (program != 0 && name == lastWritten)
                continue;
            cf::Ref<cf::String> presetName(cf::String::create(name.c_str(), cf::Encoding::MacRoman));
            const std::vector<uint8_t> block = plugIn_->createFXP();
            cf::Ref<cf::Dictionary> preset(aupreset::createAUPresetWithVSTData(identity_, block.data(), block.size(), presetName.get()));
            const std::string fileName = presetName->utf8() + kPresetExtension;
            files::FileRef existing;
            if (files::makeChild(folder, fileName, existing) == files::kNoErr && files::exists(existing))
                files::deleteObject(existing);
            auwrap::saveProperties(*preset, folder, fileName);
            lastWritten = name;
        }
    } catch (...) {
        plugIn_->setCurrentProgram(remembered);
        throw;
    }
    plugIn_->setCurrentProgram(remembered);
}
