/*
 * Maps the toolkit's time functions onto the platform run loop clock, and finds the plug-in's
 * bundle from the address of an object in this file.
 */
#include "EditorSupport.h"

#include "ToolkitGlobals.h"

#include "Bundle.h"
#include "BundlePath.h"
#include "Clock.h"

namespace GUI {

std::uint64_t getTicks()
{
    return std::uint64_t(platform::runloop::nowMilliseconds());
}

void wait(unsigned long ms)
{
    // Example: 5 ms becomes 5,000,000 ns.
    platform::runloop::clock().sleepFor(platform::runloop::Nanoseconds(ms) * platform::runloop::nanosecondsPerMillisecond);
}

} // namespace GUI

namespace {

const int imageMarker = 0;   // an address inside the file that holds this code

} // namespace

void* InitMachOLibrary()
{
    using platform::bundle::Bundle;
    const std::string image = platform::bundle::imagePathOf(&imageMarker);
    // An empty path means the image holding this code is unknown.
    if (image.empty())
        return nullptr;
    Bundle* bundle = Bundle::create(platform::bundle::bundleFolderFromImagePath(image));
    // A second reference is kept for gBundleRef, so the caller's ExitMachOLibrary leaves the
    // global one alive.
    if (bundle && !GUI::gBundleRef) {
        bundle->retain();
        GUI::gBundleRef = bundle;
    }
    return bundle;
}

void ExitMachOLibrary(void* bundle)
{
    if (bundle)
        static_cast<platform::bundle::Bundle*>(bundle)->release();
}
