#pragma once

#include "Value.h"

#include <cstddef>
#include <string>

namespace platform {
namespace cf {

class Array;

enum class Encoding {
    MacRoman,
    Utf8,
};

// Compare options; combine with |.
enum CompareOptions : unsigned {
    compareCaseInsensitive = 1,
    // Runs of decimal digits compare by their value: "7.2.3" < "8.0" < "8.0.0" < "8.0.1" < "10.0".
    compareNumerically = 2,
};

// An immutable string of UTF-16 units.
class String : public Value {
public:
    static constexpr TypeId typeId = TypeId::String;

    // From a zero-terminated text; null for a null text, or for UTF-8 that is not well formed.
    static String* create(const char* text, Encoding encoding);
    // From UTF-8 bytes; ill-formed sequences become U+FFFD when replaceInvalid is set, else the
    // answer is null.
    static String* createWithUtf8(const char* bytes, std::size_t length, bool replaceInvalid);
    static String* createWithUnits(const char16_t* units, std::size_t count);
    static String* createWithUnits(std::u16string units);

    std::size_t length() const { return units_.size(); }
    const std::u16string& units() const { return units_; }

    // Writes the text and a terminating zero into buffer. False, with nothing written, when a
    // character has no byte in the encoding (Mac Roman) or is an unpaired surrogate (UTF-8), or
    // when the text and its zero do not fit in capacity bytes.
    bool getCString(char* buffer, std::size_t capacity, Encoding encoding) const;
    // UTF-8 with unpaired surrogates as U+FFFD.
    std::string utf8() const;

    // Without spaces and tabs at both ends.
    String* createTrimmed() const;
    // The pieces between separators, empty ones included: "a::b" gives "a", "", "b".
    Array* createSplit(char16_t separator) const;
    // -1, 0 or 1 as this string sorts before, with or after other.
    int compare(const String& other, unsigned options) const;

private:
    friend class Value;
    explicit String(std::u16string units) : Value(typeId), units_(std::move(units)) {}
    ~String() = default;

    const std::u16string units_;
};

} // namespace cf
} // namespace platform
