#pragma once
// The rhythm half of make-content: the 36 pattern files "100.mid" .. "135.mid" of the data folder
// and the drag-out files. Implemented in Rhythms.cpp; further rhythm sources named Rhythm*.cpp in
// this folder are built into make-content with it. The notes the rhythms play come from
// NoteLayout.h, which every generated kit maps.
#include <ostream>
#include <string>

namespace content {

// Writes the rhythm files under the data folder `outDir` (outDir + "/data/100.mid" and so on),
// creating the folders it needs. Same bytes on every run. Throws std::exception on failure.
void writeRhythms(const std::string& outDir);

// Reads the rhythm files under the data folder `dir` back with the plug-in's own readers. Writes
// one line per finding to `report`, each problem on a line starting with "problem: ". Returns
// true when there is no problem. Throws nothing.
bool checkRhythms(const std::string& dir, std::ostream& report);

}  // namespace content
