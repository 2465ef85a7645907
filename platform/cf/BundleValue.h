#pragma once

#include "Value.h"

#include <string>

namespace platform {
namespace bundle {
class Bundle;
}

namespace cf {

class Array;
class Dictionary;
class String;
class Url;

// A bundle folder as a value, over the shared platform::bundle::Bundle of that folder: values
// made for one folder share its executable. Unlike the other values a bundle value never leaves
// the copy of this library that made it (its Bundle lives in that copy's table), and it is used
// on the main thread only.
//
// Layout: <folder>/Contents/Info.plist, Contents/Resources/, and the executable in
// Contents/<arch>-linux/ (the file "CFBundleExecutable" names, with or without ".so", else the
// only file there).
class BundleValue : public Value {
public:
    static constexpr TypeId typeId = TypeId::Bundle;

    // Null when url names no existing folder.
    static BundleValue* create(const Url* url);
    // The program's own bundle: null unless setMainBundleInfo has given it an identifier or a
    // version, since a Linux program has no Info.plist of its own. Its folder is the program's.
    static BundleValue* copyMain();
    // Test programs and hosts say what the main bundle's "CFBundleIdentifier" and
    // "CFBundleShortVersionString" are; null leaves a key out, two nulls remove the main bundle.
    // Main thread, before the bundle is asked for.
    static void setMainBundleInfo(const char* identifier, const char* shortVersion);

    Url* copyUrl() const;
    // "Contents/Resources" when that folder exists, else null.
    Url* copyResourcesUrl() const;
    // Every "*.<type>" in the resources folder (folders, files and symbolic links alike) in name
    // order; empty when there are none or no resources folder.
    Array* copyResourceUrlsOfType(const char* type) const;

    // The dictionary of "Contents/Info.plist" (borrowed, read once); null when the file is
    // missing, unreadable, no XML property list (a binary one is refused) or holds no dictionary.
    const Dictionary* infoDictionary() const;
    // Why infoDictionary() is null: the file's path in quotes and what is wrong with it
    // ("\"/x/Contents/Info.plist\" is not a file"); empty when it is not null.
    std::string infoProblem() const;
    // "CFBundleIdentifier" of the info dictionary when it is a string (borrowed), else null.
    const String* identifier() const;
    const Value* infoValue(const char* key) const;

    // The executable through the dynamic loader (see platform::bundle::Bundle): load is false
    // when no executable is found or it cannot be loaded.
    bool loadExecutable();
    bool isExecutableLoaded() const;
    void unloadExecutable();
    // A function of the loaded executable by name; null when not loaded or absent.
    void* function(const char* name) const;

private:
    friend class Value;
    BundleValue(platform::bundle::Bundle* bundle, Url* url, Dictionary* fixedInfo);
    ~BundleValue();

    std::string executablePath() const;

    platform::bundle::Bundle* const bundle_;  // one reference
    Url* const url_;                          // one reference
    mutable Dictionary* info_ = nullptr;      // one reference once read
    mutable bool infoRead_ = false;
    mutable std::string infoProblem_;
};

} // namespace cf
} // namespace platform
