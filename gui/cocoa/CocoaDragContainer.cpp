/*
 * Serves a drag's items from a pasteboard it does not own, a string taking precedence over file
 * names when both exist. readIndex_ carries the position from first through next, and itemCopy_
 * holds one copy at a time.
 */
#include "CocoaDragContainer.h"

#include "Event.h"

#include <cstring>
#include <string>

namespace GUI {

CocoaDragContainer::CocoaDragContainer(const platform::headless::Pasteboard* pasteboard) : pasteboard_(pasteboard)
{
    if (!pasteboard_)
        return;
    if (pasteboard_->string())
        itemCount_ = 1;
    else if (const auto* files = pasteboard_->fileNames())
        itemCount_ = std::int64_t(files->size());
}

CocoaDragContainer::~CocoaDragContainer() = default;

void* CocoaDragContainer::first(long& size, long& type)
{
    readIndex_ = 0;
    return next(size, type);
}

void* CocoaDragContainer::next(long& size, long& type)
{
    itemCopy_.reset();
    size = 0;
    ++readIndex_;

    const std::string* item = nullptr;
    long itemType = kError;
    if (pasteboard_ && pasteboard_->string()) {
        if (readIndex_ == 1) {
            item = pasteboard_->string();
            itemType = kUnicodeText;
        }
    } else if (const auto* files = pasteboard_ ? pasteboard_->fileNames() : nullptr) {
        // readIndex_ counts from 1, so item n is element n - 1; past the end nothing is chosen and
        // type comes back as kError.
        if (readIndex_ >= 1 && readIndex_ <= std::int64_t(files->size())) {
            item = &(*files)[std::size_t(readIndex_ - 1)];
            itemType = kFile;
        }
    }
    type = item ? itemType : long(kError);
    if (!item)
        return nullptr;

    itemCopy_.reset(new char[item->size() + 1]);
    // The copy includes the terminating NUL, while size excludes it.
    std::memcpy(itemCopy_.get(), item->c_str(), item->size() + 1);
    size = long(item->size());
    return itemCopy_.get();
}

long CocoaDragContainer::getType(long index) const
{
    if (pasteboard_ && pasteboard_->string())
        return index == 0 ? kUnicodeText : kError;
    if (pasteboard_ && pasteboard_->fileNames())
        return index >= 0 && index < itemCount_ ? kFile : kUnknown;
    return kUnknown;
}

} // namespace GUI
