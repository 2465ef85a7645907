#pragma once

#include "CControlView.h"
#include "Carbon.h" /* the Menu Manager of the pop-up editors */

// The slider, dial and radio-group editors of a control view. Main thread only.

// A slider: a knob plate (a child 'Knob') three quarters as thick as the slider travels along
// its long axis (horizontal when the height is not greater than the width); right or up
// increases, "reverse" mirrors. Dragging the knob moves the value one index per pixel (six with
// the Command key).
class CSliderControlEditor : public CControlEditor {
public:
    virtual void GetKnobRect(Rect* knob);
    virtual int32_t GetFineScale() { return 6; }
    virtual void SliderHook() {}

    void Track(const EventRecord* event, bool synthetic) override;
    void Open() override;
    void DrawBackground(const Rect* rect) override;
    void DrawContent(const Rect* rect) override;
    // After the control editor's group, a group (possibly empty) with at most "reverse".
    void InitFromDescription(CDescriptionParser& parser) override;
    void UpdateFromControl() override;
    void ControlValueChanged() override;
    Point GetHotSpot() override;

    bool IsHorizontal() const { return rect_.bottom - rect_.top <= rect_.right - rect_.left; }
    int16_t GetKnobLength() const;
    int16_t GetTravel() const;
    CCustomView* GetKnob() const { return knob_; }
    void SetReverse(bool reverse) { reverse_ = reverse; }

private:
    void PlaceKnob(bool redraw);

    CCustomView* knob_ = nullptr;
    bool reverse_ = false;
};

// A round face with a pointer whose angle follows the value: +-0.8 pi (+-144 degrees) over the
// range, or a whole turn when "cyclical".
class CDialControlEditor : public CControlEditor {
public:
    virtual void ErasePointer(Point start, Point end);
    virtual void DrawPointer(Point start, Point end);

    void Track(const EventRecord* event, bool synthetic) override;
    void OffsetBy(int16_t dh, int16_t dv) override;
    void GetForeColor(RGBColor* color) override;
    void DrawContent(const Rect* rect) override;
    // After the control editor's group, a group (possibly empty) of "cyclical" and "reverse".
    void InitFromDescription(CDescriptionParser& parser) override;
    void UpdateFromControl() override;
    void ControlValueChanged() override;
    Point GetHotSpot() override;

    // The value the mouse at point selects (angle from the centre, clockwise from the top).
    int32_t ValueAtPoint(Point point);
    void GetPointer(Point* start, Point* end) const
    {
        *start = pointerStart_;
        *end = pointerEnd_;
    }
    void SetCyclical(bool cyclical) { cyclical_ = cyclical; }
    void SetReverse(bool reverse) { reverse_ = reverse; }

private:
    // Computes the pointer for the current value; true when it moved.
    bool ComputePointer();

    bool cyclical_ = false;
    bool reverse_ = false;
    Point pointerStart_{0, 0};
    Point pointerEnd_{0, 0};
};

// Each child is one step, in child order: a click selects the child under the mouse when its
// index is below the number of steps. "EnableHighlight" frames the group in the host's
// highlight colour.
class CRadioGroupControlEditor : public CControlEditor {
public:
    void Track(const EventRecord* event, bool synthetic) override;
    void DrawContent(const Rect* rect) override;
    void InitFromDescription(CDescriptionParser& parser) override;
    void UpdateFromControl() override;
    void ControlValueChanged() override { UpdateFromControl(); }
    Point GetHotSpot() override;

    CPlugInView* GetSelected() const { return selected_; }

private:
    CPlugInView* selected_ = nullptr;
    bool highlight_ = false;
};

class CStaticTextView;

// What every text field shares: it wants the key focus, shows no host highlight, types the keys
// its control view accepts into its TextEdit record (backspace, left and right arrows and
// Command-V too), passes clicks to the record (Shift extends the selection), blinks its caret
// and steps the value with the up (30) and down (31) arrows ("reverse" inverts them).
class CTextEditEditor : public CControlEditor {
public:
    ~CTextEditEditor() override;
    void Deactivate() override;
    void Activate() override;
    void HandleKey(char key, bool* handled) override;
    void EndKeyFocus(bool accept) override;
    bool WantsKeyFocus() override { return true; }
    void Track(const EventRecord* event, bool synthetic) override;
    void Idle(int32_t arg) override;
    bool GetHighlight() override { return false; }
    // A non-empty group of four-character codes (the last names the control view) and "reverse".
    void InitFromDescription(CDescriptionParser& parser) override;

    bool IsEditing() const { return edit_ != nullptr; }
    std::string GetEditText() const;
    TEHandle GetEditRecord() const { return edit_; }

protected:
    void CloseRecord();

    TEHandle edit_ = nullptr;
    bool reverse_ = false;
    bool edited_ = false;
};

// A text field over a static text child 'text': shows the value's text; editing opens a record
// over the text view in its font, black on white, left aligned, the whole text selected. At the
// end an edited text (at most 30 characters) that converts sets the value; one that does not
// restores the value's text. Drawn as its plate (when it has one), then its children, the text
// view among them, then the record while editing.
class CTextControlEditor : public CTextEditEditor {
public:
    void EndKeyFocus(bool accept) override;
    void BeginKeyFocus() override;
    void DrawTree(const Rect* rect) override;
    void ResolveLinks() override;
    void ReleaseLinks() override;
    void DrawContent(const Rect* rect) override;
    void UpdateFromControl() override;

    CStaticTextView* GetTextView() const { return textView_; }

private:
    CStaticTextView* textView_ = nullptr;
};

// While a library pop-up menu is up, the system's menu font is family 3, size 9: switched when it
// differs, and back when the scope ends (also when an exception passes).
class CMenuFontScope {
public:
    static constexpr int16_t kFamily = 3, kSize = 9;
    CMenuFontScope();
    ~CMenuFontScope();
    CMenuFontScope(const CMenuFontScope&) = delete;
    CMenuFontScope& operator=(const CMenuFontScope&) = delete;

private:
    int16_t family_ = 0;
    int16_t size_ = 0;
    bool switched_ = false;
};

// A pop-up menu (id 1000) of the control's step texts, drawn by the library's own menu
// definition with the editor's metrics: an item is as high as the font's ascent and descent
// plus 4 and as wide as its text in bold plus 14. Its face is a plate with the current step's
// text. The menu's items are the step texts of the moment it pops up. A menu taller than the
// screen is cut to it, with 12-pixel scroll areas at its top and bottom while items are hidden
// beyond them.
class CTextPopupControlEditor : public CControlEditor {
public:
    static constexpr int16_t kMenuID = 1000;
    ~CTextPopupControlEditor() override;
    virtual void GetFaceRect(Rect* rect);
    virtual void GetMenuForeColor(RGBColor* color) { GetForeColor(color); }
    virtual void DrawItem(int16_t item, const Rect* rect, bool onFace);
    virtual void GetMenuSize(Point* size);
    virtual void PlaceMenu(Rect* rect, Point point, int16_t* item);
    virtual void DrawItemHilited(int16_t item, const Rect* rect);
    virtual void MeasureItem(int16_t item, int16_t* width, int16_t* height);
    // With the mouse (global) resting in a scroll area, scrolls the items by at most 16 pixels.
    virtual void AutoScroll(Point point);
    // Moves the items down by amount pixels (up when negative) and redraws the menu.
    virtual void ScrollMenuBy(int16_t amount);

    void AttachedToParent() override;
    void Track(const EventRecord* event, bool synthetic) override;
    void DrawContent(const Rect* rect) override;
    void UpdateFromControl() override;
    void ControlValueChanged() override { UpdateFromControl(); }

    // The library's menu definition: messages 0 (draw), 2 (size), 3 (place), 7 (theme-savvy:
    // 0x7473), 10 (find the item under the point) and 11 (hilite an item).
    static void MenuDefinition(int16_t message, MenuRef menu, Rect* menuRect, Point hitPt, int16_t* whichItem);
    MenuRef GetMenu() const { return menu_; }
    int16_t ItemHeight();

private:
    std::string StepText(int32_t index);
    void FillMenu();
    void NewEmptyMenu();

    // The rect of an item in the menu, scrolled.
    Rect ItemRect(int16_t item, const Rect& menuRect);
    bool InTopScrollArea(Point point) const;
    bool InBottomScrollArea(Point point) const;
    void DrawMenu(const Rect& menuRect);

    MenuRef menu_ = nullptr;
    int32_t shownIndex_ = -1;
    Rect menuRect_{0, 0, 0, 0};   // global, as last placed
    int16_t scroll_ = 0;          // pixels of items hidden above the menu's top
    int16_t contentHeight_ = 0;
    bool poppedUp_ = false;

public:
    static constexpr int16_t kScrollArea = 12;
    static constexpr int16_t kMaxScrollStep = 16;
    int16_t GetScrollOffset() const { return scroll_; }
};
