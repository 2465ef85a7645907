/*
 * Defines the out-of-line destructor and join, which skips threads that cannot be joined.
 */
#include "Thread.h"

namespace bn {

Thread::~Thread() = default;

void Thread::join()
{
    if (thread_ && thread_->joinable())
        thread_->join();
    thread_.reset();
}

} // namespace bn
