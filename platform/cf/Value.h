#pragma once

#include <atomic>
#include <cstdint>

// Reference-counted values in the manner the Audio Unit wrapper and its hosts exchange them:
// strings, numbers, booleans, data, arrays, dictionaries, file URLs and bundles.
//
// Values cross between programs that each link their own copy of this library (the wrapper's
// shared object with hidden symbols, the host beside it): a host may release a string or a
// dictionary that the wrapper made, even after the wrapper's shared object is unloaded. So a
// value's layout, its type number and its release depend on nothing but this source: no virtual
// functions, no RTTI, no table of the library reached through a value. Release looks at the type
// number and frees with the releasing copy's code; both copies allocate through the C++ runtime.
// Bundle values are the exception: they stay in the copy that made them (see Bundle.h).
//
// Reference counts are atomic, so any thread may retain and release. A value is immutable once
// shared, except for mutable dictionaries, which the caller guards.
namespace platform {
namespace cf {

// Fixed numbers: both copies of the library must agree on them.
enum class TypeId : std::uint32_t {
    String = 1,
    Number = 2,
    Boolean = 3,
    Data = 4,
    Array = 5,
    Dictionary = 6,
    Url = 7,
    Bundle = 8,
};

class Value {
public:
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    TypeId type() const { return type_; }

    // One more reference; answers this value for chaining.
    const Value* retain() const;
    Value* retain();
    // Drops one reference; the last one frees the value and releases what it holds.
    void release() const;
    long retainCount() const { return references_.load(std::memory_order_relaxed); }

protected:
    explicit Value(TypeId type) : type_(type) {}
    ~Value() = default;

private:
    const TypeId type_;
    mutable std::atomic<long> references_{1};
};

// Same type and same contents; numbers compare by value across integer and float (1 equals 1.0).
// Two nulls are equal; a null and a value are not.
bool equal(const Value* a, const Value* b);

// The value as T when it has T's type, else null. No reference changes hands.
template <class T>
const T* as(const Value* value)
{
    return value != nullptr && value->type() == T::typeId ? static_cast<const T*>(value) : nullptr;
}
template <class T>
T* as(Value* value)
{
    return value != nullptr && value->type() == T::typeId ? static_cast<T*>(value) : nullptr;
}

// Owns one reference to a value: the create and copy functions hand one out, Ref takes it over.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* adopted) : value_(adopted) {}
    static Ref retaining(T* value)
    {
        if (value != nullptr)
            value->retain();
        return Ref(value);
    }
    Ref(const Ref& other) : value_(other.value_)
    {
        if (value_ != nullptr)
            value_->retain();
    }
    Ref(Ref&& other) noexcept : value_(other.value_) { other.value_ = nullptr; }
    Ref& operator=(Ref other) noexcept
    {
        T* old = value_;
        value_ = other.value_;
        other.value_ = old;
        return *this;
    }
    ~Ref()
    {
        if (value_ != nullptr)
            value_->release();
    }

    T* get() const { return value_; }
    T* operator->() const { return value_; }
    T& operator*() const { return *value_; }
    explicit operator bool() const { return value_ != nullptr; }
    // Hands the reference to the caller.
    T* take()
    {
        T* value = value_;
        value_ = nullptr;
        return value;
    }

private:
    T* value_ = nullptr;
};

} // namespace cf
} // namespace platform
