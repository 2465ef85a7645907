#pragma once

#include <cstdint>

// What every editor base shares, whatever plug-in interface it sits on: the time base of its
// idle pacing and the plug-in's bundle. GUI thread only.
namespace GUI {

// Whole milliseconds of the process clock (platform/runloop), which a test or tool may replace
// with its fake one.
std::uint64_t getTicks();
// Sleeps ms milliseconds on the same clock.
void wait(unsigned long ms);

} // namespace GUI

// Takes one reference on the bundle around the library that holds this code (three components
// above its file) and answers it, or null when the library's file or bundle cannot be found. When
// the toolkit has no bundle yet (gBundleRef), that bundle becomes it with a reference of its own;
// a bundle already there (the library's, or one a test set) stays. Each editor calls it once,
// when made, and gives back what it got through ExitMachOLibrary.
void* InitMachOLibrary();
// Gives back a reference InitMachOLibrary answered; nothing for null.
void ExitMachOLibrary(void* bundle);
