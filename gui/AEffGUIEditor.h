#pragma once

#include "AEffEditor.h"
#include "GUIEditorInterface.h"

#include <cstdint>

namespace GUI {
class CFrame;
}

// The editor base of the VST 2 build: joins a plug-in object to a toolkit frame. The host's
// editor opcodes reach it through the plug-in's dispatcher; the frame and its controls reach it
// through GUIEditorInterface (idle work during long operations, the knob mode, edit gestures).
// A subclass builds its frame in open (after calling open here) and releases it in close.
//
// Made, it registers itself with the plug-in (setEditor: the plug-in owns it from then on) and
// takes one reference on the plug-in's bundle, which it gives back when destroyed.
//
// The editor's idle pumps the GUI thread's run loop (timers) before the frame redraws: nothing
// else turns it inside a host. All calls come on the host's user-interface thread.
class AEffGUIEditor : public AEffEditor, public GUI::GUIEditorInterface {
public:
    // effect: the plug-in object (an AudioEffectX).
    explicit AEffGUIEditor(void* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    // Keeps parent and answers false; the subclass builds its frame on parent afterwards.
    bool open(void* parent) override;
    void close() override;
    // Turns the run loop (window events, timers), then the frame's idle, then shows the redrawn
    // views; nothing while doIdleStuff waits in the host's idle call.
    void idle() override;
    // True when the frame took the key.
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;
    bool onWheel(float distance) override;
    // Stores the knob mode of every editor in the process.
    bool setKnobMode(int32_t mode) override;

    // The host's change of a parameter; the subclass shows it.
    virtual void setParameter(int32_t index, float value);
    // Draws area (normalised; null for the whole frame) through a new context of the frame.
    virtual void draw(ERect* area);
    virtual int32_t mouse(long x, long y);

    // At most one full idle pass in 46 ms: an earlier call sleeps 4 ms and, still more than
    // 50 ms early, returns. A pass idles the editor and asks the host for its idle (opcode 3);
    // an editor idle from inside that call does nothing.
    void doIdleStuff() override;
    long getKnobMode() const override;
    // Tell the host a parameter gesture starts or ends; the plug-in's answer.
    void beginEdit(long index) override;
    void endEdit(long index) override;

    GUI::CFrame* getFrame() const { return frame; }

    // Milliseconds of the process clock, and a sleep on it.
    static std::uint64_t getTicks();
    static void wait(unsigned long ms);

protected:
    GUI::CFrame* frame = nullptr;   // the subclass's, made in open and released in close
    ERect rect{0, 0, 0, 0};         // the editor's size as the host reads it; the subclass sets it
    std::uint64_t nextIdleTicks = 0;
    bool inHostIdle = false;

private:
    static long knobMode;   // shared by every editor of the process
    void* bundle_;          // the reference this editor took; given back by the destructor
};
