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

// ---- The control-surface message service ----
// A listener object as its setters left it.
typedef struct ProToolsFakeListener {
    int32_t nameId;
    uint32_t type;
    uint32_t subtype;
    int32_t goal;
    int32_t critical;
    int32_t latest;
    void* task;
    void* taskProcess;
    int32_t taskIndex;
    uint32_t protocol;
    uint32_t manufacturer;
} ProToolsFakeListener;
// The id a name under parent (0: the root) was reserved with; 0 when it is not. The empty name
// under the root exists from the start.
int32_t ProToolsFakeNameId(int32_t parent, const char* name);
int32_t ProToolsFakeNamesReserved(void);
// Live listeners (deleted ones are gone), in creation order; 0 on success.
int32_t ProToolsFakeListenerCount(void);
int32_t ProToolsFakeGetListener(int32_t index, ProToolsFakeListener* listener);
// A token the service hands out next, with its task value (the message bytes are copied; their
// 16-bit size at byte 36 need not match size).
void ProToolsFakeQueueToken(const void* message, int32_t size, void* process, int32_t index);
int32_t ProToolsFakeTokensQueued(void);
int32_t ProToolsFakeTokensDone(void);
// Messages sent with FicSDSDispatchToken, as many bytes as their size field says.
int32_t ProToolsFakeSentCount(void);
// Copies at most room bytes of the sent message; answers its size, -1 for a bad index.
int32_t ProToolsFakeGetSent(int32_t index, uint8_t* bytes, int32_t room);
void ProToolsFakeClearSent(void);
// What FicSDSDispatchToken answers (0 by default).
void ProToolsFakeSetDispatchResult(int32_t result);

// ---- The engine's connection entries ----
// Entries recorded with their four arguments (for FicCreatePlugInSpec also the identity, the
// fourth word of the plug-in spec its fourth argument points at).
enum {
    kFakeCreatePlugInSpec = 1,
    kFakePrepareForConnections = 2,
    kFakePrepareForConnectionsStatus = 3,
    kFakeDeactivateTalker = 4,
    kFakeReactivateTalker = 5,
    kFakeDeactivateListener = 6,
    kFakeReactivateListener = 7
};
typedef struct ProToolsFakeCall {
    int32_t entry;
    intptr_t arguments[4];
    uint32_t identity;
} ProToolsFakeCall;
int32_t ProToolsFakeCallCount(void);
int32_t ProToolsFakeGetCall(int32_t index, ProToolsFakeCall* call);
void ProToolsFakeClearCalls(void);
// Every call of the entry answers result (0 by default).
void ProToolsFakeSetEntryResult(int32_t entry, int32_t result);
// The n-th call of the entry from now on (1 the next) answers result, once.
void ProToolsFakeFailCall(int32_t entry, int32_t n, int32_t result);

// ---- Direct MIDI (MidiHostTypes.h) ----
// Registrations at versions up to highest succeed (above it they answer -1); with gives set the
// host hands the client its interface, else none. Default: 7 with the interface.
void ProToolsFakeSetMIDIHost(int32_t highest, uint8_t gives);
// What registering a node (operations 0 and 3) answers (0 by default).
void ProToolsFakeSetMIDINodeResult(int32_t result);
// The event block entry (1 + node slot, 17 the kind 1 node) hands out count events.
void ProToolsFakeSetMIDIEvents(int32_t entry, int32_t count, const void* events);
// What the transport operations answer: tempo (10), play state (12), position (22). They are
// asked on the audio thread every block: they take no lock and are not recorded below.
void ProToolsFakeSetTransport(double tempo, uint8_t playing, int64_t position);
typedef struct ProToolsFakeMIDICall {
    int32_t operation;
    int32_t slot;
    int32_t value;     // mask (0, 3) or flag (14)
    int32_t extra;     // extra word (0)
    char name[128];    // name (0, 9)
} ProToolsFakeMIDICall;
// The node operations (0, 3, 6, 9, 14) in order.
int32_t ProToolsFakeMIDICallCount(void);
int32_t ProToolsFakeGetMIDICall(int32_t index, ProToolsFakeMIDICall* call);
// Registration attempts in order: the version asked for each.
int32_t ProToolsFakeMIDIRegistrationCount(void);
int32_t ProToolsFakeMIDIRegistrationVersion(int32_t index);
// What a registration was given: the version, the connection record, the client value and the
// 13 words of the plug-in spec.
typedef struct ProToolsFakeMIDIRegistration {
    int32_t version;
    void* connection;
    void* client;
    uint32_t spec[13];
} ProToolsFakeMIDIRegistration;
int32_t ProToolsFakeGetMIDIRegistration(int32_t index, ProToolsFakeMIDIRegistration* registration);
int32_t ProToolsFakeMIDIUnregistrations(void);

// ---- The DSI: cards, DSPs, shells, host bits and commands ----
// The host's records, fields in the host's order (machine words where the host keeps pointers).
// The test owns them and links them by next; the DSI walks and changes them.
typedef struct ProToolsFakeCard {
    struct ProToolsFakeCard* next;
    int16_t type;
    int32_t field58;
} ProToolsFakeCard;
typedef struct ProToolsFakeShell {
    struct ProToolsFakeShell* next;
    int32_t id;
    uint8_t standard;
    intptr_t dspCode;
    intptr_t hostCodeHandler;
    int32_t maxLocation;
} ProToolsFakeShell;
typedef struct ProToolsFakeDSP {
    struct ProToolsFakeDSP* next;
    intptr_t client;
    intptr_t clientValue;
    ProToolsFakeCard* card;
    int16_t position;
    ProToolsFakeShell* shell;
    uint8_t info[78];
    int32_t coreType;   // bit 9: a 321 chip
} ProToolsFakeDSP;
// The lists GetCardList, GetDSPList and GetShellList answer (null: empty).
void ProToolsFakeSetDSIRecords(ProToolsFakeCard* cards, ProToolsFakeDSP* dsps, ProToolsFakeShell* shells);
void ProToolsFakeGetDSIRecords(ProToolsFakeCard** cards, ProToolsFakeDSP** dsps, ProToolsFakeShell** shells);
// DSI entries are named by their index in the library's name table (DsiDoHostCommand 175, ...).
typedef struct ProToolsFakeDSICall {
    int32_t entry;
    intptr_t arguments[4];
} ProToolsFakeDSICall;
int32_t ProToolsFakeDSICallCount(void);
int32_t ProToolsFakeGetDSICall(int32_t index, ProToolsFakeDSICall* call);
void ProToolsFakeClearDSICalls(void);
// What an entry answers (else the generic result), and the value an entry with an out-value
// writes (a host bit, a read long; 0 by default).
void ProToolsFakeSetDSIResult(int32_t entry, int32_t result);
void ProToolsFakeSetDSIValue(int32_t entry, int32_t value);
// Called after every recorded call (a test moves its clock from here); null: none.
void ProToolsFakeSetDSIHook(void (*hook)(int32_t entry));
// Shells made by DsiCreateShell and not yet destroyed.
int32_t ProToolsFakeShellsLive(void);
// Used by the fake DSI: records the call, runs the hook, answers the entry's result.
int32_t ProToolsFakeDSICall4(int32_t entry, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
int32_t ProToolsFakeDSIValue(int32_t entry);
ProToolsFakeShell* ProToolsFakeNewShell(void);
int32_t ProToolsFakeDeleteShell(ProToolsFakeShell* shell);

// ---- Used by the fake frameworks themselves ----
int32_t ProToolsFakeConnectionCall(int32_t entry, intptr_t a, intptr_t b, intptr_t c, intptr_t d);
int32_t ProToolsFakeRegisterDirectMIDIClient(int32_t version, void* connection, const void* spec, void* client);
int32_t ProToolsFakeUnregisterDirectMIDIClient(void* connection);
int32_t ProToolsFakeReserveName(void* task, int32_t parent, const char* name, int32_t* id);
int32_t ProToolsFakeFreeName(void* task, int32_t id);
int32_t ProToolsFakeGetNameId(void* task, int32_t parent, const char* name, int32_t* id);
// field: 0 name, 1 type, 2 subtype, 3 goal, 4 critical, 5 latest, 6 task, 7 task value
// (value the process, extra the index), 8 protocol, 9 manufacturer.
int32_t ProToolsFakeSetListenerField(void* listener, int32_t field, intptr_t value, intptr_t extra);
int32_t ProToolsFakeDispatch(void* task, const void* message);
int32_t ProToolsFakeNextToken(void* task, void** token, void** process, int32_t* index);
int32_t ProToolsFakeDoneWithToken(void* task, void* token);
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
int32_t ProToolsFakeIdle(void);
void* ProToolsFakeDSPManager(void);

#ifdef __cplusplus
}
#endif
