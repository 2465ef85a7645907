#pragma once
// `make-content --check DIR`: reads a data folder's kits back with the plug-in's own readers and
// checks what the engine relies on. Every finding goes to the report; problems on lines that
// start with "problem: ".
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace content {

// One stereo sample as the plug-in would load it: both files read and unscrambled.
struct SamplePair {
    int sampleRate = 0;
    std::vector<int32_t> left;
    std::vector<int32_t> right;
};

// Reads path + "-L" and path + "-R" (path: the data folder's samples folder + a channel's file
// name) through bn::AudioStreamWav, as the loader does. Throws std::runtime_error with the
// reader's message, or naming what the plug-in's reader lets pass: not mono 24-bit PCM, data
// shorter than declared, left and right of different length or rate.
SamplePair readSamplePair(const std::string& path);

// Checks the kit description and every sample file under `dir`; true when there is no problem.
bool checkKits(const std::string& dir, std::ostream& report);

}  // namespace content
