/*
 * Holds the reference counting and the type-driven release and comparison for every value type.
 * Value has no virtual functions, so release and equal both switch on the stored type number and
 * cast to the concrete class; a type left out of release's switch is never freed. equal recurses
 * through arrays and dictionaries element by element.
 */
#include "Value.h"

#include "BundleValue.h"
#include "Collections.h"
#include "Data.h"
#include "Number.h"
#include "String.h"
#include "Url.h"

namespace platform {
namespace cf {

const Value* Value::retain() const
{
    // Relaxed order is enough: the caller already holds a reference, so the count cannot reach
    // zero meanwhile.
    references_.fetch_add(1, std::memory_order_relaxed);
    return this;
}

Value* Value::retain()
{
    references_.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void Value::release() const
{
    // fetch_sub answers the count before the decrement, so 1 means this was the last reference;
    // acquire-release ordering makes every other thread's writes made before its release visible
    // to the thread that frees.
    if (references_.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The type number picks the destructor: the releasing copy of this library frees the value
    // with its own code (see Value.h).
    Value* self = const_cast<Value*>(this);
    // Deleting through the concrete type runs the right destructor, as Value's destructor is
    // neither virtual nor public.
    switch (type_) {
    case TypeId::String:
        delete static_cast<String*>(self);
        break;
    case TypeId::Number:
        delete static_cast<Number*>(self);
        break;
    case TypeId::Boolean:
        delete static_cast<Boolean*>(self);
        break;
    case TypeId::Data:
        delete static_cast<Data*>(self);
        break;
    case TypeId::Array:
        delete static_cast<Array*>(self);
        break;
    case TypeId::Dictionary:
        delete static_cast<Dictionary*>(self);
        break;
    case TypeId::Url:
        delete static_cast<Url*>(self);
        break;
    case TypeId::Bundle:
        delete static_cast<BundleValue*>(self);
        break;
    }
}

bool equal(const Value* a, const Value* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->type() != b->type())
        return false;
    switch (a->type()) {
    case TypeId::String:
        return as<String>(a)->units() == as<String>(b)->units();
    case TypeId::Number:
        return as<Number>(a)->sameValue(*as<Number>(b));
    case TypeId::Boolean:
        return as<Boolean>(a)->value() == as<Boolean>(b)->value();
    case TypeId::Data:
        return as<Data>(a)->vector() == as<Data>(b)->vector();
    case TypeId::Array: {
        const Array* x = as<Array>(a);
        const Array* y = as<Array>(b);
        if (x->size() != y->size())
            return false;
        for (std::size_t i = 0; i < x->size(); ++i) {
            if (!equal(x->at(i), y->at(i)))
                return false;
        }
        return true;
    }
    case TypeId::Dictionary: {
        const Dictionary* x = as<Dictionary>(a);
        const Dictionary* y = as<Dictionary>(b);
        // With equal sizes, finding each key of x in y with an equal value is enough.
        if (x->size() != y->size())
            return false;
        bool same = true;
        x->forEach([&](const String* key, const Value* value) {
            // Once same is false, later entries skip the recursive comparison.
            if (same && !equal(value, y->get(key)))
                same = false;
        });
        return same;
    }
    case TypeId::Url:
        return as<Url>(a)->path() == as<Url>(b)->path() && as<Url>(a)->isDirectory() == as<Url>(b)->isDirectory();
    case TypeId::Bundle: {
        // Bundles compare by their URL's path only, not its folder flag; each Ref adopts the
        // reference that copyUrl hands out.
        Ref<Url> x(as<BundleValue>(a)->copyUrl());
        Ref<Url> y(as<BundleValue>(b)->copyUrl());
        return x->path() == y->path();
    }
    }
    // Reached only for a type number outside the enumeration.
    return false;
}

} // namespace cf
} // namespace platform
