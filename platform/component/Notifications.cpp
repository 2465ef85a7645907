/*
 * Sends event and parameter-change notifications to the host's services table when it provides the
 * matching function. Otherwise they go into one process-wide log behind a mutex. Entries are kept
 * only while keepNotificationLog has turned keeping on. Each local call answers the status last
 * given to setNotificationStatus, whether or not it kept an entry.
 */
#include "Notifications.h"

#include "ProcessServices.h"

#include <mutex>

namespace platform {
namespace component {

namespace {

struct Log {
    std::mutex mutex;
    bool keeping = false;  // a process without a host's table keeps nothing unless a test asks
    std::vector<Notification> entries;
    // Every local notify call answers this status; it stays kNoErr until a test sets another.
    int32_t status = kNoErr;
};

Log& log()
{
    // A function-local static is built on its first use.
    static Log instance;
    return instance;
}

int32_t append(const Notification& notification)
{
    Log& l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.keeping)
        l.entries.push_back(notification);
    // The status is answered even when nothing is kept, so a failure can be simulated without the
    // log.
    return l.status;
}

} // namespace

int32_t notifyEventListeners(const Event& event)
{
    const RdxProcessServices* host = services::hostServices();
    // The host path skips both the local log and the local status.
    if (RDX_HOST_SERVICE(host, notifyEventListeners))
        return host->notifyEventListeners(&event);
    Notification notification;
    notification.kind = Notification::Kind::Event;
    notification.event = event;
    return append(notification);
}

int32_t notifyParameterListeners(AudioUnitInstance unit, uint32_t id, uint32_t scope, uint32_t element)
{
    const RdxProcessServices* host = services::hostServices();
    if (RDX_HOST_SERVICE(host, notifyParameterListeners))
        return host->notifyParameterListeners(unit, id, scope, element);
    Notification notification;
    notification.kind = Notification::Kind::ParameterListener;
    // A parameter change is stored as an event of kEventParameterValueChange type that carries the
    // unit, id, scope and element.
    notification.event.eventType = kEventParameterValueChange;
    notification.event.argument.unit = unit;
    notification.event.argument.id = id;
    notification.event.argument.scope = scope;
    notification.event.argument.element = element;
    return append(notification);
}

std::vector<Notification> notificationLog()
{
    Log& l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    // A copy is returned, so the caller reads it after the lock is released.
    return l.entries;
}

void keepNotificationLog(bool keep)
{
    Log& l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.keeping = keep;
    // The log is cleared whether keeping starts or stops, so each test begins with an empty log.
    l.entries.clear();
}

void clearNotificationLog()
{
    Log& l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.entries.clear();
}

void setNotificationStatus(int32_t status)
{
    Log& l = log();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.status = status;
}

} // namespace component
} // namespace platform
