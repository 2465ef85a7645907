#pragma once
// The test fixture plug-in in a bundle folder of the scratch folder, loaded so that a fuzz
// target sets it up before the wrapper opens it.
#include "FixtureControl.h"
#include "FuzzScratch.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace fuzzscratch {

// Makes folder/Contents/<arch>-linux/Fixture.so from the fixture module and loads it; its control.
inline FixtureControl* loadFixtureBundle(const std::string& folder)
{
    const std::string binaries = folder + "/Contents/" RDX_FUZZ_EXECUTABLE_FOLDER;
    std::filesystem::create_directories(binaries);
    const std::string executable = binaries + "/Fixture.so";
    std::filesystem::copy_file(AU_FIXTURE_MODULE, executable, std::filesystem::copy_options::overwrite_existing);
    void* handle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    require(handle != nullptr);
    auto get = reinterpret_cast<FixtureControlFunction>(dlsym(handle, "auFixtureControl"));
    require(get != nullptr);
    return get();
}

} // namespace fuzzscratch
