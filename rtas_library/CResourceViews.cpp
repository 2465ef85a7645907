/*
 * Holds the views built on Mac resources and system controls: icon views, picture views that share
 * pictures through a counted cache, and views that wrap system controls. Resources are loaded from
 * the plug-in's file and detached, so each view or cached picture disposes of its own handle. The
 * picture cache is a single process-wide manager, made on first use and deleted once it holds no
 * picture. Picture views acquire two cached pictures per state and release them on change or
 * destruction. Control views register in a table under a 32-bit reference, so a system control can
 * be mapped back to its view.
 */
#include "CResourceViews.h"

#include "Carbon.h" /* DisposeControl */

#include "CDescriptionParser.h"
#include "DAEError.h"
#include "DialogItem.h"
#include "FourCharCode.h"
#include "PluginResourceFile.h"

#include <algorithm>
#include <climits>
#include <map>

namespace {

// A resource of the plug-in's file, detached (the caller disposes it); null when missing.
Handle DetachedResource(uint32_t type, int16_t id)
{
    // The scope surrounds only the lookup, and Get1Resource searches just the current resource
    // file.
    CPluginResourceScope scope;
    Handle resource = Get1Resource(type, id);
    // Detaching makes the handle independent of the resource file, so its owner frees it with
    // DisposeHandle, as the owners here do.
    if (resource)
        DetachResource(resource);
    return resource;
}

// Created by Get and deleted by DropWhenEmpty; Existing reads it without creating one.
CCachedPictureManager* manager = nullptr;

// The views whose controls carry a reference, by reference; main thread only.
std::map<int32_t, CMacControlView*> controlViews;
// The last reference handed out. CreateControl advances it and wraps from INT32_MAX back to 1, so
// 0 never names a control.
int32_t lastReference = 0;

} // namespace

// ---- CIconView ----

CIconView::~CIconView()
{
    if (icon_)
        DisposeHandle(icon_);
}

void CIconView::SetIcon(int32_t id)
{
    // With the same id nothing is reloaded, so a missing icon is not retried.
    if (id == iconID_)
        return;
    if (icon_)
        DisposeHandle(icon_);
    icon_ = nullptr;
    iconID_ = id;
    // -1 means no icon; any other id that fails to load also leaves icon_ null.
    if (id != -1)
        icon_ = DetachedResource(FourCharCode("ICON"), int16_t(id));
}

void CIconView::DrawContent(const Rect* rect)
{
    CCustomView::DrawContent(rect);
    if (icon_) {
        RGBColor fore;
        GetForeColor(&fore);
        RGBForeColor(&fore);
        PlotIcon(&rect_, icon_);
    }
}

// ---- The picture cache ----

CCachedPicture::~CCachedPicture()
{
    if (picture_)
        DisposeHandle(picture_);
}

void CCachedPicture::Load(int16_t id)
{
    if (picture_)
        DisposeHandle(picture_);
    picture_ = DetachedResource(FourCharCode("PICT"), id);
    // id_ records what was actually loaded, so GetID answers -1 for a missing picture while
    // requestedID_ keeps the id that was asked for.
    id_ = picture_ ? id : int16_t(-1);
}

void CCachedPicture::Draw(const Rect* rect)
{
    if (picture_ && rect)
        DrawPicture(picture_, rect);
}

CCachedPictureManager::~CCachedPictureManager()
{
    for (CCachedPicture* picture : pictures_)
        delete picture;
}

CCachedPicture* CCachedPictureManager::Acquire(int16_t id)
{
    // Found by the id asked for, so that a missing picture is shared too (and loaded once).
    for (CCachedPicture* picture : pictures_)
        if (picture->requestedID_ == id) {
            ++picture->useCount_;
            return picture;
        }
    auto* picture = new CCachedPicture;
    picture->requestedID_ = id;
    picture->Load(id);
    picture->useCount_ = 1;
    pictures_.push_back(picture);
    return picture;
}

void CCachedPictureManager::Release(CCachedPicture* picture)
{
    // A pointer that is not in the cache is ignored.
    auto found = std::find(pictures_.begin(), pictures_.end(), picture);
    if (found == pictures_.end())
        return;
    // While other users remain, the picture stays.
    if (--picture->useCount_ > 0)
        return;
    pictures_.erase(found);
    delete picture;
}

int32_t CCachedPictureManager::Count()
{
    return int32_t(pictures_.size());
}

CCachedPictureManager* CCachedPictureManager::Get()
{
    if (!manager)
        manager = new CCachedPictureManager;
    return manager;
}

CCachedPictureManager* CCachedPictureManager::Existing()
{
    return manager;
}

void CCachedPictureManager::DropWhenEmpty()
{
    // Pictures still held by another view keep the manager alive.
    if (manager && manager->Count() == 0) {
        delete manager;
        manager = nullptr;
    }
}

// ---- CPictureView ----

CPictureView::~CPictureView()
{
    // Every state is released before the manager may be dropped, so this view's pictures no longer
    // count.
    for (int16_t state = 0; state < kStates; ++state)
        ReleaseState(state);
    CCachedPictureManager::DropWhenEmpty();
}

void CPictureView::ReleaseState(int16_t state)
{
    for (CCachedPicture** slot : {&pictures_[state], &companions_[state]})
        if (*slot) {
            // Uses Existing rather than Get, so releasing never creates a manager.
            if (CCachedPictureManager* cache = CCachedPictureManager::Existing())
                cache->Release(*slot);
            *slot = nullptr;
        }
}

void CPictureView::SetPicture(int16_t state, int16_t id)
{
    if (state < 0 || state >= kStates)
        throw CDAEError(DAEErr::CheckFailed);
    ReleaseState(state);
    // The unsigned compare matches id -1 as 65535. Such an id only clears the state and may drop
    // an empty manager.
    if (uint16_t(id) != 65535) {
        CCachedPictureManager* cache = CCachedPictureManager::Get();
        pictures_[state] = cache->Acquire(id);
        // The companion id is id plus 10000 in 16 bits, e.g. 128 gives 10128. A missing companion
        // is cached as an entry without a picture, like any id.
        companions_[state] = cache->Acquire(int16_t(id + 10000));
    } else {
        CCachedPictureManager::DropWhenEmpty();
    }
    Invalidate();
}

int16_t CPictureView::GetPictureID(int16_t state)
{
    if (state < 0 || state >= kStates || !pictures_[state])
        return -1;
    return pictures_[state]->GetID();
}

CCachedPicture* CPictureView::GetCurrentPicture()
{
    // Disabled takes precedence over clicked, and clicked over normal. A state without a picture
    // falls back to normal, which may itself be null.
    if (!IsEnabled() && pictures_[kDisabled])
        return pictures_[kDisabled];
    if (IsHilited() && pictures_[kClicked])
        return pictures_[kClicked];
    return pictures_[kNormal];
}

void CPictureView::SetHilite(bool flag)
{
    const bool changed = flag != IsHilited();
    CCustomView::SetHilite(flag);
    // Redraws at once only on a real change, and only while the view has a port.
    if (changed && port_)
        Update(nullptr);
}

void CPictureView::SetEnabled(bool flag)
{
    const bool changed = flag != IsEnabled();
    CCustomView::SetEnabled(flag);
    if (changed && port_)
        Update(nullptr);
}

void CPictureView::DrawContent(const Rect* rect)
{
    CCustomView::DrawContent(rect);
    CCachedPicture* picture = GetCurrentPicture();
    if (!picture)
        return;
    picture->Draw(&rect_);
    // The companion lies over its picture.
    for (int16_t state = 0; state < kStates; ++state)
        if (pictures_[state] == picture && companions_[state])
            companions_[state]->Draw(&rect_);
}

void CPictureView::InitFromDescription(CDescriptionParser& parser)
{
    CCustomView::InitFromDescription(parser);
    const SDescriptionNode* group = parser.NextGroup();
    if (!group)
        throw CDAEError(DAEErr::NullOrZero);
    const SDescriptionNode* node = group->group;
    if (!node)
        throw CDAEError(DAEErr::CheckFailed);
    while (node) {
        // Each entry is a state word (value 9 to 11) that must be followed by another node.
        if (node->kind != SDescriptionNode::kWord || node->value < 9 || node->value > 11 || !node->next)
            throw CDAEError(DAEErr::CheckFailed);
        const int16_t state = int16_t(node->value - 9);   // "normal", "clicked", "disabled"
        node = node->next;
        // A string in place of an id is accepted and skipped, leaving that state as it was.
        if (node->kind == SDescriptionNode::kInteger)
            SetPicture(state, int16_t(node->value));
        else if (node->kind != SDescriptionNode::kString)
            throw CDAEError(DAEErr::CheckFailed);
        node = node->next;
    }
}

// ---- CMacControlView ----

CMacControlView::~CMacControlView()
{
    DisposeSystemControl();
}

void CMacControlView::DisposeSystemControl()
{
    DisposeControl(control_);
    control_ = nullptr;
    // Reference 0 is never registered, so only a registered view is erased.
    if (reference_ != 0)
        controlViews.erase(reference_);
    reference_ = 0;
}

CMacControlView* CMacControlView::FromControl(ControlRef control)
{
    if (!control)
        return nullptr;
    auto found = controlViews.find(GetControlReference(control));
    // The registered view must still own this very control, so a stale or foreign reference gives
    // null.
    return found != controlViews.end() && found->second->control_ == control ? found->second : nullptr;
}

int16_t CMacControlView::GetProcID()
{
    throw CDAEError(DAEErr::CheckFailed);
}

void CMacControlView::CreateControl()
{
    unsigned char title[256];
    title[0] = uint8_t(std::min<size_t>(title_.size(), 255));
    std::copy_n(title_.data(), title[0], title + 1);
    // Asked before anything is created, so a view without a control kind throws before it is
    // registered.
    const int16_t procID = GetProcID();
    // Skips references still in use, e.g. after wrapping past INT32_MAX.
    do
        lastReference = lastReference == INT32_MAX ? 1 : lastReference + 1;
    while (controlViews.count(lastReference) != 0);
    // Created invisible; DrawContent shows it on the first draw.
    control_ = NewControl(GetWindowFromPort(port_), &rect_, title, false, value_, minimum_, maximum_, procID,
                          lastReference);
    // A failed creation registers nothing and leaves reference_ at 0.
    if (control_) {
        reference_ = lastReference;
        controlViews[reference_] = this;
    }
}

void CMacControlView::SetPort(GrafPtr port)
{
    // The base port is set first because CreateControl needs port_ to find the window.
    if (port && !control_) {
        CCustomView::SetPort(port);
        CreateControl();
        firstDraw_ = true;
        return;
    }
    // With no port the control is disposed before the port changes, since it was created in that
    // port's window.
    if (!port)
        DisposeSystemControl();
    CCustomView::SetPort(port);
}

void CMacControlView::OffsetBy(int16_t dh, int16_t dv)
{
    CCustomView::OffsetBy(dh, dv);
    // MoveControl takes the new top-left, which keeps the control on the view rect.
    if (control_)
        MoveControl(control_, rect_.left, rect_.top);
}

void CMacControlView::DrawContent(const Rect* rect)
{
    CCustomView::DrawContent(rect);
    if (!control_)
        return;
    if (firstDraw_) {
        firstDraw_ = false;
        ShowControl(control_);
    } else {
        Draw1Control(control_);
    }
}

void CMacControlView::HandleEvent(const EventRecord* event)
{
    if (!control_ || !event)
        return;
    CFocusGuard focus(*this, nullptr);
    // The system's check boxes and radio buttons change no value of their own: their owner
    // flips it, or a click would leave the box as it was.
    if (TrackControl(control_, event->where, nullptr) != 0 && GetProcID() != pushButProc) {
        // TrackControl gives 0 when the mouse is released off the control, and then the value
        // stays as it was.
        value_ = GetControlValue(control_) != 0 ? 0 : 1;
        SetControlValue(control_, value_);
    }
}

void CMacControlView::InitFromDescription(CDescriptionParser& parser)
{
    CCustomView::InitFromDescription(parser);
    const SDescriptionNode* node = parser.NextGroupStartingWith(SDescriptionNode::kString);
    // The string node is length-prefixed: its first byte is the length.
    title_.assign(reinterpret_cast<const char*>(node->string + 1), node->string[0]);
    int16_t* numbers[3] = {&minimum_, &maximum_, &value_};
    for (int16_t* number : numbers) {
        node = node->next;
        if (!node || node->kind != SDescriptionNode::kInteger)
            throw CDAEError(DAEErr::CheckFailed);
        *number = int16_t(node->value);
    }
    // Exactly three integers must follow the title.
    if (node->next)
        throw CDAEError(DAEErr::CheckFailed);
}

void CResControlView::CreateControl()
{
    // 65535 means no resource id was set, e.g. for an item with fewer than two bytes of data.
    if (resourceID_ == 65535)
        throw CDAEError(DAEErr::CheckFailed);
    {
        // The resource scope covers only the resource lookup, not the move that follows.
        CPluginResourceScope scope;
        control_ = GetNewControl(int16_t(resourceID_), GetWindowFromPort(port_));
    }
    if (!control_)
        return;
    // The control goes to the view's top-left wherever its resource placed it (MoveControl
    // takes the new top-left), so that the item's rect decides where it shows; the view then
    // takes the control's size.
    MoveControl(control_, rect_.left, rect_.top);
    GetControlBounds(control_, &rect_);
}

std::unique_ptr<CPlugInView> CreateControlViewOfItem(const SDialogItem& item)
{
    const std::string text(reinterpret_cast<const char*>(item.data), item.dataLength);
    std::unique_ptr<CMacControlView> view;
    // Only the two low bits of the type choose the kind. Any value that names none of the three
    // simple controls gives a resource control.
    switch (item.type & 3) {
    case kButtonControlItem: view = std::make_unique<CButtonView>(); break;
    case kCheckBoxControlItem: view = std::make_unique<CCheckBoxView>(); break;
    case kRadioButtonControlItem: view = std::make_unique<CRadioButtonView>(); break;
    default: {
        auto resource = std::make_unique<CResControlView>();
        if (item.dataLength >= 2)
            resource->SetControlResourceID(int16_t(uint16_t((item.data[0] << 8) | item.data[1])));
        return resource;
    }
    }
    view->SetTitle(text);
    return view;
}
