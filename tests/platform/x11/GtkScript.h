#pragma once

// Other programs beside an X11 test: a program run in the background whose printed lines are
// read on a thread of their own, and a GTK 3 window of one of the scripts beside this file (an
// XDND implementation not ours: python3-gi, gir1.2-gtk-3.0).

#include "TestDisplay.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

class BackgroundProgram {
public:
    // Runs command through the shell, its standard error joined to its output.
    explicit BackgroundProgram(const std::string& command)
    {
        pipe_ = popen((command + " 2>&1").c_str(), "r");
        if (pipe_)
            reader_ = std::thread([this] {
                char line[4096];
                while (std::fgets(line, sizeof line, pipe_)) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    lines_.emplace_back(line);
                }
            });
    }
    // Waits for the program to end: it must end by itself.
    ~BackgroundProgram() { finish(); }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return pipe_ != nullptr; }
    // Waits until a line starting with prefix has come (true) or limit has passed (false).
    bool waitFor(const std::string& prefix, std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
    {
        return pollUntil([&] { return !line(prefix).empty(); }, limit);
    }
    // The first line that starts with prefix; empty when none came yet.
    std::string line(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& l : lines_)
            if (l.rfind(prefix, 0) == 0)
                return l;
        return {};
    }
    // Waits for the program to end and answers everything it printed.
    std::string finish()
    {
        if (reader_.joinable())
            reader_.join();
        if (pipe_)
            pclose(pipe_);
        pipe_ = nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        std::string all;
        for (const std::string& l : lines_)
            all += l;
        return all;
    }

private:
    FILE* pipe_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A GTK window's process: script (gtk_drop_target.py or gtk_drag_source.py) shows its window
// at (x, y) for at most seconds and prints what it sees.
class GtkWindow : public BackgroundProgram {
public:
    GtkWindow(const std::string& script, int x, int y, double seconds, const std::string& arguments = {})
        : BackgroundProgram("/usr/bin/python3 '" + script + "' " + std::to_string(x) + " " + std::to_string(y) + " " +
                            std::to_string(seconds) + " " + arguments)
    {
    }
};

} // namespace x11test
