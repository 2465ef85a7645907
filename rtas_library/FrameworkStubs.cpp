/*
 * Implements the framework entry points as C functions. Each one fetches the host's function from
 * one of three access singletons by its table index, casts it to the signature written at the
 * stub, calls it and hands back its answer, narrowed to 16 bits for most stubs. FicMain,
 * InitSADriver and GetDSPManager are the only stubs here that call CreateInstance. Every other
 * stub only reads Instance() and, when that is null, answers DAEErr::LibraryNotLoaded or its own
 * listed fallback. Two DSI stubs build their host command from other DSI stubs when the framework
 * lacks the entry.
 */
#include "FrameworkStubs.h"

#include "DAEError.h"
#include "DigiLibAccess.h"

namespace {

// The entries answer 32-bit values; the stubs narrow the codes to the host's 16 bits.
using GenericEntry = int32_t (*)(intptr_t, intptr_t, intptr_t, intptr_t);

// Keeps only the low 16 bits of an entry's 32-bit answer and reads them as signed: 0x00012345
// becomes 0x2345 (9029), while a code already in the 16-bit range, such as -2802, comes back
// unchanged.
int16_t low16(int32_t value)
{
    return int16_t(uint16_t(uint32_t(value) & 0xFFFFu));
}

// Looks an entry up by host table index. A null access gives null instead of a call on it, which
// lets FicPersonalityDoIdle, FicIsAlive and the creating stubs pass Instance() straight in. Fn is
// not checked against the entry, so it must match the signature the framework exports.
template <class Fn>
Fn entryOf(UDigiLibAccess* access, int32_t index)
{
    return access == nullptr ? nullptr : reinterpret_cast<Fn>(access->GetFunction(index));
}

// Packs an error code into the pointer that a full-value stub answers. A failure therefore comes
// back as the pointer whose integer value is the negative code, for example intptr_t(-2812), and
// never as null.
FicObject codeAsObject(int32_t code)
{
    return reinterpret_cast<FicObject>(intptr_t(code));
}

} // namespace

// A stub of the common kind: -2812 without the framework, -2802 without the entry, else the
// entry's answer narrowed to 16 bits.
#define RTAS_STUB(Access, index, name, params, Fn, args) \
    extern "C" int16_t name params \
    { \
        UDigiLibAccess* access = Access::Instance(); \
        if (access == nullptr) \
            return int16_t(DAEErr::LibraryNotLoaded); \
        auto entry = entryOf<Fn>(access, index); \
        if (entry == nullptr) \
            return int16_t(DAEErr::EntryMissing); \
        return low16(entry args); \
    }

// Forwards the four words a, b, c and d declared by RTAS_GENERIC_PARAMS unchanged, so the argument
// names here have to stay those of that macro.
#define RTAS_GENERIC_STUB(Access, index, name) \
    RTAS_STUB(Access, index, name, (RTAS_GENERIC_PARAMS), GenericEntry, (a, b, c, d))

// ---- DAE ----

extern "C" int16_t FicMain()
{
    InitSADriver();  // its code is not the DAE's concern
    // The DAE access is created only after InitSADriver, so the DSI access exists before DAE entry
    // 0 runs. A nonzero creation code is answered as it is, and entry 0 is not called.
    if (int16_t code = CDAELibAccess::CreateInstance())
        return code;
    auto entry = entryOf<int32_t (*)()>(CDAELibAccess::Instance(), 0);
    if (entry == nullptr)
        return int16_t(DAEErr::EntryMissing);
    return low16(entry());
}

// Like RTAS_STUB, but for entries that answer an object. The pointer passes back whole, since
// narrowing it to 16 bits would destroy it, and the two failures come back through codeAsObject.
#define RTAS_FULL_VALUE_STUB(index, name, params, Fn, args) \
    extern "C" FicObject name params \
    { \
        UDigiLibAccess* access = CDAELibAccess::Instance(); \
        if (access == nullptr) \
            return codeAsObject(DAEErr::LibraryNotLoaded); \
        auto entry = entryOf<Fn>(access, index); \
        if (entry == nullptr) \
            return codeAsObject(DAEErr::EntryMissing); \
        return entry args; \
    }

RTAS_FULL_VALUE_STUB(2, FicNewServer, (), FicObject (*)(), ())
RTAS_FULL_VALUE_STUB(5, FicNewObject, (FicObject server, FicObject type), FicObject (*)(FicObject, FicObject),
                     (server, type))
RTAS_STUB(CDAELibAccess, 6, FicDelete, (FicObject object), int32_t (*)(FicObject), (object))
RTAS_FULL_VALUE_STUB(162, FicFindStandardType, (FicObject server, int32_t which), FicObject (*)(FicObject, int32_t),
                     (server, which))
RTAS_GENERIC_STUB(CDAELibAccess, 197, FicCreatePlugInSpec)
RTAS_GENERIC_STUB(CDAELibAccess, 234, FicPrepareForConnections)
RTAS_STUB(CDAELibAccess, 302, FicGestalt, (uint32_t selector, intptr_t* answer), int32_t (*)(uint32_t, intptr_t*),
          (selector, answer))
#define RTAS_DAE_STUB(index, name, params, Fn, args) RTAS_STUB(CDAELibAccess, index, name, params, Fn, args)
#define RTAS_LISTENER_STUB(index, name, T) \
    RTAS_DAE_STUB(index, name, (FicObject listener, T value), int32_t (*)(FicObject, T), (listener, value))
RTAS_DAE_STUB(327, FicSDSReserveName, (FicObject task, int32_t parentId, const char* name, int32_t* id),
              int32_t (*)(FicObject, int32_t, const char*, int32_t*), (task, parentId, name, id))
RTAS_DAE_STUB(328, FicSDSFreeName, (FicObject task, int32_t id), int32_t (*)(FicObject, int32_t), (task, id))
RTAS_DAE_STUB(329, FicSDSGetNameId, (FicObject task, int32_t parentId, const char* name, int32_t* id),
              int32_t (*)(FicObject, int32_t, const char*, int32_t*), (task, parentId, name, id))
RTAS_LISTENER_STUB(341, FicSDSSetListenerName, int32_t)
RTAS_LISTENER_STUB(343, FicSDSSetListenerType, uint32_t)
RTAS_LISTENER_STUB(345, FicSDSSetListenerSubType, uint32_t)
RTAS_LISTENER_STUB(347, FicSDSSetListenerGoal, int32_t)
RTAS_LISTENER_STUB(349, FicSDSSetListenerCriticalFlag, int32_t)
RTAS_LISTENER_STUB(351, FicSDSSetListenerLatestFlag, int32_t)
RTAS_LISTENER_STUB(353, FicSDSSetListenerTask, FicObject)
RTAS_DAE_STUB(355, FicSDSSetListenerTaskVal, (FicObject listener, void* process, int32_t control),
              int32_t (*)(FicObject, void*, int32_t), (listener, process, control))
RTAS_DAE_STUB(357, FicSDSDispatchToken, (FicObject task, const void* message), int32_t (*)(FicObject, const void*),
              (task, message))
RTAS_DAE_STUB(359, FicSDSDoneWithToken, (FicObject task, void* token), int32_t (*)(FicObject, void*), (task, token))

extern "C" int32_t FicPersonalityDoIdle()
{
    // Both failures answer 0 here rather than an error code, and a successful answer keeps all 32
    // bits.
    auto entry = entryOf<int32_t (*)()>(CDAELibAccess::Instance(), 366);
    return entry == nullptr ? 0 : entry();
}

RTAS_LISTENER_STUB(403, FicSDSSetListenerProtocol, uint32_t)
RTAS_LISTENER_STUB(405, FicSDSSetListenerManufacturer, uint32_t)
RTAS_DAE_STUB(410, FicSDSGetTokenAndTaskVal, (FicObject task, void** token, void** process, int32_t* control),
              int32_t (*)(FicObject, void**, void**, int32_t*), (task, token, process, control))
RTAS_GENERIC_STUB(CDAELibAccess, 434, FicDeactivateTalker)
RTAS_GENERIC_STUB(CDAELibAccess, 435, FicReactivateTalker)
RTAS_GENERIC_STUB(CDAELibAccess, 436, FicDeactivateListener)
RTAS_GENERIC_STUB(CDAELibAccess, 437, FicReactivateListener)

extern "C" uint8_t FicPrepareForConnectionsStatus(RTAS_GENERIC_PARAMS)
{
    // Answers a byte, not a 16-bit code: 4 without the access object, 14 without the entry, and
    // otherwise the entry's low 8 bits, so an answer of 0x1234 comes back as 0x34.
    UDigiLibAccess* access = CDAELibAccess::Instance();
    if (access == nullptr)
        return 4;
    auto entry = entryOf<GenericEntry>(access, 479);
    if (entry == nullptr)
        return 14;
    return uint8_t(entry(a, b, c, d) & 0xFF);
}

// The spec and the two opaque pointers go to the entry as they are; the stub neither reads nor
// keeps them.
RTAS_STUB(CDAELibAccess, 487, FicRegisterDirectMIDIClient,
          (int32_t version, void* connection, SFicPlugInSpec* spec, void* clientValue),
          int32_t (*)(int32_t, void*, SFicPlugInSpec*, void*), (version, connection, spec, clientValue))
RTAS_STUB(CDAELibAccess, 488, FicUnRegisterDirectMIDIClient, (void* connection), int32_t (*)(void*), (connection))

extern "C" uint8_t FicIsAlive()
{
    // Answers 1 both when the framework is missing and when the entry is, and otherwise the
    // entry's low byte, so an answer of 0x100 comes back as 0.
    auto entry = entryOf<int32_t (*)()>(CDAELibAccess::Instance(), 489);
    return entry == nullptr ? 1 : uint8_t(entry() & 0xFF);
}

// Critical sections come back whole like other objects; the delete, enter and leave stubs below
// take the same pointer and answer narrowed codes.
RTAS_FULL_VALUE_STUB(495, FicCreateCriticalSection, (), FicObject (*)(), ())
RTAS_STUB(CDAELibAccess, 496, FicDeleteCriticalSection, (FicObject section), int32_t (*)(FicObject), (section))
RTAS_STUB(CDAELibAccess, 497, FicEnterCriticalSection, (FicObject section), int32_t (*)(FicObject), (section))
RTAS_STUB(CDAELibAccess, 498, FicLeaveCriticalSection, (FicObject section), int32_t (*)(FicObject), (section))

// ---- DSI ----

extern "C" int16_t InitSADriver()
{
    // Creates the DSI access. FicMain calls this before creating the DAE access, and a nonzero
    // creation code is answered without calling entry 1.
    if (int16_t code = CDSILibAccess::CreateInstance())
        return code;
    auto entry = entryOf<int32_t (*)()>(CDSILibAccess::Instance(), 1);
    if (entry == nullptr)
        return int16_t(DAEErr::EntryMissing);
    return low16(entry());
}

// From here on, each DSI stub only reads CDSILibAccess::Instance(), so InitSADriver has to have
// run for any of them to reach the framework.
RTAS_STUB(CDSILibAccess, 9, GetShellList, (void** list), int32_t (*)(void**), (list))
RTAS_STUB(CDSILibAccess, 12, GetCardList, (void** list), int32_t (*)(void**), (list))
RTAS_STUB(CDSILibAccess, 15, GetDSPList, (DSPPtr * list), int32_t (*)(DSPPtr*), (list))
RTAS_STUB(CDSILibAccess, 18, ResetDSP, (DSPPtr dsp), int32_t (*)(DSPPtr), (dsp))
RTAS_GENERIC_STUB(CDSILibAccess, 20, DsiLoadShell)
RTAS_GENERIC_STUB(CDSILibAccess, 73, SGetXWord)
RTAS_GENERIC_STUB(CDSILibAccess, 74, SGetYWord)
RTAS_GENERIC_STUB(CDSILibAccess, 75, SGetPWord)
RTAS_GENERIC_STUB(CDSILibAccess, 76, SChangeXBits)
RTAS_GENERIC_STUB(CDSILibAccess, 77, SChangeYBits)
RTAS_GENERIC_STUB(CDSILibAccess, 78, SChangePBits)
RTAS_GENERIC_STUB(CDSILibAccess, 79, SExecute)
RTAS_GENERIC_STUB(CDSILibAccess, 80, SSetLeftRightBit)
RTAS_GENERIC_STUB(CDSILibAccess, 81, SGetControlLatch)
RTAS_GENERIC_STUB(CDSILibAccess, 82, SSetControlLatch)
RTAS_GENERIC_STUB(CDSILibAccess, 83, SInitShell)
RTAS_GENERIC_STUB(CDSILibAccess, 84, SStartShell)
RTAS_GENERIC_STUB(CDSILibAccess, 85, SPauseShell)
RTAS_GENERIC_STUB(CDSILibAccess, 86, SResumeShell)
RTAS_GENERIC_STUB(CDSILibAccess, 87, SSetInputDelay)
RTAS_GENERIC_STUB(CDSILibAccess, 88, SSetOutputDelay)
RTAS_GENERIC_STUB(CDSILibAccess, 89, SUpdateDSPPeripheral)
RTAS_GENERIC_STUB(CDSILibAccess, 90, SGetDSPCodeInfo)
RTAS_STUB(CDSILibAccess, 165, DsiSendLo24of32, (DSPPtr dsp, int32_t value, int32_t timeout),
          int32_t (*)(DSPPtr, int32_t, int32_t), (dsp, value, timeout))
RTAS_STUB(CDSILibAccess, 168, DsiSendLo24of32Check, (DSPPtr dsp, int32_t value, int32_t timeout),
          int32_t (*)(DSPPtr, int32_t, int32_t), (dsp, value, timeout))
RTAS_STUB(CDSILibAccess, 169, DsiGetLo24ofS32, (DSPPtr dsp, int32_t* value, int32_t timeout),
          int32_t (*)(DSPPtr, int32_t*, int32_t), (dsp, value, timeout))
RTAS_STUB(CDSILibAccess, 173, DsiGetLo24ofS32Check, (DSPPtr dsp, int32_t* value, int32_t timeout),
          int32_t (*)(DSPPtr, int32_t*, int32_t), (dsp, value, timeout))
RTAS_STUB(CDSILibAccess, 175, DsiDoHostCommand, (DSPPtr dsp, int16_t command, int32_t timeout),
          int32_t (*)(DSPPtr, int16_t, int32_t), (dsp, command, timeout))
RTAS_STUB(CDSILibAccess, 176, DsiSetHostBit, (DSPPtr dsp, int32_t bit, int32_t value),
          int32_t (*)(DSPPtr, int32_t, int32_t), (dsp, bit, value))
RTAS_STUB(CDSILibAccess, 177, DsiGetHostBit, (DSPPtr dsp, int32_t bit, int32_t* value),
          int32_t (*)(DSPPtr, int32_t, int32_t*), (dsp, bit, value))
RTAS_STUB(CDSILibAccess, 178, DsiWaitHostBit, (DSPPtr dsp, int32_t bitCode, int32_t value, int32_t timeout),
          int32_t (*)(DSPPtr, int32_t, int32_t, int32_t), (dsp, bitCode, value, timeout))
RTAS_STUB(CDSILibAccess, 181, DsiGetNextCard, (void* card, void** next), int32_t (*)(void*, void**), (card, next))
RTAS_STUB(CDSILibAccess, 186, DsiGetCardType, (void* card, int16_t* type), int32_t (*)(void*, int16_t*), (card, type))
RTAS_STUB(CDSILibAccess, 190, DsiIsDSP321, (DSPPtr dsp, uint8_t* answer), int32_t (*)(DSPPtr, uint8_t*), (dsp, answer))
RTAS_STUB(CDSILibAccess, 191, DsiIsPresto, (DSPPtr dsp, uint8_t* answer), int32_t (*)(DSPPtr, uint8_t*), (dsp, answer))
RTAS_STUB(CDSILibAccess, 192, DsiIsTDM2, (uint8_t * answer), int32_t (*)(uint8_t*), (answer))
RTAS_STUB(CDSILibAccess, 193, DsiGetCardTypeFromDSP, (DSPPtr dsp, int16_t* type), int32_t (*)(DSPPtr, int16_t*),
          (dsp, type))
RTAS_STUB(CDSILibAccess, 194, DsiDSPToDriverType, (DSPPtr dsp, int32_t* type), int32_t (*)(DSPPtr, int32_t*),
          (dsp, type))
RTAS_STUB(CDSILibAccess, 195, DsiGetNextDSP, (DSPPtr dsp, DSPPtr* next), int32_t (*)(DSPPtr, DSPPtr*), (dsp, next))
RTAS_STUB(CDSILibAccess, 196, DsiGetDSPClient, (DSPPtr dsp, intptr_t* client), int32_t (*)(DSPPtr, intptr_t*),
          (dsp, client))
RTAS_STUB(CDSILibAccess, 197, DsiGetDSPClientVal, (DSPPtr dsp, intptr_t* value), int32_t (*)(DSPPtr, intptr_t*),
          (dsp, value))
RTAS_STUB(CDSILibAccess, 198, DsiSetDSPClientVal, (DSPPtr dsp, intptr_t value), int32_t (*)(DSPPtr, intptr_t),
          (dsp, value))
RTAS_STUB(CDSILibAccess, 199, DsiGetDSPShell, (DSPPtr dsp, void** shell), int32_t (*)(DSPPtr, void**), (dsp, shell))
RTAS_STUB(CDSILibAccess, 200, DsiGetDSPInfoRecord, (DSPPtr dsp, void* record), int32_t (*)(DSPPtr, void*),
          (dsp, record))
RTAS_STUB(CDSILibAccess, 201, DsiGetDSPCoreType, (DSPPtr dsp, int32_t* type), int32_t (*)(DSPPtr, int32_t*),
          (dsp, type))
RTAS_STUB(CDSILibAccess, 202, DsiCreateShell, (void** shell), int32_t (*)(void**), (shell))
RTAS_STUB(CDSILibAccess, 203, DsiDestroyShell, (void* shell), int32_t (*)(void*), (shell))
RTAS_STUB(CDSILibAccess, 206, DsiSetShellID, (void* shell, int32_t id), int32_t (*)(void*, int32_t), (shell, id))
RTAS_STUB(CDSILibAccess, 208, DsiSetShellIsStandard, (void* shell, uint8_t standard), int32_t (*)(void*, uint8_t),
          (shell, standard))
RTAS_STUB(CDSILibAccess, 209, DsiSetShellMaxLocation, (void* shell, int32_t location), int32_t (*)(void*, int32_t),
          (shell, location))
RTAS_STUB(CDSILibAccess, 210, DsiSetShellDSPCode, (void* shell, intptr_t code), int32_t (*)(void*, intptr_t),
          (shell, code))
RTAS_STUB(CDSILibAccess, 212, DsiSetShellHostCodeHandler, (void* shell, intptr_t handler),
          int32_t (*)(void*, intptr_t), (shell, handler))

extern "C" int16_t DsiDoHostCommandOnEmptyHostPort(DSPPtr dsp, int32_t command, int32_t timeout)
{
    UDigiLibAccess* access = CDSILibAccess::Instance();
    if (access == nullptr)
        return int16_t(DAEErr::LibraryNotLoaded);
    // The framework's own entry 223 is used whenever it exists, and its answer is narrowed like
    // any other stub's.
    if (auto entry = entryOf<int32_t (*)(DSPPtr, int32_t, int32_t)>(access, 223))
        return low16(entry(dsp, command, timeout));
    // Without the entry, the stub waits for host bit code 2 to read 1 within the caller's timeout.
    // Any nonzero code from the wait is answered, and the command is not sent.
    if (int16_t code = DsiWaitHostBit(dsp, 2, 1, timeout))
        return code;
    // Only the command's low 16 bits reach DsiDoHostCommand, so 0x00010024 is sent as 0x0024.
    return DsiDoHostCommand(dsp, int16_t(command & 0xFFFF), timeout);
}

extern "C" int16_t DsiDoHostCommandWithDataList(DSPPtr dsp, int32_t command, uint8_t sendFirst, int32_t readCount,
                                                int32_t* readBuffer, int32_t sendCount, const int32_t* sendBuffer)
{
    UDigiLibAccess* access = CDSILibAccess::Instance();
    if (access == nullptr)
        return int16_t(DAEErr::LibraryNotLoaded);
    using Entry = int32_t (*)(DSPPtr, int32_t, uint8_t, int32_t, int32_t*, int32_t, const int32_t*);
    // Entry 224 is used whenever the framework has it; otherwise the exchange is built from
    // single-word transfers.
    if (auto entry = entryOf<Entry>(access, 224))
        return low16(entry(dsp, command, sendFirst, readCount, readBuffer, sendCount, sendBuffer));
    // The fallback has no timeout parameter, so every word transfer and the command itself use
    // this fixed value.
    constexpr int32_t timeout = 1000000000;
    // Sends sendBuffer[0] through sendBuffer[sendCount - 1] in order and stops at the first
    // nonzero code, which it answers. A sendCount of 0 or below sends nothing.
    auto sendWords = [&]() -> int16_t {
        for (int32_t word = 0; word < sendCount; ++word)
            if (int16_t code = DsiSendLo24of32(dsp, sendBuffer[word], timeout))
                return code;
        return 0;
    };
    int16_t code = 0;
    // With sendFirst set, the words go out before the command, and a send failure skips both the
    // command and the reads.
    if (sendFirst && (code = sendWords()) != 0)
        return code;
    if ((code = DsiDoHostCommandOnEmptyHostPort(dsp, command, timeout)) != 0)
        return code;
    // With sendFirst clear, the command runs first and the words follow it.
    if (!sendFirst && (code = sendWords()) != 0)
        return code;
    // Reads readCount words into readBuffer in order, so the buffer must hold readCount words. The
    // first failing read ends the loop with its code and leaves the later words unwritten.
    for (int32_t word = 0; word < readCount; ++word)
        if ((code = DsiGetLo24ofS32(dsp, readBuffer + word, timeout)) != 0)
            return code;
    // Reached only when every step answered 0, so this answers 0.
    return code;
}

// ---- DSP manager ----

extern "C" IACFUnknown* GetDSPManager()
{
    // Creates the access on each call. Any nonzero creation code turns into null, so the caller
    // never sees the code.
    if (CDSPMgrLibAccess::CreateInstance() != 0)
        return nullptr;
    auto entry = entryOf<IACFUnknown* (*)()>(CDSPMgrLibAccess::Instance(), 0);
    // Also null when the framework lacks entry 0; otherwise the entry's object is answered as it
    // is.
    return entry == nullptr ? nullptr : entry();
}
