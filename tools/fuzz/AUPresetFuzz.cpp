// Feeds arbitrary bytes to a component as its ClassInfo: the bytes are read as a property list
// and, when they are one, set as ClassInfo on a component around the test fixture plug-in (one
// program of 4 parameters, opened once from a bundle in the scratch folder). The dictionary is
// either loaded, every value in 0..1, or refused with the wrapper's exceptions and every value
// and name as before. A failed check traps.
#include "AUWrapComponent.h"
#include "AUWrapException.h"
#include "BundleValue.h"
#include "FuzzFixture.h"
#include "PropertyList.h"
#include "Url.h"

#include <filesystem>
#include <fstream>

namespace {

struct Fixture {
    FixtureControl* control = nullptr;
    AUWrapComponent* unit = nullptr;
};

void writeText(const std::string& path, const char* text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Made once for the run and never torn down: the process ends with the fuzzer.
Fixture& fixture()
{
    static Fixture* made = [] {
        auto* f = new Fixture;
        const std::string folder = fuzzscratch::folder() + "/Fixture.vst";
        std::filesystem::create_directories(folder + "/Contents/Resources");
        writeText(folder + "/Contents/Resources/AWParameters.txt", "Index\tName\tMinimum\tMaximum\tDisplay\tUnit\tDefault\n0\tLevel\t0\t100\t=\tdB\t50\n");
        writeText(folder + "/Contents/Resources/AWFactoryPresets.txt", "");
        f->control = fuzzscratch::loadFixtureBundle(folder);
        f->control->programs = 1;
        f->control->params = 4;
        f->control->journal->reserve(1 << 16);
        platform::cf::Ref<platform::cf::Url> url(platform::cf::Url::createWithPath(folder, true));
        platform::cf::Ref<platform::cf::BundleValue> bundle(platform::cf::BundleValue::create(url.get()));
        fuzzscratch::require(bool(bundle));
        AWConfig config;
        config.updateNameOnLoad = true;
        // 'aumu', '1fw0', 'BNRD': the seeds' component.
        f->unit = new AUWrapComponent(nullptr, bundle.get(), config, {0x61756D75, 0x31667730, 0x424E5244}, "Fuzz: Fixture", 0);
        return f;
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using fuzzscratch::require;
    Fixture& f = fixture();
    FixtureControl& c = *f.control;
    for (auto& values : c.values)
        values.assign(values.size(), 0.5f);
    c.journal->clear();
    const auto values = c.values;
    const auto names = c.names;
    platform::cf::Ref<platform::cf::Value> tree(platform::cf::createPropertyListFromBytes(data, size, nullptr));
    if (!tree)
        return 0;
    const void* value = tree.get();
    try {
        f.unit->setProperty(platform::component::kPropertyClassInfo, platform::component::kScopeGlobal, 0, &value, sizeof value);
        for (const auto& program : c.values) {
            for (float v : program)
                require(v >= 0.0f && v <= 1.0f);
        }
    } catch (const AUWrapException&) {
        require(c.values == values && c.names == names && c.journal->empty());
    } catch (const MacOSException&) {
        require(c.values == values && c.names == names && c.journal->empty());
    }
    return 0;
}
