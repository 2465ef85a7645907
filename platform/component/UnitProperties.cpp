#include "UnitProperties.h"

#include <atomic>

namespace platform {
namespace component {

namespace {

std::atomic<PropertyReader>& reader()
{
    static std::atomic<PropertyReader> installed{nullptr};
    return installed;
}

} // namespace

int32_t audioUnitGetProperty(AudioUnitInstance unit, uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size)
{
    const PropertyReader read = reader().load();
    return read != nullptr ? read(unit, id, scope, element, data, size) : kInvalidProperty;
}

void setPropertyReader(PropertyReader read)
{
    reader().store(read);
}

} // namespace component
} // namespace platform
