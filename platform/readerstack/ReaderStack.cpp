/*
 * Runs a caller's work on a new pthread whose stack is sized from a bound on nesting, so that a
 * parser's deep recursion has room. xmlLevelBound supplies that bound by counting '<'.
 * readerStackHolds checks the size before any thread exists. runOnReaderStack then starts and
 * joins the thread, and runJob hands any exception back to it through a Job that both share by
 * pointer.
 */
#include "ReaderStack.h"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <limits>

namespace platform {

namespace {

struct Job {
    const std::function<void()>* work;
    std::exception_ptr error;
};

void* runJob(void* argument)
{
    Job& job = *static_cast<Job*>(argument);
    try {
        (*job.work)();
    } catch (...) {
        job.error = std::current_exception();
    }
    return nullptr;
}

} // namespace

std::size_t xmlLevelBound(std::string_view text) noexcept
{
    return std::size_t(std::count(text.begin(), text.end(), '<'));
}

bool readerStackHolds(std::size_t levels, std::size_t bytesPerLevel) noexcept
{
    const std::size_t room = readerStackLimit - readerStackMargin;
    // Dividing the room, rather than multiplying levels, cannot overflow. A cost of zero per level
    // fits any count.
    return bytesPerLevel == 0 || levels <= room / bytesPerLevel;
}

bool runOnReaderStack(std::size_t levels, std::size_t bytesPerLevel, const std::function<void()>& work)
{
    if (!readerStackHolds(levels, bytesPerLevel))
        return false;
    // Cannot overflow, because readerStackHolds has already kept levels * bytesPerLevel within the
    // room.
    const std::size_t stackBytes = readerStackMargin + levels * bytesPerLevel;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    Job job{&work, nullptr};
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                         pthread_create(&thread, &attributes, runJob, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        return false;
    pthread_join(thread, nullptr);
    if (job.error)
        std::rethrow_exception(job.error);
    return true;
}

} // namespace platform
