#pragma once

#include <string>

// The toolkit's link to the plug-in's bundle on disk. gBundleRef (ToolkitGlobals.h) holds a
// platform::bundle::Bundle: set when the library loads to the bundle around the library's own
// file, given back and cleared when it unloads. GUI thread only.
namespace GUI {

// Project-internal, for tests and tools: gBundleRef becomes the bundle in folder (none for an
// empty folder), and the previous one is given back.
void overrideBundleFolder(const std::string& folder);

// The path of the resource name (with "." and extension when extension is not empty) in the
// bundle of gBundleRef; empty when there is no bundle or no such file.
std::string findBundleResource(const std::string& name, const std::string& extension);

} // namespace GUI
