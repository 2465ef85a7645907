#pragma once

#include "CDragContainer.h"

#include <cstdint>
#include <memory>

namespace platform {
namespace headless {
class Pasteboard;
}
} // namespace platform

namespace GUI {

// The items of a drag over the frame's native view, read from the drag's pasteboard: one UTF-8
// text (type 2) when the pasteboard carries a string, else one file path per name in its list
// of file names (type 0). An index it cannot serve answers type -2 and no item.
//
// Made with a count of 1 when a drag enters the view and released when it leaves or drops; the
// pasteboard (not owned) stays valid until then. Main thread only.
class CocoaDragContainer : public CDragContainer {
public:
    explicit CocoaDragContainer(const platform::headless::Pasteboard* pasteboard);
    ~CocoaDragContainer() override;

    // The item's bytes are a copy kept until the next first or next call.
    void* first(long& size, long& type) override;
    void* next(long& size, long& type) override;
    // With a string: 2 for index 0, -2 for any other. With file names: 0 below the count, -1
    // from it on. Without either: -1.
    long getType(long index) const override;
    long getCount() const override { return long(itemCount_); }

private:
    const platform::headless::Pasteboard* pasteboard_;
    std::int64_t itemCount_ = 0;
    std::int64_t readIndex_ = 0;   // of the last item next returned, counting from 1
    std::unique_ptr<char[]> itemCopy_;
};

} // namespace GUI
