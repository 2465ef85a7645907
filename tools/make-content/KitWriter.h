#pragma once
// Writes the kits into a data folder: every sample file pair under OUT/samples/ and the kit
// description OUT/data/SetupData.xml, which is written last, so that a description never names
// files that are not there yet.
#include <string>

namespace content {

struct KitWriteSummary {
    int filePairs = 0;        // stereo samples written (each two mono files)
    long long bytes = 0;      // all files, the description included
    double sampleSeconds = 0; // total length of the stereo samples
};

// Renders on `threads` threads (0: one per processor). The output is the same, byte for byte,
// whatever the thread count. Throws std::exception naming the file that failed.
KitWriteSummary writeKits(const std::string& outDir, int threads = 0);

}  // namespace content
