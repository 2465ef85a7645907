/*
 * Builds the description an RTAS host reads of an effect. Free functions manage 1-based port slot
 * arrays and check stream formats. CPlugIn keeps sets of ports, workers and data blocks; each
 * registers itself as a structure and is published as a word list. CAdaptorPlugIn wraps a
 * CProcess: it names its worker after the process type, counts inputs and outputs (including extra
 * stems and an optional extra input), creates one port for each, and fills a custom data block
 * with the process, the slot arrays and the counts. On the audio thread, the port-binding
 * callbacks read that block back to point the connected slots at the host's buffers and run the
 * process.
 */
#include "AdaptorPlugIn.h"

#include "DAEError.h"
#include "FourCharCode.h"
#include "FrameworkStubs.h"
#include "HostServices.h"
#include "LibHelpers.h"
#include "Process.h"
#include "ProcessType.h"

#include "AOSInfo.h"

#include <cstring>
#include <new>

namespace {

// Every pointer takes two 32-bit words, low half first, even where pointers are 32 bits:
// 0x0000000123456789 goes out as 0x23456789 and then 0x1.
void appendPointer(CWordList& words, const void* pointer)
{
    const auto value = uint64_t(reinterpret_cast<uintptr_t>(pointer));
    words.AppendUnsigned(uint32_t(value));
    words.AppendUnsigned(uint32_t(value >> 32));
}

// The finished block exists only for the SendStructureDescription call and is freed right after
// it.
void send(void* structure, const CWordList& words)
{
    CWordList::SFinished block = words.Finish();
    rtas::SendStructureDescription(structure, block.data, block.byteCount);
    CWordList::FreeFinished(block);
}

// A set goes out as its count followed by each element's pointer; elements are numbered from 1.
template <class T>
void appendSet(CWordList& words, const CSet<T>& set)
{
    words.AppendLong(set.GetCount());
    for (int32_t k = 1; k <= set.GetCount(); ++k)
        appendPointer(words, set.GetElement(k));
}

// Slot numbers are 1-based: they run from 1 to count, and slot n lives at index n - 1.
bool inRange(int32_t number, int32_t count) { return number >= 1 && number <= count; }

} // namespace

// ---- Port slots ----

void ClearPortSlots(SFicPortConnection** inputs, SFicPortConnection** outputs, int32_t inputCount, int32_t outputCount)
{
    // Empties every slot of both arrays; each count must be its array's length.
    for (int32_t k = 0; k < inputCount; ++k)
        inputs[k] = nullptr;
    for (int32_t k = 0; k < outputCount; ++k)
        outputs[k] = nullptr;
}

int32_t IsPortSlotFree(int32_t number, uint8_t* flag, SFicPortConnection* const* slots, int32_t count)
{
    // An out-of-range number reads as not free. The result is always 0, and the answer comes only
    // through flag.
    if (flag != nullptr)
        *flag = inRange(number, count) && slots[number - 1] == nullptr ? 1 : 0;
    return 0;
}

int32_t IsPortSlotConnected(int32_t number, uint8_t* flag, SFicPortConnection* const* slots, int32_t count)
{
    // Unlike IsPortSlotFree, a bad number here is an error, and flag is left untouched.
    if (!inRange(number, count))
        return DAEErr::SlotOutOfRange;
    if (flag != nullptr)
        *flag = slots[number - 1] != nullptr ? 1 : 0;
    return 0;
}

int32_t DisconnectPortSlot(int32_t number, SFicPortConnection** slots, int32_t count)
{
    if (!inRange(number, count))
        return DAEErr::SlotOutOfRange;
    // Disconnecting an empty slot is an error, not a no-op.
    if (slots[number - 1] == nullptr)
        return DAEErr::SlotEmpty;
    slots[number - 1] = nullptr;
    return 0;
}

namespace {

int32_t connectSlot(int32_t number, SFicPortConnection* port, SFicPortConnection** slots, int32_t count, int32_t taken)
{
    if (!inRange(number, count))
        return DAEErr::SlotOutOfRange;
    // A filled slot refuses a new port with the caller's code. A null port clears any slot in
    // range, so connecting null also disconnects.
    if (slots[number - 1] != nullptr && port != nullptr)
        return taken;
    slots[number - 1] = port;
    return 0;
}

} // namespace

int32_t ConnectInputPortSlot(int32_t number, SFicPortConnection* port, SFicPortConnection** slots, int32_t count)
{
    return connectSlot(number, port, slots, count, DAEErr::InputSlotTaken);
}

int32_t ConnectOutputPortSlot(int32_t number, SFicPortConnection* port, SFicPortConnection** slots, int32_t count)
{
    return connectSlot(number, port, slots, count, DAEErr::OutputSlotTaken);
}

int32_t GetDefaultStreamFormat(int16_t, int16_t, SFicStreamFormat* format)
{
    if (format != nullptr) {
        // The default codes 1, 2, 1 at 44100 Hz are exactly what CheckStreamFormat accepts; both
        // ignore which stream is asked about.
        format->codes[0] = 1;
        format->codes[1] = 2;
        format->codes[2] = 1;
        format->sampleRate = 44100.0f;
    }
    return 0;
}

int32_t CheckStreamFormat(int16_t, int16_t, const SFicStreamFormat* format)
{
    // Any sample rate other than zero passes, but the codes must equal the default ones.
    if (format == nullptr || format->codes[0] != 1 || format->codes[1] != 2 || format->codes[2] != 1 ||
        format->sampleRate == 0.0f)
        return DAEErr::BadStreamFormat;
    return 0;
}

// ---- Port-binding callbacks (host audio thread) ----

namespace {

void bindPorts(SFicInstanceRecord* instance, SFicRenderContext* context, bool timed)
{
    // The block's bytes are copied over SCustomDataFields, the layout
    // S_RTASP_CustomDataAdmin::Fill writes at its offsets.
    if (instance == nullptr || context == nullptr || instance->customData == nullptr)
        return;
    SCustomDataFields block;
    std::memcpy(&block, instance->customData, sizeof block);
    auto* process = static_cast<CProcess*>(block.process);
    if (process == nullptr)
        return;
    // Without useHostFrames, every block is taken as 32 frames.
    const int32_t frames = block.useHostFrames != 0 ? context->frameCount : 32;
    const int32_t extra = block.extraInputPort != 0 ? 1 : 0;
    float*** connections = instance->connections;
    bool call = true;
    // Inputs come first in connections. In the untimed callback an empty slot ends the binding and
    // the process is not run; the timed callback skips the slot and goes on.
    for (int32_t k = 0; k < block.inputs && call; ++k) {
        SFicPortConnection* slot = block.inputSlots[k];
        if (slot == nullptr) {
            call = timed;
            continue;
        }
        // Each connection points to the host's buffer pointer, and the slot gets the buffer
        // itself.
        slot->buffer = *connections[k];
        slot->frames = frames;
    }
    for (int32_t k = 0; k < block.outputs && call; ++k) {
        SFicPortConnection* slot = block.outputSlots[k];
        if (slot == nullptr) {
            call = timed;
            continue;
        }
        // Outputs sit after the inputs and the extra input: with 2 inputs and an extra one, output
        // 0 is connections[3]. Untimed, output slots get 0 frames.
        slot->buffer = *connections[block.inputs + extra + k];
        slot->frames = timed ? frames : 0;
    }
    // The extra input's buffer is connections[inputs], between the inputs and the outputs; its
    // slot is found in inputSlots by the 1-based port number stored in the block.
    if (call && extra != 0) {
        if (SFicPortConnection* slot = block.inputSlots[block.extraInputPort - 1]) {
            slot->buffer = *connections[block.inputs];
            slot->frames = frames;
        }
    }
    // The timed callback runs the process only when there is an output and the first output slot
    // is connected.
    if (timed && (block.outputs < 1 || block.outputSlots[0] == nullptr))
        call = false;
    int32_t result = 0;
    if (call) {
        // The timed path passes the context's time value to the process, and the untimed one
        // passes 0.
        int32_t value = timed ? context->timeValue : 0;
        result = process->HandleSelector105(&value);
        process->SetBlockRendered(true);
    }
    // When the process failed or was not run, every output connection is pointed at the host's
    // fallback buffer.
    if ((result != 0 || !call) && block.outputs > 0)
        for (int32_t k = 0; k < block.outputs; ++k)
            *connections[block.inputs + extra + k] = context->fallbackBuffer;
}

} // namespace

void RtasPortBindingCallback(SFicInstanceRecord* instance, SFicRenderContext* context)
{
    bindPorts(instance, context, false);
}

void RtasPortBindingCallbackTimed(SFicInstanceRecord* instance, SFicRenderContext* context)
{
    bindPorts(instance, context, true);
}

// ---- Ports ----

CPlugInPort::CPlugInPort(CPlugIn* plugIn, int32_t number) : plugIn_(plugIn), number_(number) {}
CPlugInPort::~CPlugInPort() = default;

// Unsupported here: both outputs are cleared and the selector is refused.
int32_t CPlugInPort::GetReservedPair(int32_t* a, int32_t* b)
{
    RtasDefault::clear(a);
    RtasDefault::clear(b);
    return DAEErr::SelectorUnsupported;
}

// A port publishes its plug-in pointer, its number and fourth_.
void CPlugInPort::Publish()
{
    CWordList words;
    words.AppendLong(rtas::description::item);
    appendPointer(words, plugIn_);
    words.AppendLong(number_);
    words.AppendLong(fourth_);
    send(this, words);
}

CPlugInInput::CPlugInInput(CPlugIn* plugIn, int32_t number) : CPlugInPort(plugIn, number)
{
    // A port joins its plug-in's set and registers itself on construction, and its destructor
    // undoes both, so deleting a port is enough to take it out.
    plugIn->InputSet().Add(this);
    rtas::RegisterStructure(this, rtas::kindInput);
}

CPlugInInput::~CPlugInInput()
{
    GetPlugIn()->InputSet().Remove(this);
    rtas::UnregisterStructure(this);
}

CPlugInOutput::CPlugInOutput(CPlugIn* plugIn, int32_t number) : CPlugInPort(plugIn, number)
{
    plugIn->OutputSet().Add(this);
    rtas::RegisterStructure(this, rtas::kindOutput);
}

CPlugInOutput::~CPlugInOutput()
{
    GetPlugIn()->OutputSet().Remove(this);
    rtas::UnregisterStructure(this);
}

// ---- Worker ----

CPlugInWorker::CPlugInWorker(CPlugIn* plugIn, RtasRenderCallback callback, const std::string& name)
    : plugIn_(plugIn), callback_(callback), name_(name)
{
    // A worker, like a port, adds itself to its plug-in's set on construction and removes itself
    // on destruction.
    plugIn->WorkerSet().Add(this);
    rtas::RegisterStructure(this, rtas::kindWorker);
}

CPlugInWorker::~CPlugInWorker()
{
    plugIn_->WorkerSet().Remove(this);
    rtas::UnregisterStructure(this);
}

void CPlugInWorker::Publish()
{
    CWordList words;
    words.AppendLong(rtas::description::worker);
    // The callback goes out as a pointer, then the constant 4, then the four sets (inputs,
    // outputs, third_ and data blocks), then a pointer into name_'s characters and finally last_.
    appendPointer(words, reinterpret_cast<const void*>(callback_));
    words.AppendLong(4);
    appendSet(words, inputs_);
    appendSet(words, outputs_);
    appendSet(words, third_);
    appendSet(words, data_);
    appendPointer(words, name_.c_str());
    words.AppendLong(last_);
    send(this, words);
}

// ---- Data blocks ----

CPlugInData::CPlugInData(CPlugIn* plugIn) : plugIn_(plugIn)
{
    // A data block registers itself but does not join the plug-in's data set; its owner adds it
    // (CAdaptorPlugIn does), while the destructor removes it.
    rtas::RegisterStructure(this, rtas::kindData);
}

CPlugInData::~CPlugInData()
{
    plugIn_->DataSet().Remove(this);
    rtas::UnregisterStructure(this);
}

uint8_t* CPlugInData::Bytes()
{
    // Allocated on first use as GetDataSize zero-filled bytes; a size of zero or less throws
    // NoHostRecord, and a failed allocation throws OutOfMemory.
    if (buffer_ == nullptr) {
        if (GetDataSize() <= 0)
            throw CDAEError(DAEErr::NoHostRecord);
        buffer_.reset(new (std::nothrow) uint8_t[size_t(GetDataSize())]());
        if (buffer_ == nullptr)
            throw CDAEError(DAEErr::OutOfMemory);
    }
    return buffer_.get();
}

void CPlugInData::SetMirror(void* mirror)
{
    // Setting a mirror copies the current bytes into it at once, so both start out equal; null
    // detaches the mirror.
    mirror_ = static_cast<uint8_t*>(mirror);
    if (mirror_ != nullptr)
        std::memcpy(mirror_, Bytes(), size_t(GetDataSize()));
}

void CPlugInData::Read(int32_t offset, void* value, size_t size)
{
    uint8_t* bytes = Bytes();
    // The whole range from offset to offset + size must lie inside the block: with 16 bytes, an
    // 8-byte read at offset 8 passes and one at offset 9 throws.
    if (offset < 0 || size_t(offset) + size > size_t(GetDataSize()))
        throw CDAEError(DAEErr::CheckFailed);
    // With a mirror, the range is first refreshed from the mirror, so changes made there are seen
    // by the read.
    if (mirror_ != nullptr)
        std::memcpy(bytes + offset, mirror_ + offset, size);
    std::memcpy(value, bytes + offset, size);
}

void CPlugInData::Write(int32_t offset, const void* value, size_t size)
{
    uint8_t* bytes = Bytes();
    if (offset < 0 || size_t(offset) + size > size_t(GetDataSize()))
        throw CDAEError(DAEErr::CheckFailed);
    std::memcpy(bytes + offset, value, size);
    // Writes go to the block and, when there is one, to the mirror as well.
    if (mirror_ != nullptr)
        std::memcpy(mirror_ + offset, value, size);
}

int32_t CPlugInData::ReadLong(int32_t offset)
{
    int32_t value;
    Read(offset, &value, sizeof value);
    return value;
}

void CPlugInData::WriteLong(int32_t offset, int32_t value) { Write(offset, &value, sizeof value); }

float CPlugInData::ReadFloat(int32_t offset)
{
    float value;
    Read(offset, &value, sizeof value);
    return value;
}

void CPlugInData::WriteFloat(int32_t offset, float value) { Write(offset, &value, sizeof value); }

void* CPlugInData::ReadPointer(int32_t offset)
{
    void* value;
    Read(offset, &value, sizeof value);
    return value;
}

void CPlugInData::WritePointer(int32_t offset, const void* value) { Write(offset, &value, sizeof value); }

void CPlugInData::Publish()
{
    CWordList words;
    words.AppendLong(rtas::description::item);
    words.AppendLong(rtas::kindData);
    words.AppendLong(GetDataSize());
    appendPointer(words, Bytes());
    send(this, words);
}

// Declares the fields in SCustomDataFields's order: three pointers, then four 32-bit counts. The
// last offset must equal useHostFrames's offset, or ThrowIfFalse fails.
S_RTASP_CustomDataAdmin::S_RTASP_CustomDataAdmin(CPlugIn* plugIn) : CPlugInData(plugIn)
{
    // Pointers take 8-byte fields, the counts 32-bit ones: SCustomDataFields's layout.
    int32_t offsets[7] = {DeclareDoubleField(),   DeclareDoubleField(),   DeclareDoubleField(),  DeclareUnsignedField(),
                          DeclareUnsignedField(), DeclareUnsignedField(), DeclareUnsignedField()};
    // Three 8-byte pointers (24 bytes) and three 4-byte counts (12 bytes) put useHostFrames at
    // offset 36, which holds only if the struct has no padding.
    static_assert(offsetof(SCustomDataFields, useHostFrames) == 36, "fields without padding");
    ThrowIfFalse(offsets[6] == int32_t(offsetof(SCustomDataFields, useHostFrames)));
}

void S_RTASP_CustomDataAdmin::Fill(const SCustomDataFields& fields)
{
    // Each field is written at its own SCustomDataFields offset, the layout the binding callbacks
    // copy the block into.
    WritePointer(offsetof(SCustomDataFields, process), fields.process);
    WritePointer(offsetof(SCustomDataFields, inputSlots), fields.inputSlots);
    WritePointer(offsetof(SCustomDataFields, outputSlots), fields.outputSlots);
    WriteLong(offsetof(SCustomDataFields, inputs), fields.inputs);
    WriteLong(offsetof(SCustomDataFields, outputs), fields.outputs);
    WriteLong(offsetof(SCustomDataFields, extraInputPort), fields.extraInputPort);
    WriteLong(offsetof(SCustomDataFields, useHostFrames), fields.useHostFrames);
}

SCustomDataFields S_RTASP_CustomDataAdmin::Fields()
{
    SCustomDataFields fields;
    fields.process = ReadPointer(offsetof(SCustomDataFields, process));
    fields.inputSlots = static_cast<SFicPortConnection**>(ReadPointer(offsetof(SCustomDataFields, inputSlots)));
    fields.outputSlots = static_cast<SFicPortConnection**>(ReadPointer(offsetof(SCustomDataFields, outputSlots)));
    fields.inputs = ReadLong(offsetof(SCustomDataFields, inputs));
    fields.outputs = ReadLong(offsetof(SCustomDataFields, outputs));
    fields.extraInputPort = ReadLong(offsetof(SCustomDataFields, extraInputPort));
    fields.useHostFrames = ReadLong(offsetof(SCustomDataFields, useHostFrames));
    return fields;
}

// ---- CPlugIn ----

CPlugIn::CPlugIn(const SFicCreationRecord& record) : creation_(record)
{
    // registered_ makes Unregister safe to call twice: a derived destructor may unregister first,
    // and this destructor's call then does nothing.
    rtas::RegisterStructure(this, rtas::kindPlugIn);
    registered_ = true;
}

CPlugIn::~CPlugIn()
{
    // Each deletion runs a port destructor that removes the port from its plug-in's set, so the
    // loop keeps taking element 1 until the set is empty.
    while (CPlugInPort* port = inputs_.GetElement(1))
        delete port;
    while (CPlugInPort* port = outputs_.GetElement(1))
        delete port;
    Unregister();
}

void CPlugIn::Unregister()
{
    if (registered_)
        rtas::UnregisterStructure(this);
    registered_ = false;
}

int32_t CPlugIn::Resize(CSet<CPlugInPort>& set, int32_t number, bool canChange, int32_t refusal, bool input)
{
    // A negative count leaves the ports as they are.
    if (number < 0)   // ignored
        return 0;
    if (number == set.GetCount())
        return 0;
    // Only a change can be refused: asking for the current count succeeds even when changes are
    // not allowed.
    if (!canChange)
        return refusal;
    // Grows by creating the next number each time and shrinks by deleting the highest; each port
    // adds or removes itself. After any change, the whole plug-in is published again.
    while (set.GetCount() < number)
        if ((input ? CreateInput(set.GetCount() + 1) : CreateOutput(set.GetCount() + 1)) == nullptr)
            return DAEErr::PortNotCreated;
    while (set.GetCount() > number)
        delete set.GetElement(set.GetCount());
    return Publish();
}

int32_t CPlugIn::SetNumInputs(int32_t number)
{
    return Resize(inputs_, number, CanChangeNumInputs(), DAEErr::SettingRefused1, true);
}

int32_t CPlugIn::SetNumOutputs(int32_t number)
{
    return Resize(outputs_, number, CanChangeNumOutputs(), DAEErr::SettingRefused2, false);
}

CPlugInPort* CPlugIn::GetInput(int32_t number)
{
    CPlugInPort* port = inputs_.GetElement(number);
    // A number with no port falls back to GetDefaultPort; the base version throws without a host
    // record and otherwise returns null.
    return port != nullptr ? port : GetDefaultPort();
}

CPlugInPort* CPlugIn::GetOutput(int32_t number)
{
    CPlugInPort* port = outputs_.GetElement(number);
    return port != nullptr ? port : GetDefaultPort();
}

CPlugInWorker* CPlugIn::GetWorker(int32_t number)
{
    CPlugInWorker* worker = workers_.GetElement(number);
    return worker != nullptr ? worker : GetDefaultWorker();
}

CSmartStructure* CPlugIn::GetExtraEntry() { return extra_ != nullptr ? extra_.get() : GetDefaultExtraEntry(); }

CPlugInPort* CPlugIn::GetDefaultPort()
{
    if (hostRecord_ == nullptr)
        throw CDAEError(DAEErr::NoHostRecord);
    return nullptr;
}

CPlugInWorker* CPlugIn::GetDefaultWorker()
{
    if (hostRecord_ == nullptr)
        throw CDAEError(DAEErr::NoHostRecord);
    return nullptr;
}

CSmartStructure* CPlugIn::GetDefaultExtraEntry()
{
    if (hostRecord_ == nullptr)
        throw CDAEError(DAEErr::NoHostRecord);
    return nullptr;
}

CPlugInPort* CPlugIn::CreateInput(int32_t number)
{
    // A number of 0 means the one after the current ports.
    return new (std::nothrow) CPlugInInput(this, number != 0 ? number : inputs_.GetCount() + 1);
}

CPlugInPort* CPlugIn::CreateOutput(int32_t number)
{
    return new (std::nothrow) CPlugInOutput(this, number != 0 ? number : outputs_.GetCount() + 1);
}

int32_t CPlugIn::GetPlugInProperty(int32_t, int32_t* value)
{
    if (value != nullptr)
        *value = 0;
    // Answers 0 and NoGroup for every selector.
    return DAEErr::NoGroup;
}

void CPlugIn::GetPlugInName(char* text, int32_t length)
{
    if (text != nullptr && length >= 0)
        text[0] = 0;
}

int32_t CPlugIn::SetUpdating(bool updating)
{
    CWordList words;
    words.AppendLong(updating ? rtas::description::beginUpdate : rtas::description::endUpdate);
    send(this, words);
    return 0;
}

int32_t CPlugIn::Publish()
{
    // Every item is published before the plug-in's own description, all between begin-update and
    // end-update messages, so the pointers in the description name items already sent.
    SetUpdating(true);
    for (int32_t k = 1; k <= inputs_.GetCount(); ++k)
        inputs_.GetElement(k)->Publish();
    for (int32_t k = 1; k <= outputs_.GetCount(); ++k)
        outputs_.GetElement(k)->Publish();
    for (int32_t k = 1; k <= workers_.GetCount(); ++k)
        workers_.GetElement(k)->Publish();
    for (int32_t k = 1; k <= data_.GetCount(); ++k)
        data_.GetElement(k)->Publish();
    CWordList words;
    words.AppendLong(rtas::description::item);
    // The creation record's manufacturer, plug-in and type codes and its process index identify
    // the plug-in; its four sets follow.
    words.AppendUnsigned(creation_.manufacturer);
    words.AppendUnsigned(creation_.plugIn);
    words.AppendUnsigned(creation_.type);
    words.AppendLong(creation_.processIndex);
    appendSet(words, inputs_);
    appendSet(words, outputs_);
    appendSet(words, workers_);
    appendSet(words, data_);
    send(this, words);
    SetUpdating(false);
    return 0;
}

// ---- CAdaptorPlugIn ----

CAdaptorPlugIn::CAdaptorPlugIn(const SFicCreationRecord& record, CProcess* process, SFicPortConnection** inputSlots,
                               SFicPortConnection** outputSlots, RtasRenderCallback callback)
    : CPlugIn(record), name_{}
{
    // Allocation failures, whether a std::bad_alloc or a thrown int16_t, leave as CDAEError
    // OutOfMemory; other exceptions pass through unchanged.
    try {
        ThrowIfNull(process);
        CProcessType* type = process->GetType();
        unsigned char typeName[64] = {};
        // The type name comes back length-prefixed: byte 0 is the length, capped at 63, and the
        // characters follow. A length byte of 5 followed by five characters gives those five. A
        // failed call or an empty name gives "<unknown>".
        if (type != nullptr && type->GetTypeName(63, reinterpret_cast<char*>(typeName)) == 0 && typeName[0] != 0) {
            const size_t length = std::min<size_t>(typeName[0], 63);
            std::memcpy(name_, typeName + 1, length);
            name_[length] = 0;
        } else {
            std::strcpy(name_, "<unknown>");
        }
        // When the caller gives no callback, the worker uses the untimed binding callback.
        worker_ = std::make_unique<CPlugInWorker>(this, callback != nullptr ? callback : &RtasPortBindingCallback, name_);
        data_ = std::make_unique<S_RTASP_CustomDataAdmin>(this);
        // A type property reads as 0 when there is no type or when GetProperty leaves value unset.
        auto property = [&](int32_t selector) {
            int32_t value = 0;
            if (type != nullptr)
                type->GetProperty(selector, &value);
            return value;
        };
        // Property 38 switches the worker to the timed callback, but only when the caller gave no
        // callback of its own.
        if (property(38) != 0 && callback == nullptr)
            worker_->SetCallback(&RtasPortBindingCallbackTimed);
        int16_t regular = process->GetNumInputsChecked();
        outputs_ = process->GetNumOutputsChecked();
        const bool stems = property(41) != 0;
        // Each present extra stem adds its channels to both counts: 2 inputs, 2 outputs and one
        // present stem whose format has 2 channels give 4 and 4.
        if (stems && type != nullptr) {
            int32_t count = 0;
            if (type->GetNumAOS(process->GetProcessIndex(), &count) == 0)
                for (int32_t k = 0; k < count; ++k) {
                    SFicPlugInStemInfo info{};
                    if (type->GetAOSInfo(process->GetProcessIndex(), k, &info) == 0 && info.present != 0) {
                        const int32_t channels = GetNumChannelsOfStemFormat(info.format);
                        regular = int16_t(regular + channels);
                        outputs_ = int16_t(outputs_ + channels);
                    }
                }
        }
        // extraInput_ is the 1-based port number of an extra input, and 0 means there is none.
        extraInput_ = property(5);
        int32_t useHostFrames = property(48) != 0 ? 1 : 0;
        // useHostFrames stays on only if the host answers the gestalt query with success and a
        // nonzero value.
        if (useHostFrames != 0) {
            intptr_t answer = 0;
            if (FicGestalt(FourCharCode("vqta"), &answer) != 0 || answer == 0)
                useHostFrames = 0;
        }
        // With stems, the regular inputs are raised to at least the number of outputs.
        if (stems && regular < outputs_)
            regular = outputs_;
        // The extra input is the last port and takes extraInput_ as its number instead of its
        // position: 2 regular inputs with extraInput_ 5 give ports numbered 1, 2 and 5.
        inputs_ = int16_t(regular + (extraInput_ != 0 ? 1 : 0));
        for (int32_t number = 1; number <= inputs_; ++number) {
            const bool last = extraInput_ != 0 && number == inputs_;
            auto* port = new CPlugInInput(this, last ? extraInput_ : number);
            inputPorts_.push_back(port);
            worker_->Inputs().Add(port);
        }
        for (int32_t number = 1; number <= outputs_; ++number) {
            auto* port = new CPlugInOutput(this, number);
            outputPorts_.push_back(port);
            worker_->Outputs().Add(port);
        }
        // The data block joins the plug-in's set, the worker's blocks and dataBlocks_, and is then
        // filled. The input count stored is the regular one, without the extra input, because the
        // binding callbacks add the extra input's index themselves.
        DataSet().Add(data_.get());
        worker_->DataBlocks().Add(data_.get());
        dataBlocks_.push_back(data_.get());
        data_->Fill(SCustomDataFields{process, inputSlots, outputSlots, regular, outputs_, extraInput_, useHostFrames});
    } catch (const std::bad_alloc&) {
        throw CDAEError(DAEErr::OutOfMemory);
    } catch (int16_t) {
        throw CDAEError(DAEErr::OutOfMemory);
    }
}

CAdaptorPlugIn::~CAdaptorPlugIn()
{
    // Ports are taken out of the worker's sets before deletion; their destructors take them out of
    // the plug-in's sets.
    for (CPlugInPort* port : inputPorts_) {
        worker_->Inputs().Remove(port);
        delete port;
    }
    for (CPlugInPort* port : outputPorts_) {
        worker_->Outputs().Remove(port);
        delete port;
    }
    inputPorts_.clear();
    outputPorts_.clear();
    // Unregisters before the data block and the worker are destroyed; the CPlugIn destructor's own
    // Unregister call then does nothing.
    Unregister();
    dataBlocks_.clear();
    data_.reset();
    worker_.reset();
}
