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

private:
    explicit Bundle(const std::string& folder);
    ~Bundle();

    std::string folder_;
    long references_ = 1;
};

} // namespace bundle
} // namespace platform
