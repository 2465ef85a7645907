/*
 * Tests the logger. initLogger opens the log file in a given folder, truncating it, sets the
 * filter to 1000 and writes two lines. Messages logged before that are written first, and every
 * line carries a time, a thread id and a running index that starts at 1. parse splits a line into
 * those parts and reports whether it fits the format, while LogFolder gives each test its own
 * folder with a trailing slash. The last tests check how time_format_holder replaces its $ tokens.
 */
#include "Log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

// initLogger creates the log under this name inside the folder it is given.
const std::string logName = "Log_BrennicRitmovaDrumVST.txt";

// A fresh log folder (with its trailing slash), removed afterwards.
class LogFolder {
public:
    LogFolder() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() / ("rdx-log-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~LogFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Keeps the trailing slash because initLogger takes the folder in that form, and the second
    // setup line repeats it as given.
    std::string folder() const { return path_.string() + "/"; }
    std::string file() const { return folder() + logName; }

private:
    std::filesystem::path path_;
};

std::vector<std::string> readLines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Time, thread, index, message: "09:15:02:000123 t:0x7f3a5c1ff640 [1] info - text".
struct Line {
    bool matches = false;
    std::string time, thread, message;
    int index = 0;
};

// Returns false when the range runs past the end, so parse can test fixed positions on a short
// line without reading outside it.
bool digitsAt(const std::string& text, std::size_t at, std::size_t count) {
    if (at + count > text.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

Line parse(const std::string& text) {
    Line line;
    // "hh:mm:ss:uuuuuu "
    const bool timeOk = digitsAt(text, 0, 2) && text[2] == ':' && digitsAt(text, 3, 2) && text[5] == ':' &&
                        digitsAt(text, 6, 2) && text[8] == ':' && digitsAt(text, 9, 6) && text.size() > 15 &&
                        text[15] == ' ';
    // compare(16, ...) is reached only after the time check proved the text is longer than 15
    // characters, so position 16 is never past the end and compare does not throw.
    if (!timeOk || text.compare(16, 4, "t:0x") != 0)
        return line;
    // The thread id runs from position 18, so it keeps its "0x", up to the next blank. A blank at
    // 20 would mean no digits after "0x", e.g. "... t:0x7f3a [1] ..." gives threadEnd 24 and
    // thread "0x7f3a".
    const std::size_t threadEnd = text.find(' ', 18);
    if (threadEnd == std::string::npos || threadEnd == 20)
        return line;
    const std::string thread = text.substr(18, threadEnd - 18);
    if (thread.find_first_not_of("0123456789abcdefx") != std::string::npos || thread.compare(0, 2, "0x") != 0)
        return line;
    if (text.compare(threadEnd, 2, " [") != 0)
        return line;
    const std::size_t indexEnd = text.find("] ", threadEnd + 2);
    // The index must be one or more digits between " [" and "] ", e.g. "[12] " gives 12.
    if (indexEnd == std::string::npos || indexEnd == threadEnd + 2 || !digitsAt(text, threadEnd + 2, indexEnd - threadEnd - 2))
        return line;
    line.matches = true;
    line.time = text.substr(0, 15);
    line.thread = thread;
    line.index = std::stoi(text.substr(threadEnd + 2, indexEnd - threadEnd - 2));
    // Everything after "] ", such as "info - text", is the message.
    line.message = text.substr(indexEnd + 2);
    return line;
}

TEST(Logger, FolderIsUnderTmp) {
    EXPECT_EQ(getLogFilesDir(), "/tmp/BrennicRitmovaDrumVST/logs/");
}

TEST(Logger, SetUpWritesTwoNumberedLines) {
    LogFolder dir;
    boost::logging::logger log;
    initLogger(log, dir.folder());
    // initLogger sets the filter to 1000, the threshold that FilterPassesLevelsFromItsValueUp
    // checks.
    EXPECT_EQ(log.filter().load(), 1000u);

    const auto lines = readLines(dir.file());
    ASSERT_EQ(lines.size(), 2u);
    const Line first = parse(lines[0]);
    const Line second = parse(lines[1]);
    ASSERT_TRUE(first.matches) << lines[0];
    ASSERT_TRUE(second.matches) << lines[1];
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(first.message, "info - BrennicRitmovaDrumVST");
    EXPECT_EQ(second.index, 2);
    EXPECT_EQ(second.message, "info - Log files directory: " + dir.folder());
    // Both setup lines come from the thread that called initLogger.
    EXPECT_EQ(first.thread, second.thread);
}

TEST(Logger, MessagesBeforeSetUpComeFirstInOrder) {
    LogFolder dir;
    boost::logging::logger log;
    logMessage(log, kLogLevelInfo, "info", "loader started");
    logMessage(log, 5, "trace", "kit requested");  // the filter is 0 before the set-up
    EXPECT_FALSE(std::filesystem::exists(dir.file()));
    initLogger(log, dir.folder());

    const auto lines = readLines(dir.file());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(parse(lines[0]).message, "info - loader started");
    EXPECT_EQ(parse(lines[1]).message, "trace - kit requested");
    EXPECT_EQ(parse(lines[2]).message, "info - BrennicRitmovaDrumVST");
    // Indexes follow file order, so messages held before setup are numbered before the setup
    // lines.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(parse(lines[static_cast<std::size_t>(i)]).index, i + 1);
}

TEST(Logger, FilterPassesLevelsFromItsValueUp) {
    LogFolder dir;
    boost::logging::logger log;
    initLogger(log, dir.folder());
    logMessage(log, kLogLevelInfo, "info", "written");
    // 999 is below the filter of 1000 and is dropped, while 1000 passes. The dropped message takes
    // no index, so "also written" is number 4.
    logMessage(log, 999, "trace", "dropped");
    logMessage(log, 1000, "debug", "also written");

    const auto lines = readLines(dir.file());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(parse(lines[2]).message, "info - written");
    EXPECT_EQ(parse(lines[3]).message, "debug - also written");
    EXPECT_EQ(parse(lines[3]).index, 4);
}

TEST(Logger, NewStartTruncatesTheFile) {
    LogFolder dir;
    {
        boost::logging::logger log;
        initLogger(log, dir.folder());
        for (int i = 0; i < 10; ++i)
            logMessage(log, kLogLevelInfo, "info", "first run");
    }
    boost::logging::logger log;
    initLogger(log, dir.folder());
    const auto lines = readLines(dir.file());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(parse(lines[0]).index, 1);
}

TEST(Logger, MissingFolderLosesLinesQuietly) {
    LogFolder dir;
    boost::logging::logger log;
    // A missing folder is not created and logging to it does not throw.
    initLogger(log, dir.folder() + "missing/");
    logMessage(log, kLogLevelInfo, "info", "nowhere");
    EXPECT_FALSE(std::filesystem::exists(dir.folder() + "missing"));
}

// Lines from several threads stay whole and the index counts every line once.
TEST(Logger, ThreadsWriteWholeLines) {
    LogFolder dir;
    boost::logging::logger log;
    initLogger(log, dir.folder());
    constexpr int threads = 4;
    constexpr int perThread = 250;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&log, t] {
            for (int i = 0; i < perThread; ++i)
                logMessage(log, kLogLevelInfo, "info", "thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& w : writers)
        w.join();

    const auto lines = readLines(dir.file());
    // 2 setup lines plus 4 × 250 = 1002 lines, so no line is lost or split.
    ASSERT_EQ(lines.size(), 2u + threads * perThread);
    std::set<std::string> threadIds;
    std::vector<int> nextLine(threads, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line line = parse(lines[i]);
        ASSERT_TRUE(line.matches) << lines[i];
        // Each line's index equals its place in the file, so indexes are given in write order
        // without gaps or repeats.
        EXPECT_EQ(line.index, static_cast<int>(i) + 1);
        if (i < 2)
            continue;
        threadIds.insert(line.thread);
        int t = -1, n = -1;
        ASSERT_EQ(std::sscanf(line.message.c_str(), "info - thread %d line %d", &t, &n), 2) << line.message;
        ASSERT_TRUE(t >= 0 && t < threads);
        // nextLine holds the line number each thread is expected to write next, so its lines must
        // appear in the order it wrote them.
        EXPECT_EQ(n, nextLine[static_cast<std::size_t>(t)]++);  // each thread's lines in its order
    }
    // Skipping the two setup lines leaves only writer threads, and each of the 4 must show its own
    // id.
    EXPECT_EQ(threadIds.size(), static_cast<std::size_t>(threads));
}

struct TimeCase {
    const char* format;
    const char* expected;
};

TEST(TimeFormat, TokensBecomeZeroPaddedNumbers) {
    std::tm when{};
    when.tm_year = 2024 - 1900;
    // tm_mon counts from 0, so 2 prints as "03", and tm_year counts from 1900.
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 15;
    when.tm_sec = 2;
    const long microseconds = 123;
    // $micro pads 123 to six digits. $mili is 123 / 1000 = 0, printed as "000". $nano is 123 ×
    // 1000 = 123000, padded to nine digits.
    const TimeCase cases[] = {
        {"$hh:$mm:$ss:$micro ", "09:15:02:000123 "},
        {"$yyyy-$MM-$dd", "2024-03-07"},
        {"$dd.$MM.$yy", "07.03.24"},
        {"$ss.$mili", "02.000"},
        {"[$nano]", "[000123000]"},
        {"no tokens", "no tokens"},
        {"$hh $hh", "09 $hh"},       // only the first occurrence counts
        {"100% $ss", "100% 02"},     // a "%" is plain text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // Each case builds its own holder, so no format carries over between cases.
        boost::logging::detail::time_format_holder holder(c.format);
        EXPECT_EQ(holder.write_time(when, microseconds), c.expected);
    }
}

TEST(TimeFormat, SetFormatReplacesTheOldOne) {
    boost::logging::detail::time_format_holder holder("$hh");
    holder.set_format("$yyyy");
    // write_time() without arguments uses the current time, so only the shape of the year can be
    // checked: four digits.
    const std::string year = holder.write_time();
    EXPECT_EQ(year.size(), 4u);
    EXPECT_TRUE(digitsAt(year, 0, 4)) << year;
}

}  // namespace
