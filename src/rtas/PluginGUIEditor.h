#pragma once
// The editor base of the RTAS build: joins an editor to a toolkit frame in the host's Carbon
// window, where no VST 2 host stands behind the editor. It keeps the frame (the subclass makes it
// in open and releases it in close), the editor rectangle and the host window, draws and idles
// the frame, and pumps the Carbon events the frame needs while the toolkit waits in doIdleStuff.
// The process's custom UI (CTemplateCustomUI) drives it.
//
// Made, it takes one reference on the bundle that holds this code (the toolkit loads the skins
// from it) and gives that one back when destroyed, so the bundle stays while any editor lives.
// Main thread only.

#include "ERect.h"
#include "GUIEditorInterface.h"

#include <cstdint>

namespace GUI {
class CFrame;
}

class PluginGUIEditor : public GUI::GUIEditorInterface {
public:
    // owner: kept, not used here (the custom UI passes null).
    explicit PluginGUIEditor(void* owner);
    ~PluginGUIEditor() override;

    // The event pump: at most one full pass in about 50 ms. A call before the next pass is due
    // turns the run loop for 4 ms and, still more than 50 ms early, returns; a pass idles the
    // frame and hands one pending window update or draw-content event to the event dispatcher.
    void doIdleStuff() override;
    long getKnobMode() const override;
    void beginEdit(long) override {}
    void endEdit(long) override {}

    virtual void setParameter(int32_t, float) {}
    // *rect = the rectangle member itself, so later changes show through; true.
    virtual bool getRect(ERect** rect);
    // Keeps the host's window; true. The subclass makes its frame in it afterwards.
    virtual bool open(void* window);
    virtual void close();
    virtual void idle();
    // Draws area (the whole frame for null) through a new context on the frame and the host
    // window; nothing without a frame.
    virtual void draw(ERect* area);
    // Stores the knob mode of every editor in the process; true.
    virtual bool setKnobMode(int mode);

    GUI::CFrame* getFrame() const { return frame; }
    void* getSystemWindow() const { return systemWindow; }
    void* getOwner() const { return owner; }

protected:
    GUI::CFrame* frame = nullptr;
    ERect rect{0, 0, 0, 0};
    void* owner;
    void* systemWindow = nullptr;
    uint32_t nextIdleTime;   // milliseconds of TickCount's clock

private:
    static long knobMode;
    void* bundle_;   // the reference this editor took; null when it took none
};
