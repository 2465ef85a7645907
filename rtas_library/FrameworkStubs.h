#pragma once
// Free functions named after the host framework entries the library calls. Each fetches its
// entry from the framework's access object and calls it; without the access object it answers
// -2812, without the entry -2802 (the exceptions are noted). The argument lists are ours: the
// frameworks are the host's, and the fake ones under platform/protools follow these lists.
// Main thread, except where a caller says otherwise.

#include "PlugInHostTypes.h"

#include <cstdint>

// A host object, server, type or critical section.
using FicObject = void*;
using DSPPtr = void*;

// The host's critical-section service, answered by FicGestalt('pisi'): operation 1 answers its
// version, operation 5 tries to take a section (1 taken, 0 not).
struct FicCriticalSectionService {
    int32_t (*version)(FicCriticalSectionService* self);
    void* reserved2;
    void* reserved3;
    void* reserved4;
    int32_t (*tryEnter)(FicCriticalSectionService* self, FicObject section);
};

// Generic argument list of the entries the library binds but this build does not call with
// meaning yet: four machine words, passed through.
#define RTAS_GENERIC_PARAMS intptr_t a, intptr_t b, intptr_t c, intptr_t d

extern "C" {
// ---- DAE ----
int16_t FicMain();                                                   // starts the DSI first
FicObject FicNewServer();                                            // full value
FicObject FicNewObject(FicObject server, FicObject type);            // full value
int16_t FicDelete(FicObject object);
FicObject FicFindStandardType(FicObject server, int32_t which);      // full value
int16_t FicCreatePlugInSpec(RTAS_GENERIC_PARAMS);
int16_t FicPrepareForConnections(RTAS_GENERIC_PARAMS);
int16_t FicGestalt(uint32_t selector, intptr_t* answer);
// The control-surface message service. task is the host's message task (the group's standard
// DAE object); a message and a token are message records (HostMessages.h); name ids are the
// service's, 0 is the root.
int16_t FicSDSReserveName(FicObject task, int32_t parentId, const char* name, int32_t* id);
int16_t FicSDSFreeName(FicObject task, int32_t id);
int16_t FicSDSGetNameId(FicObject task, int32_t parentId, const char* name, int32_t* id);
int16_t FicSDSSetListenerName(FicObject listener, int32_t nameId);
int16_t FicSDSSetListenerType(FicObject listener, uint32_t type);
int16_t FicSDSSetListenerSubType(FicObject listener, uint32_t subtype);
int16_t FicSDSSetListenerGoal(FicObject listener, int32_t goal);
int16_t FicSDSSetListenerCriticalFlag(FicObject listener, int32_t flag);
int16_t FicSDSSetListenerLatestFlag(FicObject listener, int32_t flag);
int16_t FicSDSSetListenerTask(FicObject listener, FicObject task);
int16_t FicSDSSetListenerTaskVal(FicObject listener, void* process, int32_t control);
int16_t FicSDSDispatchToken(FicObject task, const void* message);
int16_t FicSDSDoneWithToken(FicObject task, void* token);
int32_t FicPersonalityDoIdle();                                      // 0 when missing; full value
int16_t FicSDSSetListenerProtocol(FicObject listener, uint32_t protocol);
int16_t FicSDSSetListenerManufacturer(FicObject listener, uint32_t manufacturer);
// Answers 0 with the next token and its task value; anything else when there is none.
int16_t FicSDSGetTokenAndTaskVal(FicObject task, void** token, void** process, int32_t* control);
int16_t FicDeactivateTalker(RTAS_GENERIC_PARAMS);
int16_t FicReactivateTalker(RTAS_GENERIC_PARAMS);
int16_t FicDeactivateListener(RTAS_GENERIC_PARAMS);
int16_t FicReactivateListener(RTAS_GENERIC_PARAMS);
uint8_t FicPrepareForConnectionsStatus(RTAS_GENERIC_PARAMS);         // 4 / 14 when missing
int16_t FicRegisterDirectMIDIClient(int32_t version, void* connection, SFicPlugInSpec* spec, void* clientValue);
int16_t FicUnRegisterDirectMIDIClient(void* connection);
uint8_t FicIsAlive();                                                // 1 / 1 when missing
FicObject FicCreateCriticalSection();                                // full value
int16_t FicDeleteCriticalSection(FicObject section);
int16_t FicEnterCriticalSection(FicObject section);
int16_t FicLeaveCriticalSection(FicObject section);

// ---- DSI ----
// Client values, DSP code and host-code handlers are machine words: the DSI keeps the library's
// pointers in them.
int16_t InitSADriver();                                              // creates the DSI access first
int16_t GetShellList(void** list);
int16_t GetCardList(void** list);
int16_t GetDSPList(DSPPtr* list);
int16_t ResetDSP(DSPPtr dsp);
int16_t DsiLoadShell(RTAS_GENERIC_PARAMS);
int16_t SGetXWord(RTAS_GENERIC_PARAMS);
int16_t SGetYWord(RTAS_GENERIC_PARAMS);
int16_t SGetPWord(RTAS_GENERIC_PARAMS);
int16_t SChangeXBits(RTAS_GENERIC_PARAMS);
int16_t SChangeYBits(RTAS_GENERIC_PARAMS);
int16_t SChangePBits(RTAS_GENERIC_PARAMS);
int16_t SExecute(RTAS_GENERIC_PARAMS);
int16_t SSetLeftRightBit(RTAS_GENERIC_PARAMS);
int16_t SGetControlLatch(RTAS_GENERIC_PARAMS);
int16_t SSetControlLatch(RTAS_GENERIC_PARAMS);
int16_t SInitShell(RTAS_GENERIC_PARAMS);
int16_t SStartShell(RTAS_GENERIC_PARAMS);
int16_t SPauseShell(RTAS_GENERIC_PARAMS);
int16_t SResumeShell(RTAS_GENERIC_PARAMS);
int16_t SSetInputDelay(RTAS_GENERIC_PARAMS);
int16_t SSetOutputDelay(RTAS_GENERIC_PARAMS);
int16_t SUpdateDSPPeripheral(RTAS_GENERIC_PARAMS);
int16_t SGetDSPCodeInfo(RTAS_GENERIC_PARAMS);
int16_t DsiSendLo24of32(DSPPtr dsp, int32_t value, int32_t timeout);
int16_t DsiSendLo24of32Check(DSPPtr dsp, int32_t value, int32_t timeout);
int16_t DsiGetLo24ofS32(DSPPtr dsp, int32_t* value, int32_t timeout);
int16_t DsiGetLo24ofS32Check(DSPPtr dsp, int32_t* value, int32_t timeout);
int16_t DsiDoHostCommand(DSPPtr dsp, int16_t command, int32_t timeout);
int16_t DsiSetHostBit(DSPPtr dsp, int32_t bit, int32_t value);
int16_t DsiGetHostBit(DSPPtr dsp, int32_t bit, int32_t* value);
int16_t DsiWaitHostBit(DSPPtr dsp, int32_t bitCode, int32_t value, int32_t timeout);
int16_t DsiGetNextCard(void* card, void** next);
int16_t DsiGetCardType(void* card, int16_t* type);
int16_t DsiIsDSP321(DSPPtr dsp, uint8_t* answer);
int16_t DsiIsPresto(DSPPtr dsp, uint8_t* answer);
int16_t DsiIsTDM2(uint8_t* answer);
int16_t DsiGetCardTypeFromDSP(DSPPtr dsp, int16_t* type);
int16_t DsiDSPToDriverType(DSPPtr dsp, int32_t* type);
int16_t DsiGetNextDSP(DSPPtr dsp, DSPPtr* next);
int16_t DsiGetDSPClient(DSPPtr dsp, intptr_t* client);
int16_t DsiGetDSPClientVal(DSPPtr dsp, intptr_t* value);
int16_t DsiSetDSPClientVal(DSPPtr dsp, intptr_t value);
int16_t DsiGetDSPShell(DSPPtr dsp, void** shell);
int16_t DsiGetDSPInfoRecord(DSPPtr dsp, void* record);
int16_t DsiGetDSPCoreType(DSPPtr dsp, int32_t* type);
int16_t DsiCreateShell(void** shell);
int16_t DsiDestroyShell(void* shell);
int16_t DsiSetShellID(void* shell, int32_t id);
int16_t DsiSetShellIsStandard(void* shell, uint8_t standard);
int16_t DsiSetShellMaxLocation(void* shell, int32_t location);
int16_t DsiSetShellDSPCode(void* shell, intptr_t code);
int16_t DsiSetShellHostCodeHandler(void* shell, intptr_t handler);
// Without the entry: wait for host bit code 2, then DsiDoHostCommand.
int16_t DsiDoHostCommandOnEmptyHostPort(DSPPtr dsp, int32_t command, int32_t timeout);
// Without the entry: send (first or after), run the command, read the words back.
int16_t DsiDoHostCommandWithDataList(DSPPtr dsp, int32_t command, uint8_t sendFirst, int32_t readCount,
                                     int32_t* readBuffer, int32_t sendCount, const int32_t* sendBuffer);

// ---- DSP manager ----
// The DSP manager object (loads its framework on first use), or null.
struct IACFUnknown* GetDSPManager();
}
