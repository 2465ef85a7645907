#pragma once
// Where the rhythm half of make-content puts its files inside a data folder.
#include <string>

namespace content {

// dataFolder + "/data/" + identifier + ".mid": the pattern file the engine reads.
std::string rhythmFilePath(const std::string& dataFolder, const std::string& identifier);

// dataFolder + "/data/" + identifier + two digits + ".mid": the file the editor drags out.
// number 1..24 is variation number - 1, 25..48 is fill number - 25 ("10003.mid", "13548.mid").
std::string dragOutFilePath(const std::string& dataFolder, const std::string& identifier, int number);

constexpr int dragOutFilesPerRhythm = 48;

}  // namespace content
