#pragma once
// The control library of the fake Pro Tools frameworks (DAE, DSI, DSPManager under
// build/rtas-frameworks/): a shared library, one copy per process, through which a test or the
// test host sets what the frameworks answer and reads what they were asked. C types only.
// Main thread, except the critical sections, which any thread may enter.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ProToolsFakeCounts {
    int32_t ficMainCalls;
    int32_t initSADriverCalls;
    int32_t gestaltCalls;
    int32_t sectionsCreated;
    int32_t sectionsDeleted;
    int32_t sectionEnters;
    int32_t sectionLeaves;
    int32_t objectsCreated;   // servers and objects
    int32_t objectsDeleted;
    int32_t midiClientsRegistered;
    int32_t idleCalls;
} ProToolsFakeCounts;

// Everything back to the defaults: every gestalt but 'sdsh' (answer 1) fails with -5551,
// FicMain and InitSADriver answer 0, sections and objects are made, the DSP lists are empty and
// there is no DSP manager.
void ProToolsFakeReset(void);
// A gestalt's answer; a non-zero result makes the call fail with it.
void ProToolsFakeSetGestalt(uint32_t selector, intptr_t answer, int32_t result);
void ProToolsFakeSetFicMainResult(int32_t result);
void ProToolsFakeSetInitSADriverResult(int32_t result);
void ProToolsFakeSetIsAlive(uint8_t alive);
void ProToolsFakeSetCreateSectionFails(uint8_t fails);
// The answer of the entries without a meaning of their own (the SDS, shell and talker entries).
void ProToolsFakeSetGenericResult(int32_t result);
// What GetDSPManager answers (an object the caller owns), or null.
void ProToolsFakeSetDSPManager(void* manager);
void ProToolsFakeGetCounts(ProToolsFakeCounts* counts);
// Levels of every live section currently held.
int32_t ProToolsFakeSectionsHeld(void);

// ---- Used by the fake frameworks themselves ----
int32_t ProToolsFakeGestalt(uint32_t selector, intptr_t* answer);
int32_t ProToolsFakeFicMain(void);
int32_t ProToolsFakeInitSADriver(void);
uint8_t ProToolsFakeIsAlive(void);
void* ProToolsFakeNewObject(void);
int32_t ProToolsFakeDeleteObject(void* object);
void* ProToolsFakeCreateSection(void);
int32_t ProToolsFakeDeleteSection(void* section);
int32_t ProToolsFakeEnterSection(void* section);
int32_t ProToolsFakeLeaveSection(void* section);
int32_t ProToolsFakeGenericResult(void);
int32_t ProToolsFakeRegisterMIDIClient(void);
int32_t ProToolsFakeIdle(void);
void* ProToolsFakeDSPManager(void);

#ifdef __cplusplus
}
#endif
