#pragma once
// The plug-in's editor, chosen when the program is linked: the editor library defines these in
// builds that draw (the shipped object on X11, tests and tools on the headless back-end);
// NoEditor.cpp defines them for the engine's tests, whose plug-in announces no editor. Linking
// neither fails the link.

#include <cstdint>

class AEffEditor;
class AudioEffect;

// Host's loading thread, from the plug-in's constructor: the editor for effect, which registers
// itself with it; null for none.
AEffEditor* createPluginEditor(AudioEffect* effect);

// Any thread that sets parameters: the editor shows the parameter's new value.
void showParameterOnEditor(AEffEditor* editor, int32_t index, float value);
