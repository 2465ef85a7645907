#pragma once

#include "Value.h"

#include <cstddef>
#include <string>

// Property lists: trees of strings, numbers, booleans, data, arrays and dictionaries, read from
// XML and written as XML. Any thread; nothing is shared between calls.
namespace platform {
namespace cf {

class Data;

// The tree of an XML property list (UTF-8, a byte order mark allowed), with one reference for the
// caller. Null on failure, with errorText (when given) set to what went wrong in the reader's
// words, for the caller to put after the file's name: "it is a binary property list, and only
// XML property lists are read", "it is not XML", a list cut short or nested too deeply, no
// thread to read it on; empty when the XML parser refuses the text, as it gives no reason.
Value* createPropertyListFromBytes(const void* bytes, std::size_t size, std::string* errorText);

// What to say after a file's quoted name when createPropertyListFromBytes refused the file with
// errorText: "cannot be read as a property list: " and the reason, or, with none, "is not a
// well-formed XML property list".
std::string propertyListRefusal(const std::string& errorText);

// The XML form of tree (UTF-8, keys in order). Null when the tree holds what a property list
// cannot: a URL, a bundle, a string with a zero character, or nesting deeper than
// propertyListMaxDepth.
Data* createXmlFromPropertyList(const Value* tree);

// Nesting of arrays and dictionaries beyond this depth is refused both ways.
constexpr int propertyListMaxDepth = 512;

} // namespace cf
} // namespace platform
