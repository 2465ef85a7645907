/*
 * Builds the plug-in's group: the constructor sets the maker and product names, Initialize runs
 * the library's initialisation before registering the view type, and CreateEffectTypes describes
 * one effect type whose processes come from createRtasProcess.
 */
#include "TemplateNoUIGroup.h"

#include "TemplateNoUIProcess.h"
#include "TemplateNoUIView.h"

#include "FourCharCode.h"
#include "ViewKeywords.h"

#include <memory>

namespace {
constexpr int32_t plugInNumber = 1;
constexpr int32_t property21Answer = 2048;
constexpr int32_t typeOption = 6;
constexpr int32_t stereoStem = 1;
} // namespace

CTemplateNoUIGroup::CTemplateNoUIGroup()
{
    SetManufacturerNameAndID("Brennic Audio", FourCharCode("BNRD"));
    SetPlugInName("Brennic Ritmova Drum", plugInNumber);
}

int32_t CTemplateNoUIGroup::Initialize()
{
    // The library's result is returned as it stands; the view type is registered whatever that
    // result is.
    const int32_t result = CEffectGroup::Initialize();
    RegisterViewType("NoUIView", &createNoUIView);
    return result;
}

void CTemplateNoUIGroup::CreateEffectTypes()
{
    auto type = std::make_unique<CEffectTypeRTAS>(FourCharCode("SIns"), FourCharCode("1fw0"), property21Answer);
    type->SetTypeNames("BrennicRitmovaDrum\nRDX");
    type->SetTypeOption(typeOption);
    type->AddProperty(61);
    type->AddProperty(8);
    type->SetStemFormats(stereoStem, stereoStem, 0);
    type->AddProperty(48);
    type->SetProcessCreator(&createRtasProcess);
    type->AddProperty(41);
    // The unique_ptr frees the type if a step above throws; release gives up ownership at the
    // hand-over to AddEffectType.
    AddEffectType(type.release());
}

CProcessGroupInterface* createProcessGroup()
{
    return new CTemplateNoUIGroup;
}
