#pragma once
// Limits meter fetches from a process to one per 2 ticks, however many readers ask, and keeps
// per meter the value of the last fetch and the reader that received it, so that a reader asking
// later still sees the peak the fetch collected. Main thread; the fetch reads what the render
// path stored in the process.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CProcess;

class CMeterTracker {
public:
    struct SMeter {
        std::string name;
        uint8_t type = 0;
        uint8_t attribute = 0;
        int32_t heldValue = 0;
        uint8_t lastReader = 0;
        uint8_t clip = 0;
    };

    CMeterTracker() = default;

    // Stores the owner and, when it has a type, the type's kind (kind 3 waits for rendered blocks).
    void Attach(CProcess* process);
    void AddMeter(const std::string& name, uint8_t type, uint8_t attribute);
    int32_t GetMeterCount() const { return int32_t(meters_.size()); }
    // The record at a 1-based index; null outside 1..count.
    SMeter* GetMeter(int32_t index);
    int32_t CountMetersOfType(uint8_t type) const;
    // 1-based index of the n-th meter of that type; 0 when there are fewer.
    int32_t FindMeterOfType(uint8_t type, int32_t n) const;
    // values and clips have one entry per meter; index is 1-based, or -1 for all meters (into
    // values and clips). An index outside 1..count answers 0 through value.
    void ReadMeters(uint8_t reader, int32_t* values, uint8_t* clips, int32_t index, int32_t* value, bool reset);

private:
    int32_t lastFetchTick_ = 0;
    CProcess* process_ = nullptr;
    int32_t kind_ = 0;
    std::vector<SMeter> meters_;
};
