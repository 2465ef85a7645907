#pragma once

namespace GUI {

// What a frame asks of the editor that owns it: idle work, the knob mode and the edit gestures
// around a parameter change. The frame does not own its editor. GUI thread only.
class GUIEditorInterface {
public:
    virtual void doIdleStuff() = 0;
    virtual long getKnobMode() const = 0;
    virtual void beginEdit(long index) = 0;
    virtual void endEdit(long index) = 0;
    virtual ~GUIEditorInterface() = default;
};

} // namespace GUI
