#pragma once
// The host's control-surface message service as the processes see it: the library-wide message
// task (the group's standard DAE object, null when the host offers no such service) and the
// message record the process and the host trade. Main thread.

#include "FourCharCode.h"
#include "FrameworkStubs.h"

#include <cstddef>
#include <cstdint>

// A message record: header, then the payload. Fields in the machine's byte order.
//   0 destination name id, 4 type, 8 subtype, 12 manufacturer 'DGDN', 16 protocol 'Ctrl',
//   20 source name id (the same id), 24 two zero words, 32 not set, 36 total size (16-bit).
struct SHostMessage {
    static constexpr size_t headerSize = 38;
    static constexpr size_t maxPayload = 64;
    uint8_t bytes[headerSize + maxPayload];
};

namespace HostMessage {
constexpr uint32_t manufacturer = FourCharCode("DGDN");
constexpr uint32_t protocol = FourCharCode("Ctrl");
constexpr uint32_t current = FourCharCode("CURV");
constexpr uint32_t get = FourCharCode("GETV");
constexpr uint32_t set = FourCharCode("SETV");
constexpr uint32_t controlValue = FourCharCode("CAVL");
constexpr uint32_t touch = FourCharCode("CTCH");
constexpr uint32_t gainAttention = FourCharCode("GIAC");
constexpr uint32_t highlight = FourCharCode("CHIL");

// Fills the record; payloadSize is cut to maxPayload. Answers the total size.
uint16_t Build(SHostMessage& message, int32_t nameId, uint32_t type, uint32_t subtype, const void* payload,
               size_t payloadSize);
// Reads a 32-bit field of a received record at a header offset.
uint32_t Field(const uint8_t* message, size_t offset);
// The 16-bit size at byte 36, never below the header.
uint16_t Size(const uint8_t* message);
} // namespace HostMessage

namespace rtas {
// The message task and the server its listeners are made on; both null without the service.
FicObject messageTask();
FicObject messageServer();
void setMessageTask(FicObject task, FicObject server);
// Whether process and control names may be reserved with the service (true by default).
bool namesMayBeReserved();
// Whether processes make no root view (false at load); a program without views sets it.
bool viewsOff();
void setViewsOff(bool off);
void setNamesMayBeReserved(bool allowed);
// The host's instance number, the last part of a process's message name.
int32_t instanceNumber();
void setInstanceNumber(int32_t number);
} // namespace rtas
