// The fake DSI framework: the entries the plug-in library calls, over the cards, DSPs and shells
// a test hands the control library. Entries that act on a DSP are recorded and answer what the
// test set (the generic result by default); the record readers answer from the records.

#include "ProToolsFake.h"

#include <cstring>
#include <stdint.h>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
// FAKE_GENERIC logs the call under its index with all four arguments and answers the result set
// for that index, else the generic result; it does nothing more.
#define FAKE_GENERIC(index, name) \
    FAKE_EXPORT int32_t name(intptr_t a, intptr_t b, intptr_t c, intptr_t d) \
    { \
        return ProToolsFakeDSICall4(index, a, b, c, d); \
    }

namespace {

// Each accessor reads all three list heads under the state's lock and keeps one, so it sees what
// ProToolsFakeSetDSIRecords last stored; the test's records themselves are read and changed in
// place.
ProToolsFakeCard* cards()
{
    ProToolsFakeCard* c;
    ProToolsFakeDSP* d;
    ProToolsFakeShell* s;
    ProToolsFakeGetDSIRecords(&c, &d, &s);
    return c;
}

ProToolsFakeDSP* dsps()
{
    ProToolsFakeCard* c;
    ProToolsFakeDSP* d;
    ProToolsFakeShell* s;
    ProToolsFakeGetDSIRecords(&c, &d, &s);
    return d;
}

ProToolsFakeShell* shells()
{
    ProToolsFakeCard* c;
    ProToolsFakeDSP* d;
    ProToolsFakeShell* s;
    ProToolsFakeGetDSIRecords(&c, &d, &s);
    return s;
}

// Every query below answers noDSP when handed a null card or DSP, before reading through the
// pointer.
constexpr int32_t noDSP = -2;

// A DSP with no card reads as type 0, which no test below matches: such a DSP is not Presto, and
// its driver type is -1.
int16_t cardType(const ProToolsFakeDSP* dsp)
{
    return dsp->card != nullptr ? dsp->card->type : 0;
}

} // namespace

FAKE_EXPORT int32_t InitSADriver() { return ProToolsFakeInitSADriver(); }
// The lists go out as the heads of the test's linked records, which a caller walks with
// DsiGetNextCard and DsiGetNextDSP.
FAKE_EXPORT int32_t GetShellList(void** list)
{
    *list = shells();
    return 0;
}
FAKE_EXPORT int32_t GetCardList(void** list)
{
    *list = cards();
    return 0;
}
FAKE_EXPORT int32_t GetDSPList(void** list)
{
    *list = dsps();
    return 0;
}
// The call is logged first, and the shell is cleared only when the result is 0; a test that sets a
// non-zero result for 18 keeps the shell attached.
FAKE_EXPORT int32_t ResetDSP(ProToolsFakeDSP* dsp)
{
    int32_t result = ProToolsFakeDSICall4(18, intptr_t(dsp), 0, 0, 0);
    if (result == 0 && dsp != nullptr)
        dsp->shell = nullptr;
    return result;
}
// In the same way, a load answering 0 makes dsp->shell equal to shell, which DsiGetDSPShell then
// reports, while any other result leaves the previous shell.
FAKE_EXPORT int32_t DsiLoadShell(ProToolsFakeDSP* dsp, ProToolsFakeShell* shell, intptr_t c, intptr_t d)
{
    int32_t result = ProToolsFakeDSICall4(20, intptr_t(dsp), intptr_t(shell), c, d);
    if (result == 0 && dsp != nullptr)
        dsp->shell = shell;
    return result;
}
// Each of these is only logged, under the index given with it.
FAKE_GENERIC(73, SGetXWord)
FAKE_GENERIC(74, SGetYWord)
FAKE_GENERIC(75, SGetPWord)
FAKE_GENERIC(76, SChangeXBits)
FAKE_GENERIC(77, SChangeYBits)
FAKE_GENERIC(78, SChangePBits)
FAKE_GENERIC(79, SExecute)
FAKE_GENERIC(80, SSetLeftRightBit)
FAKE_GENERIC(81, SGetControlLatch)
FAKE_GENERIC(82, SSetControlLatch)
FAKE_GENERIC(83, SInitShell)
FAKE_GENERIC(84, SStartShell)
FAKE_GENERIC(85, SPauseShell)
FAKE_GENERIC(86, SResumeShell)
FAKE_GENERIC(87, SSetInputDelay)
FAKE_GENERIC(88, SSetOutputDelay)
FAKE_GENERIC(89, SUpdateDSPPeripheral)
FAKE_GENERIC(90, SGetDSPCodeInfo)
FAKE_GENERIC(165, DsiSendLo24of32)
FAKE_GENERIC(168, DsiSendLo24of32Check)
FAKE_GENERIC(175, DsiDoHostCommand)
FAKE_GENERIC(176, DsiSetHostBit)
FAKE_GENERIC(178, DsiWaitHostBit)
FAKE_GENERIC(223, DsiDoHostCommandOnEmptyHostPort)

// Entries that write a value: the value the test set for them.
#define FAKE_READER(index, name) \
    FAKE_EXPORT int32_t name(intptr_t a, int32_t* value, intptr_t c) \
    { \
        int32_t result = ProToolsFakeDSICall4(index, a, intptr_t(value), c, 0); \
        *value = ProToolsFakeDSIValue(index); \
        return result; \
    }
FAKE_READER(169, DsiGetLo24ofS32)
FAKE_READER(173, DsiGetLo24ofS32Check)

FAKE_EXPORT int32_t DsiGetHostBit(intptr_t dsp, intptr_t bit, int32_t* value)
{
    // The value is read after the call is logged and the hook has run, so a hook that sets a value
    // for 177 changes this answer.
    int32_t result = ProToolsFakeDSICall4(177, dsp, bit, intptr_t(value), 0);
    *value = ProToolsFakeDSIValue(177);
    return result;
}

// A walk ends when next comes back null.
FAKE_EXPORT int32_t DsiGetNextCard(ProToolsFakeCard* card, ProToolsFakeCard** next)
{
    if (card == nullptr)
        return noDSP;
    *next = card->next;
    return 0;
}
FAKE_EXPORT int32_t DsiGetCardType(ProToolsFakeCard* card, int16_t* type)
{
    if (card == nullptr)
        return noDSP;
    *type = card->type;
    return 0;
}
// The answer is bit 0x200 of the core type: core type 0x201 gives 1, and 0x001 gives 0.
FAKE_EXPORT int32_t DsiIsDSP321(ProToolsFakeDSP* dsp, uint8_t* answer)
{
    if (dsp == nullptr)
        return noDSP;
    *answer = (dsp->coreType & 0x200) != 0;
    return 0;
}
FAKE_EXPORT int32_t DsiIsPresto(ProToolsFakeDSP* dsp, uint8_t* answer)
{
    if (dsp == nullptr)
        return noDSP;
    // Type 26 counts at any position, type 28 only below position 3, and type 31 up to position 3;
    // for example, type 28 at position 3 answers 0.
    int16_t type = cardType(dsp);
    *answer = (type == 28 && dsp->position < 3) || type == 26 || (type == 31 && dsp->position <= 3);
    return 0;
}
// Looks at the cards, not the DSPs: the answer is 1 when any card's type n has bit n set in
// 0xD6000000.
FAKE_EXPORT int32_t DsiIsTDM2(uint8_t* answer)
{
    *answer = 0;
    // The range test keeps the shift under 32, as a larger shift of a 32-bit value is undefined;
    // for example, type 25 gives 0xD6000000 >> 25 = 0x6B, which is odd, so it counts.
    for (ProToolsFakeCard* card = cards(); card != nullptr; card = card->next)
        if (card->type >= 0 && card->type < 32 && ((0xD6000000u >> card->type) & 1u) != 0)
            *answer = 1;
    return 0;
}
FAKE_EXPORT int32_t DsiGetCardTypeFromDSP(ProToolsFakeDSP* dsp, int16_t* type)
{
    if (dsp == nullptr)
        return noDSP;
    *type = cardType(dsp);
    return 0;
}
FAKE_EXPORT int32_t DsiDSPToDriverType(ProToolsFakeDSP* dsp, int32_t* type)
{
    if (dsp == nullptr)
        return noDSP;
    // Several card types share one driver type: 25, 26, 28, 29 and 31 all answer 61120, and any
    // other type answers -1 while the call still returns 0.
    switch (cardType(dsp)) {
    case 10: *type = 1072; break;
    case 18: *type = 60960; break;
    case 20: *type = 61056; break;
    case 21: *type = 61072; break;
    case 25: case 26: case 28: case 29: case 31: *type = 61120; break;
    default: *type = -1; break;
    }
    return 0;
}
FAKE_EXPORT int32_t DsiGetNextDSP(ProToolsFakeDSP* dsp, ProToolsFakeDSP** next)
{
    if (dsp == nullptr)
        return noDSP;
    *next = dsp->next;
    return 0;
}
FAKE_EXPORT int32_t DsiGetDSPClient(ProToolsFakeDSP* dsp, intptr_t* client)
{
    if (dsp == nullptr)
        return noDSP;
    *client = dsp->client;
    return 0;
}
FAKE_EXPORT int32_t DsiGetDSPClientVal(ProToolsFakeDSP* dsp, intptr_t* value)
{
    if (dsp == nullptr)
        return noDSP;
    *value = dsp->clientValue;
    return 0;
}
FAKE_EXPORT int32_t DsiSetDSPClientVal(ProToolsFakeDSP* dsp, intptr_t value)
{
    if (dsp == nullptr)
        return noDSP;
    dsp->clientValue = value;
    return 0;
}
FAKE_EXPORT int32_t DsiGetDSPShell(ProToolsFakeDSP* dsp, ProToolsFakeShell** shell)
{
    if (dsp == nullptr)
        return noDSP;
    *shell = dsp->shell;
    return 0;
}
// Copies the full size of the DSP's info array, so record must have room for that many bytes.
FAKE_EXPORT int32_t DsiGetDSPInfoRecord(ProToolsFakeDSP* dsp, uint8_t* record)
{
    if (dsp == nullptr)
        return noDSP;
    std::memcpy(record, dsp->info, sizeof dsp->info);
    return 0;
}
FAKE_EXPORT int32_t DsiGetDSPCoreType(ProToolsFakeDSP* dsp, int32_t* type)
{
    if (dsp == nullptr)
        return noDSP;
    *type = dsp->coreType;
    return 0;
}
// Shells made here are tracked by the control library, so DsiDestroyShell answers -1 for a shell
// it did not make, such as one from the test's own list.
FAKE_EXPORT int32_t DsiCreateShell(ProToolsFakeShell** shell)
{
    *shell = ProToolsFakeNewShell();
    return 0;
}
FAKE_EXPORT int32_t DsiDestroyShell(ProToolsFakeShell* shell) { return ProToolsFakeDeleteShell(shell); }
// The shell setters write their field directly and answer 0, with no call logged.
FAKE_EXPORT int32_t DsiSetShellID(ProToolsFakeShell* shell, int32_t id)
{
    shell->id = id;
    return 0;
}
FAKE_EXPORT int32_t DsiSetShellIsStandard(ProToolsFakeShell* shell, uint8_t standard)
{
    shell->standard = standard;
    return 0;
}
FAKE_EXPORT int32_t DsiSetShellMaxLocation(ProToolsFakeShell* shell, int32_t location)
{
    shell->maxLocation = location;
    return 0;
}
FAKE_EXPORT int32_t DsiSetShellDSPCode(ProToolsFakeShell* shell, intptr_t code)
{
    shell->dspCode = code;
    return 0;
}
FAKE_EXPORT int32_t DsiSetShellHostCodeHandler(ProToolsFakeShell* shell, intptr_t handler)
{
    shell->hostCodeHandler = handler;
    return 0;
}
FAKE_GENERIC(224, DsiDoHostCommandWithDataList)
