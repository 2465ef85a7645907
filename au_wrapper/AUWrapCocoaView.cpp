// The editor's view factory and view classes (AUWrapCocoaView.h), and the component's view
// operations: createView, dropView and the plug-in's window resizing.

#include "AUWrapCocoaView.h"

#include "AUWrapComponent.h"
#include "AUWrapException.h"
#include "AUWrapViewParent.h"
#include "AudioUnitRecords.h"
#include "ClassRegistry.h"
#include "ComponentManager.h"
#include "HeadlessView.h"
#include "Message.h"

#include <cctype>
#include <cmath>
#include <memory>

namespace objc = platform::objc;
using objc::Object;
using objc::RuntimeClass;
using objc::Selector;
using platform::component::ViewSize;
using Rect = platform::draw::Rect;

namespace auwrap {

namespace {

constexpr const char* kFactoryBaseName = "AUWrapCocoaViewFactory";
constexpr const char* kViewBaseName = "AUWrapCocoaView";
constexpr const char* kWrapperIvar = "wrapper";
constexpr const char* kParentIvar = "_parent";

// Holds the two classes that were made and whether making them has been tried. At static teardown
// its destructor disposes of the view class before the factory class.
struct Classes {
    explicit Classes(objc::ClassRegistry& registry) : registry(registry) {}
    ~Classes()
    {
        if (made.view)
            registry.disposeClassPair(made.view);
        if (made.factory)
            registry.disposeClassPair(made.factory);
    }
    objc::ClassRegistry& registry;
    ViewClasses made;
    bool tried = false;
};

Classes& classes()
{
    // The registry is made first, so that it outlives the classes made in it.
    objc::ClassRegistry& registry = objc::processRegistry();
    // A function-local static: built on the first call, and the same instance on every later call.
    static Classes held(registry);
    return held;
}

// False for a null view, for classes not yet made, or for an instance of any other class.
// Subclasses of the view class count as views.
bool isView(const Object* view)
{
    const RuntimeClass* viewClass = classes().made.view;
    return view != nullptr && viewClass != nullptr && view->getClass()->isSubclassOf(viewClass);
}

// Expects an instance whose class declares an ivar of that name. Callers either check isView first
// or are methods of the view class itself.
void* ivarOf(const Object* view, const char* name)
{
    return view->getIvar(view->getClass()->getInstanceVariable(name));
}

ViewParent* parentOf(const Object* view)
{
    return isView(view) ? static_cast<ViewParent*>(ivarOf(view, kParentIvar)) : nullptr;
}

objc::Super superOfView(Object* self)
{
    return objc::Super{self, classes().made.view->superclass()};
}

// Factory --------------------------------------------------------------------------------------

uint32_t factoryInterfaceVersion(Object*, const Selector&)
{
    return 0;
}

const char* factoryDescription(Object*, const Selector&)
{
    return "Editor";
}

// Returns nil both when the unit's storage holds no component and when createView throws, so no
// exception crosses into the host's message call. The requested size is ignored, because the view
// always takes the editor's size.
Object* factoryView(Object*, const Selector&, void* unit, ViewSize)
{
    auto* component = static_cast<AUWrapComponent*>(platform::component::componentInstanceStorage(unit));
    if (component == nullptr)
        return nullptr;
    try {
        return component->createView();
    } catch (...) {
        return nullptr;
    }
}

// View -----------------------------------------------------------------------------------------

Object* viewInit(Object* self, const Selector&, Rect frame, void* component)
{
    // The superclass initializer runs first. Ivars are only set on a non-nil result.
    Object* made = objc::sendSuper<Object*(Rect)>(superOfView(self), "initWithFrame:", frame);
    if (made == nullptr)
        return nullptr;
    made->setIvar(made->getClass()->getInstanceVariable(kWrapperIvar), component);
    // The parent is sized to the frame rounded to whole pixels, so 400.6 by 300.4 gives 401 by
    // 300. Its ownership then passes to the ivar, and viewDealloc deletes it.
    std::unique_ptr<ViewParent> parent = makeViewParent(int(std::lround(frame.width)), int(std::lround(frame.height)));
    made->setIvar(made->getClass()->getInstanceVariable(kParentIvar), parent.release());
    return made;
}

void* viewWrapper(Object* self, const Selector&)
{
    return ivarOf(self, kWrapperIvar);
}

void* viewParentHandle(Object* self, const Selector&)
{
    const ViewParent* parent = parentOf(self);
    return parent != nullptr ? parent->handle() : nullptr;
}

Rect viewFrameOf(Object* self, const Selector&)
{
    return platform::headless::viewFrame(self);
}

uint32_t viewNativeWindow(Object* self, const Selector&)
{
    const ViewParent* parent = parentOf(self);
    return parent != nullptr ? parent->nativeWindow() : 0;
}

void viewDetach(Object* self, const Selector&)
{
    // Once the wrapper ivar is null, dealloc skips dropView, so an old view cannot close the
    // editor of a newer one.
    self->setIvar(self->getClass()->getInstanceVariable(kWrapperIvar), nullptr);
}

void viewDealloc(Object* self, const Selector&)
{
    // Only a view still attached reaches dropView. It detaches itself first, so the component is
    // dropped only once.
    if (auto* component = static_cast<AUWrapComponent*>(ivarOf(self, kWrapperIvar))) {
        viewDetach(self, Selector());
        component->dropView();
    }
    // The editor has left the parent: it goes now (on X11 its window is destroyed here).
    const objc::Ivar* parentIvar = self->getClass()->getInstanceVariable(kParentIvar);
    delete static_cast<ViewParent*>(self->getIvar(parentIvar));
    self->setIvar(parentIvar, nullptr);
    // The superclass dealloc runs last, after both ivars have been handled.
    objc::sendSuper<void()>(superOfView(self), "dealloc");
}

std::string classSuffix(const std::string& bundleIdentifier)
{
    std::string suffix = "_";
    // An empty identifier is replaced by "bundle". Each character that is not a letter, digit or
    // '_' becomes '_', so "a.b-c" gives "_a_b_c".
    for (char c : bundleIdentifier.empty() ? std::string("bundle") : bundleIdentifier)
        suffix += (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : '_';
    return suffix;
}

RuntimeClass* makeClass(objc::ClassRegistry& registry, RuntimeClass* superclass, const std::string& baseName)
{
    std::string name = baseName;
    RuntimeClass* cls = nullptr;
    // Tries the base name, then the base name followed by "_1" up to "_998". A name is used only
    // if no class of that name exists and allocation succeeds. After 999 tries the result is null.
    for (int n = 1; cls == nullptr && n < 1000; ++n) {
        if (registry.lookUpClass(name) == nullptr)
            cls = registry.allocateClassPair(superclass, name, 0);
        if (cls == nullptr)
            name = baseName + "_" + std::to_string(n);
    }
    return cls;
}

} // namespace

const ViewClasses& viewClasses(const std::string& bundleIdentifier)
{
    Classes& held = classes();
    // tried is set before any work is done, so a failed attempt is not repeated. Only the bundle
    // identifier of the first call ever shapes the names.
    if (held.tried)
        return held.made;
    held.tried = true;
    objc::ClassRegistry& registry = held.registry;
    platform::headless::registerViewClasses(registry);
    RuntimeClass* viewBase = registry.lookUpClass("NSView");
    // The view class must belong to this same registry. Otherwise nothing is made and both classes
    // stay null.
    if (viewBase == nullptr || &viewBase->registry() != &registry)
        return held.made;
    const std::string suffix = classSuffix(bundleIdentifier);

    RuntimeClass* factory = makeClass(registry, registry.rootClass(), kFactoryBaseName + suffix);
    RuntimeClass* view = makeClass(registry, viewBase, kViewBaseName + suffix);
    // Disposes of whichever class was made, so that either both classes exist or neither does.
    if (factory == nullptr || view == nullptr) {
        for (RuntimeClass* cls : {factory, view})
            if (cls != nullptr)
                registry.disposeClassPair(cls);
        return held.made;
    }
    factory->addMethod("interfaceVersion", &factoryInterfaceVersion);
    factory->addMethod("description", &factoryDescription);
    factory->addMethod("uiViewForAudioUnit:withSize:", &factoryView);
    registry.registerClassPair(factory);

    // All ivars and methods are added before registerClassPair.
    view->addIvar(kWrapperIvar, sizeof(void*), alignof(void*));
    view->addIvar(kParentIvar, sizeof(void*), alignof(void*));
    view->addMethod("initWithFrame:wrapper:", &viewInit);
    view->addMethod("wrapper", &viewWrapper);
    view->addMethod("parentHandle", &viewParentHandle);
    view->addMethod("nativeWindow", &viewNativeWindow);
    view->addMethod("frame", &viewFrameOf);
    view->addMethod("detach", &viewDetach);
    view->addMethod("dealloc", &viewDealloc);
    registry.registerClassPair(view);
    // The classes become visible to isView and parentOf only after both are registered.
    held.made = ViewClasses{factory, view};
    return held.made;
}

AUWrapComponent* componentOf(const Object* view)
{
    return isView(view) ? static_cast<AUWrapComponent*>(ivarOf(view, kWrapperIvar)) : nullptr;
}

} // namespace auwrap

// The component's view operations ---------------------------------------------------------------

Object* AUWrapComponent::createView()
{
    int32_t width = 0;
    int32_t height = 0;
    plugIn_->getEditorDimensions(width, height);
    // A zero or negative size from the plug-in means it has no editor to show.
    if (width <= 0 || height <= 0)
        throw AUWrapException("VST has no editor size");
    const auwrap::ViewClasses& classes = auwrap::viewClasses(bundleIdentifier_);
    if (classes.view == nullptr)
        throw AUWrapException("Could not create editor view");
    // A view still open loses the editor first: it no longer reaches this component, and its
    // later dealloc leaves the new view alone.
    if (view_ != nullptr) {
        objc::send<void()>(view_, "detach");
        view_ = nullptr;
        plugIn_->closeEditor();
    }
    // The new view holds this component as its wrapper, with a frame of the editor's size at the
    // origin.
    Object* view = objc::send<Object*(Rect, void*)>(classes.view->createInstance(), "initWithFrame:wrapper:",
                                                     Rect{0, 0, double(width), double(height)}, static_cast<void*>(this));
    if (view == nullptr)
        throw AUWrapException("Could not create editor view");
    // Set before openEditor so that on failure the release below reaches dealloc with the wrapper
    // still in place. Dealloc then calls dropView, which closes the editor and clears view_.
    view_ = view;
    try {
        plugIn_->openEditor(objc::send<void*()>(view, "parentHandle"));
    } catch (...) {
        // No one would release the view: it goes now, and its dealloc closes the editor.
        view->release();
        throw;
    }
    return view;
}

void AUWrapComponent::dropView()
{
    // Anything closeEditor throws is swallowed, since this runs from the view's dealloc.
    try {
        plugIn_->closeEditor();
    } catch (...) {
    }
    view_ = nullptr;
}

void AUWrapComponent::resizeWindow(VSTPlugIn&, int32_t width, int32_t height)
{
    // Ignored while no view is held, and for a size that is zero or negative.
    if (view_ == nullptr || width <= 0 || height <= 0)
        return;
    // Keeps the view's origin and changes only its size, then resizes the parent to match.
    Rect frame = platform::headless::viewFrame(view_);
    frame.width = width;
    frame.height = height;
    platform::headless::setViewFrame(view_, frame);
    if (auwrap::ViewParent* parent = auwrap::parentOf(view_))
        parent->resize(width, height);
}
