/*
 * Holds the process's one logger as a function-local static and sets it up. The set-up adds index,
 * thread, time and newline formatters and one file destination that is truncated at set-up. It
 * then writes the cached lines and the two start-up lines and raises the filter to the debug
 * level.
 */
#include "Log.h"

#include <memory>

namespace {

const char* const deliverableName = "BrennicRitmovaDrumVST";

}  // namespace

boost::logging::logger& gLog() {
    static boost::logging::logger log;
    return log;
}

std::atomic<unsigned>& gLogLevel() {
    return gLog().filter();
}

std::string getLogFilesDir() {
    return std::string("/tmp/") + deliverableName + "/logs/";
}

void initLogger() {
    initLogger(gLog(), getLogFilesDir());
}

void initLogger(boost::logging::logger& log, const std::string& folder) {
    namespace logging = boost::logging;
    const std::string file = folder + "Log_" + deliverableName + ".txt";

    auto& writer = log.writer();
    // Each of the first three prepends, so the last one added comes first in the line: time,
    // thread, index, text, then the appended newline.
    writer.add_formatter(std::make_shared<logging::formatter::idx_t>(), "[%] ");
    writer.add_formatter(std::make_shared<logging::formatter::thread_id_t>(), "t:% ");
    writer.add_formatter(std::make_shared<logging::formatter::high_precision_time_t>("$hh:$mm:$ss:$micro "));
    writer.add_formatter(std::make_shared<logging::formatter::append_newline_t>());

    logging::destination::file_settings settings;
    settings.flush_each_time = true;
    settings.initial_overwrite = true;
    settings.do_append = true;
    settings.extra_flags = std::ios_base::out;
    writer.add_destination(std::make_shared<logging::destination::file_t>(file, settings));

    log.turn_cache_off();
    logMessage(log, kLogLevelInfo, "info", deliverableName);
    logMessage(log, kLogLevelInfo, "info", "Log files directory: " + folder);
    log.filter().store(kLogLevelDebug);
}

void logMessage(boost::logging::logger& log, unsigned level, const std::string& levelName, const std::string& text) {
    // With the filter at 1000 both levels defined here pass; with the initial 0 every level
    // passes.
    if (level >= log.filter().load())
        log.write(levelName + " - " + text);
}
