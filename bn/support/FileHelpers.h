#pragma once
// Small file operations. None of them belongs on the audio thread.

#include <string>

namespace bn {

// Creates the folder `path` unless a folder is already there. True when it created one,
// false when the folder existed. Throws boost::filesystem::filesystem_error when the folder
// cannot be created (a file of that name exists, the parent is missing) or its status
// cannot be read.
bool createDirectory(const std::string& path);

// Copies the bytes of `source` into `destination`, replacing an existing file. The copy is
// written to a temporary file beside the destination and renamed over it once complete, so
// a failed copy never leaves a half-written or emptied destination, and a file copied onto
// itself keeps its content. True when the whole content arrived; false when the source
// is not a regular file or cannot be opened (nothing is created then), or a read, write or the
// rename fails.
bool copyFile(const std::string& source, const std::string& destination);

// True when `path` is a regular file that can be opened for reading; a folder, FIFO or device
// is not, and is found out without waiting on it.
bool checkFileReadable(const std::string& path);

}  // namespace bn
