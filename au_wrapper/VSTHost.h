#pragma once

#include <cstdint>

class VSTPlugIn;
struct VstTimeInfo;

// What a VSTPlugIn asks of whoever hosts it: the plug-in's requests through the host callback,
// passed on with the VSTPlugIn they came through. The Audio Unit component implements it.
// Called on the thread the plug-in calls back on: the main thread for edits and the editor,
// the audio thread for getTimeInfo.
class VSTHost {
public:
    virtual void getVendor(VSTPlugIn& plugIn, char* text) = 0;    // text: room for 64 bytes
    virtual void getProduct(VSTPlugIn& plugIn, char* text) = 0;   // text: room for 64 bytes
    virtual int32_t getVersion(VSTPlugIn& plugIn) = 0;
    virtual bool canDo(VSTPlugIn& plugIn, const char* text) = 0;
    virtual VstTimeInfo* getTimeInfo(VSTPlugIn& plugIn, int32_t flags) = 0;
    virtual void beginEdit(VSTPlugIn& plugIn, int32_t index) = 0;
    virtual void automate(VSTPlugIn& plugIn, int32_t index, float value) = 0;
    virtual void endEdit(VSTPlugIn& plugIn, int32_t index) = 0;
    virtual bool isIOPinConnected(VSTPlugIn& plugIn, bool isInput, int32_t index) = 0;
    virtual void idle(VSTPlugIn& plugIn) = 0;
    virtual void updateDisplay(VSTPlugIn& plugIn) = 0;
    virtual void resizeWindow(VSTPlugIn& plugIn, int32_t width, int32_t height) = 0;
    virtual ~VSTHost();
};
