/*
 * Stores editor news in lock-free atomics. Each recorder stores its value and then sets a changed
 * mark with release order. The GUI thread's take methods clear the mark with acquire order before
 * reading the value, so a mark seen set makes its value visible. Meters work differently: each
 * keeps a running maximum, with -1 meaning nothing new, and every take resets it.
 */
#include "EditorNews.h"

namespace {

constexpr double noLevel = -1.0;  // below every level the meters show (0 .. 1)

} // namespace

EditorNews::EditorNews() noexcept
{
    // Every meter starts empty, so takeMeter reports nothing until a level is recorded.
    for (auto& meter : meters_)
        meter.store(noLevel, std::memory_order_relaxed);
}

void EditorNews::recordMeter(int side, double level) noexcept
{
    // level != level holds only for NaN.
    if (side < 0 || side >= meterCount || level != level)
        return;
    // Silence arrives as minus infinity: the meter shows it as its lowest level.
    if (level < 0.0)
        level = 0.0;
    std::atomic<double>& meter = meters_[side];
    double shown = meter.load(std::memory_order_relaxed);
    // The loop keeps the larger level. A failed exchange reloads shown, and the loop ends once
    // shown is at least level. With 0.7 shown and 0.5 recorded, the loop never runs.
    while (level > shown && !meter.compare_exchange_weak(shown, level, std::memory_order_release,
                                                         std::memory_order_relaxed)) {
    }
}

void EditorNews::recordTempo(double tempoBpm) noexcept
{
    tempo_.value.store(tempoBpm, std::memory_order_relaxed);
    // The value is stored before the mark, and the mark's release pairs with the take's acquire.
    tempo_.changed.store(true, std::memory_order_release);
}

void EditorNews::recordMemory(long long bytes) noexcept
{
    memory_.store(bytes, std::memory_order_relaxed);
    memoryChanged_.store(true, std::memory_order_release);
}

void EditorNews::recordFillEnded() noexcept
{
    fillEnded_.store(true, std::memory_order_release);
}

void EditorNews::recordParameter(int index, float value) noexcept
{
    if (index < 0 || index >= parameterCount)
        return;
    parameters_[index].value.store(value, std::memory_order_relaxed);
    parameters_[index].changed.store(true, std::memory_order_release);
}

bool EditorNews::takeMeter(int side, double& level) noexcept
{
    if (side < 0 || side >= meterCount)
        return false;
    // Reading and resetting happen in one exchange, so a level recorded just after is kept for the
    // next take. Recorded levels are never below 0, so a taken -1 always means nothing new.
    const double taken = meters_[side].exchange(noLevel, std::memory_order_acquire);
    if (taken == noLevel)
        return false;
    level = taken;
    return true;
}

// The mark is cleared before the value is read: a value recorded meanwhile sets it again and
// is taken next time (perhaps a second time, which shows the same).
bool EditorNews::takeTempo(double& tempoBpm) noexcept
{
    if (!tempo_.changed.exchange(false, std::memory_order_acquire))
        return false;
    tempoBpm = tempo_.value.load(std::memory_order_relaxed);
    return true;
}

bool EditorNews::takeMemory(long long& bytes) noexcept
{
    if (!memoryChanged_.exchange(false, std::memory_order_acquire))
        return false;
    bytes = memory_.load(std::memory_order_relaxed);
    return true;
}

bool EditorNews::takeFillEnded() noexcept
{
    return fillEnded_.exchange(false, std::memory_order_acquire);
}

bool EditorNews::takeParameter(int index, float& value) noexcept
{
    if (index < 0 || index >= parameterCount || !parameters_[index].changed.exchange(false, std::memory_order_acquire))
        return false;
    // The value is stored as a double and converted back; float to double to float returns the
    // same value.
    value = float(parameters_[index].value.load(std::memory_order_relaxed));
    return true;
}

void EditorNews::dropParameter(int index) noexcept
{
    if (index >= 0 && index < parameterCount)
        parameters_[index].changed.store(false, std::memory_order_relaxed);
}

void EditorNews::dropParameters() noexcept
{
    for (Value& p : parameters_)
        p.changed.store(false, std::memory_order_relaxed);
}
