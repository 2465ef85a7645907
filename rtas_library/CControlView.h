#pragma once

#include "CCustomView.h"

#include <string>

class CControlEditor;
class CItemListView;
class CDescriptionParser;
class CProcess;

// A plug-in control shown in a view tree: the control view holds the value and talks to the
// process; any number of control editors draw the value and change it. Editors find their
// control view by its four-character identifier when the tree opens (ResolveLinks); the process
// binds its controls to control views by view code (CProcess::SetView). Values span the full
// 32-bit range; with n steps they map to indices 0 .. n - 1. Main thread only.
class CControlView : public CCustomView {
public:
    // Editors still bound (a tree may destroy the control view first) are left unbound.
    ~CControlView() override;
    virtual int32_t GetNumSteps() { return numSteps_; }
    virtual int32_t GetDefaultValue() { return defaultValue_; }
    virtual int32_t GetValue() { return value_; }
    virtual void SetValue(int32_t value) { value_ = value; }
    virtual void GetName(std::string* name) { *name = name_; }
    // The decimal text of the value's high 16 bits.
    virtual void ValueToText(int32_t value, std::string* text, int32_t maximum);
    // 0 and the value, or an error code.
    virtual int32_t TextToValue(const std::string& text, int32_t* value);
    virtual void IsKeyAccepted(char key, bool* accepted);
    virtual void SetHighlight(bool flag);
    virtual void SetHighlightInfo(int16_t color, int32_t value, const std::string& text);

    bool IsBoundToProcess() override { return false; }
    bool GetHighlight() override { return highlighted_; }
    void GetHighlightInfo(int16_t* color, int32_t* value, unsigned char* text) override;
    // After the custom view's group: the name, the number of steps, the value and optionally the
    // default value; nothing more.
    void InitFromDescription(CDescriptionParser& parser) override;

    // Every bound editor's UpdateFromControl, in list order.
    void UpdateEditors();
    // Appends the editor (-7400 when it is bound already), sets its control view and updates it.
    void AddEditor(CControlEditor* editor);
    void RemoveEditor(CControlEditor* editor);
    CControlEditor* GetFirstEditor() const { return firstEditor_; }

    // The step mapping: index of a value and value of an index, over 0 .. steps - 1 (with fewer
    // than 2 steps every value is index 0 and every index 0x80000000).
    int32_t ValueToIndex(int32_t value);
    int32_t IndexToValue(int32_t index);

protected:
    CControlEditor* firstEditor_ = nullptr;
    int32_t numSteps_ = 1;
    int32_t value_ = INT32_MIN;
    int32_t defaultValue_ = 0;
    std::string name_;
    bool highlighted_ = false;
    int16_t highlightColor_ = 0;
    int32_t highlightValue_ = 0;
    std::string highlightText_;
};

// A control view bound to a control of a process: it asks the process for everything.
class CProcessControlView : public CControlView {
public:
    int32_t GetNumSteps() override;
    int32_t GetDefaultValue() override;
    int32_t GetValue() override;
    void SetValue(int32_t value) override;
    void ValueToText(int32_t value, std::string* text, int32_t maximum) override;
    int32_t TextToValue(const std::string& text, int32_t* value) override;
    // Whether the process's control takes the key while its value is typed.
    void IsKeyAccepted(char key, bool* accepted) override;
    bool IsBoundToProcess() override { return process_ != nullptr; }
    void GetControlIndex(int32_t* index) override { *index = process_ ? controlIndex_ : 0; }
    void Idle(int32_t arg) override;

    // Binds (or with null unbinds) the process's control; with a process the value is read, with
    // update the editors are updated.
    void SetProcessControl(CProcess* process, int32_t index, bool update);
    CProcess* GetProcess() const { return process_; }
    int32_t GetProcessControlIndex() const { return controlIndex_; }

private:
    CProcess* process_ = nullptr;
    int32_t controlIndex_ = 0;
};

// A control view that scrolls an item-list view along one axis: with the content longer than
// the list, the steps are the content length over the visible length (rounded up) and the value
// runs linearly from 0x80000000 (not scrolled) to 0x7FFFFFFF (the content's end at the list's
// end); content that fits gives 1 step and 0x80000000. The offset is how far the list's own
// ScrollBy has moved its content, so items may start below or right of the list's edge.
class CScrollControlView : public CControlView {
public:
    enum : int16_t { kHorizontal = 1, kVertical = 2 };
    ~CScrollControlView() override;
    int32_t GetNumSteps() override;
    int32_t GetValue() override;
    // Stores the value and scrolls the list to the offset it selects.
    void SetValue(int32_t value) override;

    // Binds to the list along the axis (a null list unbinds) and updates the editors.
    void SetScrolledView(CItemListView* list, int16_t axis);
    CItemListView* GetScrolledView() const { return list_; }
    int16_t GetAxis() const { return axis_; }

private:
    // Along the axis: the list's length, the content's length from the list's unscrolled edge
    // and how far it is scrolled (negative: -7400). False when unbound.
    bool Measure(int32_t* visible, int32_t* content, int32_t* offset);

    CItemListView* list_ = nullptr;
    int16_t axis_ = 0;
    int32_t scrollSteps_ = 1;
};

// The base of the editors: bound to one control view, or keeping its own value while unbound.
class CControlEditor : public CCustomView {
public:
    ~CControlEditor() override;
    virtual int32_t GetDefaultValue();
    virtual void SetValue(int32_t value);
    virtual void UpdateFromControl() {}
    virtual void ControlValueChanged() {}
    virtual Point GetHotSpot();

    int32_t GetNumSteps();
    int32_t GetValue();
    int32_t GetIndex();
    int32_t IndexToValue(int32_t index);
    void SetIndex(int32_t index);

    void GetControlIndex(int32_t* index) override;
    bool GetHighlight() override;
    void GetHighlightInfo(int16_t* color, int32_t* value, unsigned char* text) override;
    // Finds (or makes, as the root's last child) the control view named by the identifier and
    // joins its editors; 'NONE', 'NoID' and 'NoId' bind nothing.
    void ResolveLinks() override;
    void ReleaseLinks() override;
    // A click: the process's control touched, Option sets the default, else the editor tracks;
    // released at the end.
    void HandleEvent(const EventRecord* event) override;
    // After the custom view's group, a group with exactly one four-character code.
    void InitFromDescription(CDescriptionParser& parser) override;

    CControlView* GetControlView() const { return controlView_; }
    uint32_t GetControlViewID() const { return controlViewID_; }
    void SetControlViewID(uint32_t id) { controlViewID_ = id; }

protected:
    friend class CControlView;
    uint32_t controlViewID_ = 0x4E4F4E45;   // 'NONE'
    CControlView* controlView_ = nullptr;
    int32_t ownValue_ = 0;
    CControlEditor* nextEditor_ = nullptr;
};
