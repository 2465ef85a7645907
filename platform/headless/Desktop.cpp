/*
 * Keeps the headless back-end's shared state at file level: the current cursor, one pasteboard,
 * and the log of drags that dragImage appends to and clearFileDrags empties.
 */
#include "Desktop.h"

namespace platform {
namespace headless {

namespace {

SystemCursor gCursor = SystemCursor::arrow;

std::vector<FileDrag>& drags()
{
    // A function-local static is built on first use, whatever order statics are initialised in.
    static std::vector<FileDrag> list;
    return list;
}

} // namespace

void setCursor(SystemCursor cursor)
{
    gCursor = cursor;
}

SystemCursor currentCursor()
{
    return gCursor;
}

Pasteboard& dragPasteboard()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

void dragImage(const objc::Object* view, Point imageLocation, const Event& event, const Pasteboard& pasteboard,
               bool slideBack)
{
    drags().push_back(FileDrag{view, pasteboard, event, imageLocation, slideBack});
}

const std::vector<FileDrag>& fileDrags()
{
    return drags();
}

void clearFileDrags()
{
    drags().clear();
}

} // namespace headless
} // namespace platform
