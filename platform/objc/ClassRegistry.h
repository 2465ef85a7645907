#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

// A small class run time of our own: classes made and registered while the program runs, each
// with a superclass, a table of methods by selector and pointer-sized instance variables, and
// instances that are reference counted and sent messages (Message.h). It stands in for the
// platform's object run time that the GUI layer was written against: the layer's view class is
// generated into a registry at load time, and every native event reaches the frame as a
// message to an instance of it.
//
// Main (GUI) thread only; nothing here locks.
namespace platform {
namespace objc {

class Object;
class RuntimeClass;
class ClassRegistry;

// A message name such as "mouseDown:" or "initWithFrame:andSize:".
using Selector = std::string;

// One instance variable: a slot of `size` bytes at `offset` inside every instance.
struct Ivar {
    std::string name;
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The identity of a C++ signature as text the compiler writes for it, so that classes and
// senders in different images (each with its own copy of this code and its own type records)
// agree on it without run-time type information.
template <class Imp>
const char* signatureOf()
{
    return __PRETTY_FUNCTION__;
}

inline bool sameSignature(const char* a, const char* b)
{
    return a == b || std::strcmp(a, b) == 0;
}

// A method as the class holds it: the implementation with its C++ signature erased, and that
// signature's identity, which every send checks before it calls.
struct Method {
    void (*imp)() = nullptr;
    const char* signature = "";
};

// A class of the run time. Made by ClassRegistry::allocateClassPair; its methods may be added
// at any time, its instance variables only until it is registered.
class RuntimeClass {
public:
    RuntimeClass(const RuntimeClass&) = delete;
    RuntimeClass& operator=(const RuntimeClass&) = delete;

    const std::string& name() const { return name_; }
    RuntimeClass* superclass() const { return superclass_; }
    bool isRegistered() const { return registered_; }
    ClassRegistry& registry() const { return registry_; }

    // imp answers the selector for this class and its subclasses, replacing a method of the
    // same selector added to this class before. Implementations take the receiver and the
    // selector first, as the messages that reach them.
    template <class R, class... A>
    void addMethod(const Selector& selector, R (*imp)(Object*, const Selector&, A...))
    {
        addMethodErased(selector, reinterpret_cast<void (*)()>(imp), signatureOf<decltype(imp)>());
    }

    // A slot of size bytes (a power of two up to 8) aligned to alignment (likewise). False when
    // the class is registered already, the name is taken here or by a superclass, or the size or
    // alignment is not one of those.
    bool addIvar(const std::string& name, std::size_t size, std::size_t alignment);
    // Searches this class, then each superclass; null when none has it.
    const Ivar* getInstanceVariable(const std::string& name) const;
    // This class's slots and its superclasses', in bytes.
    std::size_t instanceSize() const { return instanceSize_; }

    // The method the selector reaches from this class: its own, else a superclass's.
    const Method* findMethod(const Selector& selector) const;
    bool respondsTo(const Selector& selector) const { return findMethod(selector) != nullptr; }
    bool isSubclassOf(const RuntimeClass* other) const;

    // A new instance with every slot zero and one reference for the caller (the run time's
    // "alloc"). Instances of a class must be gone before the class is disposed of.
    Object* createInstance();

private:
    friend class ClassRegistry;
    RuntimeClass(ClassRegistry& registry, RuntimeClass* superclass, const std::string& name);
    void addMethodErased(const Selector& selector, void (*imp)(), const char* signature);

    ClassRegistry& registry_;
    RuntimeClass* superclass_;
    std::string name_;
    bool registered_ = false;
    std::size_t instanceSize_ = 0;
    std::vector<Ivar> ivars_;
    std::map<Selector, Method> methods_;
};

// An instance: its class, a reference count and the bytes of its instance variables.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    RuntimeClass* getClass() const { return class_; }

    // Pointer-sized slots only, as the run time's object_setIvar and object_getIvar; a slot of
    // another size, or ivar null, is left alone and reads as null.
    void setIvar(const Ivar* ivar, void* value);
    void* getIvar(const Ivar* ivar) const;

    void retain() { ++references_; }
    // The release that drops the last reference sends "dealloc", whose root implementation
    // frees the instance.
    void release();
    long retainCount() const { return references_; }

private:
    friend class RuntimeClass;
    friend void disposeInstance(Object* object);
    explicit Object(RuntimeClass* cls);
    ~Object() = default;

    RuntimeClass* class_;
    long references_ = 1;
    std::unique_ptr<unsigned char[]> slots_;
};

// Frees an instance without sending anything: the root class's "dealloc".
void disposeInstance(Object* object);

// The classes of one program. A fresh registry holds the root class "NSObject" ("init" answers
// the receiver, "dealloc" frees it). The process has one (processRegistry); tests make their own.
//
// A shared object that hides its symbols carries its own copy of this code and its own process
// registry. When the host program offers the process's registry (platform/services), the
// object's registry joins it while the object is loaded: the host then finds the object's
// classes by name (its own first, then the joined registries', in the order they joined), as a
// host finds a plug-in's classes in the one run time of the process. Classes never derive from
// a class of another registry; instances and messages cross as they are.
class ClassRegistry {
public:
    ClassRegistry();
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // A registered class of that name; null when there is none (a class allocated and not yet
    // registered is not found either).
    RuntimeClass* lookUpClass(const std::string& name) const;
    // A new class under name with superclass (null for a new root), to be filled and then
    // registered. Null when the name is empty or taken, registered or not, or when superclass
    // belongs to another registry or is not registered. extraBytes is accepted for the run
    // time's signature and must be 0.
    RuntimeClass* allocateClassPair(RuntimeClass* superclass, const std::string& name, std::size_t extraBytes);
    // Makes an allocated class visible to lookUpClass. Registering twice does nothing.
    void registerClassPair(RuntimeClass* cls);
    // Removes the class and frees it. The caller makes sure that no instance and no subclass of
    // it is left; a class with a registered subclass is refused (false).
    bool disposeClassPair(RuntimeClass* cls);

    RuntimeClass* rootClass() const { return root_; }

    // Makes other's classes visible to this registry's lookUpClass until it leaves; joining
    // twice, or joining itself, does nothing.
    void join(ClassRegistry* other);
    void leave(ClassRegistry* other);

    // The layout of this code's records: a registry of another build, whose records could be laid
    // out otherwise, does not join.
    static std::uint32_t layoutStamp();

private:
    std::map<std::string, std::unique_ptr<RuntimeClass>> classes_;
    RuntimeClass* root_ = nullptr;
    std::vector<ClassRegistry*> joined_;
};

// The process's registry, made on first use and kept until exit (in a shared object: until it
// is unloaded); it joins the host program's registry when the host offers one.
ClassRegistry& processRegistry();

} // namespace objc
} // namespace platform
