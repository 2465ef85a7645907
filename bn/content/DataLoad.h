#pragma once
// The loader front that the engine holds: kit requests, the loader thread's loop, and what the
// render needs to meet the loader without waiting.
//
// API summary (threads in brackets):
//   DataLoad(const std::string& xmlPath)      [main] reads the description at once; data folder
//                                             from getMainPath(). Throws the reader's errors.
//   setSampleRate(double hz)                  [main] rate for loads from now on. A change to
//                                             another value after a kit was requested reloads the
//                                             newest requested kit at the new rate, key by key
//                                             through the handshake (the forced reload).
//   requestLoadKit(const std::string& kit)    [any] stops a running load at its next key, queues
//                                             the name (a newer request replaces a waiting one),
//                                             wakes the loader without blocking. A request for the
//                                             kit already loaded reads no file.
//   setStopRequested(bool)                    [main] true ends the thread; wakes it even when it
//                                             waits in the handshake. Then join the bn::Thread.
//   run()                                     [loader] the thread's body (bn::Thread::createThread).
//   serveHandshake(removeKeyVoices)           [audio] once per render call, before the mix:
//                                             try-locks; when the loader waits on key k, calls
//                                             removeKeyVoices(k) (end every voice of k at once),
//                                             clears the flag, wakes the loader. Never blocks;
//                                             when the mutex is busy the next block serves.
//   loadingKey()                              [audio] const std::atomic<int>&: the key being
//                                             swapped, -1 when none; noteOn refuses that key.
//   keyLookup()                               [audio] const KeyLookupTable&: per-key records of
//                                             "active" (types, channels per velocity), rebuilt for
//                                             key k inside k's handshake window; read them only
//                                             for keys other than loadingKey().
//   getSdlRef()->setEventListener(listener)   [main] editor open/close; kEventSampleMemory comes
//                                             on the loader thread; null stops it at once.
//   getType / getChannels                     lookups on "active" that allocate (not for the render).
// noteOn and serveHandshake must run on the same thread.

#include "KeyLookup.h"
#include "SetupDataLocal.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace bn {

// Owns the content model (SetupDataLocal) of one plug-in instance and takes kit requests for the
// loader thread, which runs run() from construction to destruction.
//
// Requests: the request mutex guards the requested name and the pending flag; it is held only to
// copy a name (no allocation for names shorter than the reserve), never across a load. The
// loader thread sleeps on the SetupDataLocal's wake signal, both while it waits for a request and
// while it waits in the handshake, so requests, stop and the render's serve wake it without
// blocking. The stop flag of the SetupDataLocal is set and cleared under the request mutex, so
// that a request or the thread's end is never lost between run's look and its loadKit.
class DataLoad {
public:
    // Main thread. `xmlPath`: the full path of "SetupData.xml".
    explicit DataLoad(const std::string& xmlPath);
    virtual ~DataLoad();
    DataLoad(const DataLoad&) = delete;
    DataLoad& operator=(const DataLoad&) = delete;

    virtual void setSampleRate(double rate);
    virtual void setStopRequested(bool stop);
    virtual void requestLoadKit(const std::string& name);
    // Any thread but the render: appends the instrument types of `key` in "active".
    virtual void getType(int key, std::vector<int>& out);
    // Any thread but the render: appends the channels `velocity` plays on `key` in "active".
    virtual void getChannels(int key, int velocity, std::vector<boost::shared_ptr<Channel>>& out, int& velStart,
                             int& velEnd);
    virtual SetupDataLocal* getSdlRef();
    // Loader thread. Waits for requests and loads them until stop is requested. Nothing escapes:
    // a failed load shows its text and "Unable to find some samples. Please re-install Brennic
    // Ritmova Drum." in message boxes titled "ERROR" and the loop goes on.
    virtual void run();

    template <class RemoveKeyVoices>
    bool serveHandshake(RemoveKeyVoices&& removeKeyVoices) noexcept
    {
        return sdl_.getHandshake().serve(removeKeyVoices);
    }
    const std::atomic<int>& loadingKey() const noexcept { return sdl_.getHandshake().loadingKey(); }
    const KeyLookupTable& keyLookup() const noexcept { return sdl_.getKeyLookup(); }

private:
    // Under requestMutex_: makes `name` the waiting request and stops a running load.
    void queueRequest(const std::string& name);

    SetupDataLocal sdl_;
    std::string requestedName_;
    std::string newestName_;        // the latest name requested, for the reload after a rate change
    bool pending_ = false;          // a request waits for the loader
    bool kitRequested_ = false;
    boost::mutex requestMutex_;     // guards the four fields above
    std::atomic<bool> stopRequested_{false};
};

} // namespace bn
