#pragma once

#include "CControlListener.h"
#include "CView.h"
#include "IMultiBitmapControl.h"

#include <cstring>

namespace GUI {

// The base of every view that holds a value and reports the user's changes of it: a 32-bit float
// value with a range and a default, an integer tag by which the owner knows the control, and a
// listener told of each change inside an edit bracket (begin, changes, end). A change made by the
// program through setValue reaches no listener.
//
// A control is dirty while its value differs from the value it was last drawn with (oldValue),
// or when its view flag is set; every draw ends with setDirty(false).
//
// Reference counted like every view; the listener is not owned. GUI thread only.
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0, CBitmap* background = nullptr);
    // Copies the view, listener, tag, the value fields and the last click time; the back offset
    // starts at (0, 0).
    CControl(const CControl& other);

    void draw(CDrawContext* context) override = 0;
    CView* newCopy() const override = 0;
    bool isDirty() const override;
    // True: the old value becomes one that surely differs from the value. False: the value.
    void setDirty(bool dirty = true) override;
    bool isTypeOf(const char* name) const override;

    // Hands idle work to the frame (and through it to the editor) during a long operation.
    virtual void doIdleStuff();
    virtual void setValue(float value) { value_ = value; }
    virtual float getValue() const { return value_; }
    virtual void setMin(float value) { minValue_ = value; }
    virtual float getMin() const { return minValue_; }
    virtual void setMax(float value) { maxValue_ = value; }
    virtual float getMax() const { return maxValue_; }
    virtual void setOldValue(float value) { oldValue_ = value; }
    virtual float getOldValue() const { return oldValue_; }
    virtual void setDefaultValue(float value) { defaultValue_ = value; }
    virtual float getDefaultValue() const { return defaultValue_; }
    // Clamps the value into the range; a NaN stays.
    virtual void bounceValue();
    // The default-value click: only buttons of exactly left + command (34) set the default inside
    // an edit bracket and answer true.
    virtual bool checkDefaultValue(long buttons);
    virtual void setTag(long tag) { tag_ = tag; }
    virtual long getTag() const { return tag_; }
    // Listener first, then the frame (focus view and the host's bracket); endEdit the reverse.
    virtual void beginEdit();
    virtual void endEdit();
    virtual CControlListener* getListener() const { return listener_; }
    virtual void setListener(CControlListener* listener) { listener_ = listener; }
    virtual void setBackOffset(CPoint& offset) { backOffset_ = offset; }
    virtual void copyBackOffset();
    virtual void setWheelInc(float increment) { wheelInc_ = increment; }
    virtual float getWheelInc() const { return wheelInc_; }

    const CPoint& getBackOffset() const { return backOffset_; }
    // value truncated toward zero; NaN gives 0 and values beyond long's range its nearest end.
    static long truncateToLong(double value);
    long getDoubleClickDelay() const { return doubleClickDelay_; }

protected:
    // Draws the background bitmap into rect from offset, transparently when the view is
    // transparent; nothing without a background.
    void drawBackground(CDrawContext* context, CRect rect, const CPoint& offset);
    // The listener's valueChanged, when there is a listener.
    void tellListener();
    // The wheel and the arrow keys of controls that step their value by wheelInc, for their
    // onWheel and onKeyDown: distance increments (a tenth with shift), false when the mouse is
    // disabled; an arrow key (virtual keys 11 left, 12 up, 13 right, 14 down) one increment down
    // for left and down, up for up and right (a tenth with shift), answering 1, any other key -1.
    // The value stays in range; a change reaches the listener inside an edit bracket.
    bool stepValueByWheel(float distance, long buttons);
    long stepValueByArrowKey(const VstKeyCode& key);

    CControlListener* listener_;
    long tag_;
    float oldValue_ = 1.0f;
    float defaultValue_ = 0.5f;
    float value_ = 0.0f;
    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    float wheelInc_ = 0.1f;
    long lastClickTime_ = -1;
    long doubleClickDelay_;
    CPoint backOffset_;
};

// name is cls: for isTypeOf chains (a null name is no class).
inline bool isClassName(const char* name, const char* cls)
{
    return name && std::strcmp(name, cls) == 0;
}

// The double-click delay every control starts with, in milliseconds: the one value of the
// control base that each build sets for its platform (ControlDefaults*.cpp).
long defaultDoubleClickDelay();

} // namespace GUI
