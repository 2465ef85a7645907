// Drags into the frame's native view (the drag container over the pasteboard, its life from
// entry to exit or drop, the cursor) and DragFile out of it.

#include "NativeSupport.h"

#include "CocoaDragContainer.h"
#include "CocoaView.h"
#include "DragFile.h"

#include "Desktop.h"

#include <gtest/gtest.h>

#include <string>

using namespace GUI;
using platform::headless::DragMessage;
using platform::headless::EventType;
using platform::headless::Pasteboard;
using platform::headless::PasteboardType;

namespace {

std::string item(void* bytes, long size)
{
    // A null item shows as "(none)" so the loops can compare it as text; size is not read in that
    // case.
    return bytes ? std::string(static_cast<const char*>(bytes), std::size_t(size)) : "(none)";
}

// Remembers the drag it is given on entry and keeps it, and reads its first item on the drop.
struct DragKeeper : ProbeView {
    DragKeeper(const CRect& size, EventLog* log) : ProbeView(size, "keeper", log) {}
    // Drops the single reference taken in onDragEnter, if one was taken.
    ~DragKeeper() override
    {
        if (kept)
            kept->forget();
    }
    void onDragEnter(CDragContainer* drag, const CPoint& where) override
    {
        ProbeView::onDragEnter(drag, where);
        // A later entry replaces the kept drag, and the earlier drag's reference is dropped first
        // so that each drag is held at most once.
        if (kept)
            kept->forget();
        kept = drag;
        // This reference is the keeper's one of the two that the drag test counts.
        kept->remember();
    }
    bool onDrop(CDragContainer* drag, const CPoint& where) override
    {
        ProbeView::onDrop(drag, where);
        long size = 0;
        long type = 0;
        void* bytes = drag->first(size, type);
        log->push_back("dropped " + item(bytes, size) + " type " + std::to_string(type));
        // accept decides the drop's answer, and a test sets it to false to refuse the drop.
        return accept;
    }
    CDragContainer* kept = nullptr;
    bool accept = true;
};

} // namespace

TEST(CocoaDragContainer, ItemsComeFromTheStringOrTheFileNames)
{
    struct DragCase {
        const char* name;
        bool string;
        std::vector<std::string> files;
        long count;
        std::vector<long> types;            // getType for indexes 0, 1, 2, 3
        std::vector<std::string> items;     // first, then next until none: "bytes/type"
    };
    // Text gives one item of type 2, and -2 at every later index. Files give type 0 each and -1
    // past the last one. When a string is present the files are not listed, and an empty
    // pasteboard gives -1 at every index.
    const DragCase cases[] = {
        {"text", true, {}, 1, {2, -2, -2, -2}, {"Maksum/2", "(none)/-2"}},
        {"three files", false, {"/a/10001.mid", "/b/c.wav", "/d"}, 3, {0, 0, 0, -1},
         {"/a/10001.mid/0", "/b/c.wav/0", "/d/0", "(none)/-2"}},
        {"text and files", true, {"/a"}, 1, {2, -2, -2, -2}, {"Maksum/2", "(none)/-2"}},
        {"nothing", false, {}, 0, {-1, -1, -1, -1}, {"(none)/-2"}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pasteboard pasteboard;
        pasteboard.declareTypes({PasteboardType::url});
        if (c.string)
            pasteboard.setString("Maksum");
        if (!c.files.empty())
            pasteboard.setFileNames(c.files);
        auto* drag = new CocoaDragContainer(&pasteboard);
        EXPECT_EQ(drag->getCount(), c.count);
        for (long index = 0; index < 4; ++index)
            EXPECT_EQ(drag->getType(index), c.types[std::size_t(index)]) << "index " << index;

        std::vector<std::string> items;
        // size and type start at values that no call produces, so the checks show what first and
        // next write.
        long size = -1;
        long type = 99;
        void* bytes = drag->first(size, type);
        // Iteration goes through next until it returns null, and that final step is recorded as
        // well, which is why every list ends in "(none)/-2".
        for (;;) {
            items.push_back(item(bytes, size) + "/" + std::to_string(type));
            if (!bytes)
                break;
            // The byte just past each item, at bytes[size], must be a terminating NUL.
            EXPECT_EQ(static_cast<const char*>(bytes)[size], '\0') << "terminated";
            bytes = drag->next(size, type);
        }
        EXPECT_EQ(items, c.items);
        // After the last item, size reads 0.
        EXPECT_EQ(size, 0);
        // first starts over.
        bytes = drag->first(size, type);
        EXPECT_EQ(item(bytes, size) + "/" + std::to_string(type), c.items.front());
        drag->forget();
    }
}

TEST(NativeDrag, TheContainerLivesFromEntryToExitOrDrop)
{
    for (const DragMessage end : {DragMessage::exited, DragMessage::perform}) {
        SCOPED_TRACE(end == DragMessage::exited ? "exit" : "drop");
        HostPlace place;
        EventLog log;
        auto* frame = new CFrame(CRect(0, 0, 100, 80), &place.host, nullptr);
        auto* keeper = new DragKeeper(CRect(10, 10, 60, 60), &log);
        frame->addView(keeper);
        platform::objc::Object* view = nativeViewOf(frame);
        Pasteboard files;
        files.setFileNames({"/tmp/10025.mid"});

        // The pointer at (20, 30) in the view: (40, 40) in the window, (140, 90) on the screen.
        place.window.setPointerOnScreen({140, 90});
        // Entry and update answer 4 here. A drop that is taken answers 1, and a refused drop or
        // one with no drag under way answers 0.
        EXPECT_EQ(platform::headless::postDrag(view, DragMessage::entered, files), 4u);
        ASSERT_NE(gDragContainer, nullptr);
        EXPECT_EQ(static_cast<CDragContainer*>(gDragContainer), keeper->kept);
        // The container made on entry is held twice: once by the native layer and once by the
        // keeper.
        EXPECT_EQ(gDragContainer->getNbReference(), 2) << "the layer's and the keeper's";
        EXPECT_EQ(platform::headless::currentCursor(), platform::headless::SystemCursor::operationNotAllowed);
        place.window.setPointerOnScreen({145, 95});
        EXPECT_EQ(platform::headless::postDrag(view, DragMessage::updated, files), 4u);
        const unsigned long answer = platform::headless::postDrag(view, end, files);

        // Either ending clears gDragContainer and drops the layer's reference, which leaves only
        // the keeper's.
        EXPECT_EQ(gDragContainer, nullptr);
        EXPECT_EQ(keeper->kept->getNbReference(), 1) << "released by the layer";
        EXPECT_EQ(platform::headless::currentCursor(), platform::headless::SystemCursor::arrow);
        if (end == DragMessage::exited) {
            // Points come from the screen pointer: (140, 90) becomes (20, 30) in the view, and
            // moving by 5 on each axis gives (25, 35).
            EXPECT_EQ(log, (EventLog{"keeper dragEnter 20,30", "keeper dragMove 25,35", "keeper dragLeave 25,35"}));
        } else {
            EXPECT_EQ(answer, 1u);
            // The container ends the drop with a leave for the view that took it.
            EXPECT_EQ(log, (EventLog{"keeper dragEnter 20,30", "keeper dragMove 25,35", "keeper drop 25,35",
                                     "dropped /tmp/10025.mid type 0", "keeper dragLeave 25,35"}));
        }
        // Leaving or dropping again with no drag in progress does nothing.
        EXPECT_EQ(platform::headless::postDrag(view, DragMessage::perform, files), 0u);
        platform::headless::postDrag(view, DragMessage::exited, files);
        // The second perform and exit added nothing to the log.
        EXPECT_EQ(log.size(), end == DragMessage::exited ? 3u : 5u);
        frame->forget();
    }
}

TEST(NativeDrag, AnEntryWithoutAnEndReleasesTheEarlierContainer)
{
    HostPlace place;
    EventLog log;
    auto* frame = new CFrame(CRect(0, 0, 100, 80), &place.host, nullptr);
    auto* keeper = new DragKeeper(CRect(0, 0, 100, 80), &log);
    frame->addView(keeper);
    Pasteboard text;
    text.setString("Chiftetelli");
    platform::headless::postDrag(nativeViewOf(frame), DragMessage::entered, text);
    CDragContainer* first = gDragContainer;
    // The test takes its own reference so it can check the first container after the second entry.
    first->remember();
    // An entry while a drag is still under way releases the layer's reference to the earlier
    // container.
    platform::headless::postDrag(nativeViewOf(frame), DragMessage::entered, text);
    EXPECT_NE(static_cast<CDragContainer*>(gDragContainer), first);
    EXPECT_EQ(first->getNbReference(), 1) << "only the test's reference is left";
    first->forget();
    keeper->accept = false;
    // The keeper refuses the drop, so it answers 0, and the drag still ends.
    EXPECT_EQ(platform::headless::postDrag(nativeViewOf(frame), DragMessage::perform, text), 0u);
    EXPECT_EQ(gDragContainer, nullptr);
    frame->forget();
}

namespace {

// Starts a file drag from its mouse-moved hook, as the editor's drag label does.
struct DragSource : CView {
    explicit DragSource(const CRect& size) : CView(size) {}
    CMouseEventResult onMouseDown(CPoint&, const long&) override { return kMouseHandled; }
    CMouseEventResult onMouseMoved(CPoint&, const long& buttons) override
    {
        // Here DragFile runs inside the handling of a native drag event, which is the only case
        // where a drag is recorded.
        if (buttons & kButtonLeft)
            DragFile(getFrame()->getNativeView(), "/data/10003.mid");
        return kMouseHandled;
    }
};

} // namespace

TEST(NativeDrag, DragFileRecordsTheFileFromTheEventsView)
{
    platform::headless::clearFileDrags();
    HostPlace place;
    // Because the frame sits at (5, 6), windowPoint adds that offset, and the frame points (30,
    // 20) and (34, 25) land inside the source.
    auto* frame = new CFrame(CRect(5, 6, 105, 86), &place.host, nullptr);
    frame->addView(new DragSource(CRect(0, 0, 100, 80)));
    platform::objc::Object* view = nativeViewOf(frame);

    DragFile(view, "/data/10003.mid");   // outside event handling: nothing starts
    EXPECT_TRUE(platform::headless::fileDrags().empty());

    platform::headless::postEvent(view, mouseEvent(EventType::leftMouseDown, 0, 0, place.windowPoint(5, 6, 30, 20)));
    platform::headless::postEvent(view, mouseEvent(EventType::leftMouseDragged, 0, 0, place.windowPoint(5, 6, 34, 25)));
    ASSERT_EQ(platform::headless::fileDrags().size(), 1u);
    const platform::headless::FileDrag& drag = platform::headless::fileDrags()[0];
    EXPECT_EQ(drag.view, view);
    ASSERT_NE(drag.pasteboard.fileNames(), nullptr);
    EXPECT_EQ(*drag.pasteboard.fileNames(), std::vector<std::string>{"/data/10003.mid"});
    EXPECT_TRUE(drag.pasteboard.hasType(PasteboardType::url));
    EXPECT_EQ(drag.pasteboard.string(), nullptr);
    // The drag image is placed 16 up and to the left of the pointer: (34 - 16, 25 - 16) = (18, 9).
    EXPECT_EQ(drag.imageLocation.x, 34 - 16);
    EXPECT_EQ(drag.imageLocation.y, 25 - 16);
    EXPECT_EQ(drag.event.type, EventType::leftMouseDragged);
    EXPECT_TRUE(drag.slideBack);

    // A null view starts no drag, so the count stays at one.
    DragFile(nullptr, "/data/10003.mid");
    EXPECT_EQ(platform::headless::fileDrags().size(), 1u);
    frame->forget();
    // Cleared again because the record of drags is global and later tests expect it to be empty.
    platform::headless::clearFileDrags();
}
