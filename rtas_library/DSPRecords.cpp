/*
 * Provides DSP and card record queries and shell setters that work in two modes. When bit 0 of the
 * library mode word is set, each call forwards to the matching Dsi function; otherwise it reads or
 * writes the host's records in place. The mode is read on every call, so no setup is needed, but a
 * shell must be created and destroyed in the same mode. The DSI* wrappers near the end always
 * forward. In direct mode the DSP queries answer NullOrZero for a null DSP.
 */
#include "DSPRecords.h"

#include "DAEError.h"
#include "ProcessGroupInterface.h"

#include <cstring>

namespace {

SHostDSPRecord* record(DSPPtr dsp)
{
    return static_cast<SHostDSPRecord*>(dsp);
}

SDSPShellRecord* shellRecord(void* shell)
{
    return static_cast<SDSPShellRecord*>(shell);
}

int16_t directCardType(DSPPtr dsp)
{
    // A DSP without a card record reports card type 0, which matches no case in DSPToDriverType or
    // IsPrestoCard and no wanted type in cardTypeIs.
    const SHostCardRecord* card = record(dsp)->card;
    return card != nullptr ? card->type : 0;
}

constexpr int32_t noRecord = DAEErr::NullOrZero;

} // namespace

bool DSPRecordsThroughDSI()
{
    // Read again on every call rather than cached, so every function follows the mode that is
    // current when it runs.
    return (rtas::libraryModeWord() & 1u) != 0;
}

int32_t IsDSP321(DSPPtr dsp, bool* answer)
{
    if (DSPRecordsThroughDSI()) {
        uint8_t value = 0;
        // The byte answer is turned into the bool even when code is nonzero, so callers must check
        // the code before trusting the answer.
        int32_t code = DsiIsDSP321(dsp, &value);
        *answer = value != 0;
        return code;
    }
    if (dsp == nullptr)
        return noRecord;
    *answer = (record(dsp)->coreType & 0x200) != 0;
    return 0;
}

int32_t GetDSPInfoRecord(DSPPtr dsp, void* info)
{
    if (DSPRecordsThroughDSI())
        return DsiGetDSPInfoRecord(dsp, info);
    if (dsp == nullptr)
        return noRecord;
    // Copies dspInfoRecordSize bytes, so info must have room for at least that many.
    std::memcpy(info, record(dsp)->info, dspInfoRecordSize);
    return 0;
}

int32_t GetDSPClientVal(DSPPtr dsp, intptr_t* value)
{
    if (DSPRecordsThroughDSI())
        return DsiGetDSPClientVal(dsp, value);
    if (dsp == nullptr)
        return noRecord;
    *value = record(dsp)->clientValue;
    return 0;
}

int32_t SetDSPClientVal(DSPPtr dsp, intptr_t value)
{
    if (DSPRecordsThroughDSI())
        return DsiSetDSPClientVal(dsp, value);
    if (dsp == nullptr)
        return noRecord;
    record(dsp)->clientValue = value;
    return 0;
}

int32_t GetDSPClient(DSPPtr dsp, intptr_t* client)
{
    if (DSPRecordsThroughDSI())
        return DsiGetDSPClient(dsp, client);
    if (dsp == nullptr)
        return noRecord;
    *client = record(dsp)->client;
    return 0;
}

int32_t GetCardTypeFromDSP(DSPPtr dsp, int16_t* type)
{
    if (DSPRecordsThroughDSI())
        return DsiGetCardTypeFromDSP(dsp, type);
    if (dsp == nullptr)
        return noRecord;
    *type = directCardType(dsp);
    return 0;
}

int32_t GetDSPCardField58(DSPPtr dsp, int32_t* value)
{
    *value = 0;
    if (DSPRecordsThroughDSI())
        return 0;
    if (dsp == nullptr)
        return noRecord;
    if (const SHostCardRecord* card = record(dsp)->card)
        *value = card->field58;
    return 0;
}

int32_t GetNextDSP(DSPPtr dsp, DSPPtr* next)
{
    if (DSPRecordsThroughDSI())
        return DsiGetNextDSP(dsp, next);
    if (dsp == nullptr)
        return noRecord;
    *next = record(dsp)->next;
    return 0;
}

int32_t GetDSPShell(DSPPtr dsp, void** shell)
{
    if (DSPRecordsThroughDSI())
        return DsiGetDSPShell(dsp, shell);
    if (dsp == nullptr)
        return noRecord;
    *shell = record(dsp)->shell;
    return 0;
}

int32_t GetDSPCoreType(DSPPtr dsp, int32_t* type)
{
    if (DSPRecordsThroughDSI())
        return DsiGetDSPCoreType(dsp, type);
    if (dsp == nullptr)
        return noRecord;
    *type = record(dsp)->coreType;
    return 0;
}

int32_t IsPrestoCard(DSPPtr dsp, bool* answer)
{
    if (DSPRecordsThroughDSI()) {
        uint8_t value = 0;
        int32_t code = DsiIsPresto(dsp, &value);
        *answer = value != 0;
        return code;
    }
    if (dsp == nullptr)
        return noRecord;
    const int16_t type = directCardType(dsp);
    const int16_t position = record(dsp)->position;
    *answer = (type == 28 && position < 3) || type == 26 || (type == 31 && position <= 3);
    return 0;
}

namespace {

int32_t cardTypeIs(DSPPtr dsp, int16_t wanted, bool* answer)
{
    int16_t type = 0;
    // The answer is true only on success with an exact match, so a failing lookup leaves it false
    // and hands back the lookup's code.
    int32_t code = DSPRecordsThroughDSI() ? DsiGetCardTypeFromDSP(dsp, &type) : GetCardTypeFromDSP(dsp, &type);
    *answer = code == 0 && type == wanted;
    return code;
}

} // namespace

int32_t DSPCardTypeIs21(DSPPtr dsp, bool* answer)
{
    return cardTypeIs(dsp, 21, answer);
}

int32_t DSPCardTypeIs18(DSPPtr dsp, bool* answer)
{
    return cardTypeIs(dsp, 18, answer);
}

int32_t DSPToDriverType(DSPPtr dsp, int32_t* type)
{
    if (DSPRecordsThroughDSI())
        return DsiDSPToDriverType(dsp, type);
    if (dsp == nullptr)
        return noRecord;
    // Unlisted card types, including 0 for a card-less DSP, give -1 while the call still returns
    // 0, so callers must check the type as well as the code.
    switch (directCardType(dsp)) {
    case 10: *type = 1072; break;
    case 18: *type = 60960; break;
    case 20: *type = 61056; break;
    case 21: *type = 61072; break;
    case 25: case 26: case 28: case 29: case 31: *type = 61120; break;
    default: *type = -1; break;
    }
    return 0;
}

int32_t CreateDSPShell(void** shell)
{
    if (DSPRecordsThroughDSI())
        return DsiCreateShell(shell);
    *shell = new SDSPShellRecord{};
    return 0;
}

int32_t DestroyDSPShell(void* shell)
{
    if (DSPRecordsThroughDSI())
        return DsiDestroyShell(shell);
    delete shellRecord(shell);
    return 0;
}

int32_t SetShellID(void* shell, int32_t id)
{
    if (DSPRecordsThroughDSI())
        return DsiSetShellID(shell, id);
    // In direct mode the shell setters write straight through shell, so it must be a non-null
    // record from CreateDSPShell.
    shellRecord(shell)->id = id;
    return 0;
}

int32_t SetShellIsStandard(void* shell, uint8_t standard)
{
    if (DSPRecordsThroughDSI())
        return DsiSetShellIsStandard(shell, standard);
    shellRecord(shell)->standard = standard;
    return 0;
}

int32_t SetShellMaxLocation(void* shell, int32_t location)
{
    if (DSPRecordsThroughDSI())
        return DsiSetShellMaxLocation(shell, location);
    shellRecord(shell)->maxLocation = location;
    return 0;
}

int32_t SetShellDSPCode(void* shell, intptr_t code)
{
    if (DSPRecordsThroughDSI())
        return DsiSetShellDSPCode(shell, code);
    shellRecord(shell)->dspCode = code;
    return 0;
}

int32_t SetShellHostCodeHandler(void* shell, intptr_t handler)
{
    if (DSPRecordsThroughDSI())
        return DsiSetShellHostCodeHandler(shell, handler);
    shellRecord(shell)->hostCodeHandler = handler;
    return 0;
}

int32_t DSIDoHostCommand(DSPPtr dsp, int16_t command, int32_t timeout)
{
    return DsiDoHostCommand(dsp, command, timeout);
}

int32_t DSIDoHostCommandOnEmptyHostPort(DSPPtr dsp, int32_t command, int32_t timeout)
{
    return DsiDoHostCommandOnEmptyHostPort(dsp, command, timeout);
}

// The last parameter is taken to fit the caller's signature and is not passed on.
int32_t DSIDoHostCommandWithDataList(DSPPtr dsp, int32_t command, uint8_t sendFirst, int32_t readCount,
                                     int32_t* readBuffer, int32_t sendCount, const int32_t* sendBuffer,
                                     int32_t)
{
    return DsiDoHostCommandWithDataList(dsp, command, sendFirst, readCount, readBuffer, sendCount, sendBuffer);
}

int32_t DSISendLo24of32(DSPPtr dsp, int32_t value, int32_t timeout)
{
    return DsiSendLo24of32(dsp, value, timeout);
}

int32_t DSIGetLo24ofS32(DSPPtr dsp, int32_t* value, int32_t timeout)
{
    return DsiGetLo24ofS32(dsp, value, timeout);
}

int32_t DSISendLo24of32Check(DSPPtr dsp, int32_t value, int32_t timeout)
{
    return DsiSendLo24of32Check(dsp, value, timeout);
}

int32_t DSIGetLo24ofS32Check(DSPPtr dsp, int32_t* value, int32_t timeout)
{
    return DsiGetLo24ofS32Check(dsp, value, timeout);
}

int32_t DSISetHostBit(DSPPtr dsp, int32_t bit, int32_t value)
{
    return DsiSetHostBit(dsp, bit, value);
}

int32_t DSIGetHostBit(DSPPtr dsp, int32_t bit, int32_t* value)
{
    return DsiGetHostBit(dsp, bit, value);
}

int32_t DSIWaitHostBit(DSPPtr dsp, int32_t bit)
{
    int32_t code = 0;
    // Maps a one-bit mask to a Dsi wait code: bit 8 waits on code 7 and bit 32 on code 9. Any
    // other value, such as 3, returns -1 without waiting.
    switch (bit) {
    case 1: code = 2; break;
    case 2: code = 1; break;
    case 4: code = 0; break;
    case 8: code = 7; break;
    case 16: code = 8; break;
    case 32: code = 9; break;
    default: return -1;
    }
    return DsiWaitHostBit(dsp, code, 1, 1000000000);
}

bool IsCardTypePresent(int16_t type)
{
    // Failures starting the driver or reading the card list are thrown through ThrowIfError rather
    // than answered false; later failures give false.
    ThrowIfError(InitSADriver());
    void* cards = nullptr;
    ThrowIfError(GetCardList(&cards));
    const bool throughDSI = DSPRecordsThroughDSI();
    // Type 29 is matched as a family. DSI mode asks DsiIsTDM2, and direct mode accepts any card
    // whose type has its bit set in the mask, after checking the type lies in 0..31 so the shift
    // stays defined.
    if (type == 29) {
        if (throughDSI) {
            uint8_t answer = 0;
            return DsiIsTDM2(&answer) == 0 && answer != 0;
        }
        for (auto* card = static_cast<SHostCardRecord*>(cards); card != nullptr; card = card->next)
            if (card->type >= 0 && card->type < 32 && ((0xD6000000u >> card->type) & 1u) != 0)
                return true;
        return false;
    }
    for (void* card = cards; card != nullptr;) {
        int16_t cardType = 0;
        void* next = nullptr;
        if (throughDSI) {
            // A failing card query ends the search with false, even when a later card would have
            // matched.
            if (DsiGetCardType(card, &cardType) != 0 || DsiGetNextCard(card, &next) != 0)
                return false;
        } else {
            cardType = static_cast<SHostCardRecord*>(card)->type;
            next = static_cast<SHostCardRecord*>(card)->next;
        }
        if (cardType == type)
            return true;
        card = next;
    }
    return false;
}

bool AnyDSPIsDSP321()
{
    DSPPtr dsp = nullptr;
    // Any failing query ends the walk with false, so false means either that no DSP answered true
    // or that the list could not be read.
    if (GetDSPList(&dsp) != 0)
        return false;
    while (dsp != nullptr) {
        bool is321 = false;
        if (IsDSP321(dsp, &is321) != 0)
            return false;
        if (is321)
            return true;
        DSPPtr next = nullptr;
        if (GetNextDSP(dsp, &next) != 0)
            return false;
        dsp = next;
    }
    return false;
}
