#pragma once
// Extra output stems of an effect process: one CAOSInfo per stem (its format, first channel and
// name) and the list the process keeps them in, in the order added. Main thread.

#include <cstdint>
#include <vector>

// What the host learns of one stem (selector 159): present (1) or not, and for a present stem its
// first channel, stem format and NUL-terminated name.
struct SFicPlugInStemInfo {
    int32_t present;
    int32_t firstChannel;
    int32_t format;
    char name[256];
};

class CAOSInfo {
public:
    // Throws CDAEError(-7401) for a format outside 0..12. The name keeps 255 characters.
    CAOSInfo(int32_t format, int32_t firstChannel, const char* name, int32_t kind = 1);
    virtual ~CAOSInfo();
    CAOSInfo(const CAOSInfo&) = delete;
    CAOSInfo& operator=(const CAOSInfo&) = delete;

    int32_t GetKind() const { return kind_; }
    int32_t GetFirstChannel() const { return firstChannel_; }
    int32_t GetFormat() const { return format_; }
    const char* GetName() const { return name_; }
    int32_t GetChannelCount() const { return channelCount_; }

private:
    int32_t kind_;
    int32_t firstChannel_;
    int32_t format_;
    char name_[256];
    int32_t channelCount_;
    std::vector<uint8_t> channelBytes_;
};

// Owns its entries.
class CAOSList {
public:
    CAOSList() = default;
    ~CAOSList() { DeleteEntries(); }
    CAOSList(const CAOSList&) = delete;
    CAOSList& operator=(const CAOSList&) = delete;

    void InitEntries();
    void DeleteEntries();
    // -7053 for a null entry; otherwise takes it.
    int32_t AddEntry(CAOSInfo* info);
    int32_t GetEntryCount() const { return int32_t(entries_.size()); }
    int32_t GetTotalChannels() const { return totalChannels_; }
    // An index outside 0..count - 1 leaves out unchanged; an absent stem fills only present.
    void GetEntryInfo(int32_t index, SFicPlugInStemInfo* out) const;
    bool ContainsChannel(int32_t channel) const;

private:
    std::vector<CAOSInfo*> entries_;
    int32_t totalChannels_ = 0;
};
