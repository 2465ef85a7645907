// The plug-in without an editor: the record does not announce one and the editor opcodes answer
// as for a plug-in that has none.
#include "EditorLink.h"

AEffEditor* createPluginEditor(AudioEffect*)
{
    return nullptr;
}

void showParameterOnEditor(AEffEditor*, int32_t, float) {}
