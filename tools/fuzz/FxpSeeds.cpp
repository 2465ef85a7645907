// Writes the FXP/FXB fuzz seeds for the fixture plug-in (id 'Fixt', version 7, 2 programs of 5
// parameters) into the folder given: a program and a bank of values, both chunk forms, and a
// program that holds too few values.
#include "FxpCodec.h"
#include "SeedWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool good = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && good;
}

} // namespace

int main(int argc, char** argv)
{
    const int refused = fuzzseeds::checkFolders(argc, argv, 1, "FxpSeeds FOLDER",
                                                "Writes program.fxp, bank.fxb, chunk.fxp, chunk.fxb and short.fxp into FOLDER.");
    if (refused >= 0)
        return refused;
    const std::string folder = argv[1];
    fxp::PluginInfo info;
    info.uniqueId = 0x46697874;  // 'Fixt'
    info.version = 7;
    info.numPrograms = 2;
    info.numParams = 5;
    const std::vector<uint8_t> program = fxp::writeProgram(info, "Seed", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f});
    const uint8_t chunk[6] = {'c', 'h', 'u', 'n', 'k', 0};
    const bool good = write(folder + "/program.fxp", program)
                      && write(folder + "/bank.fxb", fxp::writeBank(info, {program, program}))
                      && write(folder + "/chunk.fxp", fxp::writeProgramChunk(info, "Chunk", chunk, sizeof chunk))
                      && write(folder + "/chunk.fxb", fxp::writeBankChunk(info, chunk, sizeof chunk))
                      && write(folder + "/short.fxp", fxp::writeProgram(info, "Short", {0.5f, 0.5f}));
    if (!good)
        std::fprintf(stderr, "FxpSeeds: cannot write into %s\n", folder.c_str());
    return good ? 0 : 1;
}
