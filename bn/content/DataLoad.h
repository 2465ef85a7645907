#pragma once
// The loader front that the engine holds: kit requests, the loader thread's loop, and what the
// render needs to meet the loader without waiting.
//
// API summary (threads in brackets):
//   DataLoad(const std::string& xmlPath)      [main] reads the description at once; data folder
//                                             from getMainPath(). Throws the reader's errors.
//   setSampleRate(double hz)                  [main] rate for loads from now on. A change to
//                                             another value reloads the kit in use at the new
//                                             rate through the handshake (the keys holding
//                                             old-rate streams are emptied first); before
//                                             any kit it only stores the rate.
//   requestLoadKit(const std::string& kit)    [any] a request for the kit that is waiting or
//                                             loading, that is in place and whole, or whose
//                                             load failed last, changes nothing; so does one
//                                             for the kit loading or in place while another
//                                             waits, which it withdraws. Any other abandons a
//                                             running load that has not handed its keys over
//                                             yet (see SetupDataLocal), queues the name (a newer
//                                             request replaces a waiting one), wakes the loader
//                                             without blocking. Takes the request mutex for a
//                                             name copy (no allocation below 128 bytes).
//   tryRequestLoadKit(const std::string& kit) [audio] the same through a try-lock; false: busy,
//                                             nothing changed, ask again in a later block.
//   tryLockRequests()                         [audio] the try-lock itself, for a caller that
//                                             reads and clears what it wants under it.
//   isLoading()                               [any] from a request or rate change until the loader
//                                             has done what was asked: loaded, stopped or failed
//                                             (its message boxes may still be up).
//   isReporting()                             [any] while the loader shows the message boxes
//                                             of a load that failed.
//   loadsBegun()                              [any] the requests the loader has taken up.
//   setStopRequested(bool)                    [main] true ends the thread; wakes it even when it
//                                             waits in the handshake or shows a message box
//                                             (the box closes: closing the plug-in never waits
//                                             on the user). Then join the bn::Thread.
//   run()                                     [loader] the thread's body (bn::Thread::createThread).
//   serveHandshake(removeKeyVoices)           [audio] once per render call, before the mix:
//                                             try-locks; when the loader waits on a set of keys,
//                                             calls removeKeyVoices(const KeySet&) (end every
//                                             voice of those keys at once), clears the flag, wakes
//                                             the loader. Never blocks or allocates; when the mutex
//                                             is busy the next block serves. True when it served.
//                                             A kit change takes one serve (a slow load a few).
//   refusals()                                [audio] const KeyRefusals&: the keys noteOn must
//                                             refuse (named for a swap, not yet done).
//   loadingKey()                              [any] const std::atomic<int>&: the lowest key named
//                                             for a swap, -1 when none (for observers).
//   keyLookup()                               [audio] const KeyLookupTable&: per-key records of
//                                             "active" (types, channels per velocity), put in
//                                             place for key k inside k's handshake window; read
//                                             them only for keys that refusals() accepts.
//   getSdlRef()->setEventListener(listener)   [main] editor open/close; kEventSampleMemory comes
//                                             on the loader thread; after setEventListener(nullptr)
//                                             returns no event reaches the old listener.
//   getSdlRef()->getLoadingKey(&pair, &mutex, &signal)
//                                             [any] the raw handshake: whoever clears the waiting
//                                             flag under the mutex wakes the loader by
//                                             signal->wake() (never blocks).
//   getType / getChannels                     lookups on "active" that allocate (not for the render).
// noteOn and serveHandshake must run on the same thread (the audio thread).
//
// Shutdown: setStopRequested(true), then Thread::join(); the thread's copy of the shared pointer
// goes with it.

#include "Alert.h"
#include "KeyLookup.h"
#include "SetupDataLocal.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace bn {

// The title of the loader's message boxes, and of no other box: a program that loads the plug-in
// learns from it that a kit did not load.
inline constexpr char loadErrorTitle[] = "ERROR";

// Owns the content model (SetupDataLocal) of one plug-in instance and takes kit requests for the
// loader thread, which runs run() from construction to destruction.
//
// Requests: the request mutex guards the requested name and the pending flag; it is held only to
// copy a name (no allocation for names shorter than the reserve), never across a load. The
// loader thread sleeps on the SetupDataLocal's wake signal, both while it waits for a request and
// while it waits in the handshake, so requests, stop and the render's serve wake it without
// blocking. The stop flag of the SetupDataLocal is set and cleared under the request mutex, so
// that a request or the thread's end is never lost between run's look and its loadKit.
//
// Hosts that automate "Instrument" send the kit's name again before every block, on their main
// or their audio thread. Restarting the load each time would keep the kit out for as long as
// they play, so a request is weighed under the request mutex against what the loader was last
// asked for: the name waiting, else the name the loader took and how that load stands (the
// loader settles it under the same mutex as a load ends). A load under way, or one that ended
// with every key of the kit in place at the current rate, is not asked again. A load that was
// stopped is not whole and is started again when asked. A load that failed (a sample or the name
// could not be read) is not asked again either, while its message boxes are up or after: it
// would only fail again, and a host re-sending the value would bring the boxes back each time
// the user closed them. Another kit, then this one again, tries it anew once the loader has taken
// the other one up. Before that, the request for the other kit is withdrawn with the stop it set,
// as if it had never come: a host flipping the value away and back within a block would otherwise
// stop and restart the load at every flip and never hear the kit. Only a load that has already
// obeyed the stop (SetupDataLocal::withdrawStop tells) is begun again.
class DataLoad {
public:
    // The request mutex, try-locked, for a caller that keeps what it wants to ask for itself (the
    // engine's kit wish): reading it, handing it over and clearing it under this one lock, a
    // caller never hands over a wish older than one that another thread handed over meanwhile.
    // When it goes it unlocks, then wakes the loader if a request was queued.
    class RequestLock {
    public:
        ~RequestLock();
        RequestLock(const RequestLock&) = delete;
        RequestLock& operator=(const RequestLock&) = delete;
        // Whether the lock was free and is held.
        explicit operator bool() const noexcept { return lock_.owns_lock(); }
        // requestLoadKit under the lock held (only then). False when the name could not be copied
        // (past the reserve, no memory): nothing changed.
        bool request(const std::string& name) noexcept;

    private:
        friend class DataLoad;
        explicit RequestLock(DataLoad& loader) noexcept;
        DataLoad& loader_;
        boost::unique_lock<boost::mutex> lock_;
        bool queued_ = false;
    };

    // Main thread. `xmlPath`: the full path of "SetupData.xml".
    explicit DataLoad(const std::string& xmlPath);
    virtual ~DataLoad();
    DataLoad(const DataLoad&) = delete;
    DataLoad& operator=(const DataLoad&) = delete;

    virtual void setSampleRate(double rate);
    virtual void setStopRequested(bool stop);
    virtual void requestLoadKit(const std::string& name);
    // Audio thread (a parameter change a host delivers there, the first render): requestLoadKit
    // through a try-lock. No allocation for names shorter than the reserve (every kit name).
    // False when the request mutex was busy (nothing changed then): ask again in a later block.
    bool tryRequestLoadKit(const std::string& name) noexcept;
    // Any thread, the audio thread too: the request mutex if it is free; never blocks or allocates.
    RequestLock tryLockRequests() noexcept { return RequestLock(*this); }
    // Any thread. True from a request (or a rate change) until the loader has nothing left to
    // load: the load is done, stopped or failed. A failed load's message boxes may still be up
    // (isReporting): nobody waits for the user's answer.
    bool isLoading() const noexcept { return loading_.load(std::memory_order_acquire); }
    // Any thread. True from the end of a load that failed until its message boxes are gone; set
    // before isLoading() turns false.
    bool isReporting() const noexcept { return reporting_.load(std::memory_order_acquire); }
    // Any thread (tests, benchmarks): how many requests the loader has taken up so far.
    unsigned loadsBegun() const noexcept { return loadsBegun_.load(std::memory_order_acquire); }
    // Any thread but the render: appends the instrument types of `key` in "active".
    virtual void getType(int key, std::vector<int>& out);
    // Any thread but the render: appends the channels `velocity` plays on `key` in "active".
    virtual void getChannels(int key, int velocity, std::vector<boost::shared_ptr<Channel>>& out, int& velStart,
                             int& velEnd);
    virtual SetupDataLocal* getSdlRef();
    // Loader thread. Waits for requests and loads them until stop is requested. Nothing escapes:
    // once a load ends, what it could not do shows in two message boxes titled "ERROR" at most,
    // and the loop goes on. The first lists the samples it could not read (their keys stay
    // silent, the rest of the kit loads), each file once, and the text of a failed load: the
    // first ten, then "and N more"; the whole list also goes to standard output. The second
    // says "Unable to find some samples. Please re-install Brennic Ritmova Drum.". A stop
    // request closes the box on screen and the one still to come.
    virtual void run();

    template <class RemoveKeyVoices>
    bool serveHandshake(RemoveKeyVoices&& removeKeyVoices) noexcept
    {
        return sdl_.getHandshake().serve(removeKeyVoices);
    }
    const std::atomic<int>& loadingKey() const noexcept { return sdl_.getHandshake().loadingKey(); }
    const KeyRefusals& refusals() const noexcept { return sdl_.getHandshake().refusals(); }
    const KeyLookupTable& keyLookup() const noexcept { return sdl_.getKeyLookup(); }

private:
    // How the load of the name the loader took last stands.
    enum class Taken {
        none,       // no request taken yet
        loading,    // under way, or stopped by a rate change that the reload takes up again
        whole,      // done: every key of the kit in place at the current rate
        reporting,  // not whole, its message boxes up
        failed,     // not whole, its message boxes seen: a sample or the name could not be read
        broken,     // not whole: stopped before its end
    };
    // Under the request mutex: whether `name` is the name the loader took last and is loading,
    // holds whole or failed to load.
    bool inHand(const std::string& name) const noexcept;
    // Under the request mutex: whether `name` is what the loader already has in hand, or the
    // request waiting.
    bool asksNothingNew(const std::string& name) const noexcept;
    // Under the request mutex: queues `name` unless asksNothingNew; true when it did.
    bool queueRequest(const std::string& name);
    // Loader thread, under the request mutex, as a pass of run ends; `failed`: it has failures
    // to report.
    void settlePass(const std::string& name, bool failed) noexcept;

    SetupDataLocal sdl_;
    std::string requestedName_;
    bool pending_ = false;          // a request waits for the loader
    bool reloadWanted_ = false;     // look for streams of an old rate (SetupDataLocal::reloadKit)
    std::string takenName_;         // the name the loader took last
    Taken taken_ = Taken::none;     // and how its load stands
    // A stop that no request set (a rate change, the thread's end) is out for the pass under way:
    // no request may withdraw it.
    bool otherStop_ = false;
    bool loadingBeforeRequest_ = false; // isLoading before the request waiting came
    boost::mutex requestMutex_;     // guards the seven fields above
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> loading_{false};  // set with a request, cleared when the loader has done it
    std::atomic<bool> reporting_{false};
    std::atomic<unsigned> loadsBegun_{0};
    platform::AlertStop alertStop_;     // dismissed with the stop request: the loader's boxes close
};

} // namespace bn
