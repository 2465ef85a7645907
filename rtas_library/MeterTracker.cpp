/*
 * Keeps the meter list of one process and rations reads of its meters. ReadMeters fetches from the
 * process at most once in any two ticks, and for a kind 3 process only after a block has been
 * rendered; otherwise it answers the values held from the last fetch. Attach must come before
 * reads, since a tracker without a process reads nothing.
 */
#include "MeterTracker.h"

#include "MacCore.h"
#include "Process.h"
#include "ProcessType.h"

void CMeterTracker::Attach(CProcess* process)
{
    process_ = process;
    // Without a type, kind_ keeps its previous value.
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
    // Example: meter types 2, 5, 2 with n of 2 answer 3. An n of 0 or less never counts down to 0
    // and answers 0.
    for (size_t i = 0; i < meters_.size(); ++i)
        if (meters_[i].type == type && --n == 0)
            return int32_t(i + 1);
    return 0;
}

void CMeterTracker::ReadMeters(uint8_t reader, int32_t* values, uint8_t* clips, int32_t index, int32_t* value,
                               bool reset)
{
    if (process_ == nullptr)
        return;
    const bool one = index != -1;
    const bool valid = index >= 1 && index <= GetMeterCount();
    if (reset) {
        // A reset still fetches into values and clips but does not move lastFetchTick_, so the
        // next read may fetch at once.
        process_->GetMeters(values, clips);
        for (SMeter& meter : meters_) {
            meter.heldValue = 0;
            meter.clip = 0;
        }
        return;
    }
    if (one && value != nullptr)
        *value = 0;
    if (one && !valid)
        return;  // a host's meter index outside the list reads nothing
    const int32_t now = int32_t(TickCount());
    const bool blocked = kind_ == 3 && !process_->GetBlockRendered();
    // Example: after a fetch at tick 100, reads at ticks 100 and 101 get held values and a read at
    // tick 102 fetches again.
    if (now <= lastFetchTick_ + 1 || blocked) {
        if (!one) {
            for (size_t i = 0; i < meters_.size(); ++i) {
                values[i] = meters_[i].heldValue;
                clips[i] = meters_[i].clip;
            }
        } else if (value != nullptr) {
            *value = meters_[size_t(index - 1)].heldValue;
        }
        return;
    }
    lastFetchTick_ = now;
    process_->GetMeters(values, clips);
    // Clearing the flag makes a kind 3 tracker wait for the next rendered block.
    process_->SetBlockRendered(false);
    for (size_t i = 0; i < meters_.size(); ++i) {
        SMeter& meter = meters_[i];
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
