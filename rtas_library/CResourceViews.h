#pragma once

#include "CCustomView.h"

#include <memory>
#include <string>
#include <vector>

class CDescriptionParser;

// An 'ICON' (32 x 32, one bit) of the plug-in's resource file, drawn into the view rect.
class CIconView : public CCustomView {
public:
    ~CIconView() override;
    // Loads the icon when the id changes; -1 (or a missing icon) leaves the view empty.
    void SetIcon(int32_t id);
    int32_t GetIconID() const { return iconID_; }
    bool HasIcon() const { return icon_ != nullptr; }
    void DrawContent(const Rect* rect) override;

private:
    int32_t iconID_ = -1;
    Handle icon_ = nullptr;
};

// A picture ('PICT') shared by every picture view that shows it, counted by its users.
class CCachedPicture {
public:
    CCachedPicture() = default;
    virtual ~CCachedPicture();
    CCachedPicture(const CCachedPicture&) = delete;
    CCachedPicture& operator=(const CCachedPicture&) = delete;
    virtual void Draw(const Rect* rect);
    // Loads 'PICT' id (detached); a missing one leaves no picture and id -1.
    void Load(int16_t id);
    int16_t GetID() const { return id_; }
    int16_t GetUseCount() const { return useCount_; }
    bool HasPicture() const { return picture_ != nullptr; }

private:
    friend class CCachedPictureManager;
    Handle picture_ = nullptr;
    int16_t id_ = -1;
    int16_t useCount_ = 0;
    int16_t requestedID_ = -1;
};

// The plug-in's picture cache: made by the first picture view, deleted when the last picture
// view gives its pictures back.
class CCachedPictureManager {
public:
    virtual ~CCachedPictureManager();
    // The cached picture of that id with one more user, loaded when new.
    virtual CCachedPicture* Acquire(int16_t id);
    // One user less; at none the picture goes.
    virtual void Release(CCachedPicture* picture);
    virtual int32_t Count();

    // The plug-in's manager, made on demand; null when none exists.
    static CCachedPictureManager* Get();
    static CCachedPictureManager* Existing();
    // Deletes the manager when it holds no picture.
    static void DropWhenEmpty();

private:
    std::vector<CCachedPicture*> pictures_;
};

// Up to three pictures (normal, clicked, disabled), each with a companion of id + 10000 drawn
// over it, from the picture cache.
class CPictureView : public CCustomView {
public:
    enum : int16_t { kNormal = 0, kClicked = 1, kDisabled = 2, kStates = 3 };
    ~CPictureView() override;
    // state below 3 (-7400); id 65535 lets the state's pictures go.
    virtual void SetPicture(int16_t state, int16_t id);
    virtual int16_t GetPictureID(int16_t state);
    virtual CCachedPicture* GetCurrentPicture();

    void SetHilite(bool flag) override;
    void SetEnabled(bool flag) override;
    void DrawContent(const Rect* rect) override;
    // After the custom view's group, a non-empty group of state words, each followed by a
    // picture id (or a string, ignored).
    void InitFromDescription(CDescriptionParser& parser) override;

    CCachedPicture* GetPicture(int16_t state) const { return pictures_[state]; }

private:
    void ReleaseState(int16_t state);

    CCachedPicture* pictures_[kStates] = {};
    CCachedPicture* companions_[kStates] = {};
};

struct SDialogItem;

// A view around one of the system's simple controls, which exists while the view has a port.
class CMacControlView : public CCustomView {
public:
    ~CMacControlView() override;
    // The control kind; the base has none (-7400).
    virtual int16_t GetProcID();
    virtual void CreateControl();

    void SetTitle(const std::string& title) { title_ = title; }
    void SetPort(GrafPtr port) override;
    void OffsetBy(int16_t dh, int16_t dv) override;
    void DrawContent(const Rect* rect) override;
    void HandleEvent(const EventRecord* event) override;
    // After the custom view's group, a group of the title, minimum, maximum and value.
    void InitFromDescription(CDescriptionParser& parser) override;

    ControlRef GetControl() const { return control_; }
    int16_t GetControlValueOfView() const { return value_; }
    // The view whose system control this is, found by the control's reference, or null. The
    // reference holds 32 bits, too few for the view's address: it is a key of a process-wide
    // table of the views with a control.
    static CMacControlView* FromControl(ControlRef control);

protected:
    // Disposes the system control and forgets its reference.
    void DisposeSystemControl();

    ControlRef control_ = nullptr;
    int32_t reference_ = 0;
    std::string title_;
    int16_t minimum_ = 0;
    int16_t maximum_ = 1;
    int16_t value_ = 0;
    bool firstDraw_ = true;
};

class CButtonView : public CMacControlView {
public:
    int16_t GetProcID() override { return pushButProc; }
};
class CCheckBoxView : public CMacControlView {
public:
    int16_t GetProcID() override { return checkBoxProc; }
};
class CRadioButtonView : public CMacControlView {
public:
    int16_t GetProcID() override { return radioButProc; }
};
// A control from a 'CNTL' resource, placed at the view's top-left; the view takes its bounds.
class CResControlView : public CMacControlView {
public:
    void SetControlResourceID(int16_t id) { resourceID_ = id; }
    void CreateControl() override;

private:
    uint16_t resourceID_ = 65535;
};

// The view of a control item whose text is no description: a button, check box or radio button
// titled with the text, or a control resource named by the first 16 bits of the data.
std::unique_ptr<CPlugInView> CreateControlViewOfItem(const SDialogItem& item);
