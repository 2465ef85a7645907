// The editor in the RTAS build: on PluginGUIEditor in the host's Carbon window, writing through
// the process, whose controls number the engine's parameters from firstParamIndex (2).
#include "CommonEditor.h"

#include "ControlValues.h"
#include "PluginProcess.h"
#include "TemplateProcess.h"

CommonEditor::CommonEditor(ITemplateProcess* process, void* owner)
    : PluginGUIEditor(owner), process_(process), guiThread_(std::this_thread::get_id())
{
    if (process)
        engine_ = process->GetEngine();
    init();
}

void CommonEditor::idle()
{
    if (frame)
        applyNews();
    PluginGUIEditor::idle();
}

void CommonEditor::doIdleStuff()
{
    if (process_)
        process_->DoIdleStuff();
}

// The controls and labels follow at once; the process then stores the value, tells the host and
// hands it to the engine and, through the custom UI, back to this editor.
void CommonEditor::setParamValue(int index, float value)
{
    if (!process_)
        return;
    const int32_t control = index + firstParamIndex;
    setParameter(control, value);
    process_->SetControlValue(control, floatToControlLong(value));
}

void CommonEditor::beginEdit(long tag)
{
    const int index = parameterOfTag(tag);
    if (index >= 0 && process_)
        process_->TouchControl(index + firstParamIndex);
}

void CommonEditor::endEdit(long tag)
{
    const int index = parameterOfTag(tag);
    if (index >= 0 && process_)
        process_->ReleaseControl(index + firstParamIndex);
}

void CommonEditor::getEditorRect(int16_t r[4]) const
{
    r[0] = rect.top;
    r[1] = rect.left;
    r[2] = rect.bottom;
    r[3] = rect.right;
}

void CommonEditor::setEditorRect(const int16_t r[4])
{
    rect.top = r[0];
    rect.left = r[1];
    rect.bottom = r[2];
    rect.right = r[3];
}
