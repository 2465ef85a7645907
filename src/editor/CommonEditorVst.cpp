// The editor in the VST 2 build: on AEffGUIEditor, writing through the plug-in object.
#include "CommonEditor.h"

#include "VstEffect.h"

CommonEditor::CommonEditor(void* effect) : AEffGUIEditor(effect), guiThread_(std::this_thread::get_id())
{
    // A null effect fetches no engine. The double cast goes through AudioEffectX because effect
    // arrives as void*.
    if (effect)
        engine_ = static_cast<VstEffect*>(static_cast<AudioEffectX*>(effect))->getEngine();
    init();
}

void CommonEditor::idle()
{
    // News from other threads is applied only once the frame exists, and is skipped while
    // inHostIdle is set.
    if (frame && !inHostIdle)
        applyNews();
    AEffGUIEditor::idle();
}

void CommonEditor::setParamValue(int index, float value)
{
    if (effect)
        effect->setParameterAutomated(index, value);
}

void CommonEditor::beginEdit(long tag)
{
    // A negative index means the tag moves no parameter, so no edit is begun.
    const int index = parameterOfTag(tag);
    if (index >= 0)
        AEffGUIEditor::beginEdit(index);
}

void CommonEditor::endEdit(long tag)
{
    const int index = parameterOfTag(tag);
    if (index >= 0)
        AEffGUIEditor::endEdit(index);
}
