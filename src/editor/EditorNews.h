#pragma once
// What the engine, the loader and a host's automation tell the editor from threads other than
// the GUI thread, kept until the GUI thread's next idle pass takes it. Recording never waits and
// never allocates: each item is an atomic of its own, so the audio thread can record at any time.
//
//   meters       the largest level of each side since the last take (a short peak between two
//                idle passes is not lost)
//   tempo        the last tempo in BPM
//   memory       the last total of loaded sample bytes
//   fill ended   a fill has played since the last take
//   parameters   per parameter index, its last value and a changed mark
//
// Recording: any thread. Taking: the GUI thread only (one taker).

#include <array>
#include <atomic>

class EditorNews {
public:
    static constexpr int meterCount = 2;
    static constexpr int parameterCount = 77;

    EditorNews() noexcept;

    // Any thread. Out-of-range sides and indices are ignored; so is a level that is not a number.
    // A level below 0 (minus infinity included) is recorded as 0.
    void recordMeter(int side, double level) noexcept;
    void recordTempo(double tempoBpm) noexcept;
    void recordMemory(long long bytes) noexcept;
    void recordFillEnded() noexcept;
    void recordParameter(int index, float value) noexcept;

    // GUI thread. Each answers whether there was news, and forgets it.
    bool takeMeter(int side, double& level) noexcept;
    bool takeTempo(double& tempoBpm) noexcept;
    bool takeMemory(long long& bytes) noexcept;
    bool takeFillEnded() noexcept;
    bool takeParameter(int index, float& value) noexcept;
    // Forgets a recorded value of the parameter (the GUI thread has just shown a newer one).
    void dropParameter(int index) noexcept;
    // Forgets every recorded parameter value.
    void dropParameters() noexcept;

private:
    struct Value {
        std::atomic<double> value{0.0};
        std::atomic<bool> changed{false};
    };
    std::array<std::atomic<double>, meterCount> meters_;  // -1: nothing since the last take
    Value tempo_;
    std::atomic<long long> memory_{0};
    std::atomic<bool> memoryChanged_{false};
    std::atomic<bool> fillEnded_{false};
    std::array<Value, parameterCount> parameters_;
};

static_assert(std::atomic<double>::is_always_lock_free, "the audio thread records doubles without a lock");
