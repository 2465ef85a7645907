#pragma once
/* The host's direct-MIDI records, shared by the plug-in library and the fake host (plain C). The
   host's MIDI interface is an object whose first word is its table of operations, called by
   position, and whose second word is its event table: entry 1 + i is the event block of input
   node i, entry 17 that of the kind 1 node; a block is an event count and the events (16-byte
   packets). The connection record is the client's: the host sets its interface at registration. */

#include <stdint.h>

typedef struct SFicMIDIEventBlock {
    int32_t count;
    const void* events;
} SFicMIDIEventBlock;

typedef struct SFicMIDIInterface {
    void* const* operations;
    SFicMIDIEventBlock* eventTable;
} SFicMIDIInterface;

/* The operations by position in the table. Each answers a 16-bit code widened. */
typedef int32_t (*FicMIDIRegisterNodeOp)(SFicMIDIInterface* self, int32_t slot, const char* name, int32_t mask,
                                         int32_t extra);                                          /* 0 */
typedef int32_t (*FicMIDIRegisterKind1Op)(SFicMIDIInterface* self, int32_t mask);                 /* 3 */
typedef int32_t (*FicMIDIDetachNodeOp)(SFicMIDIInterface* self, int32_t slot);                    /* 6 */
typedef int32_t (*FicMIDISetNodeNameOp)(SFicMIDIInterface* self, int32_t slot, const char* name); /* 9 */
typedef int32_t (*FicMIDIGetTempoOp)(SFicMIDIInterface* self, double* tempo);                     /* 10 */
typedef int32_t (*FicMIDIGetPlayStateOp)(SFicMIDIInterface* self, uint8_t* playing);              /* 12 */
typedef int32_t (*FicMIDISetNodeFlagOp)(SFicMIDIInterface* self, int32_t slot, uint8_t flag);     /* 14 */
typedef int32_t (*FicMIDIGetPositionOp)(SFicMIDIInterface* self, int64_t* position);              /* 22 */
enum { kFicMIDIOperationCount = 23 };

/* The client's connection record, zeroed while not registered. */
typedef struct SFicMIDIConnection {
    SFicMIDIInterface* interface; /* set by the host at registration; null: none */
    int32_t version;              /* the version agreed, 1..7; 0: none */
    int32_t instanceId;
    void* inputNodes[16];         /* kind 0 nodes */
    void* moreNodes[16];          /* re-registered with the others */
    void* kind1Node;
    int32_t unused;
    void* lastNodes[16];          /* re-registered with the others */
} SFicMIDIConnection;
