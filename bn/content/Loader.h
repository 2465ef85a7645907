#pragma once

#include "BNEventListener.h"
#include "Channel.h"
#include "SampleMemory.h"
#include "StreamScratch.h"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bn {

// Loads and releases sample channels, counts their uses and keeps the total of loaded bytes, which
// it reports to the listener (kEventSampleMemory) after every channel it handles.
// load and unload run on the loader thread only (the use counts and the total are not guarded);
// the rate and the listener may be set from other threads.
class Loader {
public:
    using Listener = biz::brennic::util::BNEventListener;
    using Channels = std::vector<boost::shared_ptr<Channel>>;

    // dataFolder: sample files lie in its "/samples/" folder. Starts at 44100 Hz, no listener.
    explicit Loader(const std::string& dataFolder);
    virtual ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Any thread. The rate (Hz) samples are converted to when they are loaded from now on. A rate
    // that is not a positive number is ignored (it could only make every load fail).
    virtual void setSampleRate(double rate);
    // Main thread (the editor opening or closing); null stops the events. Once it returns, no
    // event reaches the previous listener any more (it waits for one being sent to finish), so
    // the editor may go right after setEventListener(nullptr). Not from inside sendEvent.
    virtual void setEventListener(Listener* listener);

    // Loader thread. Reads each channel that has no stream yet (data folder + "/samples/" + file
    // name, at the current rate) and counts every channel of the list once more; a channel listed
    // twice is read once and counted twice. All or nothing: when a file cannot be read, the
    // channels this call counted are released again and the exception (std::runtime_error from
    // the reader, std::bad_alloc) leaves; a stream is attached only once its data is complete.
    virtual void load(Channels& channels);
    // Loader thread. Counts every channel of the list once less and frees the stream of a channel
    // no longer counted. The caller makes sure that no voice plays those streams any more.
    virtual void unload(Channels& channels);
    // Loader thread, once a kit change is over: the sample memory that the freed streams leave is
    // kept for the next change, up to as many bytes as the streams in use hold plus one region
    // (SampleMemory::regionBytes, for the room lost between samples); the rest, and the read
    // buffers for resampling, go back to the system.
    void trimSampleMemory();
    // Any thread: the bytes of sample memory mapped now, in use or kept (at least sampleMemory()).
    std::size_t sampleMemoryMapped() const { return memory_->mappedBytes(); }

    // Any thread: the rate as streams store it (single precision), in Hz.
    double getStreamRate() const noexcept;
    // Any thread: the bytes of sample data loaded now, as the last kEventSampleMemory reported
    // them (set before that event is sent). An editor that opens reads it: it heard no events
    // while it was closed.
    int64_t sampleMemory() const noexcept { return reportedBytes_.load(); }

protected:
    // Loader thread: the bytes of sample data loaded now.
    int64_t loadedBytes() const noexcept { return loadedBytes_; }

private:
    void sendSampleMemory();

    std::atomic<Listener*> listener_{nullptr};
    std::atomic<double> sampleRate_{44100.0};
    std::string dataFolder_;
    const std::shared_ptr<SampleMemory> memory_ = std::make_shared<SampleMemory>();
    StreamScratch scratch_;            // loader thread only; emptied by trimSampleMemory
    int64_t loadedBytes_ = 0;          // loader thread only
    std::atomic<int64_t> reportedBytes_{0};
    std::atomic<int> sendsInFlight_{0};
};

} // namespace bn
