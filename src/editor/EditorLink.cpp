// The plug-in's editor is CommonEditor.
#include "EditorLink.h"

#include "CommonEditor.h"

AEffEditor* createPluginEditor(AudioEffect* effect)
{
    return new CommonEditor(effect);
}

void showParameterOnEditor(AEffEditor* editor, int32_t index, float value)
{
    // The static_cast does not check the type; the editor must be one made by createPluginEditor.
    static_cast<CommonEditor*>(editor)->setParameter(index, value);
}
