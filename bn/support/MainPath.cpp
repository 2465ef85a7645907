#include "MainPath.h"

#include "Log.h"
#include "PlainFile.h"

#include <boost/program_options/detail/config_file.hpp>
#include <boost/program_options/errors.hpp>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

const char* const defaultDataFolder = "/Library/Application Support/BrennicAudio/BrennicRitmovaDrum";
const char* const settingsFileName = "/rdx.ini";
const char* const dataFolderKey = "DataFolder";

struct MainPathState {
    std::mutex mutex;
    std::string cache;               // empty until found; then fixed until a reset
    bool cacheFromSettings = false;  // the cache is the settings file's "DataFolder"
    std::string dataFolderOverride;  // empty: none
    std::string settingsFileOverride;
};

MainPathState& state() {
    static MainPathState s;
    return s;
}

std::string settingsFilePath(const MainPathState& s) {
    if (!s.settingsFileOverride.empty())
        return s.settingsFileOverride;
    return std::string(defaultDataFolder) + settingsFileName;
}

// Every name is allowed ("*"); a later line with the same name replaces an earlier one.
// A section line prefixes the names after it ("[x]" turns "DataFolder" into "x.DataFolder").
// A line without "=" throws the parser's text with the file's path after it.
std::map<std::string, std::string> readSettings(std::istream& in, const std::string& path) {
    namespace po = boost::program_options;
    const std::set<std::string> allowed{"*"};
    std::map<std::string, std::string> settings;
    try {
        for (po::detail::config_file_iterator it(in, allowed, false), end; it != end; ++it) {
            if (!it->value.empty())
                settings[it->string_key] = it->value.front();
        }
    } catch (const po::error& e) {
        throw std::logic_error(std::string("getMainPath: ") + e.what() + " in the settings file \"" + path + "\"");
    }
    return settings;
}

// A settings file that is there but cannot be read is said once per reading, on standard error
// and in the log; a missing one is the usual case and says nothing.
void reportUnread(const std::string& path, platform::OpenFailure failure) {
    if (failure == platform::OpenFailure::missing)
        return;
    const std::string text = "the settings file \"" + path + "\" " + platform::openFailureWords(failure) +
                             " and was not read: the data folder is \"" + defaultDataFolder + "\"";
    const std::string line = "Brennic Ritmova Drum: " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    logMessage(gLog(), kLogLevelInfo, "info", text);
}

}  // namespace

std::string getMainPath() {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.cache.empty())
        return s.cache;
    s.cacheFromSettings = false;
    if (!s.dataFolderOverride.empty()) {
        s.cache = s.dataFolderOverride;
        return s.cache;
    }

    // A settings file that is not a regular file (a FIFO would wait for a writer) counts as one
    // that cannot be opened.
    const std::string path = settingsFilePath(s);
    std::string text;
    platform::OpenFailure failure = platform::OpenFailure::none;
    if (!platform::readPlainFile(path, text, failure)) {
        reportUnread(path, failure);
        s.cache = defaultDataFolder;
        return s.cache;
    }
    std::istringstream in(text);
    const auto settings = readSettings(in, path);
    const auto found = settings.find(dataFolderKey);
    if (found == settings.end() || found->second.empty())
        return defaultDataFolder;  // not cached: the file is read again next time
    s.cache = found->second;
    s.cacheFromSettings = true;
    return s.cache;
}

std::string getPreferencesFile() {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return settingsFilePath(s);
}

namespace bn {

std::string dataFolderSettingsFile() {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return !s.cache.empty() && s.cacheFromSettings ? settingsFilePath(s) : std::string();
}

void overrideMainPath(const std::string& dataFolder) {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.dataFolderOverride = dataFolder;
    s.cache = dataFolder;
    s.cacheFromSettings = false;
}

void overridePreferencesFile(const std::string& iniPath) {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settingsFileOverride = iniPath;
    s.cache = s.dataFolderOverride;
    s.cacheFromSettings = false;
}

void resetMainPathCache() {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cache.clear();
}

}  // namespace bn
