#pragma once

// Every operator new in a test program that links CountingNew.cpp is counted per thread; tests
// read the difference around the code that must not allocate. Other threads (an engine's
// loader thread) allocate as they please without disturbing the count.
long allocationCount();
