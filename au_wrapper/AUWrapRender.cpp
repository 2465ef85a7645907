// AUWrapComponent's render path: the Render selector, the time information, the input pull,
// the plug-in's run and the MIDI queue. Audio thread (midiInput: one host thread besides it).
// Nothing here allocates, locks, or lets an exception out: every buffer and record exists from
// construction or from the last slice-size change.

#include "AUWrapComponent.h"

#include "ComponentManager.h"
#include "VstOpcodes.h"

#include <cstddef>
#include <cstring>

using namespace platform::component;

namespace {

// The four-character code passed to the plug-in's vendorSpecific call before processReplacing,
// with 1 when every input bus reported silence and 0 otherwise; sent only when vendorExtension_ is
// set.
constexpr int32_t kInputSilence = 0x73493030;   // 'sI00'
// The four-character code asked of the plug-in after processReplacing; a nonzero answer sets
// outputSilent_.
constexpr int32_t kOutputSilence = 0x734F3030;  // 'sO00'

} // namespace

// Fills each record's fixed fields once, so midiInput only has to write the frame offset and the
// three data bytes; the list starts with no events.
AUWrapComponent::MidiQueue::MidiQueue()
{
    for (VstMidiEvent& record : records) {
        record = VstMidiEvent{};
        record.type = kVstMidiType;
        // The record less its type and byte size fields: 24.
        record.byteSize = int32_t(sizeof(VstMidiEvent) - offsetof(VstMidiEvent, deltaFrames));
    }
    list.header.numEvents = 0;
    list.header.reserved = 0;
}

// Producer side of a ring shared with renderOutput: only this method advances written, and only
// renderOutput advances read. The counters run on unsigned wraparound, so written minus read is
// the number of pending records even after either passes 2^32. With read at 10 and written at 10
// plus kMidiQueueSize, the queue is full and the event is refused with kMemFullErr rather than
// overwriting an unread record. Events for a plug-in that does not want MIDI are dropped with
// kNoErr.
int32_t AUWrapComponent::midiInput(uint32_t status, uint32_t data1, uint32_t data2, uint32_t offsetFrames) noexcept
{
    if (!plugIn_->wantsMidi())
        return kNoErr;
    MidiQueue& queue = *midi_;
    const uint32_t write = queue.written.load(std::memory_order_relaxed);
    // The acquire load pairs with renderOutput's release store, so a slot counts as free only once
    // the plug-in has finished with it.
    if (write - queue.read.load(std::memory_order_acquire) >= kMidiQueueSize)
        return kMemFullErr;
    VstMidiEvent& record = queue.records[write % kMidiQueueSize];
    record.deltaFrames = int32_t(offsetFrames);
    // Status and data bytes keep only their low eight bits.
    record.midiData[0] = uint8_t(status);
    record.midiData[1] = uint8_t(data1);
    record.midiData[2] = uint8_t(data2);
    // The release store publishes the record's fields before renderOutput's acquire load can see
    // the new count.
    queue.written.store(write + 1, std::memory_order_release);
    return kNoErr;
}

// Rebuilds timeInfo_ for one slice. Flags start at zero, and each host callback that is present
// and returns kNoErr adds its fields and validity flags. A callback that is absent or fails leaves
// its fields as they were from an earlier slice, but with their flags clear.
void AUWrapComponent::updateVSTTimeInfo(const TimeStamp& timeStamp) noexcept
{
    VstTimeInfo& info = timeInfo_;
    info.samplePosition = timeStamp.sampleTime;
    info.sampleRate = format_.sampleRate;
    info.flags = 0;
    void* const user = hostCallbacks_.hostUserData;
    if (auto beatAndTempo = reinterpret_cast<BeatAndTempoProc>(hostCallbacks_.beatAndTempoProc)) {
        double beat = 0.0;
        double tempo = 120.0;
        if (beatAndTempo(user, &beat, &tempo) == kNoErr) {
            info.quarterNotePosition = beat;
            info.tempoBpm = tempo;
            info.flags |= kVstQuarterNotePositionValid | kVstTempoValid;
        }
    }
    if (auto location = reinterpret_cast<MusicalTimeLocationProc>(hostCallbacks_.musicalTimeLocationProc)) {
        uint32_t toNextBeat = 0;
        float numerator = 4.0f;
        uint32_t denominator = 4;
        double downBeat = 0.0;
        if (location(user, &toNextBeat, &numerator, &denominator, &downBeat) == kNoErr) {
            // The numerator is truncated toward zero, so a reported 6.5 becomes 6.
            info.timeSigNumerator = int32_t(numerator);
            info.timeSigDenominator = int32_t(denominator);
            info.barStartQuarterNotes = downBeat;
            info.flags |= kVstBarsValid | kVstTimeSignatureValid;
        }
    }
    if (auto transport = reinterpret_cast<TransportStateProc>(hostCallbacks_.transportStateProc)) {
        uint8_t playing = 0, changed = 0, cycling = 0;
        // sample is seeded with the time stamp, so if the callback succeeds without writing it,
        // samplePosition stays the time stamp's.
        double sample = timeStamp.sampleTime, cycleStart = 0.0, cycleEnd = 0.0;
        if (transport(user, &playing, &changed, &sample, &cycling, &cycleStart, &cycleEnd) == kNoErr) {
            if (playing != 0)
                info.flags |= kVstTransportPlaying;
            if (changed != 0)
                info.flags |= kVstTransportChanged;
            info.samplePosition = sample;
            if (cycling != 0)
                info.flags |= kVstTransportCycleActive;
            info.cycleStartQuarterNotes = cycleStart;
            info.cycleEndQuarterNotes = cycleEnd;
            // The cycle positions are flagged valid whenever the transport call succeeds, whether
            // or not cycling is active.
            info.flags |= kVstCyclePositionValid;
        }
    }
}

// Fills each input bus in order: from its render callback, from a connected unit through the
// render selector, or with zeros. The first status other than kNoErr is returned at once, and
// later buses are not pulled. allSilent stays true only if every bus reported
// kRenderOutputIsSilence.
int32_t AUWrapComponent::collectInputAudio(uint32_t frames, const TimeStamp& timeStamp, bool& allSilent) noexcept
{
    allSilent = true;
    for (int32_t bus = 0; bus < inputs_.count(); ++bus) {
        const int32_t first = inputs_.firstPin[std::size_t(bus)];
        const int32_t width = inputs_.width(bus);
        const int32_t active = inputs_.active[std::size_t(bus)];
        BufferList& list = *reinterpret_cast<BufferList*>(inputLists_[std::size_t(bus)].data());
        list.numberBuffers = uint32_t(active);
        for (int32_t j = 0; j < active; ++j) {
            Buffer& buffer = list.buffers[j];
            buffer.numberChannels = 1;
            buffer.dataByteSize = frames * sizeof(float);
            // When active exceeds width, buffers wrap onto the pins: with width 2 and active 3,
            // buffer 2 uses pin first + 0.
            buffer.data = pinBuffers_[std::size_t(first + j % width)];
        }
        const InputSource& source = inputSources_[std::size_t(bus)];
        uint32_t flags = 0;
        if (auto callback = reinterpret_cast<RenderProc>(source.callback.inputProc)) {
            const int32_t status = callback(source.callback.inputProcRefCon, &flags, &timeStamp, uint32_t(bus), frames, &list);
            if (status != kNoErr)
                return status;
        } else if (source.connection.sourceUnit != nullptr) {
            // A connected unit is handed null data pointers and may answer with buffers of its
            // own; a callback instead fills the pin buffers it was given.
            for (int32_t j = 0; j < active; ++j)
                list.buffers[j].data = nullptr;
            const intptr_t arguments[] = {reinterpret_cast<intptr_t>(&flags), reinterpret_cast<intptr_t>(&timeStamp),
                                          intptr_t(source.connection.sourceOutputNumber), intptr_t(frames), reinterpret_cast<intptr_t>(&list)};
            const int32_t status = callComponentWithArguments(source.connection.sourceUnit, kAudioUnitRenderSelect, arguments, 5);
            if (status != kNoErr)
                return status;
        } else {
            for (int32_t j = 0; j < width; ++j)
                std::memset(pinBuffers_[std::size_t(first + j)], 0, frames * sizeof(float));
            flags = kRenderOutputIsSilence;
        }
        if ((flags & kRenderOutputIsSilence) == 0)
            allSilent = false;
        // A source may have pointed the list at buffers of its own.
        for (int32_t j = 0; j < width; ++j) {
            // Each pin takes a list buffer, wrapping when fewer are active: with width 2 and
            // active 1, both pins read buffer 0. With no active buffers, or a null data pointer,
            // the pin falls back to its own pin buffer.
            const Buffer& buffer = list.buffers[active > 0 ? j % active : 0];
            inputPins_[std::size_t(first + j)] =
                active > 0 && buffer.data != nullptr ? static_cast<float*>(buffer.data) : pinBuffers_[std::size_t(first + j)];
        }
    }
    return kNoErr;
}

// Consumer side of the MIDI ring. It hands every pending event to the plug-in in a single
// processEvents call, then runs processReplacing over the current pin arrays.
void AUWrapComponent::renderOutput(uint32_t frames, bool inputSilent) noexcept
{
    MidiQueue& queue = *midi_;
    const uint32_t read = queue.read.load(std::memory_order_relaxed);
    const uint32_t written = queue.written.load(std::memory_order_acquire);
    if (written != read) {
        // count is at most kMidiQueueSize, because midiInput refuses an event once that many are
        // pending.
        const uint32_t count = written - read;
        for (uint32_t i = 0; i < count; ++i)
            queue.list.at(i) = reinterpret_cast<VstEvent*>(&queue.records[(read + i) % kMidiQueueSize]);
        queue.list.header.numEvents = int32_t(count);
        plugIn_->processEvents(&queue.list.header);
        queue.list.header.numEvents = 0;
        // The release store frees the slots only after the plug-in is done with them.
        queue.read.store(written, std::memory_order_release);
    }
    if (vendorExtension_)
        plugIn_->vendorSpecific(kInputSilence, inputSilent ? 1 : 0, nullptr, 0.0f);
    plugIn_->processReplacing(inputPins_.data(), outputPins_.data(), int32_t(frames));
    // Without the vendor extension, output is always reported as not silent.
    outputSilent_ = vendorExtension_ && plugIn_->vendorSpecific(kOutputSilence, 0, nullptr, 0.0f) != 0;
}

// Notifications are called newest first. flags is passed by reference, so a change one makes is
// seen by the next and by render.
void AUWrapComponent::callRenderNotifications(uint32_t& flags, const TimeStamp* timeStamp, uint32_t bus, uint32_t frames, BufferList* data) noexcept
{
    for (auto n = renderNotifications_.rbegin(); n != renderNotifications_.rend(); ++n) {
        if (auto proc = reinterpret_cast<RenderProc>(n->proc))
            proc(n->refCon, &flags, timeStamp, bus, frames, data);
    }
}

// Renders one output bus of a slice. The plug-in runs only when the time stamp's sampleTime
// differs from the last rendered one. Pulling bus 0 and then bus 1 at sampleTime 512 runs the
// plug-in once; the second call only copies out of pins the first call filled. All checks happen
// before the pre-render notification, so a refused call notifies no one.
int32_t AUWrapComponent::render(uint32_t* actionFlags, const TimeStamp* timeStamp, uint32_t bus, uint32_t frames, BufferList* data) noexcept
{
    if (data == nullptr || timeStamp == nullptr || bus >= uint32_t(outputs_.count()) || frames > maxFramesPerSlice_)
        return kParamErr;
    const int32_t first = outputs_.firstPin[bus];
    const int32_t width = outputs_.width(int32_t(bus));
    const uint32_t bytes = frames * uint32_t(sizeof(float));
    // Every host buffer must have a source and room for the slice before anything happens.
    if (data->numberBuffers > uint32_t(outputs_.active[bus]))
        return kParamErr;
    for (uint32_t k = 0; k < data->numberBuffers; ++k) {
        // A null data buffer skips the size check, because it is pointed at a pin buffer below
        // instead of being written to.
        if (data->buffers[k].data != nullptr && data->buffers[k].dataByteSize < bytes)
            return kParamErr;
    }

    uint32_t flags = (actionFlags != nullptr ? *actionFlags : 0) | kRenderPreRender;
    callRenderNotifications(flags, timeStamp, bus, frames, data);
    flags &= ~kRenderPreRender;

    // kNothingRendered acts as a marker that no slice is cached, so the next call always renders.
    if (timeStamp->sampleTime != lastRenderSampleTime_) {
        lastRenderSampleTime_ = timeStamp->sampleTime;
        updateVSTTimeInfo(*timeStamp);
        bool inputSilent = true;
        const int32_t status = collectInputAudio(frames, *timeStamp, inputSilent);
        if (status != kNoErr) {
            // The slice is not rendered: a later call for the same time stamp tries again.
            lastRenderSampleTime_ = kNothingRendered;
            return status;
        }
        for (int32_t b = 0; b < outputs_.count(); ++b) {
            const int32_t f = outputs_.firstPin[std::size_t(b)];
            const int32_t active = outputs_.active[std::size_t(b)];
            for (int32_t j = 0; j < outputs_.width(b); ++j)
                outputPins_[std::size_t(f + j)] = pinBuffers_[std::size_t(f + (active > 0 ? j % active : j))];
        }
        renderOutput(frames, inputSilent);
    }
    // The silence flag reflects the last plug-in run, including when this call reused it.
    if (outputSilent_)
        flags |= kRenderOutputIsSilence;
    else
        flags &= ~kRenderOutputIsSilence;

    for (uint32_t k = 0; k < data->numberBuffers; ++k) {
        // Host buffer k takes pin first + k % width, so three buffers on a two-pin bus take pins
        // 0, 1, 0.
        float* source = pinBuffers_[std::size_t(first + int32_t(k) % width)];
        Buffer& buffer = data->buffers[k];
        if (buffer.data != nullptr) {
            std::memcpy(buffer.data, source, bytes);
        } else {
            // The host is handed a pointer into the wrapper's own pin buffer; its contents change
            // at the next rendered slice.
            buffer.data = source;
            buffer.dataByteSize = bytes;
        }
    }

    flags |= kRenderPostRender;
    callRenderNotifications(flags, timeStamp, bus, frames, data);
    flags &= ~kRenderPostRender;
    // The flags written back have the pre- and post-render bits cleared, but keep any bits the
    // notifications set.
    if (actionFlags != nullptr)
        *actionFlags = flags;
    return kNoErr;
}
