// AUPresetSeeds FOLDER: writes the ClassInfo fuzz seeds: presets for the fuzz fixture (4
// parameters) as XML property lists: a program, a bank of one program, one with
// "ProgramNumber", and one of another subtype.
#include "AUPreset.h"
#include "Collections.h"
#include "Data.h"
#include "FxpCodec.h"
#include "Number.h"
#include "PropertyList.h"
#include "SeedWriter.h"

#include <cstdio>
#include <string>

namespace cf = platform::cf;

namespace {

// Serializes the preset as an XML property list and writes it to path. It returns false when the
// XML cannot be made, the file cannot be opened, fewer bytes are written or closing fails.
bool write(const std::string& path, const cf::Dictionary& preset)
{
    cf::Ref<cf::Data> xml(cf::createXmlFromPropertyList(&preset));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!xml || file == nullptr)
        return false;
    const bool written = std::fwrite(xml->bytes(), 1, xml->size(), file) == xml->size();
    // Closing happens even after a short write, and both must succeed.
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    // A non-negative result is the exit code for refused arguments; otherwise argv[1] names the
    // folder.
    const int refused = fuzzseeds::checkFolders(argc, argv, 1, "AUPresetSeeds FOLDER",
                                                "Writes program, bank, numbered and other.aupreset into FOLDER.");
    if (refused >= 0)
        return refused;
    const std::string folder = argv[1];
    // The same three codes as the fixture component AUPresetFuzz opens, so these seeds reach that
    // component.
    const aupreset::ComponentIdentity component{0x61756D75, 0x31667730, 0x424E5244};
    const fxp::PluginInfo plugin{0x46697874, 7, 1, 4};
    // There are four values, one per fixture parameter, all inside 0..1.
    const std::vector<uint8_t> program = fxp::writeProgram(plugin, "Seed", {0.0f, 0.25f, 0.5f, 1.0f});
    // The bank holds exactly that one program.
    const std::vector<uint8_t> bank = fxp::writeBank(plugin, {program});
    cf::Ref<cf::Dictionary> programPreset(aupreset::createAUPresetWithVSTData(component, program.data(), program.size(), "Program"));
    cf::Ref<cf::Dictionary> bankPreset(aupreset::createAUPresetWithVSTData(component, bank.data(), bank.size(), "Bank"));
    cf::Ref<cf::Dictionary> numbered(aupreset::createAUPresetWithVSTData(component, program.data(), program.size(), "Numbered"));
    // This is the "numbered" seed: the same program plus a ProgramNumber of 0.
    numbered->set("ProgramNumber", cf::Ref<cf::Number>(cf::Number::createInt64(0)).get());
    // The second code is 1 instead of the fixture's, giving a preset of another subtype.
    cf::Ref<cf::Dictionary> other(aupreset::createAUPresetWithVSTData({0x61756D75, 1, 0x424E5244}, program.data(), program.size(), "Other"));
    // The && stops at the first failed write, so later files are not written.
    const bool ok = write(folder + "/program.aupreset", *programPreset) && write(folder + "/bank.aupreset", *bankPreset)
                    && write(folder + "/numbered.aupreset", *numbered) && write(folder + "/other.aupreset", *other);
    if (!ok)
        std::fprintf(stderr, "AUPresetSeeds: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
