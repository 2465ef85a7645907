#pragma once
// The custom UI: the bridge between the process and the editor. It owns the editor and hands
// it the host's window, the rectangle, drawing, idle time and the control values the library
// reports; the process creates it (createCustomUI) the first time the host asks for the view's
// size or for the custom view, and deletes it. Rectangles cross as four 16-bit values.
// Main thread, except SetControlValue (see ITemplateProcess).

#include <cstdint>
#include <memory>

class CommonEditor;
class ITemplateProcess;

class ITemplateCustomUI {
public:
    explicit ITemplateCustomUI(ITemplateProcess* process) : process_(process) {}
    virtual ~ITemplateCustomUI() = default;

    // window: the host's Carbon window (WindowRef). The two values are not used. Answers 1.
    virtual int32_t Open(void* window, int16_t a, int16_t b) = 0;
    virtual int32_t Close() = 0;
    // Control index and value as the library reports them.
    virtual int32_t SetControlValue(int32_t index, int32_t value) = 0;
    virtual void Idle() = 0;
    virtual void Draw(int16_t left, int16_t top, int16_t right, int16_t bottom) = 0;
    virtual void GetRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) = 0;
    virtual void SetRect(int16_t left, int16_t top, int16_t right, int16_t bottom) = 0;
    virtual void EmptyHook() = 0;
    virtual void ChooseControl(int16_t h, int16_t v, int32_t* index) = 0;
    virtual int32_t Redraw(int16_t h, int16_t v) = 0;

    ITemplateProcess* process() const { return process_; }

protected:
    ITemplateProcess* process_;   // not owned
};

class CTemplateCustomUI : public ITemplateCustomUI {
public:
    // Creates the editor with the process; an error of the editor's constructor passes on.
    explicit CTemplateCustomUI(ITemplateProcess* process);
    ~CTemplateCustomUI() override;

    // Keeps the window and opens the editor in it.
    int32_t Open(void* window, int16_t a, int16_t b) override;
    // Closes the editor when one was opened; the window is forgotten, so a second Close leaves
    // the editor alone.
    int32_t Close() override;
    // Indices 2..78 reach the editor's setParameter as the engine's 0..1 value; others nothing.
    int32_t SetControlValue(int32_t index, int32_t value) override;
    void Idle() override;
    void Draw(int16_t left, int16_t top, int16_t right, int16_t bottom) override;
    // The editor's rectangle (kept from the last time there was an editor).
    void GetRect(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) override;
    void SetRect(int16_t left, int16_t top, int16_t right, int16_t bottom) override;
    void EmptyHook() override {}
    // Always 0: no control is chosen by position.
    void ChooseControl(int16_t h, int16_t v, int32_t* index) override;
    // Makes a drawing context on the editor frame's window and lets it go; 0.
    int32_t Redraw(int16_t h, int16_t v) override;

    CommonEditor* editor() const { return editor_.get(); }
    void* window() const { return window_; }

private:
    void* window_ = nullptr;
    int16_t rect_[4] = {0, 0, 0, 0};   // top, left, bottom, right
    std::unique_ptr<CommonEditor> editor_;
    int32_t spare_ = 0;
};

// A new custom UI (and editor) for the process; the caller owns it.
ITemplateCustomUI* createCustomUI(ITemplateProcess* process);
