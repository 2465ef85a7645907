/*
 * Exercises a Toolbox-style core: handles and MemError, a chain of numbered resource maps, tick
 * counts, EventAvail and injected key and mouse state. Maps are built in memory with
 * MacCoreNewResourceMap and MacCoreAddResource, or from a folder whose subfolders name types and
 * whose files are named id-name. A newly made or opened map becomes the current one, and the
 * Get1/Count1 calls search only that map. The resource tests share a fixture whose TearDown closes
 * leftover maps, so each test starts with CurResFile at 0. Timing tests swap in a fake clock so
 * that ticks and timer firing follow explicit advances.
 */
#include "Clock.h"
#include "Fifo.h"
#include "MacCore.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr ResType typePgTL = 0x5067544Cu;  // 'PgTL'

std::string bytesOf(Handle h)
{
    // A null handle gives an empty string, so failed lookups compare equal to "". Otherwise
    // GetHandleSize bytes are copied from the handle's block.
    return h == nullptr ? std::string() : std::string(*h, size_t(GetHandleSize(h)));
}

const unsigned char* pascal(const char* text)
{
    // The static buffer means each call overwrites the previous result. Each result is therefore
    // passed straight to one call and not kept.
    static unsigned char buffer[256];
    // A length byte comes first, then the text, with no terminator.
    buffer[0] = uint8_t(std::strlen(text));
    std::memcpy(buffer + 1, text, buffer[0]);
    return buffer;
}

// Closes every map a test opened.
class MacCoreResourceChain : public testing::Test {
protected:
    void TearDown() override
    {
        // CloseResFile makes another map current, so the loop keeps closing the current map.
        // Stopping on 0 prevents looping when maps stay open but none is current.
        while (MacCoreOpenMapCount() > 0) {
            int16_t current = CurResFile();
            if (current == 0)
                break;
            CloseResFile(current);
        }
    }
};

TEST(MacCore, Handles)
{
    Handle h = NewHandle(20);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 20);
    HLock(h);
    EXPECT_EQ(bytesOf(h), std::string(20, '\0'));
    std::memcpy(*h, "abc", 3);
    HUnlock(h);
    EXPECT_EQ(bytesOf(h).substr(0, 3), "abc");
    DisposeHandle(h);
    // A negative size gives no handle, and MemError then reports memFullErr for that last call.
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
}

TEST_F(MacCoreResourceChain, MapsAreNumberedFromOneAndLookedUpInTheCurrentOne)
{
    // Before any map exists there is no current map. Maps are numbered from 1, and a new map
    // becomes current.
    EXPECT_EQ(CurResFile(), 0);
    int16_t host = MacCoreNewResourceMap();
    EXPECT_EQ(host, 1);
    ASSERT_TRUE(MacCoreAddResource(host, typePgTL, 128, "Host", "hh", 2));
    // The same type and id is refused even under another name.
    EXPECT_FALSE(MacCoreAddResource(host, typePgTL, 128, "Again", "x", 1));
    int16_t plugin = MacCoreNewResourceMap();
    EXPECT_EQ(plugin, 2);
    EXPECT_EQ(CurResFile(), plugin);
    ASSERT_TRUE(MacCoreAddResource(plugin, typePgTL, 200, "Two", "22", 2));
    ASSERT_TRUE(MacCoreAddResource(plugin, typePgTL, 100, "One", "1", 1));

    // Only the current map: the host's resource is not seen.
    EXPECT_EQ(Get1NamedResource(typePgTL, pascal("Host")), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Count1Resources(typePgTL), 2);
    // The index is 1-based and follows id order: id 100 comes first although it was added after id
    // 200. Index 3 is past the count and 0 is below the first, so both give null.
    EXPECT_EQ(bytesOf(Get1IndResource(typePgTL, 1)), "1");  // ordered by id
    EXPECT_EQ(bytesOf(Get1IndResource(typePgTL, 2)), "22");
    EXPECT_EQ(Get1IndResource(typePgTL, 3), nullptr);
    EXPECT_EQ(Get1IndResource(typePgTL, 0), nullptr);

    Handle two = Get1NamedResource(typePgTL, pascal("Two"));
    ASSERT_NE(two, nullptr);
    int16_t id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(two, &id, &type, name);
    EXPECT_EQ(id, 200);
    EXPECT_EQ(type, typePgTL);
    // The name comes back as a Pascal string, with its length in name[0].
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Two");

    // A detached resource belongs to the caller and outlives the map.
    DetachResource(two);
    UseResFile(host);
    EXPECT_EQ(CurResFile(), host);
    EXPECT_EQ(bytesOf(Get1NamedResource(typePgTL, pascal("Host"))), "hh");
    // Closing a map that is not current leaves the current one in place.
    CloseResFile(plugin);
    EXPECT_EQ(CurResFile(), host);
    EXPECT_EQ(bytesOf(two), "22");
    DisposeHandle(two);
    // An unknown map number sets resFNotFound and keeps the current map.
    UseResFile(9);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), host);
}

TEST_F(MacCoreResourceChain, MapFromAFolderOfFiles)
{
    // The process id in the folder name keeps parallel runs apart.
    fs::path folder = fs::temp_directory_path() / ("maccore-rsrc-" + std::to_string(getpid()));
    fs::create_directories(folder / "PgTL");
    // The file name splits into id 1000 and name Prb1.
    std::ofstream(folder / "PgTL" / "1000-Prb1", std::ios::binary) << "table";
    // Only the first dash separates the id, so the name keeps its later dashes.
    std::ofstream(folder / "PgTL" / "1001-name-with-dash", std::ios::binary) << "dash";
    // A file name without a leading number is skipped, which is why two resources are counted.
    std::ofstream(folder / "PgTL" / "notanumber", std::ios::binary) << "x";
    // A subfolder whose name is longer than four characters does not stop the map from opening.
    fs::create_directories(folder / "TooLong");

    // The opened map becomes current, so Count1Resources reads it without a UseResFile call.
    int16_t map = MacCoreOpenResourceFolder(folder.c_str());
    ASSERT_GT(map, 0);
    EXPECT_EQ(Count1Resources(typePgTL), 2);
    EXPECT_EQ(bytesOf(Get1NamedResource(typePgTL, pascal("Prb1"))), "table");
    EXPECT_EQ(bytesOf(Get1NamedResource(typePgTL, pascal("name-with-dash"))), "dash");
    EXPECT_EQ(bytesOf(Get1Resource(typePgTL, 1000)), "table");
    CloseResFile(map);
    fs::remove_all(folder);

    // A missing folder is an empty map; a file is none.
    int16_t empty = MacCoreOpenResourceFolder((folder / "missing").c_str());
    EXPECT_GT(empty, 0);
    EXPECT_EQ(Count1Resources(typePgTL), 0);
    CloseResFile(empty);
    // A path that names a regular file gives 0, meaning no map.
    EXPECT_EQ(MacCoreOpenResourceFolder("/etc/hostname"), 0);
}

// A FIFO without a writer in place of a resource file once kept its first use waiting.
TEST_F(MacCoreResourceChain, AResourceThatIsNoFileIsNotFoundWithoutWaiting)
{
    fs::path folder = fs::temp_directory_path() / ("maccore-fifo-" + std::to_string(getpid()));
    fs::create_directories(folder / "PgTL");
    testfiles::makeFifo((folder / "PgTL" / "1000-Fifo").string());
    int16_t map = MacCoreOpenResourceFolder(folder.c_str());
    ASSERT_GT(map, 0);
    // The FIFO's entry is listed, yet the lookup answers resNotFound. It runs inside
    // returnsWithoutWaitingOn on the FIFO's path.
    testfiles::returnsWithoutWaitingOn((folder / "PgTL" / "1000-Fifo").string(), [] {
        EXPECT_EQ(Get1NamedResource(typePgTL, pascal("Fifo")), nullptr);
        EXPECT_EQ(ResError(), resNotFound);
    });
    CloseResFile(map);
    fs::remove_all(folder);
}

TEST(MacCore, TickCountFollowsTheProcessClock)
{
    platform::runloop::ScopedFakeClock clock;
    uint32_t start = TickCount();
    clock.advance(1000);
    // 1000 on the fake clock gives 60 ticks. 1016 gives 60.96, truncated to 60. 1017 gives 61.02,
    // which reaches 61.
    EXPECT_EQ(TickCount() - start, 60u);
    clock.advance(16);   // under one tick
    EXPECT_EQ(TickCount() - start, 60u);
    clock.advance(1);
    EXPECT_EQ(TickCount() - start, 61u);
}

// The counter is global because the timer callback is a lambda without captures. It is reset after
// the timer is added and before the first EventAvail.
int fired = 0;

TEST(MacCore, EventAvailTurnsTheRunLoopOnce)
{
    platform::runloop::ScopedFakeClock clock;
    // The timer is due at once and repeats after 0.5. The first EventAvail fires it, and the next
    // fire needs the advance of 500 below.
    auto* timer = platform::runloop::Timer::create(0, 0.5, [](platform::runloop::Timer*, void*) { ++fired; }, nullptr);
    platform::runloop::RunLoop::current().addTimer(timer);
    fired = 0;
    uint64_t before = MacCoreEventAvailCount();
    EventRecord event;
    // No events are queued, so EventAvail answers false. Each call still runs the run loop once
    // and is counted, giving three calls in all. A null record is accepted too.
    EXPECT_FALSE(EventAvail(0, &event));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(EventAvail(0, &event));
    EXPECT_EQ(fired, 1);  // not due again yet
    clock.advance(500);
    EXPECT_FALSE(EventAvail(0, nullptr));
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(MacCoreEventAvailCount(), before + 3);
    // Invalidating removes the timer from the run loop before its release, so later run-loop turns
    // never call it.
    timer->invalidate();
    timer->release();
}

TEST(MacCore, InjectedInput)
{
    MacCoreResetInput();
    KeyMap keys;
    GetKeys(keys);
    for (uint8_t byte : keys)
        EXPECT_EQ(byte, 0);
    // Key 58 sets bit 58 % 8 = 2 of byte 58 / 8 = 7. Key 0 sets bit 0 of byte 0.
    MacCoreSetKeyDown(58, 1);
    MacCoreSetKeyDown(0, 1);
    GetKeys(keys);
    EXPECT_EQ(keys[7], 0x04);  // key 58: bit 2 of byte 7
    EXPECT_EQ(keys[0], 0x01);
    // Point's first field is v, so -3 is vertical. The 1 marks the button as down, which StillDown
    // reports until the reset.
    MacCoreSetMouse(Point{-3, 40}, 1);
    Point where{};
    GetMouse(&where);
    EXPECT_EQ(where.v, -3);
    EXPECT_EQ(where.h, 40);
    EXPECT_TRUE(StillDown());
    MacCoreResetInput();
    EXPECT_FALSE(StillDown());
}

} // namespace
