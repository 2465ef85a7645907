#pragma once

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

namespace bn {

// Throws std::logic_error with the content model's text: classPrefix + operation + message + value,
// for example "KitData::" "addKit" ": The kit name does already exist : " "Kick".
[[noreturn]] void throwContentError(const char* classPrefix, const char* operation, const char* message,
                                    const std::string& value);

// The element registered under `name`; throws the content error above with the name when absent.
// Never creates an entry.
template <class T>
const boost::shared_ptr<T>& findOrThrow(const std::map<std::string, boost::shared_ptr<T>>& registry,
                                        const std::string& name, const char* classPrefix,
                                        const char* operation, const char* message)
{
    const auto it = registry.find(name);
    if (it == registry.end())
        throwContentError(classPrefix, operation, message, name);
    return it->second;
}

} // namespace bn
