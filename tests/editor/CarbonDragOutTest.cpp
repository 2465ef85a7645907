// The drag label of the Carbon build: a press and a move copy the rhythm file into the temporary
// folder and drag the copy as one 'hfs ' item, which the stand-in's Drag Manager records.

#include "BNDragLabel.h"

#include "MainPath.h"

#include "CarbonTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

// Packs four characters into one OSType with the first in the highest byte, e.g. "abcd" gives
// 0x61626364. The array size 5 accepts only four-character literals plus their terminator.
constexpr OSType fcc(const char (&s)[5])
{
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
           OSType(uint8_t(s[3]));
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path)
{
    // stat succeeds for any kind of entry, so a folder also counts as existing.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A data folder with the fill 48 of rhythm "135" (row 35), a temporary folder, and the fill
// label of that rhythm with index 23.
class CarbonDragOut : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears drags recorded by earlier tests, so counts here start at 0.
        CarbonResetRecords();
        char pattern[] = "/tmp/rdx-dragout-XXXXXX";
        // mkdtemp replaces the XXXXXX with a unique name, so tests never share a folder.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(mkdir((root + "/data").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root + "/tmp").c_str(), 0755), 0);
        source = root + "/data/13548.mid";
        writeAll(source, "MThd first");
        // The data folder is overridden to root, where the label finds data/13548.mid to copy.
        bn::overrideMainPath(root);
        // TMPDIR is saved so TearDown can restore or unset it, and then it points at root/tmp so
        // the label's copy lands inside root.
        if (const char* previous = std::getenv("TMPDIR"))
            savedTmp = previous;
        setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        // The label is set to rhythm 35, fill 1 and index 23, and TearDown releases it with forget
        // rather than delete.
        label = new BNDragLabel(GUI::CRect(0, 0, 60, 16), "", nullptr, 0);
        label->setRhythm(35);
        label->setFill(1);
        label->setIndex(23);
    }
    void TearDown() override
    {
        label->forget();
        bn::overrideMainPath("");
        if (savedTmp)
            setenv("TMPDIR", savedTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
        // Removes the whole test tree, including the copies the label made under root/tmp.
        std::system(("rm -rf '" + root + "'").c_str());
        CarbonResetRecords();
    }
    void drag()
    {
        GUI::CPoint where(5, 5);
        // A press followed by a move of 10 pixels is what starts the drag; the move must report
        // kMouseHandled.
        label->onMouseDown(where, GUI::kButtonLeft);
        where.offset(10, 0);
        EXPECT_EQ(label->onMouseMoved(where, GUI::kButtonLeft), GUI::kMouseHandled);
    }
    // The 'hfs ' record of tracked drag n.
    HFSFlavor flavorOf(int32_t n)
    {
        HFSFlavor flavor;
        // Zeroing first means fields the recorder does not fill compare as 0.
        std::memset(&flavor, 0, sizeof flavor);
        OSType type = 0;
        FlavorFlags flags = 0;
        // Reads flavor 0 of item 0 of tracked drag n, expecting 80 bytes, type 'hfs ' and flags 4.
        EXPECT_EQ(CarbonTrackedDragFlavor(n, 0, 0, &type, &flags, &flavor, sizeof flavor), 80);
        EXPECT_EQ(type, fcc("hfs "));
        EXPECT_EQ(flags, 4u);
        return flavor;
    }

    std::string root;
    std::string source;
    std::optional<std::string> savedTmp;
    BNDragLabel* label = nullptr;
};

TEST_F(CarbonDragOut, TheFillLabelDragsACopyInTheTemporaryFolderAsOneHfsItem)
{
    drag();
    ASSERT_EQ(CarbonTrackedDragCount(), 1);
    EXPECT_EQ(CarbonTrackedDragItemCount(0), 1);
    EXPECT_EQ(CarbonTrackedDragFlavorCount(0, 0), 1);
    const HFSFlavor flavor = flavorOf(0);
    const std::string folder = root + "/tmp/BrennicRitmovaDrum";
    const std::string copy = folder + "/13548.mid";
    EXPECT_EQ(readAll(copy), "MThd first");
    // fileSpec.name holds a length byte followed by that many characters.
    const std::string name(reinterpret_cast<const char*>(flavor.fileSpec.name + 1), flavor.fileSpec.name[0]);
    EXPECT_EQ(name, "13548.mid");
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // The parent id and volume number are the folder's inode and device, cut to 32 and 16 bits by
    // the casts.
    EXPECT_EQ(flavor.fileSpec.parID, int32_t(info.st_ino));
    EXPECT_EQ(flavor.fileSpec.vRefNum, int16_t(info.st_dev));
    // A plain file has no type or creator on this system.
    EXPECT_EQ(flavor.fileType, 0u);
    EXPECT_EQ(flavor.fileCreator, 0u);

    // The press is spent: a second move drags nothing.
    GUI::CPoint where(30, 5);
    // No new press came before this move, so no second drag is tracked.
    label->onMouseMoved(where, GUI::kButtonLeft);
    EXPECT_EQ(CarbonTrackedDragCount(), 1);
}

TEST_F(CarbonDragOut, ASecondDragOverwritesTheCopy)
{
    drag();
    // The source grows between the drags; the copy must be overwritten whole, and both drags name
    // the same file.
    writeAll(source, "MThd second, longer");
    drag();
    EXPECT_EQ(CarbonTrackedDragCount(), 2);
    EXPECT_EQ(readAll(root + "/tmp/BrennicRitmovaDrum/13548.mid"), "MThd second, longer");
    const HFSFlavor first = flavorOf(0);
    const HFSFlavor second = flavorOf(1);
    EXPECT_EQ(std::memcmp(&first.fileSpec, &second.fileSpec, sizeof first.fileSpec), 0);
}

TEST_F(CarbonDragOut, ATemporaryFolderWithoutItsSlashGetsOne)
{
    // With or without a trailing slash on TMPDIR, the copy lands in the same subfolder, and no
    // path is formed by gluing the name straight onto "tmp".
    for (const std::string& tmp : {root + "/tmp", root + "/tmp/"}) {
        CarbonResetRecords();
        setenv("TMPDIR", tmp.c_str(), 1);
        drag();
        EXPECT_EQ(CarbonTrackedDragCount(), 1) << tmp;
        EXPECT_TRUE(exists(root + "/tmp/BrennicRitmovaDrum/13548.mid")) << tmp;
        EXPECT_FALSE(exists(root + "/tmpBrennicRitmovaDrum")) << tmp;
    }
}

TEST_F(CarbonDragOut, NoTemporaryFolderOrNoSourceFileMeansNoDrag)
{
    struct Case {
        const char* what;
        bool setTmp;
        std::string tmp;
        bool removeSource;
    };
    const Case cases[] = {
        {"TMPDIR unset", false, "", false},
        {"TMPDIR empty", true, "", false},
        {"TMPDIR a file", true, source, false},
        {"no source file", true, root + "/tmp", true},
    };
    // The cases run in order and only the last one removes the source, so the earlier cases fail
    // because of TMPDIR alone.
    for (const Case& c : cases) {
        CarbonResetRecords();
        if (c.setTmp)
            setenv("TMPDIR", c.tmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        if (c.removeSource)
            std::remove(source.c_str());
        drag();
        EXPECT_EQ(CarbonTrackedDragCount(), 0) << c.what;
        EXPECT_FALSE(exists(root + "/tmp/BrennicRitmovaDrum/13548.mid")) << c.what;
    }
}

TEST_F(CarbonDragOut, TheFlavourOfFoldersTheRootAndMissingFiles)
{
    struct Case {
        std::string path;
        OSType type;
        OSType creator;
        const char* name;
    };
    const Case cases[] = {
        {root + "/data", fcc("fold"), fcc("MACS"), "data"},
        {"/", fcc("disk"), fcc("MACS"), "/"},
        {root + "/data/none.mid", 0, 0, ""},
    };
    for (const Case& c : cases) {
        HFSFlavor flavor;
        std::memset(&flavor, 0, sizeof flavor);
        // A folder gets 'fold'/'MACS' with its own name, "/" gets 'disk'/'MACS', and a missing
        // file leaves type, creator and name zero.
        BNDragLabel::addHFSFlavor(c.path, flavor);
        EXPECT_EQ(flavor.fileType, c.type) << c.path;
        EXPECT_EQ(flavor.fileCreator, c.creator) << c.path;
        const std::string name(reinterpret_cast<const char*>(flavor.fileSpec.name + 1), flavor.fileSpec.name[0]);
        EXPECT_EQ(name, c.name) << c.path;
    }
}

} // namespace
