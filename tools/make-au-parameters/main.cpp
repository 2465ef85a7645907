// make-au-parameters FILE: writes "AWParameters.txt" for the Audio Unit wrapper.
// make-au-parameters --resources FOLDER: writes "AWParameters.txt", "AWFactoryPresets.txt" and
// the factory presets it lists into FOLDER (the bundle's resources).
// Every file goes through a temporary file beside it that replaces it once complete.
#include "AuFactoryPresets.h"
#include "AuParameters.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

bool writeReplacing(const std::string& path, const void* bytes, std::size_t size)
{
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "make-au-parameters: cannot write %s\n", temporary.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "make-au-parameters: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writeText(const std::string& path, const std::string& text)
{
    return writeReplacing(path, text.data(), text.size());
}

} // namespace

int main(int argc, char** argv)
{
    const char* const usageText =
        "usage: make-au-parameters FILE\n"
        "       make-au-parameters --resources FOLDER\n"
        "Writes the Audio Unit wrapper's parameter file \"AWParameters.txt\" to FILE, or with\n"
        "--resources writes \"AWParameters.txt\", \"AWFactoryPresets.txt\" and the factory presets it\n"
        "lists into FOLDER (the bundle's resources). Every file goes through a temporary file beside\n"
        "it that replaces it once complete.\n"
        "  --help  this text\n";
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--help") {
        std::fputs(usageText, stdout);
        return 0;
    }
    // An option it does not know is no file to write.
    if (argc == 2 && !first.empty() && first[0] != '-')
        return writeText(first, auParametersText()) ? 0 : 1;
    if (argc != 3 || first != "--resources") {
        std::fputs(usageText, stderr);
        return 2;
    }
    const std::string folder = argv[2];
    try {
        const std::vector<AuFactoryPresetFile> presets = auFactoryPresets();
        bool ok = writeText(folder + "/AWParameters.txt", auParametersText());
        for (const AuFactoryPresetFile& preset : presets)
            ok = ok && writeReplacing(folder + "/" + preset.fileName, preset.bytes.data(), preset.bytes.size());
        ok = ok && writeText(folder + "/AWFactoryPresets.txt", auFactoryPresetListText(presets));
        return ok ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make-au-parameters: %s\n", failure.what());
        return 1;
    }
}
