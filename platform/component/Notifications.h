#pragma once

#include "AudioUnitRecords.h"

#include <cstdint>
#include <vector>

// The process-wide Audio Unit notifications: parameter listeners and event listeners. A Linux
// process has no notification centre, so what is sent goes into one log that the tests read
// while they keep it (otherwise nothing is kept: a unit in a host without our table would fill
// it for ever); the status the calls answer can be set, to test how failures are handled.
// Inside a bundle loaded by a host program of ours they go to the host's log (platform/services).
// Any thread; the log has a lock (these calls come from edits on the main thread, never from the
// render).
namespace platform {
namespace component {

struct Notification {
    enum class Kind { Event, ParameterListener };
    Kind kind = Kind::Event;
    Event event{};  // for a parameter listener: type 0 and the parameter's unit, id, scope, element
};

// Sends an event to the event listeners; answers the status set (0 unless a test says other).
int32_t notifyEventListeners(const Event& event);
// Tells the parameter listeners that a parameter changed.
int32_t notifyParameterListeners(AudioUnitInstance unit, uint32_t id, uint32_t scope, uint32_t element);

// Starts or stops keeping the log; either way it starts empty.
void keepNotificationLog(bool keep);
std::vector<Notification> notificationLog();
void clearNotificationLog();
void setNotificationStatus(int32_t status);

} // namespace component
} // namespace platform
