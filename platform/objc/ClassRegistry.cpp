/*
 * Builds classes at run time: a class is allocated in a registry, given instance variables and
 * methods, then registered, after which lookUpClass finds it and no ivar can be added. Methods and
 * ivars are found by walking the superclass chain, and an Object holds its ivars as raw bytes laid
 * out by its class. A registry also searches the registries joined to it, and the process-wide one
 * joins the host's for as long as it exists.
 */
#include "ClassRegistry.h"

#include "Message.h"
#include "ProcessServices.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace objc {

namespace {

bool isSlotSize(std::size_t n)
{
    return n == 1 || n == 2 || n == 4 || n == 8;
}

Object* rootInit(Object* self, const Selector&)
{
    return self;
}

void rootDealloc(Object* self, const Selector&)
{
    disposeInstance(self);
}

} // namespace

// RuntimeClass ------------------------------------------------------------------------------

RuntimeClass::RuntimeClass(ClassRegistry& registry, RuntimeClass* superclass, const std::string& name)
    : registry_(registry), superclass_(superclass), name_(name),
      instanceSize_(superclass ? superclass->instanceSize_ : 0)
{
}

void RuntimeClass::addMethodErased(const Selector& selector, void (*imp)(), const char* signature)
{
    // Assigning replaces any method this class already has for the selector; a superclass's method
    // is shadowed, not changed.
    methods_[selector] = Method{imp, signature};
}

bool RuntimeClass::addIvar(const std::string& name, std::size_t size, std::size_t alignment)
{
    // Refused once registered, for an empty name, a name already used here or in any superclass,
    // or a size or alignment other than 1, 2, 4 or 8.
    if (registered_ || name.empty() || !isSlotSize(size) || !isSlotSize(alignment) || getInstanceVariable(name))
        return false;
    // Rounds the used size up to the alignment: with 5 bytes used and alignment 8, the ivar starts
    // at 8 and an 8-byte one makes the size 16. A subclass starts from its superclass's size, so
    // its ivars follow the inherited ones.
    const std::size_t offset = (instanceSize_ + alignment - 1) / alignment * alignment;
    ivars_.push_back(Ivar{name, offset, size});
    instanceSize_ = offset + size;
    return true;
}

const Ivar* RuntimeClass::getInstanceVariable(const std::string& name) const
{
    for (const RuntimeClass* cls = this; cls; cls = cls->superclass_)
        for (const Ivar& ivar : cls->ivars_)
            if (ivar.name == name)
                return &ivar;
    return nullptr;
}

const Method* RuntimeClass::findMethod(const Selector& selector) const
{
    // The nearest class wins, so a subclass's method overrides its superclass's.
    for (const RuntimeClass* cls = this; cls; cls = cls->superclass_) {
        const auto found = cls->methods_.find(selector);
        if (found != cls->methods_.end())
            return &found->second;
    }
    return nullptr;
}

bool RuntimeClass::isSubclassOf(const RuntimeClass* other) const
{
    // A class counts as a subclass of itself.
    for (const RuntimeClass* cls = this; cls; cls = cls->superclass_)
        if (cls == other)
            return true;
    return false;
}

Object* RuntimeClass::createInstance()
{
    return new Object(this);
}

// Object ------------------------------------------------------------------------------------

Object::Object(RuntimeClass* cls) : class_(cls), slots_(new unsigned char[cls->instanceSize() + 1]())
{
}

void Object::setIvar(const Ivar* ivar, void* value)
{
    // Only pointer-sized ivars that fit inside this object's slots are written; anything else,
    // null included, is ignored, and getIvar answers null in the same cases.
    if (ivar && ivar->size == sizeof(void*) && ivar->offset + ivar->size <= class_->instanceSize())
        std::memcpy(slots_.get() + ivar->offset, &value, sizeof value);
}

void* Object::getIvar(const Ivar* ivar) const
{
    void* value = nullptr;
    if (ivar && ivar->size == sizeof(void*) && ivar->offset + ivar->size <= class_->instanceSize())
        std::memcpy(&value, slots_.get() + ivar->offset, sizeof value);
    return value;
}

void Object::release()
{
    // Only the release that takes the count to zero or below goes on to destroy the object.
    if (--references_ > 0)
        return;
    // A class without dealloc is freed directly; the root class's dealloc calls disposeInstance.
    if (class_->respondsTo("dealloc"))
        send<void()>(this, "dealloc");
    else
        disposeInstance(this);
}

void disposeInstance(Object* object)
{
    delete object;
}

// ClassRegistry -----------------------------------------------------------------------------

ClassRegistry::ClassRegistry()
{
    root_ = allocateClassPair(nullptr, "NSObject", 0);
    root_->addMethod("init", &rootInit);
    root_->addMethod("dealloc", &rootDealloc);
    registerClassPair(root_);
}

ClassRegistry::~ClassRegistry() = default;

RuntimeClass* ClassRegistry::lookUpClass(const std::string& name) const
{
    const auto found = classes_.find(name);
    // A class of this registry that is not yet registered hides any joined registry's class of the
    // same name.
    if (found != classes_.end())
        return found->second->registered_ ? found->second.get() : nullptr;
    // Joined registries are tried in the order they joined, each searching its own joined ones in
    // turn.
    for (const ClassRegistry* other : joined_)
        if (RuntimeClass* cls = other->lookUpClass(name))
            return cls;
    return nullptr;
}

void ClassRegistry::join(ClassRegistry* other)
{
    if (other && other != this && std::find(joined_.begin(), joined_.end(), other) == joined_.end())
        joined_.push_back(other);
}

void ClassRegistry::leave(ClassRegistry* other)
{
    joined_.erase(std::remove(joined_.begin(), joined_.end(), other), joined_.end());
}

// Built from the sizes of the four records, and passed along when joining the host's registry.
std::uint32_t ClassRegistry::layoutStamp()
{
    // Version 1 of the records, and their sizes.
    return (1u << 24) ^ std::uint32_t(sizeof(ClassRegistry) << 16) ^ std::uint32_t(sizeof(RuntimeClass) << 8) ^
           std::uint32_t(sizeof(Object)) ^ std::uint32_t(sizeof(Method) << 4);
}

RuntimeClass* ClassRegistry::allocateClassPair(RuntimeClass* superclass, const std::string& name, std::size_t extraBytes)
{
    // Refused for a nonzero extraBytes, an empty name, or a name already allocated here,
    // registered or not.
    if (name.empty() || extraBytes != 0 || classes_.count(name))
        return nullptr;
    // The superclass must belong to this registry and already be registered.
    if (superclass && (&superclass->registry_ != this || !superclass->registered_))
        return nullptr;
    auto cls = std::unique_ptr<RuntimeClass>(new RuntimeClass(*this, superclass, name));
    RuntimeClass* made = cls.get();
    classes_.emplace(name, std::move(cls));
    return made;
}

void ClassRegistry::registerClassPair(RuntimeClass* cls)
{
    if (cls && &cls->registry_ == this)
        cls->registered_ = true;
}

bool ClassRegistry::disposeClassPair(RuntimeClass* cls)
{
    if (!cls || &cls->registry_ != this)
        return false;
    // A class that is still some class's superclass cannot be disposed.
    for (const auto& entry : classes_)
        if (entry.second->superclass_ == cls)
            return false;
    const auto found = classes_.find(cls->name_);
    if (found == classes_.end() || found->second.get() != cls)
        return false;
    if (cls == root_)
        root_ = nullptr;
    classes_.erase(found);
    return true;
}

namespace {

// This copy's registry, and its membership in the host's while this copy is loaded.
struct ProcessRegistry {
    ProcessRegistry()
    {
        const RdxProcessServices* host = services::hostServices();
        // Joins only when the host offers both calls, so the destructor always has leave to call.
        if (RDX_HOST_SERVICE(host, joinClassRegistry) && RDX_HOST_SERVICE(host, leaveClassRegistry))
            joined = host->joinClassRegistry(&registry, ClassRegistry::layoutStamp()) != 0;
    }
    ~ProcessRegistry()
    {
        if (joined)
            services::hostServices()->leaveClassRegistry(&registry);
    }
    ClassRegistry registry;
    bool joined = false;
};

} // namespace

ClassRegistry& processRegistry()
{
    // Built on the first call and destroyed at exit or unload, when it leaves the host's registry.
    static ProcessRegistry process;
    return process.registry;
}

// Messages ----------------------------------------------------------------------------------

void unrecognizedSelector(const RuntimeClass* start, const Selector& selector, bool otherSignature)
{
    std::fprintf(stderr, "objc: %s: selector \"%s\" %s\n", start->name().c_str(), selector.c_str(),
                 otherSignature ? "sent with another signature than its method's" : "not recognised");
    // Never returns: the message goes to stderr and the process aborts.
    std::abort();
}

} // namespace objc
} // namespace platform
