/*
 * Records the extra output stems an effect process declares. Each CAOSInfo keeps one stem's kind,
 * format, first channel and name, with a channel count taken from the format. CAOSList owns the
 * entries in the order added, keeps a running channel total, and answers the host's per-stem
 * queries and channel lookups.
 */
#include "AOSInfo.h"

#include "DAEError.h"
#include "LibHelpers.h"

#include <cstring>

CAOSInfo::CAOSInfo(int32_t format, int32_t firstChannel, const char* name, int32_t kind)
    : kind_(kind), firstChannel_(firstChannel), format_(format), name_{},
      channelCount_(GetNumChannelsOfStemFormat(format)), channelBytes_(size_t(channelCount_), 0)
{
    // A null name leaves name_ all zero; strncpy copies at most 255 bytes, so the last byte keeps
    // its initial zero.
    if (name != nullptr)
        std::strncpy(name_, name, sizeof name_ - 1);
}

CAOSInfo::~CAOSInfo() = default;

void CAOSList::InitEntries()
{
    entries_.clear();
    totalChannels_ = 0;
}

void CAOSList::DeleteEntries()
{
    for (CAOSInfo* info : entries_)
        delete info;
    InitEntries();
}

int32_t CAOSList::AddEntry(CAOSInfo* info)
{
    if (info == nullptr)
        return DAEErr::NullOrZero;
    entries_.push_back(info);
    // The total grows with each entry added; only InitEntries resets it.
    totalChannels_ += info->GetChannelCount();
    return 0;
}

void CAOSList::GetEntryInfo(int32_t index, SFicPlugInStemInfo* out) const
{
    if (out == nullptr || index < 0 || index >= GetEntryCount())
        return;
    const CAOSInfo& info = *entries_[size_t(index)];
    // Kind 0 reports the stem as absent and leaves the other fields of out untouched.
    out->present = info.GetKind() != 0 ? 1 : 0;
    if (out->present == 0)
        return;
    out->firstChannel = info.GetFirstChannel();
    out->format = info.GetFormat();
    std::memcpy(out->name, info.GetName(), sizeof out->name);
}

bool CAOSList::ContainsChannel(int32_t channel) const
{
    // Each stem covers channels from firstChannel up to, but not including, firstChannel + count:
    // a stem with first channel 2 and 2 channels holds channels 2 and 3.
    for (const CAOSInfo* info : entries_)
        if (info->GetFirstChannel() <= channel && channel < info->GetFirstChannel() + info->GetChannelCount())
            return true;
    return false;
}
