/*
 * Answers the Event Manager's clock, key and mouse queries from atomics written by
 * MacCoreSetKeyDown, MacCoreSetMouse and MacCoreResetInput, so readers on other threads see each
 * value whole. The tick count comes from the run loop's clock, and EventAvail only turns the
 * calling thread's run loop and never reports an event.
 */
#include "MacCore.h"

#include "Clock.h"
#include "RunLoop.h"

#include <atomic>

// The clock and the input state may be read from any thread: each is an atomic or set before
// the threads that read it start (the clock hook).
namespace {

std::atomic<uint64_t> eventAvailCount{0};
std::atomic<uint32_t> keyBits[4];
std::atomic<uint32_t> mousePoint{0};
std::atomic<bool> mouseDown{false};

} // namespace

extern "C" uint32_t TickCount(void)
{
    // A tick is 1/60 s of the process clock; the count wraps as the host's does.
    auto nanos = uint64_t(platform::runloop::clock().now());
    // Whole seconds and leftover nanoseconds are scaled apart so nanos * 60 never has to fit in 64
    // bits; 1.5 s gives 60 + 30 = 90 ticks.
    return uint32_t(nanos / 1000000000ull * 60 + nanos % 1000000000ull * 60 / 1000000000ull);
}

extern "C" Boolean EventAvail(uint16_t, EventRecord* event)
{
    eventAvailCount.fetch_add(1, std::memory_order_relaxed);
    platform::runloop::RunLoop::current().pump();
    if (event != nullptr) {
        *event = EventRecord{};
        event->when = TickCount();
        GetMouse(&event->where);
    }
    return false;
}

extern "C" void GetKeys(KeyMap keys)
{
    for (int word = 0; word < 4; ++word) {
        uint32_t bits = keyBits[word].load(std::memory_order_acquire);
        for (int byte = 0; byte < 4; ++byte)
            keys[word * 4 + byte] = uint8_t(bits >> (8 * byte));
    }
}

extern "C" Boolean StillDown(void)
{
    return mouseDown.load(std::memory_order_acquire);
}

extern "C" void GetMouse(Point* where)
{
    if (where == nullptr)
        return;
    uint32_t packed = mousePoint.load(std::memory_order_acquire);
    where->v = int16_t(uint16_t(packed >> 16));
    where->h = int16_t(uint16_t(packed & 0xFFFF));
}

extern "C" uint64_t MacCoreEventAvailCount(void)
{
    return eventAvailCount.load(std::memory_order_relaxed);
}

extern "C" void MacCoreSetKeyDown(int keyCode, Boolean down)
{
    if (keyCode < 0 || keyCode > 127)
        return;
    uint32_t bit = 1u << (keyCode & 31);
    if (down)
        keyBits[keyCode >> 5].fetch_or(bit, std::memory_order_acq_rel);
    else
        keyBits[keyCode >> 5].fetch_and(~bit, std::memory_order_acq_rel);
}

extern "C" void MacCoreSetMouse(Point where, Boolean buttonDown)
{
    // v goes in the high half and h in the low; going through uint16_t keeps negatives, so v = -1
    // packs as 0xFFFF and reads back as -1.
    mousePoint.store((uint32_t(uint16_t(where.v)) << 16) | uint16_t(where.h), std::memory_order_release);
    mouseDown.store(buttonDown != 0, std::memory_order_release);
}

extern "C" void MacCoreResetInput(void)
{
    for (auto& word : keyBits)
        word.store(0, std::memory_order_release);
    mousePoint.store(0, std::memory_order_release);
    mouseDown.store(false, std::memory_order_release);
}
