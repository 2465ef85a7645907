#pragma once
// Where this process's heap lies: on the processor's 2 MB pages where the system grants them.
//
// A render loads a kit of tens of megabytes and reads it all through the render. On 4 KB pages
// the first touch of each page costs a fault (half of the kit's load on a virtual machine, whose
// faults are dear), and the mix's reads all over the samples keep missing the address
// translation cache. The loader's samples are plain heap blocks, so the heap is the place: one
// heap for every thread, blocks up to the largest threshold taken from it rather than mapped one
// by one, its top grown once by a large reserve of address space (untouched pages cost nothing)
// that is never trimmed, and that reserve marked for large pages.
//
// Changes where blocks lie, never what is computed. Where the system has no large pages, or the
// allocator is not the C library's (a sanitizer's), it changes nothing that matters: the marks
// fail quietly. A kit that outgrows the reserve goes on in ordinary pages.
namespace rdx::render {

// Main thread, before the engine starts (before any other thread allocates). Once per process;
// later calls do nothing.
void placeHeapOnLargePages() noexcept;

}  // namespace rdx::render
