#pragma once
// The data folder and the settings file that names it.
//
// The data folder is the root under which "/data/SetupData.xml", the rhythm files and
// "/samples/" lie. It is "/Library/Application Support/BrennicAudio/BrennicRitmovaDrum" unless
// the settings file "rdx.ini" in that folder names another through its key "DataFolder".
// Once found, the folder is cached for the life of the process: a change of "rdx.ini" takes
// effect in a new process only.

#include <string>

// Any thread (the cache is guarded by a mutex; several plug-in instances may start at once).
// The data folder, without a trailing slash. Reads the settings file once:
// - a file that cannot be opened gives the default folder, which is cached; one that is there but
//   is not a regular file or cannot be read says so on standard error and in the log;
// - a file that holds a non-empty "DataFolder" outside any section gives that value (the last
//   such line wins), which is cached;
// - a file without one, or with an empty one, gives the default folder, not cached: the file
//   is read again on the next call;
// - a line that is neither a section, a comment nor name = value throws a std::logic_error with
//   the settings parser's text and the file's path; nothing is cached and the next call reads
//   the file again.
std::string getMainPath();

// Any thread. The settings file's full path.
std::string getPreferencesFile();

namespace bn {

// Any thread. The settings file whose "DataFolder" getMainPath gives now; empty when it gives the
// default folder or an override, or has not been asked yet.
std::string dataFolderSettingsFile();

// Project-internal calls for tests and tools; no setting of the plug-in reaches them.
// Any thread, but meant to be called before the engine starts.

// From now on getMainPath returns `dataFolder` without reading the settings file. An empty
// string removes the override and empties the cache.
void overrideMainPath(const std::string& dataFolder);

// From now on the settings file is `iniPath` (an empty string restores the default path).
// Empties the cache unless a data folder override is set.
void overridePreferencesFile(const std::string& iniPath);

// Empties the cache, so that the next getMainPath looks again. The overrides stay.
void resetMainPathCache();

}  // namespace bn
