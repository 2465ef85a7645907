#pragma once

#include "Value.h"

#include <cstddef>
#include <string>

// Property lists: trees of strings, numbers, booleans, data, arrays and dictionaries, read from
// XML or binary bytes and written as XML. Any thread; nothing is shared between calls.
namespace platform {
namespace cf {

class Data;

// The tree of an XML or binary property list, with one reference for the caller. Null on
// failure, with errorText (when given) set to what went wrong in the reader's words: empty when
// the reader gives no reason, as the property list parser does not.
Value* createPropertyListFromBytes(const void* bytes, std::size_t size, std::string* errorText);

// The XML form of tree (UTF-8, keys in order). Null when the tree holds what a property list
// cannot: a URL, a bundle, a string with a zero character, or nesting deeper than
// propertyListMaxDepth.
Data* createXmlFromPropertyList(const Value* tree);

// Nesting of arrays and dictionaries beyond this depth is refused both ways.
constexpr int propertyListMaxDepth = 512;
// A binary list may refer to one object from many places; read, each place gets a copy. One that
// would make more values than this is refused, far above any real list.
constexpr int propertyListMaxValues = 1 << 20;

} // namespace cf
} // namespace platform
