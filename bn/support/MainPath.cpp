#include "MainPath.h"

#include "PlainFile.h"

#include <boost/program_options/detail/config_file.hpp>

#include <sstream>
#include <map>
#include <mutex>
#include <set>

namespace {

const char* const defaultDataFolder = "/Library/Application Support/BrennicAudio/BrennicRitmovaDrum";
const char* const settingsFileName = "/rdx.ini";
const char* const dataFolderKey = "DataFolder";

struct MainPathState {
    std::mutex mutex;
    std::string cache;               // empty until found; then fixed until a reset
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
// Throws the parser's exception on a line without "=".
std::map<std::string, std::string> readSettings(std::istream& in) {
    namespace po = boost::program_options;
    const std::set<std::string> allowed{"*"};
    std::map<std::string, std::string> settings;
    for (po::detail::config_file_iterator it(in, allowed, false), end; it != end; ++it) {
        if (!it->value.empty())
            settings[it->string_key] = it->value.front();
    }
    return settings;
}

}  // namespace

std::string getMainPath() {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.cache.empty())
        return s.cache;
    if (!s.dataFolderOverride.empty()) {
        s.cache = s.dataFolderOverride;
        return s.cache;
    }

    // A settings file that is not a regular file (a FIFO would wait for a writer) counts as one
    // that cannot be opened.
    std::string text;
    platform::OpenFailure failure = platform::OpenFailure::none;
    if (!platform::readPlainFile(settingsFilePath(s), text, failure)) {
        s.cache = defaultDataFolder;
        return s.cache;
    }
    std::istringstream in(text);
    const auto settings = readSettings(in);
    const auto found = settings.find(dataFolderKey);
    if (found == settings.end() || found->second.empty())
        return defaultDataFolder;  // not cached: the file is read again next time
    s.cache = found->second;
    return s.cache;
}

std::string getPreferencesFile() {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return settingsFilePath(s);
}

namespace bn {

void overrideMainPath(const std::string& dataFolder) {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.dataFolderOverride = dataFolder;
    s.cache = dataFolder;
}

void overridePreferencesFile(const std::string& iniPath) {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settingsFileOverride = iniPath;
    s.cache = s.dataFolderOverride;
}

void resetMainPathCache() {
    MainPathState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cache.clear();
}

}  // namespace bn
