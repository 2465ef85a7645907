#include "Data.h"

namespace platform {
namespace cf {

// Copies size bytes into a new Data; a zero size never reads bytes, so it may be null.
Data* Data::create(const void* bytes, std::size_t size)
{
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    return new Data(size > 0 ? std::vector<std::uint8_t>(first, first + size) : std::vector<std::uint8_t>());
}

} // namespace cf
} // namespace platform
