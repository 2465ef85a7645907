/*
 * Declares Data, a Value that owns its bytes in a const vector fixed at creation.
 */
#pragma once

#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
namespace cf {

// An immutable block of bytes.
class Data : public Value {
public:
    static constexpr TypeId typeId = TypeId::Data;

    static Data* create(const void* bytes, std::size_t size);
    // The vector is moved in without a copy.
    static Data* create(std::vector<std::uint8_t> bytes) { return new Data(std::move(bytes)); }

    const std::uint8_t* bytes() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& vector() const { return bytes_; }

private:
    friend class Value;
    // Private, with Value as friend, so only create makes a Data and only Value may destroy it.
    explicit Data(std::vector<std::uint8_t> bytes) : Value(typeId), bytes_(std::move(bytes)) {}
    ~Data() = default;

    const std::vector<std::uint8_t> bytes_;
};

} // namespace cf
} // namespace platform
