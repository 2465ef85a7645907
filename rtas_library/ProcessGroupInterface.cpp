/*
 * Provides a plug-in group's default answers and the process-wide state behind them: the
 * registered group, the host callback, a lock flag, the bundle reference and a library mode word,
 * each reached through accessors in rtas. Most selectors here clear their outputs and answer 0 or
 * an error code, ready to be overridden. Sample rate, time code, broadcast value and host context
 * are stored for later use. Outgoing messages pack their values into blocks sent through the
 * stored host callback. The Unpack methods spread packed specifiers into the flat arguments of the
 * virtual handlers, and IdlePump releases the whole lock depth while it polls for events.
 */
#include "ProcessGroupInterface.h"

#include "FourCharCode.h"
#include "FrameworkStubs.h"
#include "HostServices.h"
#include "LibHelpers.h"
#include "RtasRoutines.h"

#include <cstring>

namespace rtas {

namespace {
CProcessGroupInterface* singleton = nullptr;
PlugInHostCallback callback = nullptr;
// Every constructed group resets this to 99, so the most recent constructor sets it.
int32_t lockFlagValue = 99;
PlugInBundleRef bundle = nullptr;
uint32_t modeWord = 0;
} // namespace

CProcessGroupInterface* groupSingleton() { return singleton; }
void setGroupSingleton(CProcessGroupInterface* group) { singleton = group; }
PlugInHostCallback hostCallback() { return callback; }
void setHostCallback(PlugInHostCallback value) { callback = value; }
int32_t lockFlag() { return lockFlagValue; }
void setLockFlag(int32_t value) { lockFlagValue = value; }
PlugInBundleRef bundleRef() { return bundle; }
void setBundleRef(PlugInBundleRef value) { bundle = value; }
uint32_t libraryModeWord() { return modeWord; }
void setLibraryModeWord(uint32_t word) { modeWord = word; }

} // namespace rtas

CProcessGroupInterface::CProcessGroupInterface()
{
    rtas::setLockFlag(99);
}

CProcessGroupInterface::~CProcessGroupInterface() noexcept(false) {}

int32_t CProcessGroupInterface::Initialize() { return 0; }

bool CProcessGroupInterface::SupportsSelector(int16_t selector)
{
    uint16_t value = uint16_t(selector);
    // The selector is read unsigned, so the small negatives -6 to -1 become 65530 to 65535 and are
    // accepted. For example, -1 gives 65535 (supported) and -7 gives 65529 (not supported).
    return value < rtas::selectorCount || value > 65529;
}

int32_t CProcessGroupInterface::GetPlugInNumber() { return 1; }
int32_t CProcessGroupInterface::HandleZeroQuery() { return 0; }

int32_t CProcessGroupInterface::GetTypeName(uint32_t, int32_t, char* text)
{
    if (text != nullptr)
        text[0] = 0;
    return 0;
}

int32_t CProcessGroupInterface::SetSampleRate(int32_t sampleRate)
{
    // The rate stays in the base, so a derived group that also broadcasts it still has it stored
    // here.
    sampleRate_ = sampleRate;
    return 0;
}

int32_t CProcessGroupInterface::GetManufacturerName(int32_t length, char* text)
{
    if (text == nullptr)
        return 0;
    auto* destination = reinterpret_cast<unsigned char*>(text);
    destination[0] = 0;
    static const unsigned char other[] = "\x05Other";
    // The room is clamped to 0..255 before the Pascal string "Other" (length byte 5) is appended;
    // for example, a length of 300 gives 255 and -4 gives 0.
    PStringAppend(int16_t(length < 0 ? 0 : (length > 255 ? 255 : length)), other, destination);
    return 0;
}

int32_t CProcessGroupInterface::SetHostCallback(PlugInHostCallback callback)
{
    rtas::setHostCallback(callback);
    return 0;
}

int32_t CProcessGroupInterface::HandleSelector16() { return 0; }
int32_t CProcessGroupInterface::HandleSelector18() { return 0; }
int32_t CProcessGroupInterface::OpenProcess(uint32_t, int32_t*) { return 0; }
int32_t CProcessGroupInterface::CloseProcess(uint32_t, int32_t) { return 0; }

int32_t CProcessGroupInterface::GetNumEnabledTypes(int16_t* count)
{
    RtasDefault::clear(count);
    return 0;
}

int32_t CProcessGroupInterface::GetPropertyList(int32_t* count, char**)
{
    RtasDefault::clear(count);
    return 0;
}

int32_t CProcessGroupInterface::GetGroupProperty(int16_t property, int32_t* count, int32_t room, uint32_t* values)
{
    // A null count answers 0 without writing anything. Only property 21, with room for at least
    // one value and a non-null array, gives a single entry.
    if (count == nullptr)
        return 0;
    *count = 0;
    if (property == 21 && room >= 1 && values != nullptr) {
        *count = 1;
        values[0] = 27;
    }
    return 0;
}

int32_t CProcessGroupInterface::HandleSelector36(int32_t* a, int32_t* b, uint32_t, int32_t, int32_t)
{
    RtasDefault::clear(a);
    RtasDefault::clear(b);
    return 0;
}

int32_t CProcessGroupInterface::HandleSelector37(int32_t* a, int32_t* b, uint32_t, int32_t, int32_t)
{
    RtasDefault::clear(a);
    RtasDefault::clear(b);
    return 0;
}

int32_t CProcessGroupInterface::SetHostContext(void* context)
{
    hostContext_ = context;
    return 0;
}

int32_t CProcessGroupInterface::FindTypeForFormats(SFicPlugInSpec*, int32_t, int32_t) { return DAEErr::NoSuchProcess; }
int32_t CProcessGroupInterface::HandleSelector69(uint8_t) { return 0; }
int32_t CProcessGroupInterface::HandleSelector70(uint8_t) { return 0; }
int32_t CProcessGroupInterface::HandleSelector72(uint8_t) { return 0; }
SFicTDMAutoElem* CProcessGroupInterface::HandleSelector73(uint32_t, int32_t, int32_t) { return nullptr; }
void* CProcessGroupInterface::HandleSelector74(uint32_t, int32_t, int32_t) { return nullptr; }
int32_t CProcessGroupInterface::HandleSelector75() { return 0; }
int32_t CProcessGroupInterface::EnableTypesOfKind(int32_t) { return DAEErr::Unsupported; }
int32_t CProcessGroupInterface::GetProperty(uint32_t, int32_t, int32_t*) { return DAEErr::Unsupported; }
int32_t CProcessGroupInterface::GetCodeName(uint32_t, int32_t, int32_t, uint8_t*) { return DAEErr::Unsupported; }

int32_t CProcessGroupInterface::SetTimeCode(SFicTimeCodeInfo* timeCode)
{
    // A null time code keeps the previous code and value.
    if (timeCode != nullptr) {
        timeCodeCode_ = timeCode->code;
        timeCodeValue_ = timeCode->value;
    }
    return 0;
}

int32_t CProcessGroupInterface::SetBroadcastValue(int32_t, int32_t b)
{
    // Only the second value is stored; the first is ignored.
    broadcastValue_ = b;
    return 0;
}

int32_t CProcessGroupInterface::HandleSelector123(uint32_t, int32_t, int32_t, SASPRegion*) { return 0; }
int32_t CProcessGroupInterface::HandleSelector124(uint32_t, int32_t, int32_t, SASPRegion*) { return 0; }
int32_t CProcessGroupInterface::SetHostSetting(int32_t) { return 0; }

int32_t CProcessGroupInterface::MatchType(SFicPlugInSpec*, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return DAEErr::NoSuchProcess;
}

int32_t CProcessGroupInterface::HandleDSPRequest(int32_t, int16_t, int32_t) { return DAEErr::Unsupported; }

int32_t CProcessGroupInterface::RequestHostAction(int32_t* a, int32_t* b, int16_t w, int16_t x, int16_t y, int16_t z)
{
    // Outputs are cleared before the host is asked, so they read 0 if the host writes nothing.
    RtasDefault::clear(a);
    RtasDefault::clear(b);
    rtas::HostActionBlock block{a, b, hostContext_, 0, 0, 0, 0};
    intptr_t withPosition = 0;
    int16_t selector = rtas::callbackHostAction;
    // Position fields go out only when a callback is set and the gestalt query succeeds with a
    // nonzero answer. Otherwise they stay 0 and the plain action selector is used.
    if (rtas::hostCallback() != nullptr && FicGestalt(FourCharCode("fshw"), &withPosition) == 0 && withPosition != 0) {
        block.z = z;
        block.y = y;
        block.x = x;
        block.w = w;
        selector = rtas::callbackHostActionWithPosition;
    }
    return rtas::CallHostWithBlock(rtas::hostCallback(), selector, &block, sizeof block);
}

int32_t CProcessGroupInterface::NotifyHost(int32_t a, int32_t b)
{
    // Carries the host context stored by SetHostContext, which the four-value blocks do not.
    rtas::HostNotifyBlock block{a, b, hostContext_};
    return rtas::CallHostWithBlock(rtas::hostCallback(), rtas::callbackNotify, &block, sizeof block);
}

int32_t CProcessGroupInterface::NotifyHost4(int32_t a, int32_t b, int32_t c, int32_t d)
{
    rtas::HostFourValueBlock block{a, b, c, d};
    return rtas::CallHostWithBlock(rtas::hostCallback(), rtas::callbackNotify4, &block, sizeof block);
}

int32_t CProcessGroupInterface::NotifyHostPair(int32_t a, int32_t b)
{
    // The pair notify reuses the four-value block with its last two values at 0.
    rtas::HostFourValueBlock block{a, b, 0, 0};
    return rtas::CallHostWithBlock(rtas::hostCallback(), rtas::callbackNotifyPair, &block, sizeof block);
}

int32_t CProcessGroupInterface::RequestHost19(int32_t a, int32_t b, int32_t c)
{
    return rtas::SendHostRequest19(rtas::hostCallback(), a, b, c);
}

int32_t CProcessGroupInterface::RequestHost20(int32_t a, int32_t b)
{
    return rtas::SendHostRequest20(rtas::hostCallback(), a, b);
}

int32_t CProcessGroupInterface::RequestHost15(int32_t a, int32_t b)
{
    return rtas::SendHostRequest15(rtas::hostCallback(), a, b);
}

int32_t CProcessGroupInterface::EnterLock() { return 0; }
int32_t CProcessGroupInterface::TryEnterLock() { return 0; }
int32_t CProcessGroupInterface::LeaveLock() { return 0; }

int32_t CProcessGroupInterface::IdlePump()
{
    // Entering and then leaving answers the depth already held. That many levels are released
    // while events are polled and are then taken again; for example, with 2 held it leaves twice,
    // polls, then enters twice. Here both calls answer 0, so only a group with a real lock
    // releases anything.
    EnterLock();
    int32_t held = LeaveLock();
    EventRecord event;
    int32_t answer;
    if (held > 0) {
        for (int32_t level = 0; level < held; ++level)
            LeaveLock();
        answer = EventAvail(0, &event);
        for (int32_t level = 0; level < held; ++level)
            EnterLock();
    } else {
        answer = EventAvail(0, &event);
    }
    return answer;
}

void CProcessGroupInterface::SetLockFlag(int32_t value)
{
    rtas::setLockFlag(value);
}

// The handler's pointer goes out through result, and the call itself always answers 0.
int32_t CProcessGroupInterface::Unpack73(uint32_t typeID, int32_t index, int32_t value, SFicTDMAutoElem** result)
{
    *result = HandleSelector73(typeID, index, value);
    return 0;
}

int32_t CProcessGroupInterface::Unpack74(uint32_t typeID, int32_t index, int32_t value, void** result)
{
    *result = HandleSelector74(typeID, index, value);
    return 0;
}

int32_t CProcessGroupInterface::Unpack90(SControlSpecifier spec, int32_t value, char* text, int32_t length)
{
    // Each Unpack method only spreads the specifier's fields into the handler's arguments and
    // returns its answer.
    return GetControlValueText(spec.typeID, spec.index, spec.control, value, text, length);
}

int32_t CProcessGroupInterface::Unpack96(SParamSpecifier spec, int16_t* out)
{
    return HandleSelector96(spec.typeID, spec.index, spec.a, spec.b, spec.c, out);
}

int32_t CProcessGroupInterface::Unpack97(SParamSpecifier spec, int16_t value, char* text)
{
    return HandleSelector97(spec.typeID, spec.index, spec.a, spec.b, spec.c, value, text);
}

int32_t CProcessGroupInterface::Unpack121(SProcessSpecifier spec, uint32_t code, int16_t key, int16_t page, int16_t item)
{
    return GetTableElement(spec.typeID, spec.index, code, key, page, item);
}

int32_t CProcessGroupInterface::Unpack131(SControlSpecifier spec, char* text, int32_t length, uint32_t kind, int16_t* out)
{
    return GetControlNameOfLength(spec.typeID, spec.index, spec.control, text, length, kind, out);
}

int32_t CProcessGroupInterface::Unpack138(SFicPlugInSpec* spec, int32_t a, SStemSpecifier first, SStemSpecifier second)
{
    // The first stem specifier holds the host's fifth and third values, the second its sixth and
    // fourth.
    return MatchType(spec, a, first.second, second.second, first.first, second.first);
}

int32_t CProcessGroupInterface::Unpack175(SControlSpecifier spec, char* text, int32_t* value)
{
    return GetControlValueFromString(spec.typeID, spec.index, spec.control, text, value);
}

int32_t CProcessGroupInterface::StoreHostCallback(PlugInHostCallback callback)
{
    // Going through the virtual setter lets an override see the callback too.
    SetHostCallback(callback);
    return 0;
}

int32_t CProcessGroupInterface::StoreHostContext(void* context)
{
    SetHostContext(context);
    return 0;
}

int32_t CProcessGroupInterface::ForwardDSPRequest(int32_t a, int16_t b, int32_t c)
{
    // Works on the registered group, not on this one, and answers NoGroup when none is set.
    CProcessGroupInterface* group = rtas::groupSingleton();
    if (group == nullptr)
        return DAEErr::NoGroup;
    // Only the low 16 bits survive, read as signed; for example, 0x00012345 gives 0x2345 and
    // 0x0000FFFF gives -1.
    return int16_t(uint16_t(uint32_t(group->HandleDSPRequest(a, b, c)) & 0xFFFFu));
}
