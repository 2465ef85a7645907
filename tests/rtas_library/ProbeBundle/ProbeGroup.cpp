// The test bundle's group: an effect group with one RTAS type ('Prb1', stereo in and out, eight
// stereo stems announced as extra outputs) whose processes have a level control and a bypass and
// write each output as its input plus the output's number. It holds nothing of the plug-in; the
// RTAS tests and rtas_host drive it as Pro Tools would.

#include "CPluginControl_Linear.h"
#include "CPluginControl_OnOff.h"
#include "EffectProcess.h"
#include "EffectType.h"
#include "FourCharCode.h"
#include "PlugInEntry.h"

#include <string>

namespace {

class ProbeProcess : public CEffectProcessRTAS {
public:
    void DefineControls() override
    {
        AddControl(new CPluginControl_OnOff(FourCharCode("bypa"), "Master Bypass\nBypass", 0, true, nullptr, nullptr));
        SetMasterBypassControlIndex(1);
        AddControl(new CPluginControl_Linear(FourCharCode("levl"), "Level", 0.0, 100.0, 0.01, 50.0, true, 0, 0));
        for (int pair = 0; pair < 8; ++pair) {
            const std::string name = "Out " + std::to_string(2 * pair + 1) + "-" + std::to_string(2 * pair + 2);
            AddAOSInfo(new CAOSInfo(1, 3 + 2 * pair, name.c_str()));
        }
    }
    int32_t Render(float** inputs, float** outputs, int32_t frames) override
    {
        const int32_t channels = 2 + GetStems().GetTotalChannels();
        for (int32_t j = 0; j < channels; ++j)
            for (int32_t k = 0; k < frames; ++k)
                outputs[j][k] = inputs[j][k] + float(j + 1);
        return 0;
    }
};

CProcess* createProbeProcess() { return new ProbeProcess; }

class ProbeGroup : public CEffectGroup {
public:
    ProbeGroup()
    {
        SetManufacturerNameAndID("Brennic Audio Test", FourCharCode("BNRT"));
        SetPlugInName("RtasProbe\nProbe", 1);
    }

protected:
    void CreateEffectTypes() override
    {
        auto* type = new CEffectTypeRTAS(FourCharCode("Prb1"), FourCharCode("prb1"), 0);
        type->SetTypeNames("RtasProbe Effect\nProbe");
        type->SetStemFormats(1, 1, -1);
        type->AddProperty(41);
        type->SetProcessCreator(&createProbeProcess);
        AddEffectType(type);
    }
};

} // namespace

CProcessGroupInterface* CreateProcessGroup()
{
    return new ProbeGroup;
}
