#pragma once

#include "Value.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace cf {

class String;

// An array of values, each retained by the array. Grows until shared; whoever changes it while
// others read it guards it.
class Array : public Value {
public:
    static constexpr TypeId typeId = TypeId::Array;

    static Array* create() { return new Array(); }

    std::size_t size() const { return values_.size(); }
    // The value at index (borrowed), null past the end.
    const Value* at(std::size_t index) const { return index < values_.size() ? values_[index] : nullptr; }
    // Appends value with one more reference; a null value is not appended.
    void append(const Value* value);

private:
    friend class Value;
    Array() : Value(typeId) {}
    ~Array();

    std::vector<const Value*> values_;
};

// A mutable dictionary keyed by strings (equal units, equal keys), ordered by key units. Keys
// and values are retained by the dictionary. Guarded by whoever changes it while others read.
class Dictionary : public Value {
public:
    static constexpr TypeId typeId = TypeId::Dictionary;

    static Dictionary* create() { return new Dictionary(); }

    std::size_t size() const { return entries_.size(); }
    // The value of key (borrowed), null when absent.
    const Value* get(const String* key) const;
    const Value* get(const char* utf8Key) const;
    // Adds or replaces; a null key or value changes nothing.
    void set(const String* key, const Value* value);
    void set(const char* utf8Key, const Value* value);
    void remove(const String* key);

    // Calls visit(key, value) for every entry in key order.
    template <class Visit>
    void forEach(Visit visit) const
    {
        for (const auto& entry : entries_)
            visit(entry.second.first, entry.second.second);
    }

private:
    friend class Value;
    Dictionary() : Value(typeId) {}
    ~Dictionary();

    std::map<std::u16string, std::pair<const String*, const Value*>> entries_;
};

} // namespace cf
} // namespace platform
