#pragma once

#include "CDragContainer.h"

#include "Carbon.h"

namespace GUI {

// The items of a drag coming into the frame, read from the drag's pasteboard: file URLs as
// paths (type 0), "utxt"/"utf8" as UTF-8 (2), "TEXT"/"XML " as text (1). Made on drag enter,
// released on leave or drop. Main thread only.
class MacDragContainer : public CDragContainer {
public:
    explicit MacDragContainer(DragRef drag);
    ~MacDragContainer() override;

    void* first(long& size, long& type) override;
    void* next(long& size, long& type) override;
    long getType(long index) const override;
    long getCount() const override { return count_; }

private:
    DragRef drag_;
    PasteboardRef pasteboard_ = nullptr;
    long count_ = 0;
    long cursor_ = 0;
    char* data_ = nullptr;
};

} // namespace GUI
