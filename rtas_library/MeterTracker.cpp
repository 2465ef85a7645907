#include "MeterTracker.h"

#include "MacCore.h"
#include "Process.h"
#include "ProcessType.h"

#include <algorithm>

void CMeterTracker::Attach(CProcess* process)
{
    process_ = process;
    if (process != nullptr && process->GetType() != nullptr)
        process->GetType()->GetTypeKind(&kind_);
}

void CMeterTracker::AddMeter(const std::string& name, uint8_t type, uint8_t attribute)
{
    SMeter meter;
    meter.name = name;
    meter.type = type;
    meter.attribute = attribute;
    meters_.push_back(meter);
}

CMeterTracker::SMeter* CMeterTracker::GetMeter(int32_t index)
{
    if (index < 1 || index > GetMeterCount())
        return nullptr;
    return &meters_[size_t(index - 1)];
}

int32_t CMeterTracker::CountMetersOfType(uint8_t type) const
{
    int32_t count = 0;
    for (const SMeter& meter : meters_)
        count += meter.type == type;
    return count;
}

int32_t CMeterTracker::FindMeterOfType(uint8_t type, int32_t n) const
{
    for (size_t i = 0; i < meters_.size(); ++i)
        if (meters_[i].type == type && --n == 0)
            return int32_t(i + 1);
    return 0;
}

void CMeterTracker::UseFlatEntries(int16_t count)
{
    flat_.assign(size_t(std::max<int16_t>(count, 0)), SFlatEntry{});
    useList_ = count > 0 ? 0 : 1;
}

CMeterTracker::SFlatEntry* CMeterTracker::GetFlatEntry(int32_t index)
{
    if (index < 1 || index > int32_t(flat_.size()))
        return nullptr;
    return &flat_[size_t(index - 1)];
}

void CMeterTracker::ReadMeters(uint8_t reader, int32_t* values, uint8_t* clips, int32_t index, int32_t* value,
                               bool reset)
{
    if (useList_)
        Read(meters_, reader, values, clips, index, value, reset);
    else
        Read(flat_, reader, values, clips, index, value, reset);
}

template <class Entry>
void CMeterTracker::Read(std::vector<Entry>& entries, uint8_t reader, int32_t* values, uint8_t* clips, int32_t index,
                         int32_t* value, bool reset)
{
    if (process_ == nullptr)
        return;
    const bool one = index != -1;
    const bool valid = index >= 1 && size_t(index) <= entries.size();
    if (reset) {
        process_->GetMeters(values, clips);
        if (useList_) {
            for (Entry& meter : entries) {
                meter.heldValue = 0;
                meter.clip = 0;
            }
        } else {
            std::fill_n(values, entries.size(), 0);
            std::fill_n(clips, entries.size(), uint8_t(0));
        }
        return;
    }
    if (one && value != nullptr)
        *value = 0;
    if (one && !valid)
        return;  // a host's meter index outside the list reads nothing
    const int32_t now = int32_t(TickCount());
    const bool blocked = kind_ == 3 && !process_->GetBlockRendered();
    if (now <= lastFetchTick_ + 1 || blocked) {
        if (!one) {
            for (size_t i = 0; i < entries.size(); ++i) {
                values[i] = entries[i].heldValue;
                clips[i] = entries[i].clip;
            }
        } else if (value != nullptr) {
            *value = entries[size_t(index - 1)].heldValue;
        }
        return;
    }
    lastFetchTick_ = now;
    process_->GetMeters(values, clips);
    process_->SetBlockRendered(false);
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& meter = entries[i];
        if (!one) {
            if (meter.lastReader == reader) {
                meter.heldValue = values[i];
            } else if (meter.heldValue > values[i]) {
                int32_t fresh = values[i];
                values[i] = meter.heldValue;
                meter.heldValue = fresh;
            } else {
                meter.heldValue = values[i];
            }
        } else if (int32_t(i) == index - 1) {
            int32_t fresh = values[i];
            if (value != nullptr)
                *value = meter.lastReader != reader && meter.heldValue > fresh ? meter.heldValue : fresh;
            meter.heldValue = fresh;
        } else {
            meter.heldValue = values[i];
        }
        meter.lastReader = reader;
        meter.clip = clips[i] & 1;
    }
}
