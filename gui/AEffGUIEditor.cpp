/*
 * Implements the VST 2 editor base. On construction it registers with the plug-in and takes a
 * bundle reference. Host key, draw and idle calls go to the frame a subclass owns. A throttled
 * idle pass also drives the host's idle through masterIdle.
 */
#include "AEffGUIEditor.h"

#include "CDrawContext.h"
#include "CFrame.h"
#include "EditorSupport.h"
#include "NativeRunLoop.h"

#include "AudioEffectX.h"

#include <algorithm>

long AEffGUIEditor::knobMode = 0;

AEffGUIEditor::AEffGUIEditor(void* effect) : AEffEditor(static_cast<AudioEffectX*>(effect))
{
    if (this->effect)
        this->effect->setEditor(this);
    parentView = nullptr;
    // Starting from the construction time lets the first doIdleStuff run a full pass at once.
    nextIdleTicks = getTicks();
    bundle_ = InitMachOLibrary();
}

AEffGUIEditor::~AEffGUIEditor()
{
    ExitMachOLibrary(bundle_);
}

bool AEffGUIEditor::getRect(ERect** out)
{
    if (out)
        *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parent)
{
    parentView = parent;
    return false;
}

void AEffGUIEditor::close()
{
    parentView = nullptr;
}

void AEffGUIEditor::idle()
{
    // inHostIdle is set only around masterIdle, so an idle reached from inside that call returns
    // without turning the run loop again.
    if (inHostIdle || !frame)
        return;
    GUI::runNativeEventLoop();
    // An event or a timer may have closed the editor.
    if (!frame)
        return;
    frame->idle();
    GUI::presentNativeViews();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& key)
{
    return frame && frame->onKeyDown(key) > 0;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& key)
{
    return frame && frame->onKeyUp(key) > 0;
}

bool AEffGUIEditor::onWheel(float)
{
    return false;
}

bool AEffGUIEditor::setKnobMode(int32_t mode)
{
    knobMode = mode;
    return true;
}

void AEffGUIEditor::setParameter(int32_t, float) {}

void AEffGUIEditor::draw(ERect* area)
{
    if (!frame)
        return;
    GUI::CRect update;
    if (area) {
        // The corners are sorted, so an area given with left above right or top above bottom still
        // yields a proper update rectangle.
        update = GUI::CRect(std::min(area->left, area->right), std::min(area->top, area->bottom),
                            std::max(area->left, area->right), std::max(area->top, area->bottom));
    } else {
        update = frame->getViewSize();
    }
    GUI::CDrawContext* context = frame->createDrawContext();
    frame->drawRect(context, update);
    if (context)
        context->forget();
}

int32_t AEffGUIEditor::mouse(long, long)
{
    return 0;
}

void AEffGUIEditor::doIdleStuff()
{
    std::uint64_t now = getTicks();
    // Example: after a pass at now = 1000, nextIdleTicks is 1100. A call at 1040 sleeps, counts
    // 1044, and returns since 1094 < 1100. A call at 1050 counts 1054, runs a pass, and sets the
    // next due time to 1154.
    if (now < nextIdleTicks) {
        wait(4);
        now += 4;
        if (now + 50 < nextIdleTicks)
            return;
    }
    idle();
    nextIdleTicks = now + 100;
    inHostIdle = true;
    if (effect)
        effect->masterIdle();
    inHostIdle = false;
}

long AEffGUIEditor::getKnobMode() const
{
    return knobMode;
}

void AEffGUIEditor::beginEdit(long index)
{
    if (effect)
        static_cast<AudioEffectX*>(effect)->beginEdit(int32_t(index));
}

void AEffGUIEditor::endEdit(long index)
{
    if (effect)
        static_cast<AudioEffectX*>(effect)->endEdit(int32_t(index));
}

std::uint64_t AEffGUIEditor::getTicks()
{
    return GUI::getTicks();
}

void AEffGUIEditor::wait(unsigned long ms)
{
    GUI::wait(ms);
}
