#pragma once

#include "CBaseObject.h"

namespace GUI {

// What is being dragged over the views: a list of items, each a file path or a text in UTF-8.
// The platform layer makes one per drag and releases it when the drag leaves or drops; views
// read it only during the drag call they receive. GUI thread only.
class CDragContainer : public CBaseObject {
public:
    // Item types.
    enum { kFile = 0, kText = 1, kUnicodeText = 2, kUnknown = -1, kError = -2 };

    // The first item, then each following one: its bytes (owned by the container, valid until
    // the next call), their count without a terminator in size and its type in type; null with
    // type kError past the last item.
    virtual void* first(long& size, long& type) = 0;
    virtual void* next(long& size, long& type) = 0;
    virtual long getType(long index) const = 0;
    virtual long getCount() const = 0;
};

} // namespace GUI
