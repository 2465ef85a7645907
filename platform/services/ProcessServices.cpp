#include "ProcessServices.h"

#include <dlfcn.h>

namespace platform {
namespace services {

const char copyMarker = 0;

const RdxProcessServices* hostServices()
{
    // Looked up in the whole process: the host program exports it, a bundle never does.
    static const RdxProcessServices* const table = [] {
        const auto* found = static_cast<const RdxProcessServices*>(dlsym(RTLD_DEFAULT, "rdxProcessServices"));
        return found != nullptr && found->maker != &copyMarker ? found : nullptr;
    }();
    return table;
}

} // namespace services
} // namespace platform
