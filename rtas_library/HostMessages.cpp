/*
 * Writes and reads message records with memcpy at fixed byte offsets, so a record needs no
 * alignment. The library-wide message task, server, name permission, instance number and view
 * switch live in file-scope variables that the rtas accessors read and set.
 */
#include "HostMessages.h"

#include <algorithm>
#include <cstring>

namespace {

FicObject task = nullptr;
FicObject server = nullptr;
bool namesAllowed = true;
int32_t instance = 0;

void put32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

} // namespace

uint16_t HostMessage::Build(SHostMessage& message, int32_t nameId, uint32_t type, uint32_t subtype,
                            const void* payload, size_t payloadSize)
{
    // A payload longer than 64 bytes is cut, so a 100-byte payload gives a record of 38 + 64 = 102
    // bytes.
    payloadSize = std::min(payloadSize, SHostMessage::maxPayload);
    uint8_t* b = message.bytes;
    put32(b + 0, uint32_t(nameId));
    put32(b + 4, type);
    put32(b + 8, subtype);
    put32(b + 12, manufacturer);
    put32(b + 16, protocol);
    put32(b + 20, uint32_t(nameId));
    put32(b + 24, 0);
    // Bytes 32 to 35 keep whatever the record held before.
    put32(b + 28, 0);
    uint16_t size = uint16_t(SHostMessage::headerSize + payloadSize);
    std::memcpy(b + 36, &size, sizeof size);
    if (payloadSize != 0)
        std::memcpy(b + SHostMessage::headerSize, payload, payloadSize);
    return size;
}

uint32_t HostMessage::Field(const uint8_t* message, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

uint16_t HostMessage::Size(const uint8_t* message)
{
    uint16_t size;
    std::memcpy(&size, message + 36, sizeof size);
    // A stored size below the header, such as 0, reads as 38.
    return std::max<uint16_t>(size, uint16_t(SHostMessage::headerSize));
}

FicObject rtas::messageTask() { return task; }
FicObject rtas::messageServer() { return server; }

void rtas::setMessageTask(FicObject newTask, FicObject newServer)
{
    // The task and server are set as a pair, so the task never keeps a server from an earlier
    // call.
    task = newTask;
    server = newServer;
}

bool rtas::namesMayBeReserved() { return namesAllowed; }
void rtas::setNamesMayBeReserved(bool allowed) { namesAllowed = allowed; }
int32_t rtas::instanceNumber() { return instance; }
void rtas::setInstanceNumber(int32_t number) { instance = number; }

namespace {
bool viewsAreOff = false;
}

bool rtas::viewsOff() { return viewsAreOff; }
void rtas::setViewsOff(bool off) { viewsAreOff = off; }
