#pragma once

// Every operator new in a test program that links CountingNew.cpp is counted; tests read
// the difference around the code that must not allocate.
long allocationCount();
