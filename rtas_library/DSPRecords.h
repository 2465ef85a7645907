#pragma once
// The host's DSP, card and shell records, read and written either directly in memory or through
// the DSI framework (bit 0 of the library mode word), and thin wrappers over the DSI's host
// command and host bit entries. They serve TDM hosts; a native host has no DSPs. Main thread.
// Every accessor answers 0 or the DSI's code; only IsCardTypePresent throws.

#include "FrameworkStubs.h"

#include <cstdint>

// The host's records, fields in the host's order; where the host keeps a pointer the field is
// a machine word.
struct SHostCardRecord {
    SHostCardRecord* next;
    int16_t type;
    int32_t field58;
};
struct SDSPShellRecord {
    SDSPShellRecord* next;
    int32_t id;
    uint8_t standard;
    intptr_t dspCode;
    intptr_t hostCodeHandler;
    int32_t maxLocation;
};
struct SHostDSPRecord {
    SHostDSPRecord* next;
    intptr_t client;
    intptr_t clientValue;
    SHostCardRecord* card;
    int16_t position;
    SDSPShellRecord* shell;
    uint8_t info[78];
    int32_t coreType;   // bit 9: a 321 chip
};
constexpr int32_t dspInfoRecordSize = 78;

// Whether the records are read through the DSI.
bool DSPRecordsThroughDSI();

int32_t IsDSP321(DSPPtr dsp, bool* answer);
int32_t GetDSPInfoRecord(DSPPtr dsp, void* record);   // 78 bytes
int32_t GetDSPClientVal(DSPPtr dsp, intptr_t* value);
int32_t SetDSPClientVal(DSPPtr dsp, intptr_t value);
int32_t GetDSPClient(DSPPtr dsp, intptr_t* client);
int32_t GetCardTypeFromDSP(DSPPtr dsp, int16_t* type);
// 0 through the DSI, which has no entry for it.
int32_t GetDSPCardField58(DSPPtr dsp, int32_t* value);
int32_t GetNextDSP(DSPPtr dsp, DSPPtr* next);
int32_t GetDSPShell(DSPPtr dsp, void** shell);
int32_t GetDSPCoreType(DSPPtr dsp, int32_t* type);
int32_t IsPrestoCard(DSPPtr dsp, bool* answer);
int32_t DSPCardTypeIs21(DSPPtr dsp, bool* answer);
int32_t DSPCardTypeIs18(DSPPtr dsp, bool* answer);
int32_t DSPToDriverType(DSPPtr dsp, int32_t* type);   // -1 for a card type without a driver
int32_t CreateDSPShell(void** shell);
int32_t DestroyDSPShell(void* shell);
int32_t SetShellID(void* shell, int32_t id);
int32_t SetShellIsStandard(void* shell, uint8_t standard);
int32_t SetShellMaxLocation(void* shell, int32_t location);
int32_t SetShellDSPCode(void* shell, intptr_t code);
int32_t SetShellHostCodeHandler(void* shell, intptr_t handler);

// The DSI entries, their 16-bit results widened.
int32_t DSIDoHostCommand(DSPPtr dsp, int16_t command, int32_t timeout);
int32_t DSIDoHostCommandOnEmptyHostPort(DSPPtr dsp, int32_t command, int32_t timeout);
int32_t DSIDoHostCommandWithDataList(DSPPtr dsp, int32_t command, uint8_t sendFirst, int32_t readCount,
                                     int32_t* readBuffer, int32_t sendCount, const int32_t* sendBuffer,
                                     int32_t timeout);
int32_t DSISendLo24of32(DSPPtr dsp, int32_t value, int32_t timeout);
int32_t DSIGetLo24ofS32(DSPPtr dsp, int32_t* value, int32_t timeout);
int32_t DSISendLo24of32Check(DSPPtr dsp, int32_t value, int32_t timeout);
int32_t DSIGetLo24ofS32Check(DSPPtr dsp, int32_t* value, int32_t timeout);
int32_t DSISetHostBit(DSPPtr dsp, int32_t bit, int32_t value);
int32_t DSIGetHostBit(DSPPtr dsp, int32_t bit, int32_t* value);
// bit is a mask of one bit 1..32; it becomes the DSI's bit code (1 -> 2, 2 -> 1, 4 -> 0, 8 -> 7,
// 16 -> 8, 32 -> 9). Any other value answers -1 without a call.
int32_t DSIWaitHostBit(DSPPtr dsp, int32_t bit);

// Starts the DSI (a failure is thrown as CDAEError) and asks whether a card of this type is
// present; type 29 asks for any TDM 2 card.
bool IsCardTypePresent(int16_t type);
bool AnyDSPIsDSP321();
