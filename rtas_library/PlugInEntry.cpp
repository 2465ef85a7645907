/*
 * Builds the table of entry routines the host gets through GetRoutineForSelector, and handles the
 * bundle's load and close. Each routine hands its arguments to runRoutine, which packs them with
 * one CProcessGroupInterface operation into an SNArgGroupFunc, takes the group lock as its
 * LockRule says and runs the call through RunGroupFunctor. NewMachOPlugIn stores the bundle and
 * creates the group singleton that every routine reaches. CloseMachOPlugIn clears the singleton,
 * then the host callback, the host service caches and the bundle, so a later load starts from
 * empty caches.
 */
#include "PlugInEntry.h"

#include "BundleRegistry.h"
#include "DAEError.h"
#include "HostServices.h"
#include "LibHelpers.h"
#include "ProcessGroup.h"

#include <tuple>

// A routine binds the host's arguments and one group operation into a call object on its stack,
// takes the group's lock while the lock flag asks for it, runs the call under the exception
// mapping and releases the lock. Routines run on whatever host thread calls them; the lock
// serialises them. After CloseMachOPlugIn there is no group: a routine then answers -7026 and
// touches nothing.

// Call objects: a group operation and its arguments, stored by value.
template <class... A>
struct SNArgGroupFunc : SGenFuncRetLong {
    using Operation = int32_t (CProcessGroupInterface::*)(A...);

    // Arguments are copied into the tuple, but pointer arguments still point into the caller's
    // memory. That memory outlives the call because the call object lives on the routine's stack.
    SNArgGroupFunc(Operation operation, A... arguments) : operation_(operation), arguments_(arguments...) {}

    int32_t operator()() override
    {
        // The singleton is read again at call time, so work that runs after the group is gone
        // answers NoGroup instead of touching it.
        CProcessGroupInterface* group = rtas::groupSingleton();
        if (group == nullptr)
            return DAEErr::NoGroup;
        // std::apply unpacks the stored tuple into the member-function call, in declaration order.
        return std::apply([&](A... a) { return (group->*operation_)(a...); }, arguments_);
    }

private:
    Operation operation_;
    std::tuple<A...> arguments_;
};

using S0ArgGroupFunc = SNArgGroupFunc<>;
template <class A0>
using S1ArgGroupFunc = SNArgGroupFunc<A0>;
template <class A0, class A1>
using S2ArgGroupFunc = SNArgGroupFunc<A0, A1>;
template <class A0, class A1, class A2>
using S3ArgGroupFunc = SNArgGroupFunc<A0, A1, A2>;
template <class A0, class A1, class A2, class A3>
using S4ArgGroupFunc = SNArgGroupFunc<A0, A1, A2, A3>;
template <class A0, class A1, class A2, class A3, class A4>
using S5ArgGroupFunc = SNArgGroupFunc<A0, A1, A2, A3, A4>;
template <class A0, class A1, class A2, class A3, class A4, class A5>
using S6ArgGroupFunc = SNArgGroupFunc<A0, A1, A2, A3, A4, A5>;

namespace {

// LK: lock while the flag is non-zero; LK98: only above 98 (selectors 0, 47); LK99: only above
// 99 (75, 105, 144). A routine leaves the lock only when it entered it.
enum class LockRule { LK, LK98, LK99 };

// Example: a flag of 99 takes the lock under LK and LK98 but not under LK99. A flag of 0 takes it
// under none, and a negative flag takes it only under LK.
bool takesLock(LockRule rule)
{
    int32_t flag = rtas::lockFlag();
    switch (rule) {
    case LockRule::LK98:
        return flag > 98;
    case LockRule::LK99:
        return flag > 99;
    case LockRule::LK:
        break;
    }
    return flag != 0;
}

// A and B are deduced separately, so each host argument converts to the operation's parameter type
// when the call object is built. A specifier struct built by a packed routine passes as one
// argument.
template <class... A, class... B>
int32_t runRoutine(LockRule rule, int32_t (CProcessGroupInterface::*operation)(A...), B... arguments)
{
    CProcessGroupInterface* group = rtas::groupSingleton();
    // The group is checked before any lock is taken, so a closed plug-in answers without locking.
    if (group == nullptr)
        return DAEErr::NoGroup;
    SNArgGroupFunc<A...> functor(operation, arguments...);
    const bool locked = takesLock(rule);
    if (locked)
        group->EnterLock();
    int32_t result = RunGroupFunctor(functor);
    // The work may not remove the group; if it did, there is no lock left to leave.
    if (locked && rtas::groupSingleton() == group)
        group->LeaveLock();
    return result;
}

using CPGI = CProcessGroupInterface;

// Defines Routine<sel> for each table entry, with the parameter list built from types by RTAS_P<n>
// and the argument list by RTAS_AP<n>. The route and def columns are not used here.
#define RTAS_ROUTINE(sel, op, route, lock, def, n, types) \
    [[maybe_unused]] int32_t Routine##sel(RTAS_P##n types) \
    { \
        return runRoutine(LockRule::lock, &CPGI::op, RTAS_AP##n); \
    }
RTAS_SELECTOR_TABLE(RTAS_ROUTINE)
#undef RTAS_ROUTINE

int32_t Routine5(u32 typeID, i32 index, char* text) { return runRoutine(LockRule::LK, &CPGI::GetTypeName, typeID, index, text); }
int32_t Routine6(i32 index, u32* manufacturer, u32* plugIn, u32* typeID)
{
    return runRoutine(LockRule::LK, &CPGI::GetTypeIDs, index, manufacturer, plugIn, typeID);
}
int32_t Routine7(i32 sampleRate) { return runRoutine(LockRule::LK, &CPGI::SetSampleRate, sampleRate); }
int32_t Routine12(i32 length, char* text) { return runRoutine(LockRule::LK, &CPGI::GetManufacturerName, length, text); }
int32_t Routine14(PlugInHostCallback callback) { return runRoutine(LockRule::LK, &CPGI::StoreHostCallback, callback); }
int32_t Routine16() { return runRoutine(LockRule::LK, &CPGI::HandleSelector16); }
int32_t Routine18() { return runRoutine(LockRule::LK, &CPGI::HandleSelector18); }
int32_t Routine19(u32 typeID, i32* newIndex) { return runRoutine(LockRule::LK, &CPGI::OpenProcess, typeID, newIndex); }
int32_t Routine20(u32 typeID, i32 index) { return runRoutine(LockRule::LK, &CPGI::CloseProcess, typeID, index); }
int32_t Routine22(i16* count) { return runRoutine(LockRule::LK, &CPGI::GetNumEnabledTypes, count); }
int32_t Routine35(i32* count, char** list) { return runRoutine(LockRule::LK, &CPGI::GetPropertyList, count, list); }
int32_t Routine36(i32* a, i32* b, u32 typeID, i32 index, i32 c) { return runRoutine(LockRule::LK, &CPGI::HandleSelector36, a, b, typeID, index, c); }
int32_t Routine37(i32* a, i32* b, u32 typeID, i32 index, i32 c) { return runRoutine(LockRule::LK, &CPGI::HandleSelector37, a, b, typeID, index, c); }
int32_t Routine38(void* context) { return runRoutine(LockRule::LK, &CPGI::StoreHostContext, context); }
int32_t Routine68(SFicPlugInSpec* spec, i32 a, i32 b) { return runRoutine(LockRule::LK, &CPGI::FindTypeForFormats, spec, a, b); }
int32_t Routine69(u8 value) { return runRoutine(LockRule::LK, &CPGI::HandleSelector69, value); }
int32_t Routine70(u8 value) { return runRoutine(LockRule::LK, &CPGI::HandleSelector70, value); }
int32_t Routine72(u8 value) { return runRoutine(LockRule::LK, &CPGI::HandleSelector72, value); }
int32_t Routine75() { return runRoutine(LockRule::LK99, &CPGI::HandleSelector75); }
int32_t Routine91(i32 kind) { return runRoutine(LockRule::LK, &CPGI::EnableTypesOfKind, kind); }
int32_t Routine93(u32 typeID, i32 property, i32* value) { return runRoutine(LockRule::LK, &CPGI::GetProperty, typeID, property, value); }
int32_t Routine108(u32 typeID, i32 index, i32 kind, u8* text) { return runRoutine(LockRule::LK, &CPGI::GetCodeName, typeID, index, kind, text); }
int32_t Routine111(SFicTimeCodeInfo* timeCode) { return runRoutine(LockRule::LK, &CPGI::SetTimeCode, timeCode); }
int32_t Routine122(i32 a, i32 b) { return runRoutine(LockRule::LK, &CPGI::SetBroadcastValue, a, b); }
int32_t Routine123(u32 typeID, i32 index, i32 value, SASPRegion* region) { return runRoutine(LockRule::LK, &CPGI::HandleSelector123, typeID, index, value, region); }
int32_t Routine124(u32 typeID, i32 index, i32 value, SASPRegion* region) { return runRoutine(LockRule::LK, &CPGI::HandleSelector124, typeID, index, value, region); }
int32_t Routine125(i32 setting) { return runRoutine(LockRule::LK, &CPGI::SetHostSetting, setting); }
int32_t Routine136(i16 property, i32* count, i32 room, u32* values) { return runRoutine(LockRule::LK, &CPGI::GetGroupProperty, property, count, room, values); }

// A pointer result: 0 when the work failed.
SFicTDMAutoElem* Routine73(u32 typeID, i32 index, i32 value)
{
    SFicTDMAutoElem* result = nullptr;
    // The operation writes the pointer through its last argument. Any non-zero code gives null,
    // whatever was written.
    return runRoutine(LockRule::LK, &CPGI::Unpack73, typeID, index, value, &result) == 0 ? result : nullptr;
}

void* Routine74(u32 typeID, i32 index, i32 value)
{
    void* result = nullptr;
    return runRoutine(LockRule::LK, &CPGI::Unpack74, typeID, index, value, &result) == 0 ? result : nullptr;
}

int32_t PackedRoutine90(u32 typeID, i32 index, i32 control, i32 value, char* text, i32 length)
{
    // The three host arguments naming a control are packed into one SControlSpecifier, the form
    // the operation takes.
    return runRoutine(LockRule::LK, &CPGI::Unpack90, CPGI::SControlSpecifier{typeID, index, control}, value, text, length);
}

int32_t PackedRoutine96(u32 typeID, i32 index, i16 a, i16 b, i16 c, i16* out)
{
    return runRoutine(LockRule::LK, &CPGI::Unpack96, CPGI::SParamSpecifier{typeID, index, a, b, c}, out);
}

int32_t PackedRoutine97(u32 typeID, i32 index, i16 a, i16 b, i16 c, i16 value, char* text)
{
    return runRoutine(LockRule::LK, &CPGI::Unpack97, CPGI::SParamSpecifier{typeID, index, a, b, c}, value, text);
}

int32_t PackedRoutine121(u32 typeID, i32 index, u32 code, i16 key, i16 page, i16 item)
{
    return runRoutine(LockRule::LK, &CPGI::Unpack121, CPGI::SProcessSpecifier{typeID, index}, code, key, page, item);
}

int32_t PackedRoutine131(u32 typeID, i32 index, i32 control, char* text, i32 length, u32 kind, i16* out)
{
    return runRoutine(LockRule::LK, &CPGI::Unpack131, CPGI::SControlSpecifier{typeID, index, control}, text, length, kind, out);
}

int32_t Routine138(SFicPlugInSpec* spec, i32 a, i32 third, i32 fourth, i32 fifth, i32 sixth)
{
    // The first stem specifier pairs fifth with third, and the second pairs sixth with fourth.
    return runRoutine(LockRule::LK, &CPGI::Unpack138, spec, a, CPGI::SStemSpecifier{fifth, third},
                      CPGI::SStemSpecifier{sixth, fourth});
}

int32_t PackedRoutine175(u32 typeID, i32 index, i32 control, char* text, i32* value)
{
    return runRoutine(LockRule::LK, &CPGI::Unpack175, CPGI::SControlSpecifier{typeID, index, control}, text, value);
}

// Answers 0 without reaching the group or the lock, writing 0 through out when it is given.
int32_t Routine98(i32, i32, i32, u8* out)
{
    if (out != nullptr)
        *out = 0;
    return 0;
}

// Answers 0 for the selectors mapped to it below, without reaching the group.
int32_t EmptyRoutine()
{
    return 0;
}

template <class F>
void* entry(F function)
{
    return reinterpret_cast<void*>(function);
}

struct RoutineTable {
    // Slots left unset stay null.
    void* routines[rtas::selectorCount] = {};

    RoutineTable()
    {
#define RTAS_TABLE_ENTRY(sel, op, route, lock, def, n, types) routines[sel] = entry(&Routine##sel);
        RTAS_SELECTOR_TABLE(RTAS_TABLE_ENTRY)
#undef RTAS_TABLE_ENTRY
        routines[90] = entry(&PackedRoutine90);
        routines[96] = entry(&PackedRoutine96);
        routines[97] = entry(&PackedRoutine97);
        routines[121] = entry(&PackedRoutine121);
        routines[131] = entry(&PackedRoutine131);
        routines[175] = entry(&PackedRoutine175);
        routines[5] = entry(&Routine5);
        routines[6] = entry(&Routine6);
        routines[7] = entry(&Routine7);
        routines[12] = entry(&Routine12);
        routines[14] = entry(&Routine14);
        routines[16] = entry(&Routine16);
        routines[18] = entry(&Routine18);
        routines[19] = entry(&Routine19);
        routines[20] = entry(&Routine20);
        routines[22] = entry(&Routine22);
        routines[35] = entry(&Routine35);
        routines[36] = entry(&Routine36);
        routines[37] = entry(&Routine37);
        routines[38] = entry(&Routine38);
        routines[68] = entry(&Routine68);
        routines[69] = entry(&Routine69);
        routines[70] = entry(&Routine70);
        routines[72] = entry(&Routine72);
        routines[73] = entry(&Routine73);
        routines[74] = entry(&Routine74);
        routines[75] = entry(&Routine75);
        routines[91] = entry(&Routine91);
        routines[93] = entry(&Routine93);
        routines[98] = entry(&Routine98);
        routines[108] = entry(&Routine108);
        routines[111] = entry(&Routine111);
        routines[122] = entry(&Routine122);
        routines[123] = entry(&Routine123);
        routines[124] = entry(&Routine124);
        routines[125] = entry(&Routine125);
        routines[136] = entry(&Routine136);
        routines[138] = entry(&Routine138);
        // Assigned last, so these selectors map to EmptyRoutine whatever was set before.
        for (uint32_t selector : {43, 56, 57, 58, 76, 77, 78, 83, 84, 112, 113, 114, 115, 116, 117, 118, 119})
            routines[selector] = entry(&EmptyRoutine);
    }
};

const RoutineTable& routineTable()
{
    // Built once, on the first lookup, and kept for the life of the process.
    static const RoutineTable table;
    return table;
}

} // namespace

int32_t GetRoutineForSelector(uint32_t selector, void** routine)
{
    // A null out-pointer answers SelectorUnsupported without writing anything.
    if (routine == nullptr)
        return DAEErr::SelectorUnsupported;
    *routine = nullptr;
    // A refused selector leaves *routine null. An accepted selector whose slot was never filled
    // answers 0 with a null routine.
    if (rtas::isRefusedSelector(selector))
        return DAEErr::SelectorUnsupported;
    *routine = routineTable().routines[selector];
    return 0;
}

// The exported descriptor holds the lookup function and a null second field.
const rtas::RoutineDescriptor _PI_GetRoutineDescriptor = {&GetRoutineForSelector, nullptr};

int16_t NewMachOPlugIn(PlugInBundleRef bundle)
{
    try {
        // The new bundle is retained before the previous one is released, so loading the same
        // bundle twice never drops its count to zero in between.
        if (bundle != nullptr)
            CfBundleRetain(bundle);
        if (PlugInBundleRef previous = rtas::bundleRef())
            CfBundleRelease(previous);
        rtas::setBundleRef(bundle);
        CProcessGroupInterface* group = CreateProcessGroup();
        rtas::setGroupSingleton(group);
        // The singleton is stored even when null, so routines then answer NoGroup.
        if (group == nullptr)
            return int16_t(DAEErr::NoGroupCreated);
        // An exception from Initialize is turned into a code by BundleEntryErrorCode, and the
        // singleton stays set.
        group->Initialize();
        return 0;
    } catch (...) {
        return BundleEntryErrorCode();
    }
}

void CloseMachOPlugIn()
{
    // The singleton is cleared before the group goes, so that nothing reaches a group being
    // destroyed, and the bundle is released even when the destructor throws.
    CProcessGroupInterface* group = rtas::groupSingleton();
    rtas::setGroupSingleton(nullptr);
    try {
        delete group;
    } catch (...) {
    }
    // Clearing the callback and the caches makes the next NewMachOPlugIn ask the host anew for the
    // registry, the DSP manager interface and the gestalt answer.
    rtas::setHostCallback(nullptr);
    rtas::ResetHostServices();
    ResetHostGestaltCache();
    if (PlugInBundleRef bundle = rtas::bundleRef()) {
        // The stored reference is cleared before the release, so it never names a released bundle.
        rtas::setBundleRef(nullptr);
        CfBundleRelease(bundle);
    }
}

// Nothing escapes an export: without a bundle map the current file stays as it is.
int16_t CProcessGroupUseResourceFile()
{
    try {
        return CProcessGroup::UseResourceFile();
    } catch (...) {
        // On an exception, the current resource file number is answered instead.
        return CurResFile();
    }
}

int32_t CProcessGroupRestoreResourceFile(int16_t previous)
{
    try {
        CProcessGroup::RestoreResourceFile(previous);
    } catch (...) {
        // An exception gives CheckFailed; otherwise ResError reports on the restore.
        return DAEErr::CheckFailed;
    }
    return ResError();
}

PlugInBundleRef CProcessGroupGetBundleRef()
{
    // The stored reference is answered as it is, with no retain here.
    return rtas::bundleRef();
}
