#pragma once

#include <string>

namespace platform {
namespace bundle {

// A bundle folder on disk, shared by reference count: every create for the same folder gives
// the same object with one more reference, and the release that drops the last one deletes it.
// The plug-in's bundle is made when its library loads and again by each editor. Main thread
// only; the table of live bundles has no lock.
class Bundle {
public:
    // The bundle for folder (a path without a trailing slash) with one reference for the caller;
    // null for an empty folder. The folder need not exist: look-ups then find nothing.
    static Bundle* create(const std::string& folder);

    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    void retain();
    void release();
    long referenceCount() const { return references_; }

    const std::string& folder() const { return folder_; }

    // The path of "Contents/Resources/<name>.<extension>" (no dot and extension when extension
    // is empty) when a file is there; empty otherwise. A name that is empty or holds a slash
    // names no resource, so a look-up never leaves the resources folder.
    std::string resourcePath(const std::string& name, const std::string& extension) const;

    // The bundle's executable, opened once with the dynamic loader: loading again while loaded
    // opens nothing more, and unloading closes what the load opened, so a program that was in
    // the process before (the host's own copy, say) stays where it was. Releasing the bundle
    // leaves the executable loaded, as nothing may still run from it. False when the file
    // cannot be loaded.
    bool loadExecutable(const std::string& path);
    bool isExecutableLoaded() const { return executable_ != nullptr; }
    void unloadExecutable();
    // The loaded executable's function or data named name; null when not loaded or absent.
    void* executableSymbol(const char* name) const;

private:
    explicit Bundle(const std::string& folder);
    ~Bundle();

    std::string folder_;
    long references_ = 1;
    void* executable_ = nullptr;
};

} // namespace bundle
} // namespace platform
