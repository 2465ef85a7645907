/*
 * Describes the effect plug-in to the host: a group holding manufacturer and plug-in names, and
 * the types it owns, each with ids, names, channel counts, stem formats and a property set. Chunk
 * calls pass down through stamping layers: the group writes the plug-in number and manufacturer
 * id, or checks the manufacturer, before its base class runs; the type does the same with product,
 * type and chunk ids. FindTypeForFormats reduces a request to channel counts and stems, then
 * MatchType scans the enabled types and rewrites the spec's id words as it goes. CEffectTypeRTAS
 * turns a newly created process into a host-side instance and removes it again on any failure.
 */
#include "EffectType.h"

#include "DSPRecords.h"
#include "EffectProcess.h"
#include "EffectProcessAS.h"
#include "FourCharCode.h"
#include "LibHelpers.h"
#include "SFicPlugInChunk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// The length is clamped to 0..255 and the buffer is one byte longer for the terminator, so a
// length of 300 gives a 256-byte buffer. out gets a count byte and then the characters with no
// terminator, so it must hold up to 256 bytes.
void NameForLength(const char* names, int32_t length, unsigned char* out)
{
    std::vector<char> line(size_t(std::clamp<int32_t>(length, 0, 255)) + 1);
    FitLineToLength(line.data(), names, std::clamp<int32_t>(length, 0, 255));
    const size_t count = std::strlen(line.data());
    out[0] = uint8_t(count);
    std::memcpy(out + 1, line.data(), count);
}

// Reads the word at byte offset 4 * word, so word 10 covers bytes 40 to 43. memcpy avoids any
// alignment requirement, and the value keeps native byte order.
uint32_t GetSpecWord(const SFicPlugInSpec* spec, int word)
{
    uint32_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(spec) + 4 * word, sizeof value);
    return value;
}

void SetSpecWord(SFicPlugInSpec* spec, int word, uint32_t value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(spec) + 4 * word, &value, sizeof value);
}

namespace {
// Word indices into the spec, used by GetSpecWord and SetSpecWord.
constexpr int specManufacturer = 8;
constexpr int specPlugIn = 9;
constexpr int specType = 10;
// Compared through uint32_t, so a format argument of -1 also means no format.
constexpr uint32_t noFormat = 0xFFFFFFFF;
} // namespace

// ---- CEffectType ----

CEffectType::CEffectType(uint32_t typeID, uint32_t plugInID, int32_t kind, int32_t property21)
    : typeID_(typeID), plugInID_(plugInID), groupCode_(FourCharCode("grID")), property21_(property21)
{
    SetKind(kind);
    // Each format stays at -100 until SetStemFormats runs.
    formats_ = SFicPlugInStemFormats{-100, -100, -100};
    properties_.insert(7);
}

CEffectType::~CEffectType() = default;

void CEffectType::AddProperty(int32_t selector)
{
    properties_.insert(selector);
    // Property 41 always brings property 30 with it.
    if (selector == 41)
        properties_.insert(30);
}

int32_t CEffectType::GetProperty(int32_t selector, int32_t* value)
{
    if (value == nullptr)
        return 0;
    if (selector == 21) {
        *value = property21_;
    } else if (selector == 32) {
        // Without a kind the answer follows the host's DSP cards; with none of them the value
        // stays as the caller passed it.
        if (GetKind() != 0)
            *value = typeOption_;
        else if (IsCardTypePresent(29) && AnyDSPIsDSP321())
            *value = dspAnswers_[2] != 1 ? dspAnswers_[2] : dspAnswers_[1];
        else if (IsCardTypePresent(26))
            *value = dspAnswers_[1];
        else if (IsCardTypePresent(21))
            *value = dspAnswers_[0];
    } else {
        *value = HasProperty(selector) ? 1 : 0;
        // A set property 5 reports one more than the input count, so 2 inputs answer 3.
        if (selector == 5 && *value == 1)
            *value = inputs_ + 1;
    }
    return 0;
}

void CEffectType::SetTypeNames(const char* names)
{
    // hasNames_ keeps a null list apart from an empty one; GetTypeName then passes null rather
    // than "".
    hasNames_ = names != nullptr;
    typeNames_ = names != nullptr ? names : "";
}

int32_t CEffectType::GetTypeName(int32_t length, char* text)
{
    // Despite the char pointer, text receives a count-prefixed string and needs room for up to 256
    // bytes.
    if (text != nullptr)
        NameForLength(hasNames_ ? typeNames_.c_str() : nullptr, length, reinterpret_cast<unsigned char*>(text));
    return 0;
}

int32_t CEffectType::GetNumInputs(int32_t, int16_t* count)
{
    if (count != nullptr)
        *count = int16_t(inputs_);
    return 0;
}

int32_t CEffectType::GetNumOutputs(int32_t, int16_t* count)
{
    if (count != nullptr)
        *count = int16_t(outputs_);
    return 0;
}

int32_t CEffectType::GetStemFormats(int32_t, SFicPlugInStemFormats* formats)
{
    if (formats != nullptr)
        *formats = formats_;
    return 0;
}

void CEffectType::SetStemFormats(int32_t input, int32_t output, int32_t third)
{
    AddProperty(29);
    formats_ = SFicPlugInStemFormats{input, output, third};
    // A format of 0xFFFFFFFF keeps the previous channel count, so the input and output counts can
    // be set independently.
    if (uint32_t(input) != noFormat)
        inputs_ = GetNumChannelsOfStemFormat(input);
    if (uint32_t(output) != noFormat)
        outputs_ = GetNumChannelsOfStemFormat(output);
}

void CEffectType::GetPlugInIDs(uint32_t* plugInID, uint32_t* groupCode) const
{
    if (plugInID != nullptr)
        *plugInID = plugInID_;
    if (groupCode != nullptr)
        *groupCode = groupCode_;
}

int32_t CEffectType::GetChunk(int32_t index, uint32_t chunkID, SFicPlugInChunk* chunk)
{
    ThrowIfNull(chunk);
    // These ids are stamped before the base call, so the header is already filled when the base
    // class and the process write the rest of the chunk.
    chunk->fProductID = plugInID_;
    chunk->fTypeID = typeID_;
    chunk->fChunkID = chunkID;
    chunk->fReserved = 0;
    return CProcessType::GetChunk(index, chunkID, chunk);
}

int32_t CEffectType::SetChunk(int32_t index, uint32_t chunkID, SFicPlugInChunk* chunk)
{
    ThrowIfNull(chunk);
    // A rejected record is returned untouched, and the base class never sees it.
    if (!HasChunkHeader(chunk) || chunk->fProductID != plugInID_)
        return DAEErr::WrongRequestType;
    return CProcessType::SetChunk(index, chunkID, chunk);
}

int32_t CEffectType::CompareChunk(int32_t index, SFicPlugInChunk* chunk, uint8_t* equal)
{
    ThrowIfNull(chunk);
    if (!HasChunkHeader(chunk) || chunk->fProductID != plugInID_)
        return DAEErr::WrongRequestType;
    return CProcessType::CompareChunk(index, chunk, equal);
}

void CEffectType::GetDisplayName(unsigned char* name)
{
    // Without a name of its own, the type answers with the base class's display name.
    if (displayName_.empty()) {
        CProcessType::GetDisplayName(name);
        return;
    }
    // The name is cut to 255 characters because its length must fit in the single prefix byte.
    const size_t length = std::min<size_t>(displayName_.size(), 255);
    name[0] = uint8_t(length);
    std::memcpy(name + 1, displayName_.data(), length);
}

int32_t CEffectType::HandleSelector15(int32_t index, EventRecord* event)
{
    // A process at this index that is not a CEffectProcess is treated the same as a missing one.
    auto* process = dynamic_cast<CEffectProcess*>(GetProcessByIndex(index));
    return process == nullptr ? DAEErr::NoProcessAtIndex : process->GetOptionFlag(event);
}

// ---- CEffectTypeRTAS ----

CEffectTypeRTAS::CEffectTypeRTAS(uint32_t typeID, uint32_t plugInID, int32_t property21)
    : CEffectType(typeID, plugInID, 3, property21)
{
}

void CEffectTypeRTAS::AddProperty(int32_t selector)
{
    CEffectType::AddProperty(selector);
    // The base call already adds 30 for selector 41, so an RTAS type ends up with 41, 30 and 38.
    if (selector == 41)
        CEffectType::AddProperty(38);
}

int32_t CEffectTypeRTAS::CreateHostInstance(int32_t* newIndex)
{
    ThrowIfNull(newIndex);
    // If the base fails, no process exists yet, so nothing needs undoing.
    if (int32_t result = CProcessType::CreateHostInstance(newIndex))
        return result;
    CProcess* process = GetProcessByIndex(*newIndex);
    int32_t result = 0;
    try {
        SFicCreationRecord record{};
        // Without a group, the three ids keep the zeros from value-initialising the record.
        if (CProcessGroup* group = GetGroup())
            group->GetTypeIDs(GetTypeIndex(), &record.manufacturer, &record.plugIn, &record.type);
        CDSPProcessGroup::DSPList* list = GetLinkedDSPList();
        // The list is linked only for kind 3 types (see AddEffectType); otherwise the record
        // carries null.
        record.dspList = list != nullptr ? list->data() : nullptr;
        record.processIndex = *newIndex;
        // An AS process's adaptor binds the ports itself; an RTAS process renders through its
        // own callback.
        if (auto* as = dynamic_cast<CEffectProcessAS*>(process)) {
            result = as->EffectInit();
            // The host instance is created only after EffectInit succeeds.
            if (result == 0)
                result = as->CreateASHostInstance(&record);
        } else if (auto* rtas = dynamic_cast<CEffectProcessRTAS*>(process)) {
            result = rtas->EffectInit();
            if (result == 0)
                result = rtas->CreateHostInstance(&record);
        } else {
            result = DAEErr::NotEffectType;
        }
    } catch (const CDAEError& error) {
        result = error.code;
    } catch (const std::bad_alloc&) {
        result = DAEErr::OutOfMemory;
    } catch (...) {
        result = DAEErr::UnknownException;
    }
    // Any nonzero result, thrown or returned, removes the process the base just created.
    if (result != 0)
        RemoveProcess(process);
    return result;
}

// ---- CEffectGroup ----

CEffectGroup::CEffectGroup() = default;
CEffectGroup::~CEffectGroup() noexcept(false) = default;

void CEffectGroup::SetManufacturerNameAndID(const char* names, uint32_t id)
{
    // A null name list is stored as an empty string.
    manufacturerNames_ = names != nullptr ? names : "";
    manufacturerID_ = id;
}

void CEffectGroup::SetPlugInName(const char* names, int32_t number)
{
    plugInNames_ = names != nullptr ? names : "";
    plugInNumber_ = number;
}

void CEffectGroup::AddEffectType(CEffectType* type)
{
    ThrowIfNull(type);
    int32_t kind = 0;
    type->GetTypeKind(&kind);
    // CEffectTypeRTAS passes kind 3, so its CreateHostInstance finds the group's second DSP list
    // already linked.
    if (kind == 3)
        type->LinkDSPList(GetDSPList(1));
    AddProcessType(type);
}

int32_t CEffectGroup::GetManufacturerName(int32_t length, char* text)
{
    if (text != nullptr)
        NameForLength(manufacturerNames_.c_str(), length, reinterpret_cast<unsigned char*>(text));
    return 0;
}

int32_t CEffectGroup::GetPlugInName(char* text, int32_t length)
{
    if (text != nullptr)
        NameForLength(plugInNames_.c_str(), length, reinterpret_cast<unsigned char*>(text));
    return 0;
}

int32_t CEffectGroup::GetTypeIDs(int32_t index, uint32_t* manufacturer, uint32_t* plugIn, uint32_t* typeID)
{
    auto* type = dynamic_cast<CEffectType*>(FindTypeByIndex(int16_t(index)));
    if (type == nullptr)
        return DAEErr::NotEffectType;
    if (typeID != nullptr)
        *typeID = type->GetTypeID();
    if (plugIn != nullptr)
        *plugIn = type->GetPlugInID();
    // The manufacturer id comes from the group; the other two ids come from the type.
    if (manufacturer != nullptr)
        *manufacturer = manufacturerID_;
    return 0;
}

int32_t CEffectGroup::GetChunk(uint32_t typeID, int32_t index, uint32_t chunkID, SFicPlugInChunk* chunk)
{
    ThrowIfNull(chunk);
    // The manufacturer id stamped here is the one SetChunk and CompareChunk later require.
    chunk->fPlugInNumber = plugInNumber_;
    chunk->fManufacturerID = manufacturerID_;
    return CDSPProcessGroup::GetChunk(typeID, index, chunkID, chunk);
}

int32_t CEffectGroup::SetChunk(uint32_t typeID, int32_t index, uint32_t chunkID, SFicPlugInChunk* chunk)
{
    ThrowIfNull(chunk);
    if (!HasChunkHeader(chunk) || chunk->fManufacturerID != manufacturerID_)
        return DAEErr::WrongRequestType;
    return CDSPProcessGroup::SetChunk(typeID, index, chunkID, chunk);
}

int32_t CEffectGroup::CompareChunk(uint32_t typeID, int32_t index, SFicPlugInChunk* chunk, uint8_t* equal)
{
    ThrowIfNull(chunk);
    if (!HasChunkHeader(chunk) || chunk->fManufacturerID != manufacturerID_)
        return DAEErr::WrongRequestType;
    return CDSPProcessGroup::CompareChunk(typeID, index, chunk, equal);
}

int32_t CEffectGroup::FindTypeForFormats(SFicPlugInSpec* spec, int32_t formatSelector, int32_t value)
{
    ThrowIfNull(spec);
    auto* type = dynamic_cast<CEffectType*>(GetTypeByID(GetSpecWord(spec, specType)));
    if (type == nullptr)
        return DAEErr::NoSuchProcess;
    int32_t kind = 0;
    int16_t inputs = 0;
    int16_t outputs = 0;
    // In this case formatSelector and value are the input and output counts, and the kind comes
    // from the type.
    if (formatSelector != -3) {
        type->GetTypeKind(&kind);
        inputs = int16_t(formatSelector);
        outputs = int16_t(value);
        // A count that does not survive narrowing to int16_t answers 0 without matching; for
        // example, 70000 does not.
        if (formatSelector != inputs || value != outputs)
            return 0;
    } else {
        // In this case value is the kind, and the counts come from the type named in the spec.
        kind = value;
        type->GetNumInputs(-1, &inputs);
        type->GetNumOutputs(-1, &outputs);
    }
    auto supported = [](int32_t channels) { return channels == 1 || channels == 2; };
    // Only 1 or 2 channels per side go on to matching; any other count answers 0.
    if (!supported(inputs) || !supported(outputs))
        return 0;
    // A count of 1 maps to stem 0 and a count of 2 to stem 1, so 2 inputs and 1 output call
    // MatchType with stems 1 and 0.
    return MatchType(spec, kind, inputs, outputs, inputs == 1 ? 0 : 1, outputs == 1 ? 0 : 1);
}

int32_t CEffectGroup::MatchType(SFicPlugInSpec* spec, int32_t kind, int32_t inputs, int32_t outputs,
                                int32_t inputStem, int32_t outputStem)
{
    ThrowIfNull(spec);
    if (GetSpecWord(spec, specManufacturer) != manufacturerID_)
        return DAEErr::NoSuchProcess;
    auto* requested = dynamic_cast<CEffectType*>(GetTypeByID(GetSpecWord(spec, specType)));
    if (requested == nullptr)
        return DAEErr::NoSuchProcess;
    // Candidates must share the requested type's group code, so a match never crosses groups.
    const uint32_t groupCode = requested->GetGroupCode();
    int16_t enabled = 0;
    GetNumEnabledTypes(&enabled);
    if (enabled < 1)
        return DAEErr::NoSuchProcess;
    // Type indices are 1-based and run up to the enabled count.
    for (int16_t index = 1; index <= enabled; ++index) {
        auto* type = dynamic_cast<CEffectType*>(FindTypeByIndex(index));
        if (type == nullptr)
            continue;
        // Each candidate's ids are written into the spec before it is tested. On success the spec
        // names the matched type; on failure it names the last candidate scanned.
        SetSpecWord(spec, specType, type->GetTypeID());
        SetSpecWord(spec, specPlugIn, type->GetPlugInID());
        int32_t typeKind = 0;
        type->GetTypeKind(&typeKind);
        SFicPlugInStemFormats formats{};
        type->GetStemFormats(-1, &formats);
        bool match = typeKind == kind && type->GetGroupCode() == groupCode && formats.inputFormat == inputStem &&
                     formats.outputFormat == outputStem;
        // When a stem is -1 (no format), the channel counts must also agree before the type counts
        // as a match.
        if (match && (inputStem == -1 || uint32_t(outputStem) == noFormat)) {
            int16_t typeInputs = 0;
            int16_t typeOutputs = 0;
            type->GetNumInputs(-1, &typeInputs);
            type->GetNumOutputs(-1, &typeOutputs);
            match = typeInputs == inputs && typeOutputs == outputs;
        }
        if (match)
            return 0;
    }
    return DAEErr::NoSuchProcess;
}

int32_t CEffectGroup::GetProperty(uint32_t typeID, int32_t selector, int32_t* value)
{
    if (value == nullptr)
        return 0;
    if (selector == 28) {
        *value = uint32_t(*value) == FourCharCode("midi") ? 2 : 0;
        return 0;
    }
    // Properties added to the group answer 1 without asking the base class.
    if (properties_.count(selector) != 0) {
        *value = 1;
        return 0;
    }
    *value = 0;
    return CDSPProcessGroup::GetProperty(typeID, selector, value);
}

void CEffectGroup::GetBaseName(char* text)
{
    // Built once and then cached, so later name or number changes do not alter it.
    if (baseName_.empty()) {
        unsigned char manufacturer[256];
        unsigned char plugIn[256];
        // Each name part is limited to 127 characters.
        NameForLength(manufacturerNames_.c_str(), 127, manufacturer);
        NameForLength(plugInNames_.c_str(), 127, plugIn);
        char number[8];
        // Only the low byte is used, so at most three digits go into the 8-byte buffer.
        std::snprintf(number, sizeof number, "%d", plugInNumber_ & 0xFF);
        baseName_ = "Plug-Ins/" + std::string(reinterpret_cast<char*>(manufacturer + 1), manufacturer[0]) + "/" +
                    std::string(reinterpret_cast<char*>(plugIn + 1), plugIn[0]) + "/" + number;
    }
    // The result is cut to 255 characters plus a terminator, so text needs 256 bytes.
    const size_t length = std::min<size_t>(baseName_.size(), 255);
    std::memcpy(text, baseName_.data(), length);
    text[length] = 0;
}
