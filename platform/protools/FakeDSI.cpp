// The fake DSI framework: the entries the plug-in library calls. There are no DSP cards: the
// lists are empty and every other entry answers the control library's generic result.

#include "ProToolsFake.h"

#include <stdint.h>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#define FAKE_GENERIC(name) \
    FAKE_EXPORT int32_t name(intptr_t, intptr_t, intptr_t, intptr_t) { return ProToolsFakeGenericResult(); }

FAKE_EXPORT int32_t InitSADriver() { return ProToolsFakeInitSADriver(); }
FAKE_EXPORT int32_t GetShellList(void** list) { *list = nullptr; return 0; }
FAKE_EXPORT int32_t GetCardList(void** list) { *list = nullptr; return 0; }
FAKE_EXPORT int32_t GetDSPList(void** list) { *list = nullptr; return 0; }
FAKE_GENERIC(ResetDSP)
FAKE_GENERIC(DsiLoadShell)
FAKE_GENERIC(SGetXWord)
FAKE_GENERIC(SGetYWord)
FAKE_GENERIC(SGetPWord)
FAKE_GENERIC(SChangeXBits)
FAKE_GENERIC(SChangeYBits)
FAKE_GENERIC(SChangePBits)
FAKE_GENERIC(SExecute)
FAKE_GENERIC(SSetLeftRightBit)
FAKE_GENERIC(SGetControlLatch)
FAKE_GENERIC(SSetControlLatch)
FAKE_GENERIC(SInitShell)
FAKE_GENERIC(SStartShell)
FAKE_GENERIC(SPauseShell)
FAKE_GENERIC(SResumeShell)
FAKE_GENERIC(SSetInputDelay)
FAKE_GENERIC(SSetOutputDelay)
FAKE_GENERIC(SUpdateDSPPeripheral)
FAKE_GENERIC(SGetDSPCodeInfo)
FAKE_GENERIC(DsiSendLo24of32)
FAKE_GENERIC(DsiSendLo24of32Check)
FAKE_GENERIC(DsiGetLo24ofS32)
FAKE_GENERIC(DsiGetLo24ofS32Check)
FAKE_GENERIC(DsiDoHostCommand)
FAKE_GENERIC(DsiSetHostBit)
FAKE_GENERIC(DsiGetHostBit)
FAKE_GENERIC(DsiWaitHostBit)
FAKE_GENERIC(DsiGetNextCard)
FAKE_GENERIC(DsiGetCardType)
FAKE_GENERIC(DsiIsDSP321)
FAKE_GENERIC(DsiIsPresto)
FAKE_GENERIC(DsiIsTDM2)
FAKE_GENERIC(DsiGetCardTypeFromDSP)
FAKE_GENERIC(DsiDSPToDriverType)
FAKE_GENERIC(DsiGetNextDSP)
FAKE_GENERIC(DsiGetDSPClient)
FAKE_GENERIC(DsiGetDSPClientVal)
FAKE_GENERIC(DsiSetDSPClientVal)
FAKE_GENERIC(DsiGetDSPShell)
FAKE_GENERIC(DsiGetDSPInfoRecord)
FAKE_GENERIC(DsiGetDSPCoreType)
FAKE_GENERIC(DsiCreateShell)
FAKE_GENERIC(DsiDestroyShell)
FAKE_GENERIC(DsiSetShellID)
FAKE_GENERIC(DsiSetShellIsStandard)
FAKE_GENERIC(DsiSetShellMaxLocation)
FAKE_GENERIC(DsiSetShellDSPCode)
FAKE_GENERIC(DsiSetShellHostCodeHandler)
FAKE_GENERIC(DsiDoHostCommandOnEmptyHostPort)
FAKE_GENERIC(DsiDoHostCommandWithDataList)
