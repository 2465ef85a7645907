/*
 * Reads version and indexed-string resources from the current resource file, and makes the
 * plug-in's own resource file current for a scope. CResourceBytes holds one resource handle for
 * the length of a single reader call and offers bounded reads of length-prefixed strings. Both
 * readers walk an offset through those bytes and give the empty string on the first step that
 * fails. CPluginResourceScope remembers whether the switch succeeded, so it restores only a switch
 * it made.
 */
#include "PluginResourceFile.h"

#include "DAEError.h"
#include "FourCharCode.h"
#include "ProcessGroup.h"

namespace {

// The resource's bytes, released at the end of the scope.
class CResourceBytes {
public:
    CResourceBytes(uint32_t type, int16_t id) : handle_(Get1Resource(type, id))
    {
        // A missing resource or a null master pointer leaves data_ null and size_ 0, so every
        // PString call fails.
        if (handle_ && *handle_) {
            data_ = reinterpret_cast<const unsigned char*>(*handle_);
            size_ = GetHandleSize(handle_);
        }
    }
    ~CResourceBytes()
    {
        if (handle_)
            ReleaseResource(handle_);
    }
    CResourceBytes(const CResourceBytes&) = delete;
    CResourceBytes& operator=(const CResourceBytes&) = delete;

    // The length-prefixed string at offset, when it lies inside; advances offset past it.
    bool PString(int32_t& offset, std::string* text) const
    {
        // The whole string must fit. With size 10 and offset 6, a length byte of 4 needs 6 + 1 + 4
        // = 11 bytes and is refused.
        if (!data_ || offset < 0 || offset >= size_ || offset + 1 + data_[offset] > size_)
            return false;
        if (text)
            text->assign(reinterpret_cast<const char*>(data_ + offset + 1), data_[offset]);
        offset += 1 + data_[offset];
        return true;
    }
    int32_t Size() const { return size_; }
    const unsigned char* Data() const { return data_; }

private:
    Handle handle_;
    const unsigned char* data_ = nullptr;
    int32_t size_ = 0;
};

} // namespace

CPluginResourceScope::CPluginResourceScope()
{
    try {
        previous_ = CProcessGroup::UseResourceFile();
        switched_ = true;
    } catch (const CDAEError&) {
        // When the switch fails, the destructor has nothing to undo, and the file that was already
        // current stays current.
        switched_ = false;
    }
}

CPluginResourceScope::~CPluginResourceScope()
{
    if (!switched_)
        return;
    try {
        CProcessGroup::RestoreResourceFile(previous_);
    } catch (const CDAEError&) {
        // The map is gone already; the previous file was made current by whoever closed it.
    }
}

std::string ReadVersionString(int16_t id, bool longVersion)
{
    const CResourceBytes vers(FourCharCode("vers"), id);
    std::string shortText, longText;
    // The short string starts after the six number bytes. PString advances offset past it, so the
    // long string is read from right after the short one.
    int32_t offset = 6;
    if (!vers.PString(offset, &shortText))
        return {};
    if (!longVersion)
        return shortText;
    // A 'vers' with a short string but no readable long string gives the empty string when the
    // long one is asked for.
    return vers.PString(offset, &longText) ? longText : std::string();
}

std::string ReadIndexedString(int16_t listId, int32_t index)
{
    const CResourceBytes list(FourCharCode("STR#"), listId);
    if (list.Size() < 2)
        return {};
    // Bytes 0x00 0x03 give a count of 3.
    const int32_t count = (list.Data()[0] << 8) | list.Data()[1];
    if (index < 1 || index > count)
        return {};
    int32_t offset = 2;
    // Skips index - 1 strings; index 3 skips two. A truncated earlier string ends the read with
    // the empty string.
    for (int32_t i = 1; i < index; ++i)
        if (!list.PString(offset, nullptr))
            return {};
    std::string text;
    return list.PString(offset, &text) ? text : std::string();
}
