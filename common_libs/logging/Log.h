#pragma once
// The process-wide logger and its set-up. Lines look like
//   09:15:02:000123 t:0x7f3a5c1ff640 [1] info - BrennicRitmovaDrumVST
// (local time, thread, index, then the message, which begins with its level's name).
// The plug-in writes little to it (a settings file it could not read, a user's preset file it left
// alone); it is there for debugging builds and tools.

#include "Logger.h"

#include <string>

constexpr unsigned kLogLevelDebug = 1000;
constexpr unsigned kLogLevelInfo = 2000;

// Any thread. The logger, built on the first call and destroyed at process exit.
boost::logging::logger& gLog();
// Any thread. Its level filter: 0 (every level passes) until initLogger sets 1000.
std::atomic<unsigned>& gLogLevel();
// "/tmp/BrennicRitmovaDrumVST/logs/", with the trailing slash.
std::string getLogFilesDir();

// Once, before other threads log. Sets up gLog() to write "Log_BrennicRitmovaDrumVST.txt" in
// getLogFilesDir(). The folder is not created: when it is missing, lines are lost silently.
void initLogger();
// The same set-up for any logger and folder (ending in "/"); tests and tools choose the folder.
void initLogger(boost::logging::logger& log, const std::string& folder);

// Any thread. Writes levelName + " - " + text when `level` is at least the logger's filter.
void logMessage(boost::logging::logger& log, unsigned level, const std::string& levelName, const std::string& text);
