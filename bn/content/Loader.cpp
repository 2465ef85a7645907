/*
 * Reads sample files into streams and releases them, keeping a use count per channel and a running
 * byte total. The total is published through an atomic and a listener event after each channel.
 * Each load increments counts that a later unload decrements, and a stream is freed only when its
 * count falls to zero or below. The listener pointer and an in-flight counter together let the
 * main thread swap listeners without an event reaching a listener that was just removed.
 */
#include "Loader.h"

#include "AudioStreamWav.h"
#include "StreamScratch.h"

#include <boost/make_shared.hpp>

#include <climits>
#include <cmath>
#include <thread>

namespace bn {

namespace {

// Only AudioStreamInt24 streams report a size here; a stream of any other type is taken off the
// total as zero bytes.
uint64_t byteCountOf(const AudioStream& stream)
{
    const auto* planar = dynamic_cast<const AudioStreamInt24*>(&stream);
    return planar ? planar->getByteCount() : 0;
}

} // namespace

Loader::Loader(const std::string& dataFolder) : dataFolder_(dataFolder)
{
}

Loader::~Loader() = default;

void Loader::setSampleRate(double rate)
{
    if (std::isfinite(rate) && rate > 0.0)
        sampleRate_.store(rate, std::memory_order_release);
}

double Loader::getStreamRate() const noexcept
{
    // Passes through float so the value equals what load hands each stream and what the later rate
    // comparisons read.
    return static_cast<float>(sampleRate_.load(std::memory_order_acquire));
}

void Loader::setEventListener(Listener* listener)
{
    // Sequentially consistent on both sides: a send that still read the old listener has
    // registered itself before this store, so the wait below sees it.
    listener_.store(listener);
    // Waits until no send is in flight, including sends that already read the new listener.
    while (sendsInFlight_.load() != 0)
        std::this_thread::yield();
}

void Loader::sendSampleMemory()
{
    // Sequentially consistent, before the listener is read: an editor that registers itself and
    // then reads the total either gets this event or reads this total.
    reportedBytes_.store(loadedBytes_);
    // The count is held from before the listener is read until sendEvent returns or throws, which
    // is the window setEventListener waits out.
    struct InFlight {
        explicit InFlight(std::atomic<int>& count) : count_(count) { count_.fetch_add(1); }
        ~InFlight() { count_.fetch_sub(1); }
        std::atomic<int>& count_;
    } const inFlight(sendsInFlight_);
    if (Listener* listener = listener_.load())
        listener->sendEvent(biz::brennic::util::kEventSampleMemory, 0,
                            static_cast<int>(loadedBytes_ < INT_MAX ? loadedBytes_ : INT_MAX));
}

void Loader::load(Channels& channels)
{
    const auto rate = static_cast<float>(getStreamRate());
    std::size_t counted = 0;
    try {
        for (const auto& channel : channels) {
            // A channel that already has a stream, from an earlier load or an earlier entry of
            // this list, is not read again.
            if (!channel->stream) {
                const auto stream =
                    boost::make_shared<AudioStreamWav>(dataFolder_ + "/samples/" + channel->fileName, rate, &scratch_,
                                                      memory_.get());
                stream->loadSoundModule();
                loadedBytes_ += static_cast<int64_t>(stream->getByteCount());
                channel->stream = stream;
            }
            channel->useCount.inc();
            ++counted;
            sendSampleMemory();
        }
    } catch (...) {
        // Only the first `counted` entries were incremented, so exactly those are decremented. For
        // example, if the fourth of five files fails, entries one to three are unloaded, freeing
        // any whose count returns to zero.
        Channels taken(channels.begin(), channels.begin() + static_cast<std::ptrdiff_t>(counted));
        unload(taken);
        throw;
    }
}

void Loader::unload(Channels& channels)
{
    for (const auto& channel : channels) {
        channel->useCount.dec();
        if (channel->useCount.getCount() <= 0 && channel->stream) {
            loadedBytes_ -= static_cast<int64_t>(byteCountOf(*channel->stream));
            channel->stream.reset();
        }
        sendSampleMemory();
    }
}

void Loader::trimSampleMemory()
{
    scratch_ = StreamScratch();
    // A fresh StreamScratch replaces the old one to drop its buffers; the kept room is what is in
    // use plus one region.
    memory_->trim(memory_->usedBytes() + SampleMemory::regionBytes);
}

} // namespace bn
