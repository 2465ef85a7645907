#pragma once

#include <string>

namespace platform {
namespace objc {
class Object;
class RuntimeClass;
} // namespace objc
} // namespace platform

class AUWrapComponent;

// The editor's classes in the process's class run time (platform/objc):
//
//   "AUWrapCocoaViewFactory_<suffix>"  under "NSObject": the host's view factory.
//       "interfaceVersion"               uint32_t()  0
//       "description"                    const char*()  "Editor"
//       "uiViewForAudioUnit:withSize:"   Object*(void* unit, ViewSize)  the view createView made
//                                        for the unit (one reference, the caller's); nil when the
//                                        unit is not ours or the editor does not open
//   "AUWrapCocoaView_<suffix>"  under "NSView" (the back-end's view class): the view the plug-in's
//                                        editor opens in; instance variables "wrapper" (the
//                                        component, not owned) and "_parent" (what the editor
//                                        opens in, owned).
//       "initWithFrame:wrapper:"         Object*(Rect, void* component)
//       "wrapper"                        void*()  the component; null once detached
//       "parentHandle"                   void*()  the parent the editor opened in
//       "frame"                          Rect()  its place and size
//       "nativeWindow"                   uint32_t()  the X11 window a host reparents into its
//                                        own and maps (0 on the headless back-end)
//       "detach"                         void()  forgets the component
//       "dealloc"                        the component's dropView while one is held, then the
//                                        parent is destroyed (the editor has closed by then)
//
// The suffix comes from the bundle's identifier (letters, digits and '_'; others become '_'), so
// that wrappers of other bundles in the process keep classes of their own; "_1", "_2" ... follow
// a name already taken. Made on first use, disposed of when the image is unloaded (views the host
// still holds must be released first). Main thread only.
namespace auwrap {

struct ViewClasses {
    platform::objc::RuntimeClass* factory = nullptr;
    platform::objc::RuntimeClass* view = nullptr;
};

// The classes of this image, made on the first call with that bundle identifier.
const ViewClasses& viewClasses(const std::string& bundleIdentifier);

// The component that made view, null once detached or for another class's instance.
AUWrapComponent* componentOf(const platform::objc::Object* view);

} // namespace auwrap
