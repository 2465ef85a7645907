// Feeds arbitrary blocks to the wrapper's FXP/FXB loader with the test fixture plug-in behind
// it (2 programs of 5 parameters, opened once from a bundle in the scratch folder). A block is
// either loaded, complete or not, leaving every value in 0..1, or refused with the wrapper's
// EOFException or FormatException and every value and name as before. A failed check traps.
#include "AUWrapException.h"
#include "BundleValue.h"
#include "FuzzFixture.h"
#include "Url.h"
#include "VSTHost.h"
#include "VSTPlugIn.h"

namespace {

class QuietHost : public VSTHost {
public:
    void getVendor(VSTPlugIn&, char* text) override { text[0] = 0; }
    void getProduct(VSTPlugIn&, char* text) override { text[0] = 0; }
    int32_t getVersion(VSTPlugIn&) override { return 1; }
    bool canDo(VSTPlugIn&, const char*) override { return false; }
    VstTimeInfo* getTimeInfo(VSTPlugIn&, int32_t) override { return nullptr; }
    void beginEdit(VSTPlugIn&, int32_t) override {}
    void automate(VSTPlugIn&, int32_t, float) override {}
    void endEdit(VSTPlugIn&, int32_t) override {}
    bool isIOPinConnected(VSTPlugIn&, bool, int32_t) override { return true; }
    void idle(VSTPlugIn&) override {}
    void updateDisplay(VSTPlugIn&) override {}
    void resizeWindow(VSTPlugIn&, int32_t, int32_t) override {}
};

struct Fixture {
    QuietHost host;
    FixtureControl* control = nullptr;
    VSTPlugIn* plugIn = nullptr;
};

// Made once for the run and never torn down: the process ends with the fuzzer.
Fixture& fixture()
{
    static Fixture* made = [] {
        auto* f = new Fixture;
        const std::string folder = fuzzscratch::folder() + "/Fixture.vst";
        f->control = fuzzscratch::loadFixtureBundle(folder);
        f->control->programs = 2;
        f->control->params = 5;
        f->control->journal->reserve(1 << 16);
        platform::cf::Ref<platform::cf::Url> url(platform::cf::Url::createWithPath(folder, true));
        platform::cf::BundleValue* bundle = platform::cf::BundleValue::create(url.get());
        fuzzscratch::require(bundle != nullptr);
        f->plugIn = new VSTPlugIn(f->host, bundle, 44100.0f, 0);
        bundle->release();
        f->plugIn->open();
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
    try {
        f.plugIn->loadFXPOrFXB(data, size);
        for (const auto& program : c.values) {
            for (float value : program)
                require(value >= 0.0f && value <= 1.0f);
        }
    } catch (const EOFException&) {
        require(c.values == values && c.names == names && c.journal->empty());
    } catch (const FormatException&) {
        require(c.values == values && c.names == names && c.journal->empty());
    }
    return 0;
}
