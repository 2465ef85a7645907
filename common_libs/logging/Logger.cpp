/*
 * Implements the logging library: a time format parsed once into literal pieces and tokens,
 * formatters that change the message in place, a file destination, the writer that runs them, and
 * the logger's start-up cache. logger::write either stores a message in the cache or hands it to
 * format_write, which applies every formatter and then every destination under its mutex.
 * turn_cache_off takes that same mutex first, so cached lines go out before any newer one.
 */
#include "Logger.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <pthread.h>
#include <sstream>
#include <utility>

namespace boost {
namespace logging {

namespace detail {
namespace {

struct TimeToken {
    const char* text;
    int digits;
};

enum { day, month, year2, year4, hour, minute, second, milli, micro, nano, tokenCount };

const TimeToken timeTokens[tokenCount] = {
    {"$dd", 2}, {"$MM", 2}, {"$yy", 2}, {"$yyyy", 4}, {"$hh", 2},
    {"$mm", 2}, {"$ss", 2}, {"$mili", 3}, {"$micro", 6}, {"$nano", 9},
};

// Pads on the left only; a longer number is written whole, so 1234567 with 6 digits stays 1234567.
void appendPadded(std::string& out, long value, int digits) {
    const std::string number = std::to_string(value);
    if (static_cast<int>(number.size()) < digits)
        out.append(static_cast<std::size_t>(digits) - number.size(), '0');
    out += number;
}

}  // namespace

time_format_holder::time_format_holder(const std::string& format) {
    set_format(format);
}

void time_format_holder::set_format(const std::string& format) {
    std::vector<std::pair<std::size_t, int>> found;  // position, token
    // find gives only the first occurrence; a repeated token stays as literal text inside a piece
    // or the tail.
    for (int t = 0; t < tokenCount; ++t) {
        const std::size_t at = format.find(timeTokens[t].text);
        if (at != std::string::npos)
            found.emplace_back(at, t);
    }
    const bool fourDigitYear = std::any_of(found.begin(), found.end(), [](const auto& f) { return f.second == year4; });
    // Without this, "$yyyy" would also be found as "$yy" at the same position, which sorts first,
    // leaving a two-digit year followed by a literal "yy".
    if (fourDigitYear)
        found.erase(std::remove_if(found.begin(), found.end(), [](const auto& f) { return f.second == year2; }),
                    found.end());
    std::sort(found.begin(), found.end());

    pieces_.clear();
    std::size_t from = 0;
    for (const auto& f : found) {
        if (f.first < from)
            continue;  // overlaps the token before it
        pieces_.push_back({format.substr(from, f.first - from), f.second});
        // For "$hh:$mm" this yields the pieces {"", hour} and {":", minute} and an empty tail.
        from = f.first + std::char_traits<char>::length(timeTokens[f.second].text);
    }
    tail_ = format.substr(from);
}

std::string time_format_holder::write_time(const std::tm& local, long microseconds) const {
    // Every fraction comes from the one microsecond value: 123456 gives 123 for "$mili" and
    // 123456000 for "$nano".
    const long values[tokenCount] = {
        local.tm_mday,         local.tm_mon + 1,     (local.tm_year + 1900) % 100,
        local.tm_year + 1900,  local.tm_hour,        local.tm_min,
        local.tm_sec,          microseconds / 1000,  microseconds,
        microseconds * 1000,
    };
    std::string out;
    for (const piece& p : pieces_) {
        out += p.before;
        appendPadded(out, values[p.token], timeTokens[p.token].digits);
    }
    out += tail_;
    return out;
}

std::string time_format_holder::write_time() const {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
    // The remainder of a negative count is negative in C++, so a time before the epoch is brought
    // back into 0..999999.
    long microseconds = static_cast<long>(sinceEpoch.count() % 1000000);
    if (microseconds < 0)
        microseconds += 1000000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return write_time(local, microseconds);
}

}  // namespace detail

namespace formatter {

void idx_t::operator()(std::string& msg) {
    // Needs no lock of its own: formatters run only in write_locked, under the writer's mutex.
    msg.insert(0, std::to_string(++count_));
}

void thread_id_t::operator()(std::string& msg) {
    std::ostringstream id;
    id << reinterpret_cast<const void*>(static_cast<std::uintptr_t>(pthread_self()));
    msg.insert(0, id.str());
}

spacer_t::spacer_t(std::shared_ptr<base> inner, const std::string& format) : inner_(std::move(inner)) {
    // Without '%', at is npos: the whole format becomes the prefix and the suffix stays empty.
    const std::size_t at = format.find('%');
    prefix_ = format.substr(0, at);
    if (at != std::string::npos)
        suffix_ = format.substr(at + 1);
}

void spacer_t::operator()(std::string& msg) {
    // Inserted back to front because each insert goes at position 0: "[%] " around the index 3
    // gives "[3] ".
    msg.insert(0, suffix_);
    (*inner_)(msg);
    msg.insert(0, prefix_);
}

}  // namespace formatter

namespace destination {

file_t::file_t(const std::string& name, const file_settings& settings) : name_(name), settings_(settings) {
    reopen();
}

void file_t::operator()(const std::string& line) {
    out_ << line;
    if (settings_.flush_each_time)
        out_.flush();
}

void file_t::configure(const std::string& name) {
    name_ = name;
    reopen();
}

void file_t::reopen() {
    // initial_overwrite wins over do_append: with both set, as initLogger sets them, every open
    // truncates the file, configure's reopen included.
    std::ios_base::openmode mode = settings_.extra_flags | std::ios_base::out;
    if (settings_.initial_overwrite)
        mode |= std::ios_base::trunc;
    else if (settings_.do_append)
        mode |= std::ios_base::app;
    out_.close();
    out_.clear();
    out_.open(name_, mode);
}

}  // namespace destination

namespace writer {

void format_write::add_formatter(std::shared_ptr<formatter::base> f, const std::string& format) {
    if (!format.empty())
        f = std::make_shared<formatter::spacer_t>(std::move(f), format);
    std::lock_guard<std::mutex> lock(mutex_);
    formatters_.push_back(std::move(f));
}

void format_write::add_destination(std::shared_ptr<destination::base> d) {
    std::lock_guard<std::mutex> lock(mutex_);
    destinations_.push_back(std::move(d));
}

void format_write::operator()(std::string msg) {
    std::lock_guard<std::mutex> lock(mutex_);
    write_locked(std::move(msg));
}

// Formatters change msg in place, so each destination receives the same finished line.
void format_write::write_locked(std::string msg) {
    for (auto& f : formatters_)
        (*f)(msg);
    for (auto& d : destinations_)
        (*d)(msg);
}

}  // namespace writer

logger::~logger() {
    turn_cache_off();
}

void logger::write(std::string msg) {
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        if (cacheOn_) {
            cache_.push_back(std::move(msg));
            return;
        }
    }
    writer_(std::move(msg));
}

void logger::turn_cache_off() {
    // The writer's lock is held throughout, so a message that finds the cache off waits
    // until every cached one is written: arrival order is kept.
    std::lock_guard<std::mutex> writing(writer_.mutex());
    // Locks are taken writer first, then cache. write holds the cache lock alone and drops it
    // before taking the writer's, so the two never wait on each other in reverse order.
    std::vector<std::string> cached;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        if (!cacheOn_)
            return;
        cacheOn_ = false;
        cached.swap(cache_);
    }
    for (auto& msg : cached)
        writer_.write_locked(std::move(msg));
}

}  // namespace logging
}  // namespace boost
