#pragma once
// The instrument's description to Pro Tools: the maker, the product and its one effect type.
// One group per loaded bundle; NewMachOPlugIn creates it through the group factory and runs
// Initialize at once, CloseMachOPlugIn deletes it. Main thread.

#include "EffectType.h"

class CTemplateNoUIGroup : public CEffectGroup {
public:
    CTemplateNoUIGroup();
    ~CTemplateNoUIGroup() noexcept(false) override = default;

    // The library's group initialisation, then the view type "NoUIView" (createNoUIView): a
    // view description names it only from here on.
    int32_t Initialize() override;

protected:
    // The one type: 'SIns', plug-in id '1fw0', "BrennicRitmovaDrum\nRDX", stereo in and out,
    // processes made by createRtasProcess.
    void CreateEffectTypes() override;
};

// The group factory of the plug-in.
CProcessGroupInterface* createProcessGroup();
