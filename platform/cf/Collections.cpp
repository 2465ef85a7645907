/*
 * Holds the Array and Dictionary bodies, under one rule: each stored value and each dictionary key
 * carries one reference that the container drops on removal or destruction. A dictionary is looked
 * up by the key's UTF-16 units, so separate String objects with equal text find the same entry.
 */
#include "Collections.h"

#include "String.h"

namespace platform {
namespace cf {

Array::~Array()
{
    for (const Value* value : values_)
        value->release();
}

void Array::append(const Value* value)
{
    if (value == nullptr)
        return;
    values_.push_back(value->retain());
}

Dictionary::~Dictionary()
{
    for (auto& entry : entries_) {
        entry.second.first->release();
        entry.second.second->release();
    }
}

const Value* Dictionary::get(const String* key) const
{
    if (key == nullptr)
        return nullptr;
    const auto found = entries_.find(key->units());
    return found == entries_.end() ? nullptr : found->second.second;
}

const Value* Dictionary::get(const char* utf8Key) const
{
    Ref<String> key(String::create(utf8Key, Encoding::Utf8));
    return get(key.get());
}

void Dictionary::set(const String* key, const Value* value)
{
    if (key == nullptr || value == nullptr)
        return;
    // The new value is retained before the old one is released, so setting the value already
    // stored cannot free it; a replaced entry keeps its original key object.
    value->retain();
    const auto found = entries_.find(key->units());
    if (found != entries_.end()) {
        found->second.second->release();
        found->second.second = value;
        return;
    }
    key->retain();
    entries_.emplace(key->units(), std::make_pair(key, value));
}

void Dictionary::set(const char* utf8Key, const Value* value)
{
    Ref<String> key(String::create(utf8Key, Encoding::Utf8));
    set(key.get(), value);
}

void Dictionary::remove(const String* key)
{
    if (key == nullptr)
        return;
    const auto found = entries_.find(key->units());
    if (found == entries_.end())
        return;
    // Both pointers are read before erase, which invalidates found.
    const String* storedKey = found->second.first;
    const Value* value = found->second.second;
    entries_.erase(found);
    storedKey->release();
    value->release();
}

} // namespace cf
} // namespace platform
