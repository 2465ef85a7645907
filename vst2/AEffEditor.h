#pragma once
// The editor interface a plug-in object holds (AudioEffect::setEditor) and forwards the host's
// editor opcodes to. The plug-in owns the editor: AudioEffect's destructor deletes it.
// Every call comes on the host's user-interface thread.

#include "ERect.h"
#include "VstKeyCode.h"

#include <cstdint>

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual AudioEffect* getEffect() { return effect; }
    // Points *rect at the editor's size; the base has none: null and false.
    virtual bool getRect(ERect** rect)
    {
        if (rect)
            *rect = nullptr;
        return false;
    }
    // parent: the host's native parent view. The base only keeps it and answers false.
    virtual bool open(void* parent)
    {
        parentView = parent;
        return false;
    }
    virtual void close() { parentView = nullptr; }
    virtual bool isOpen() { return parentView != nullptr; }
    virtual void idle() {}
    virtual void __drawDeprecated(ERect*) {}
    virtual int32_t __mouseDeprecated(int32_t, int32_t) { return 0; }
    virtual int32_t __keyDeprecated(int32_t) { return 0; }
    virtual void __topDeprecated() {}
    virtual void __sleepDeprecated() {}
    // True when the editor used the key.
    virtual bool onKeyDown(VstKeyCode&) { return false; }
    virtual bool onKeyUp(VstKeyCode&) { return false; }
    virtual bool onWheel(float) { return false; }
    virtual bool setKnobMode(int32_t) { return false; }

protected:
    AudioEffect* effect;          // not owned: the plug-in owns the editor
    void* parentView = nullptr;   // set while open
};
