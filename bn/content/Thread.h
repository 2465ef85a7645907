#pragma once

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>

namespace bn {

// Holds the thread that runs the loader's loop. Main thread only.
// Its destructor releases the thread object without joining: whoever owns it asks the loop to
// end (DataLoad::setStopRequested(true)) and calls join() first.
class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts a thread at once that calls (object->*function)(); the thread's function object keeps
    // `object` (a shared pointer) alive until it returns. A previous thread object is released.
    // Throws boost::thread_resource_error when no thread can be started.
    template <class Function, class Pointer>
    void createThread(Function function, const Pointer& object)
    {
        thread_ = boost::make_shared<boost::thread>([function, object] { ((*object).*function)(); });
    }

    // Waits for the thread to end, then releases it. Nothing happens when there is none.
    void join();

    const boost::shared_ptr<boost::thread>& getThread() const noexcept { return thread_; }

private:
    boost::shared_ptr<boost::thread> thread_;
};

} // namespace bn
