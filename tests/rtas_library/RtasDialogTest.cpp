// Dialog resources: the bounded 'DLOG' and 'DITL' readers.

#include "DialogItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<SDialogItem> sampleItems()
{
    const std::string text = "odd";        // padded to 4
    const std::string title = "Button";
    const uint8_t icon[2] = {0x01, 0x2C};  // 300
    return {MakeDialogItem(kStaticTextDialogItem, {10, 20, 30, 120}, text.data(), text.size()),
            MakeDialogItem(kControlDialogItem | kButtonControlItem | kDisabledDialogItem, {40, 20, 60, 100},
                           title.data(), title.size()),
            MakeDialogItem(kUserDialogItem, {0, 0, 5, 5}, nullptr, 0),
            MakeDialogItem(kIconDialogItem, {70, 20, 102, 52}, icon, sizeof icon)};
}

// Reads from a heap block of exactly size bytes, so that ASan sees any read past it.
int32_t readItemsExactly(const std::vector<uint8_t>& bytes, size_t size, std::vector<SDialogItem>* items)
{
    // Allocates at least one byte so that a size of 0 still gives a valid pointer, while the
    // reader is still told 0.
    std::unique_ptr<uint8_t[]> block(new uint8_t[size > 0 ? size : 1]);
    std::memcpy(block.get(), bytes.data(), size);
    return ReadDialogItemList(block.get(), size, items);
}

TEST(RtasDialog, ItemListReadsBackWhatWasWritten)
{
    const std::vector<SDialogItem> items = sampleItems();
    const std::vector<uint8_t> bytes = WriteDialogItemList(items);
    // Each item takes 14 bytes plus its data padded to an even length (3 becomes 4, then 6, 0 and
    // 2), after a 2-byte count word: 70 bytes in all.
    EXPECT_EQ(bytes.size(), 2u + 14 + 4 + 14 + 6 + 14 + 0 + 14 + 2);
    std::vector<SDialogItem> read;
    ASSERT_EQ(ReadDialogItemList(bytes.data(), bytes.size(), &read), 0);
    ASSERT_EQ(read.size(), items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        EXPECT_EQ(read[k].type, items[k].type);
        EXPECT_EQ(read[k].dataLength, items[k].dataLength);
        // Only the written length is compared, so the pad byte after "odd" is not checked.
        EXPECT_EQ(std::memcmp(read[k].data, items[k].data, items[k].dataLength), 0);
        EXPECT_EQ(GetDialogItemRect(read[k]).right, GetDialogItemRect(items[k]).right);
    }
}

TEST(RtasDialog, ItemListCutAnywhereIsRefusedWithoutAReadOutside)
{
    const std::vector<uint8_t> bytes = WriteDialogItemList(sampleItems());
    // Starts each read with one item so the test can see whether a refused read changed the
    // output.
    const std::vector<SDialogItem> untouched(1);
    // Every prefix shorter than the whole list must give -7400 and leave the single item in place,
    // so a failed read hands out nothing partial.
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::vector<SDialogItem> read = untouched;
        EXPECT_EQ(readItemsExactly(bytes, size, &read), -7400) << "cut at " << size;
        EXPECT_EQ(read.size(), 1u) << "nothing given out at " << size;
    }
}

TEST(RtasDialog, ItemListWhoseCountOrLengthsPassItsSizeIsRefused)
{
    std::vector<uint8_t> bytes = WriteDialogItemList(sampleItems());
    std::vector<SDialogItem> read;
    std::vector<uint8_t> moreItems = bytes;
    // The count word holds the count less one, so 4 announces five items while only four follow.
    moreItems[1] = 4;   // five items announced, four present
    EXPECT_EQ(readItemsExactly(moreItems, moreItems.size(), &read), -7400);
    std::vector<uint8_t> hugeCount = bytes;
    // 0x7FFF announces 32768 items, far beyond the 70 bytes present.
    hugeCount[0] = 0x7F;
    hugeCount[1] = 0xFF;
    EXPECT_EQ(readItemsExactly(hugeCount, hugeCount.size(), &read), -7400);
    std::vector<uint8_t> longData = bytes;
    longData.back() = 0;   // keep the bytes, lengthen the last item's data
    // This is the last item's length byte, just before its two data bytes; 200 claims far more
    // data than remains.
    longData[longData.size() - 3] = 200;
    EXPECT_EQ(readItemsExactly(longData, longData.size(), &read), -7400);
    // A count word of -1 is an empty list.
    const uint8_t empty[2] = {0xFF, 0xFF};
    ASSERT_EQ(ReadDialogItemList(empty, sizeof empty, &read), 0);
    EXPECT_TRUE(read.empty());
}

TEST(RtasDialog, TemplateReadsItsFieldsAndRefusesACutTitle)
{
    SDialogTemplate dialog{{40, 40, 240, 360}, 4, true, false, 0x12345678, 128, "Settings"};
    const std::vector<uint8_t> bytes = WriteDialogTemplate(dialog);
    // Twenty fixed bytes, one title length byte and the eight characters of "Settings".
    ASSERT_EQ(bytes.size(), 21u + 8);
    SDialogTemplate read{};
    ASSERT_EQ(ReadDialogTemplate(bytes.data(), bytes.size(), &read), 0);
    EXPECT_EQ(read.bounds.bottom, 240);
    EXPECT_EQ(read.bounds.right, 360);
    EXPECT_EQ(read.procID, 4);
    EXPECT_TRUE(read.visible);
    EXPECT_FALSE(read.goAway);
    EXPECT_EQ(read.refCon, 0x12345678);
    EXPECT_EQ(read.itemListID, 128);
    EXPECT_EQ(read.title, "Settings");
    // Every cut except the untitled one at 20 bytes must fail.
    for (size_t size = 0; size < bytes.size(); ++size) {
        if (size == 20)
            continue;   // no title byte at all: an untitled template
        std::unique_ptr<uint8_t[]> block(new uint8_t[size > 0 ? size : 1]);
        std::memcpy(block.get(), bytes.data(), size);
        SDialogTemplate cut{};
        // Marks the output so the test can show that a refused template leaves it untouched.
        cut.itemListID = -5;
        EXPECT_EQ(ReadDialogTemplate(block.get(), size, &cut), -7400) << size;
        EXPECT_EQ(cut.itemListID, -5);
    }
}

} // namespace
