/*
 * Hosts one scene through the plug-in interface. The constructor stores the scene in a file-level
 * pointer, then loads a plug-in whose entry creates a ScenePlugin, which creates a SceneEditor for
 * that scene. It then opens the editor into the headless host view, where SceneEditor::open builds
 * the frame and its tooltip support. Mouse calls post native events to the frame's view, idle
 * calls step the fake clock and the idle opcode, and writePicture renders the frame.
 */
#include "SceneHost.h"

#include "AEffGUIEditor.h"
#include "CFrame.h"
#include "CTooltipSupport.h"
#include "FramePng.h"

#include "AudioEffectX.h"
#include "VstOpcodes.h"

#include "EventInjection.h"
#include "GraphicsContext.h"
#include "HeadlessView.h"
#include "ImageSurface.h"
#include "TooltipWindow.h"

namespace scene {

namespace {

// The window lies at (200, 100) on the screen, the host's view at (0, 0) in it.
constexpr platform::headless::Point windowOrigin{200, 100};

// The entry function gets only the host callback, so the scene reaches the plug-in through this
// pointer, which must be set before the plug-in is loaded.
const Scene* sceneToBuild = nullptr;

class SceneEditor : public AEffGUIEditor {
public:
    SceneEditor(void* effect, const Scene& scene) : AEffGUIEditor(effect), scene_(scene)
    {
        // ERect is ordered top, left, bottom, right, so a size of (0, 0, 540, 300) gives bottom
        // 300 and right 540.
        rect = ERect{0, 0, short(scene.size.height()), short(scene.size.width())};
    }
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = new GUI::CFrame(scene_.size, parent, this);
        scene_.build(frame);
        tooltips_ = new GUI::CTooltipSupport(frame, 1000);
        return true;
    }
    void close() override
    {
        // The tooltip support is released before the frame it was made for.
        if (tooltips_)
            tooltips_->forget();
        tooltips_ = nullptr;
        if (frame)
            frame->forget();
        frame = nullptr;
        AEffGUIEditor::close();
    }

private:
    const Scene& scene_;
    GUI::CTooltipSupport* tooltips_ = nullptr;   // as the plug-in's editor has one, 1000 ms
};

class ScenePlugin : public AudioEffectX {
public:
    explicit ScenePlugin(audioMasterCallback host) : AudioEffectX(host, 1, 0) { new SceneEditor(this, *sceneToBuild); }
    void processReplacing(float**, float**, int32_t) override {}
};

AEffect* sceneEntry(audioMasterCallback host)
{
    return (new ScenePlugin(host))->getAeffect();
}

} // namespace

SceneHost::SceneHost(const Scene& scene) : window_(windowOrigin), hostView_(window_, {0, 0})
{
    sceneToBuild = &scene;
    plugin_ = std::make_unique<rdx::vsthost::HostedPlugin>(&sceneEntry);
    plugin_->dispatch(effEditOpen, 0, 0, &hostView_);
}

SceneHost::~SceneHost()
{
    // The editor is closed while the plug-in still exists, and only then is the plug-in released.
    plugin_->dispatch(effEditClose);
    plugin_.reset();
}

GUI::CFrame* SceneHost::frame() const
{
    // The editor is reached through the AEffect's object pointer; the returned frame exists only
    // between editor open and close.
    auto* editor = static_cast<AEffGUIEditor*>(reinterpret_cast<AudioEffect*>(plugin_->effect().object)->getEditor());
    return editor->getFrame();
}

void SceneHost::idleFor(long ms)
{
    // The clock moves in 10 ms steps, so a duration that is not a multiple of 10 rounds up: 15
    // gives two steps, or 20 ms, and 0 gives none.
    for (long t = 0; t < ms; t += 10) {
        clock_.advance(10);
        plugin_->dispatch(effEditIdle);
        platform::headless::display(static_cast<platform::objc::Object*>(frame()->getNativeView()));
    }
}

void SceneHost::post(int type, long button, long h, long v)
{
    platform::headless::Event event;
    event.type = platform::headless::EventType(type);
    event.buttonNumber = button;
    event.clickCount = 1;
    event.locationInWindow = {double(h), double(v)};
    // The pointer is placed in screen coordinates, at the window origin plus the point, so (490,
    // 36) becomes (690, 136).
    window_.setPointerOnScreen({windowOrigin.x + h, windowOrigin.y + v});
    platform::headless::postEvent(static_cast<platform::objc::Object*>(frame()->getNativeView()), event);
}

void SceneHost::moveMouse(long h, long v)
{
    post(int(platform::headless::EventType::mouseMoved), 0, h, v);
}

void SceneHost::press(long h, long v)
{
    post(int(platform::headless::EventType::leftMouseDown), 0, h, v);
}

void SceneHost::click(long h, long v, bool right)
{
    using platform::headless::EventType;
    // A click is a down event followed by an up event at the same point; a right click uses button
    // number 1.
    post(int(right ? EventType::rightMouseDown : EventType::leftMouseDown), right ? 1 : 0, h, v);
    post(int(right ? EventType::rightMouseUp : EventType::leftMouseUp), right ? 1 : 0, h, v);
}

bool SceneHost::writePicture(const std::string& path) const
{
    auto surface = rdx::renderFrame(frame());
    if (!surface)
        return false;
    platform::draw::GraphicsContext gc(*surface);
    for (const platform::headless::TooltipWindow* w : platform::headless::tooltipWindows()) {
        if (!w->isOnScreen() || !w->image())
            continue;
        // The frame's view lies at the host view's origin, which is the window's.
        const platform::headless::Rect r = w->frame();
        // Tooltip frames are in screen coordinates and are moved back by the window origin: a
        // tooltip at (300, 150) is drawn at (100, 50) with its own alpha.
        gc.drawImage(w->image()->snapshot(), {r.x - windowOrigin.x, r.y - windowOrigin.y, r.width, r.height},
                     w->alphaValue());
    }
    gc.flush();
    return surface->writePng(path);
}

} // namespace scene
