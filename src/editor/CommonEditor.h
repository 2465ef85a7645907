#pragma once
// The plug-in's window: the drum view with every control of the instrument, drawn from the
// bundle's 26 PNG skins, and the mapping between its controls and the plug-in's parameters.
//
// Threads. The host's main (GUI) thread constructs, opens, idles, closes and destroys the editor
// and works its controls; valueChanged, beginEdit and endEdit run there, and only there is a
// control or a label touched. The engine and the loader send their events (sendEvent) from the
// audio and loader threads between open and close, and a host may set parameters from any
// thread: off the GUI thread these only record the news (EditorNews: lock-free, no allocation),
// which the GUI thread's next idle applies before the frame redraws, parameters first. The four
// mutexes guard the controls the events touch (the Fill button, the meters, the memory label and
// text, the tempo label and text), which the drum view creates and releases under them.
//
// Ownership. The plug-in object owns the editor (AudioEffect::setEditor; in the RTAS build the
// process's custom UI). The editor shares the engine with the plug-in, holds one reference on
// each skin for its lifetime, and owns the frame and the drum view while open.
//
// Two builds compile these files. The VST 2 build (rdx::editor) sits on AEffGUIEditor and
// writes parameters through the plug-in object; the RTAS build (rdx::editor_rtas, compiled with
// RDX_EDITOR_RTAS) sits on PluginGUIEditor in the host's Carbon window and writes through the
// process (ITemplateProcess), where the engine's table and the host's controls number the
// parameters from 2 (firstParamIndex). Inside the editor a parameter is always counted from 0,
// as the tag table counts it; the build's own file (CommonEditorVst.cpp, CommonEditorRtas.cpp)
// adds the offset where a parameter leaves or enters the editor.

#if defined(RDX_EDITOR_RTAS)
#include "PluginGUIEditor.h"
class ITemplateProcess;
using CommonEditorBase = PluginGUIEditor;
#else
#include "AEffGUIEditor.h"
using CommonEditorBase = AEffGUIEditor;
#endif
#include "BNEventListener.h"
#include "CControl.h"
#include "CControlListener.h"
#include "EditorLayout.h"
#include "EditorNews.h"

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

class PluginProcess;
class PluginAudioData;
class BNDragLabel;
class CMemorySizeLabel;
namespace GUI {
class CBitmap;
class CFontDesc;
class CTooltipSupport;
class CViewContainer;
class CTextLabel;
class CVuMeter;
class CParamDisplay;
} // namespace GUI

class CommonEditor : public CommonEditorBase, public CControlListener, public biz::brennic::util::BNEventListener {
public:
#if defined(RDX_EDITOR_RTAS)
    // process: the RTAS process, whose engine the editor shares; may be null (an editor
    // without process moves only its own controls). owner: kept by the base (the custom UI
    // passes null).
    CommonEditor(ITemplateProcess* process, void* owner);
#else
    // effect: the plug-in object (VstEffect), whose engine the editor shares; may be null (an
    // editor without engine can be made and measured, not opened).
    explicit CommonEditor(void* effect);
#endif
    ~CommonEditor() override;

    // Builds the frame on the host's parent view (RTAS: the host's Carbon window), its tooltips and the drum view, and registers
    // the editor as the engine's and the loader's listener. Needs an engine. False, with nothing
    // left open, when the frame gets no native view (no display); else true. A host that opens
    // again without closing first gets the editor anew in the parent it names now: the open one
    // is closed first.
    bool open(void* parent) override;
    // Detaches the listeners, then releases the tooltips, the frame and the drum view. A second
    // close finds no frame and touches nothing more.
    void close() override;
    // Applies the recorded news, then the base's idle (timers, then the frame's redraws).
    void idle() override;

    // Host to GUI: moves the control (and labels) of the host's parameter `index` (RTAS: the
    // control number, 2..78); nothing without a frame. Any thread: off the GUI thread the value
    // is recorded for the next idle.
    void setParameter(int32_t index, float value) override;
    // GUI to host: writes the parameters of the control's tag. GUI thread.
    void valueChanged(GUI::CControl* control) override;
    // Gestures reach the host with the parameter the tag writes, not the tag; tags that write
    // none (displays, the About screen) send none.
    void beginEdit(long tag) override;
    void endEdit(long tag) override;

    // Audio and loader threads (any thread): record kEventFillEnded (0, 0, 0), kEventLevelMeter
    // (1, side 0 or 1, level), kEventSampleMemory (2, 0, bytes) or kEventTempo (3, 0, BPM); any
    // other type and sub is ignored. Never waits, never allocates.
    void sendEvent(int type, int sub, int value) override;
    void sendEvent(int type, int sub, double value) override;

    // GUI to host, parameter counted from 0: setParameterAutomated on the plug-in (VST 2), or
    // the editor's own setParameter and then the process's SetControlValue (RTAS). Nothing
    // without a plug-in or process.
    void setParamValue(int index, float value);

#if defined(RDX_EDITOR_RTAS)
    // The process's idle (which idles this editor through the custom UI and pumps the group's
    // events) instead of the base's own event pump; nothing without a process.
    void doIdleStuff() override;
    // The editor's rectangle as top, left, bottom, right.
    void getEditorRect(int16_t r[4]) const;
    void setEditorRect(const int16_t r[4]);
    ITemplateProcess* getProcess() const { return process_; }
#endif

    // The parameter a control's tag writes (its gestures' index); -1 for none.
    static int parameterOfTag(long tag);

    // The four locks, taken in their order (fill, memory, meter, tempo) and released in the
    // reverse order: while one lives, no guarded control is made, changed or released. GUI thread.
    class LockAll {
    public:
        explicit LockAll(CommonEditor& editor)
            : fill_(editor.fillLock_), memory_(editor.memoryLock_), meter_(editor.meterLock_), tempo_(editor.tempoLock_)
        {
        }

    private:
        boost::lock_guard<boost::mutex> fill_;
        boost::lock_guard<boost::mutex> memory_;
        boost::lock_guard<boost::mutex> meter_;
        boost::lock_guard<boost::mutex> tempo_;
    };

    // For tests and tools.
    GUI::CViewContainer* getDrumView() const { return drumView_; }
    GUI::CControl* getControl(editorlayout::MainControl control) const { return main_[control]; }
    GUI::CControl* getStripControl(int instrument, int column) const { return strips_[instrument][column]; }
    GUI::CControl* getMappingMenu() const { return mappingMenu_; }
    const std::string& getMemoryText() const { return memoryText_; }
    const std::string& getTempoText() const { return tempoText_; }

private:
    void init();
    // The skin's bitmap, and its size as drawn (the designed size when the file was missing).
    GUI::CBitmap* skin(editorlayout::Skin s) const { return skins_[s]; }
    int skinWidth(editorlayout::Skin s) const;
    int skinHeight(editorlayout::Skin s) const;
    GUI::CRect placeOf(const editorlayout::Place& place) const;

    // Host to GUI for parameter p (0..76), on the GUI thread.
    void showParameter(int p, float value);

    bool onGuiThread() const { return std::this_thread::get_id() == guiThread_.load(std::memory_order_relaxed); }
    // GUI thread: the recorded parameters, then the events, under their locks.
    void applyNews();
    // GUI thread, opening and closing: recorded memory and tempo become the stored texts; the
    // rest goes. Says which of the two there was.
    struct KeptTexts {
        bool memory = false;
        bool tempo = false;
    };
    KeptTexts keepNewsTexts();
    void showText(boost::mutex& lock, std::string& stored, std::string text, GUI::CControl* label);

    void loadDrumView();
    void unloadDrumView();
    void addControl(GUI::CControl* control, editorlayout::MainControl slot);
    void addStrip(int instrument);
    void fillRequest(GUI::CControl* fill);
    void showRhythm(int row);
    float parameter(int index) const;
    double parameterData(int index) const;
    int parameterInt(int index) const;
    // The link buttons are "on" above 0.9.
    bool linked(editorlayout::MainControl button) const;

#if defined(RDX_EDITOR_RTAS)
    ITemplateProcess* process_ = nullptr;   // not owned
#endif
    std::shared_ptr<PluginProcess> engine_;
    std::shared_ptr<PluginAudioData> audioData_;
    std::array<GUI::CBitmap*, editorlayout::kSkinCount> skins_{};

    GUI::CViewContainer* drumView_ = nullptr;
    std::array<GUI::CControl*, editorlayout::kMainControlCount> main_{};
    std::array<std::array<GUI::CControl*, editorlayout::kStripColumnCount>, editorlayout::kStripCount> strips_{};
    GUI::CControl* mappingMenu_ = nullptr;  // a COptionMenu

    std::string memoryText_;
    std::string tempoText_;
    GUI::CFontDesc* font_ = nullptr;   // "Courier New Italic" 12; one reference
    std::shared_ptr<GUI::CTooltipSupport> tooltips_;

    EditorNews news_;
    std::atomic<std::thread::id> guiThread_;  // the thread that made and opened the editor

    boost::mutex fillLock_;
    boost::mutex memoryLock_;
    boost::mutex meterLock_;
    boost::mutex tempoLock_;
};
