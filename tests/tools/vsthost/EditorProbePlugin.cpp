// A plug-in with a small toolkit editor on the X11 back-end, for rdx-vsthost's tests: parameter
// 0, "Switch", shown as a square that a click flips (and automates); the rest of the 300 x 200
// editor is plain. Parameter 1, "Blocks", shows how many blocks it has rendered on a thread other
// than the one that made it (the host's render thread, not its pre-roll). The editor is on the
// toolkit's editor base, whose effEditIdle turns the back-end.

#include "AEffGUIEditor.h"
#include "AudioEffectX.h"

#include "CDrawContext.h"
#include "CFrame.h"
#include "MouseEvents.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr short editorWidth = 300;
constexpr short editorHeight = 200;

class ProbeEditor;

class SwitchView : public GUI::CView {
public:
    SwitchView(const GUI::CRect& size, ProbeEditor& editor) : CView(size), editor_(editor) {}
    void draw(GUI::CDrawContext* context) override
    {
        context->setFillColor(on ? GUI::CColor{240, 200, 0, 255} : GUI::CColor{0, 120, 200, 255});
        context->drawRect(size_, GUI::kDrawFilled);
        setDirty(false);
    }
    GUI::CMouseEventResult onMouseDown(GUI::CPoint&, const long& buttons) override;
    bool on = false;

private:
    ProbeEditor& editor_;
};

class ProbeEditor : public AEffGUIEditor {
public:
    // Registers itself with the plug-in (the editor base does).
    explicit ProbeEditor(AudioEffect* effect) : AEffGUIEditor(effect) { rect = ERect{0, 0, editorHeight, editorWidth}; }
    ~ProbeEditor() override { close(); }

    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = new GUI::CFrame(GUI::CRect(0, 0, editorWidth, editorHeight), parent, this);
        if (!frame->getNativeView()) {
            close();
            return false;
        }
        frame->setBackgroundColor(GUI::CColor{40, 40, 40, 255});
        switch_ = new SwitchView(GUI::CRect(10, 10, 60, 60), *this);
        switch_->on = effect->getParameter(0) >= 0.5f;
        frame->addView(switch_);
        return true;
    }
    void close() override
    {
        if (frame)
            frame->forget();
        frame = nullptr;
        switch_ = nullptr;
        AEffGUIEditor::close();
    }
    void flip()
    {
        effect->setParameterAutomated(0, switch_->on ? 0.0f : 1.0f);
    }
    void show(float value)
    {
        if (switch_ && switch_->on != (value >= 0.5f)) {
            switch_->on = value >= 0.5f;
            switch_->setDirty(true);
        }
    }

private:
    SwitchView* switch_ = nullptr;
};

GUI::CMouseEventResult SwitchView::onMouseDown(GUI::CPoint&, const long& buttons)
{
    if (buttons & GUI::kButtonLeft)
        editor_.flip();
    return GUI::kMouseHandled;
}

class EditorProbePlugin : public AudioEffectX {
public:
    explicit EditorProbePlugin(audioMasterCallback host) : AudioEffectX(host, 1, 2)
    {
        setNumOutputs(2);
        setUniqueID(0x72784570);   // "rxEp"
        canProcessReplacing();
        new ProbeEditor(this);
    }
    void setParameter(int32_t index, float value) override
    {
        if (index != 0)
            return;
        value_ = value;
        if (auto* editor = static_cast<ProbeEditor*>(getEditor()))
            editor->show(value);
    }
    float getParameter(int32_t index) override { return index == 0 ? value_ : 0.0f; }
    void getParameterName(int32_t index, char* text) override { std::strcpy(text, index == 0 ? "Switch" : "Blocks"); }
    void getParameterDisplay(int32_t index, char* text) override
    {
        if (index == 0)
            std::strcpy(text, value_ >= 0.5f ? "On" : "Off");
        else
            std::snprintf(text, 9, "%d", blocks_.load());
    }
    void processReplacing(float**, float** outputs, int32_t frames) override
    {
        for (int channel = 0; channel < 2; ++channel)
            std::memset(outputs[channel], 0, sizeof(float) * std::size_t(frames));
        countBlock();
    }
    void processDoubleReplacing(double**, double** outputs, int32_t frames) override
    {
        for (int channel = 0; channel < 2; ++channel)
            std::memset(outputs[channel], 0, sizeof(double) * std::size_t(frames));
        countBlock();
    }

private:
    void countBlock()
    {
        if (std::this_thread::get_id() != creator_)
            blocks_.fetch_add(1, std::memory_order_relaxed);
    }

    float value_ = 0.0f;
    const std::thread::id creator_ = std::this_thread::get_id();
    std::atomic<int> blocks_{0};   // the render thread counts, the host's thread reads
};

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    if (!host)
        return nullptr;
    return (new EditorProbePlugin(host))->getAeffect();
}
