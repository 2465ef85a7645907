// FuzzRegressions FOLDER: writes the inputs that once crashed a reader or failed a fuzz target's
// check and are too large, or too binary, to keep in the tree (the others are files in
// tools/fuzz/regressions/), one folder a target: FOLDER/SetupDataFuzz, FOLDER/PropertyListFuzz
// and FOLDER/MidiFileFuzz. The same bytes every time.
//
// Most are nesting: 200,000 levels, plainly and behind each construct that hid them from a
// reading that did not end it where TinyXML or libplist does, for the kit description and for
// property lists alike. Either reader builds such a tree, and frees it, by recursion; at that
// depth the stack of any thread runs out. And binary property lists that libplist's binary reader
// once read to a crash or an abort: the property list reader must refuse each unread.
#include "NestedPlist.h"
#include "NestingTricks.h"
#include "SeedWriter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int levels = 200000;

bool write(const std::filesystem::path& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// A format 0 MIDI file of one track whose three notes are each 2^63 - 1 ticks after the one
// before: the track's time passes 2^64, where it once wrapped and put the last note first.
std::string notesPastTheEndOfTime()
{
    std::string track;
    for (int note = 0; note < 3; ++note) {
        track += std::string(8, char(0xFF)) + char(0x7F);   // the largest delta time: 63 bits set
        track += std::string{char(0x90), char(36 + note), char(100)};
    }
    track += std::string{0, char(0xFF), 0x2F, 0};
    std::string file("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk", 18);
    for (int shift = 24; shift >= 0; shift -= 8)
        file += char((track.size() >> shift) & 0xFF);
    return file + track;
}

} // namespace

int main(int argc, char** argv)
{
    const int refused = fuzzseeds::checkFolders(
        argc, argv, 1, "FuzzRegressions FOLDER",
        "Writes the large fuzz regression inputs into FOLDER/SetupDataFuzz (kit descriptions nested\n"
        "200,000 deep behind each construct), FOLDER/PropertyListFuzz (the same as property lists,\n"
        "binary lists that nest, refer back, share objects or once crashed a reader) and\n"
        "FOLDER/MidiFileFuzz.");
    if (refused >= 0)
        return refused;
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path setupData = folder / "SetupDataFuzz", propertyList = folder / "PropertyListFuzz",
                                midi = folder / "MidiFileFuzz";
    std::error_code error;
    for (const auto& made : {setupData, propertyList, midi})
        std::filesystem::create_directories(made, error);

    std::vector<std::pair<std::filesystem::path, std::string>> files;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (const auto& [tag, root, target] : {std::make_tuple("a", "SetupData", setupData), std::make_tuple("array", "plist", propertyList)}) {
        for (const testfiles::NestingTrick& trick : testfiles::nestingTricks(tag, levels)) {
            const std::string prolog = trick.prolog.empty() ? declaration : trick.prolog;
            files.emplace_back(target / ("nested-" + trick.fileName + ".xml"),
                               prolog + "<" + root + ">" + trick.body + "</" + root + ">");
        }
    }
    files.emplace_back(propertyList / "binary-nested.plist", testfiles::nestedBinary(levels));
    files.emplace_back(propertyList / "binary-referring-back.plist", testfiles::nestedBinary(3, 0));
    // 552 bytes that libplist copied into 2^40 arrays.
    files.emplace_back(propertyList / "binary-shared-40-times.plist", testfiles::nestedBinary(40, -1, true));
    for (const testfiles::BinaryForm& form : testfiles::hostileBinaryForms())
        files.emplace_back(propertyList / (form.fileName + ".plist"), form.bytes);
    files.emplace_back(midi / "notes-past-the-end-of-time.mid", notesPastTheEndOfTime());
    for (const auto& [path, bytes] : files) {
        if (!write(path, bytes)) {
            std::fprintf(stderr, "FuzzRegressions: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
