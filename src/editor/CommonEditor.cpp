#include "CommonEditor.h"

#include "CBitmap.h"
#include "CFontDesc.h"
#include "CFrame.h"
#include "CParamDisplay.h"
#include "CTooltipSupport.h"
#include "CViewContainer.h"
#include "CVuMeter.h"
#include "DebugPrint.h"
#include "EventTexts.h"
#include "PluginAudioData.h"
#include "PluginProcess.h"

#include <boost/thread/lock_guard.hpp>

#include <utility>

using namespace editorlayout;

namespace {

const char* const editorFontName = "Courier New Italic";
constexpr long editorFontSize = 12;
constexpr int tooltipDelayMs = 1000;

} // namespace

CommonEditor::~CommonEditor()
{
    // The plug-in may delete an open editor; the base's destructor closes it, but by then this
    // part is gone, so the frame and the drum view go here.
    if (frame)
        close();
    for (GUI::CBitmap*& bitmap : skins_) {
        if (bitmap)
            bitmap->forget();
        bitmap = nullptr;
    }
    tooltips_.reset();
    font_->forget();
}

// The constructors of both builds end here, with the engine shared when there is one.
void CommonEditor::init()
{
    font_ = new GUI::CFontDesc(editorFontName, editorFontSize, 0);
    if (engine_)
        audioData_ = engine_->getAudioData();
    for (int k = 0; k < kSkinCount; ++k) {
        skins_[k] = new GUI::CBitmap(GUI::CResourceDescription(skins[k].file));
        // A missing skin leaves its controls in place, drawing nothing.
        if (!skins_[k]->isLoaded())
            GUI::DebugPrint("CommonEditor: the skin \"%s\" could not be loaded\n", skins[k].file);
    }
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<int16_t>(skinHeight(kSkinBackground));
    rect.right = static_cast<int16_t>(skinWidth(kSkinBackground));
    main_.fill(nullptr);
    for (auto& row : strips_)
        row.fill(nullptr);
    mappingMenu_ = nullptr;
    memoryText_ = "0.0 MB";
    tempoText_ = "0.0 BPM";
    font_->setName(editorFontName);
    font_->setSize(editorFontSize);
}

int CommonEditor::skinWidth(Skin s) const
{
    return skins_[s]->isLoaded() ? int(skins_[s]->getWidth()) : skins[s].width;
}

int CommonEditor::skinHeight(Skin s) const
{
    return skins_[s]->isLoaded() ? int(skins_[s]->getHeight()) : skins[s].imageHeight * skins[s].images;
}

// A control placed by its top left takes the skin's width and the height of one image.
GUI::CRect CommonEditor::placeOf(const Place& place) const
{
    if (place.right != 0)
        return GUI::CRect(place.left, place.top, place.right, place.bottom);
    const long images = skins[place.skin].images;
    long height = skinHeight(place.skin) / images;
    if (place.skin == kSkinMixerOut)
        height -= kMixerOutHiddenRows;
    return GUI::CRect(place.left, place.top, place.left + skinWidth(place.skin), place.top + height);
}

bool CommonEditor::open(void* parent)
{
    if (frame)
        close();
    CommonEditorBase::open(parent);
    guiThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // What came while closed: only the memory and tempo texts count; the drum view starts from
    // the parameter table.
    const KeptTexts kept = keepNewsTexts();
    engine_->setEventListener(this);
    bn::Loader& loader = *engine_->getDataLoad()->getSdlRef();
    loader.setEventListener(this);
    // The loader tells only an open editor what it loads, and a kit may have loaded (or changed)
    // while this one was closed: its total as it stands now, unless a total came while closed.
    // A load from here on reaches the news, or has already set the total read here. The
    // sequencer tells a tempo only when it changes: the one it last told (0 for none), the same way.
    if (!kept.memory)
        showText(memoryLock_, memoryText_, memoryText(loader.sampleMemory()), nullptr);
    const double tempo = engine_->reportedTempo();
    if (!kept.tempo && tempo != PluginProcess::noTempoReported)
        showText(tempoLock_, tempoText_, tempoText(tempo), nullptr);

    const GUI::CRect size(0, 0, skinWidth(kSkinBackground), skinHeight(kSkinBackground));
    frame = new GUI::CFrame(size, parent, this);
    if (!frame->getNativeView()) {
        // No window system to show it in (no X display, a parent that is no window): the host
        // hears that the editor did not open; the plug-in plays on.
        close();
        return false;
    }
    frame->setBackground(skin(kSkinBackground));
    tooltips_ = std::shared_ptr<GUI::CTooltipSupport>(new GUI::CTooltipSupport(frame, tooltipDelayMs),
                                                     [](GUI::CTooltipSupport* support) { support->forget(); });
    loadDrumView();
    return true;
}

void CommonEditor::close()
{
    if (engine_) {
        engine_->setEventListener(nullptr);
        engine_->getDataLoad()->getSdlRef()->setEventListener(nullptr);
    }
    // No send is under way any more: what is still recorded is either kept as text or dropped.
    keepNewsTexts();
    if (frame) {
        // The tooltip support reads the frame's views from its timer and is the frame's mouse
        // observer, which the frame's removeAll and destructor call: it goes first.
        frame->setMouseObserver(nullptr);
        tooltips_.reset();
        frame->removeAll(false);
        // The drum view goes before the frame, whose destructor reports every view still alive.
        unloadDrumView();
        frame->forget();
        frame = nullptr;
    }
    CommonEditorBase::close();
}

// Parameters counted from 0, read from the engine's table where they start at firstParamIndex.
float CommonEditor::parameter(int index) const
{
    return audioData_->getParam(index + firstParamIndex)->get();
}

double CommonEditor::parameterData(int index) const
{
    return audioData_->getParam(index + firstParamIndex)->getData();
}

int CommonEditor::parameterInt(int index) const
{
    return int(audioData_->getParam(index + firstParamIndex)->getDataInt());
}

void CommonEditor::sendEvent(int type, int sub, int value)
{
    using namespace biz::brennic::util;
    if (type == kEventFillEnded && sub == 0 && value == 0)
        news_.recordFillEnded();
    else if (type == kEventSampleMemory && sub == 0)
        news_.recordMemory(value);
}

void CommonEditor::sendEvent(int type, int sub, double value)
{
    using namespace biz::brennic::util;
    if (type == kEventLevelMeter && (sub == 0 || sub == 1))
        news_.recordMeter(sub, value);
    else if (type == kEventTempo && sub == 0)
        news_.recordTempo(value);
}

void CommonEditor::applyNews()
{
    float value = 0;
    for (int index = 0; index < EditorNews::parameterCount; ++index)
        if (news_.takeParameter(index, value))
            showParameter(index, value);

    if (news_.takeFillEnded()) {
        const boost::lock_guard<boost::mutex> hold(fillLock_);
        if (GUI::CControl* fill = main_[kFillButton]) {
            fill->setMouseEnabled(true);
            fill->setValue(0.0f);
            fill->setDirty(true);
        }
    }
    {
        const boost::lock_guard<boost::mutex> hold(meterLock_);
        for (int side = 0; side < EditorNews::meterCount; ++side) {
            double level = 0;
            GUI::CControl* meter = main_[side == 0 ? kMeterLeft : kMeterRight];
            if (news_.takeMeter(side, level) && meter) {
                meter->setValue(float(level));
                meter->setDirty(true);
            }
        }
    }
    long long bytes = 0;
    if (news_.takeMemory(bytes))
        showText(memoryLock_, memoryText_, memoryText(bytes), main_[kMemoryLabel]);
    double tempo = 0;
    if (news_.takeTempo(tempo))
        showText(tempoLock_, tempoText_, tempoText(tempo), main_[kTempoLabel]);
}

// GUI thread: the stored text, and the label showing it while the drum view exists.
void CommonEditor::showText(boost::mutex& lock, std::string& stored, std::string text, GUI::CControl* label)
{
    const boost::lock_guard<boost::mutex> hold(lock);
    stored = std::move(text);
    if (auto* textLabel = static_cast<GUI::CTextLabel*>(label)) {
        textLabel->setText(stored.c_str());
        textLabel->setDirty(true);
    }
}

CommonEditor::KeptTexts CommonEditor::keepNewsTexts()
{
    KeptTexts kept;
    long long bytes = 0;
    kept.memory = news_.takeMemory(bytes);
    if (kept.memory)
        showText(memoryLock_, memoryText_, memoryText(bytes), nullptr);
    double tempo = 0;
    kept.tempo = news_.takeTempo(tempo);
    if (kept.tempo)
        showText(tempoLock_, tempoText_, tempoText(tempo), nullptr);
    double level = 0;
    for (int side = 0; side < EditorNews::meterCount; ++side)
        news_.takeMeter(side, level);
    news_.takeFillEnded();
    news_.dropParameters();
    return kept;
}
