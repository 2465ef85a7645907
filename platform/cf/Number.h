#pragma once

#include "Value.h"

#include <cstdint>

namespace platform {
namespace cf {

// An immutable number: a 64-bit integer or a 64-bit float.
class Number : public Value {
public:
    static constexpr TypeId typeId = TypeId::Number;

    static Number* createInt32(std::int32_t value) { return new Number(std::int64_t(value)); }
    static Number* createInt64(std::int64_t value) { return new Number(value); }
    static Number* createFloat64(double value) { return new Number(value); }

    bool isFloat() const { return isFloat_; }
    // Each false when the value does not fit exactly (a fraction, out of range, not a number);
    // the output then holds the nearest conversion.
    bool getInt32(std::int32_t* value) const;
    bool getInt64(std::int64_t* value) const;
    bool getFloat64(double* value) const;

    // The same value, whatever the kinds: 1 equals 1.0; a NaN equals a NaN only.
    bool sameValue(const Number& other) const;

private:
    friend class Value;
    explicit Number(std::int64_t value) : Value(typeId), integer_(value), isFloat_(false) {}
    explicit Number(double value) : Value(typeId), float_(value), isFloat_(true) {}
    ~Number() = default;

    const std::int64_t integer_ = 0;
    const double float_ = 0.0;
    const bool isFloat_;
};

class Boolean : public Value {
public:
    static constexpr TypeId typeId = TypeId::Boolean;

    static Boolean* create(bool value) { return new Boolean(value); }
    bool value() const { return value_; }

private:
    friend class Value;
    explicit Boolean(bool value) : Value(typeId), value_(value) {}
    ~Boolean() = default;

    const bool value_;
};

} // namespace cf
} // namespace platform
