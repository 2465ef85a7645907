#pragma once
// The process-wide logging library: a logger that gathers whole messages, caches them until
// the set-up is done, then runs them through formatters (which prepend or append to the
// text) and destinations (which receive the finished line).
//
// Threads: any thread may write. The writer's mutex serialises whole messages, so lines
// never interleave and the index formatter counts under that lock. The set-up (adding
// formatters and destinations, turning the cache off) belongs to one thread, before others log.

#include <atomic>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace boost {
namespace logging {

namespace detail {

// A time format with the tokens "$dd", "$MM", "$yy", "$yyyy", "$hh", "$mm", "$ss", "$mili",
// "$micro" and "$nano" (the first occurrence of each counts; "$yyyy" hides "$yy"). Each token
// is written as a zero-padded number: 2 digits, 4 for "$yyyy", 3, 6 and 9 for the fractions.
class time_format_holder {
public:
    explicit time_format_holder(const std::string& format);
    void set_format(const std::string& format);
    // `local` is a broken-down local time, `microseconds` its fraction of a second (0..999999).
    std::string write_time(const std::tm& local, long microseconds) const;
    std::string write_time() const;  // now, from the local clock

private:
    struct piece {
        std::string before;  // literal text in front of the token
        int token;           // index into the token table
    };
    std::vector<piece> pieces_;
    std::string tail_;
};

}  // namespace detail

namespace formatter {

class base {
public:
    virtual ~base() = default;
    virtual void operator()(std::string& msg) = 0;
    virtual void configure(const std::string&) {}
};

// Prepends the message index: 1 for the first line written.
class idx_t : public base {
public:
    void operator()(std::string& msg) override;

private:
    unsigned long long count_ = 0;
};

// Prepends the calling thread's identifier written as a pointer ("0x7f...").
class thread_id_t : public base {
public:
    void operator()(std::string& msg) override;
};

// Prepends the local time; configure sets a new format.
class high_precision_time_t : public base {
public:
    explicit high_precision_time_t(const std::string& format) : format_(format) {}
    void operator()(std::string& msg) override { msg.insert(0, format_.write_time()); }
    void configure(const std::string& format) override { format_.set_format(format); }

private:
    detail::time_format_holder format_;
};

class append_newline_t : public base {
public:
    void operator()(std::string& msg) override { msg += '\n'; }
};

// Wraps another formatter: the message gains prefix + value + suffix in front, where the
// format's text before its first "%" is the prefix and the text after it the suffix.
class spacer_t : public base {
public:
    spacer_t(std::shared_ptr<base> inner, const std::string& format);
    void operator()(std::string& msg) override;
    void configure(const std::string& text) override { inner_->configure(text); }

private:
    std::shared_ptr<base> inner_;
    std::string prefix_;
    std::string suffix_;
};

}  // namespace formatter

namespace destination {

class base {
public:
    virtual ~base() = default;
    virtual void operator()(const std::string& line) = 0;
    virtual void configure(const std::string&) {}
};

struct file_settings {
    bool flush_each_time = true;
    bool initial_overwrite = false;  // truncate on open
    bool do_append = true;           // else neither truncate nor append
    std::ios_base::openmode extra_flags = std::ios_base::out;
};

// Writes lines to a file. A file that cannot be opened drops the lines silently.
class file_t : public base {
public:
    file_t(const std::string& name, const file_settings& settings);
    void operator()(const std::string& line) override;
    void configure(const std::string& name) override;  // a new file name; reopens
    void reopen();

private:
    std::string name_;
    file_settings settings_;
    std::ofstream out_;
};

}  // namespace destination

namespace writer {

// Applies every formatter in the order added, then every destination in the order added;
// prepending formatters therefore appear in the line in the reverse order of their adding.
class format_write {
public:
    // With a format, the formatter is wrapped in a spacer_t of that format.
    void add_formatter(std::shared_ptr<formatter::base> f, const std::string& format = "");
    void add_destination(std::shared_ptr<destination::base> d);
    void operator()(std::string msg);
    // The lock that whole messages are written under.
    std::mutex& mutex() { return mutex_; }
    void write_locked(std::string msg);  // caller holds mutex()

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<formatter::base>> formatters_;
    std::vector<std::shared_ptr<destination::base>> destinations_;
};

}  // namespace writer

class logger {
public:
    logger() = default;
    ~logger();  // turns the cache off, writing what it still holds
    logger(const logger&) = delete;
    logger& operator=(const logger&) = delete;

    writer::format_write& writer() { return writer_; }
    // A message of level L is written when L is at least the filter; 0 until set.
    std::atomic<unsigned>& filter() { return filter_; }

    // Any thread. One finished message: kept in memory while the cache is on, else written.
    void write(std::string msg);
    // Writes the cached messages in arrival order and stops caching.
    void turn_cache_off();

private:
    writer::format_write writer_;
    std::atomic<unsigned> filter_{0};
    std::mutex cacheMutex_;
    bool cacheOn_ = true;
    std::vector<std::string> cache_;
};

}  // namespace logging
}  // namespace boost
