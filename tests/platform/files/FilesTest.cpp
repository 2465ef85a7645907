/*
 * Runs the file helpers against a temporary folder: reading a FIFO, resolving the audio-support
 * folder for a domain, creating and writing files, following symbolic links, iterating a folder in
 * batches, and deleting. The domain roots set by `setDomainRoots` are shared state, so the test
 * resets them at the end. `returnsWithoutWaitingOn` guards calls that could block.
 */
#include "Fifo.h"
#include "Files.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace files = platform::files;
namespace fs = std::filesystem;

// A FIFO without a writer among the user's presets once kept the Audio Unit's construction waiting.
TEST(PlatformFiles, ReadingAFifoIsRefusedWithoutWaiting)
{
    testfiles::TempFolder temp;
    const files::FileRef fifo{temp.file("Preset.fxp")};
    testfiles::makeFifo(fifo.path);
    testfiles::returnsWithoutWaitingOn(fifo.path, [&] {
        std::vector<uint8_t> bytes{1, 2};
        // The FIFO is refused as not being a file, so no open on it is left waiting for a writer.
        EXPECT_EQ(files::readFile(fifo, bytes), files::kNotAFileErr);
    });
}

TEST(PlatformFiles, DomainsFolderCreationAndBatches)
{
    testfiles::TempFolder temp;
    files::setDomainRoots(temp.path() + "/user/Library/Audio", temp.path() + "/local/Library/Audio");
    files::FileRef user;
    // Without the create flag, a missing folder is not found; with it, the folder is made under
    // the user root.
    EXPECT_EQ(files::findFolder(files::Domain::User, files::kAudioSupportFolderType, false, user), files::kFileNotFoundErr);
    EXPECT_EQ(files::findFolder(files::Domain::User, files::kAudioSupportFolderType, true, user), files::kNoErr);
    EXPECT_EQ(user.path, temp.path() + "/user/Library/Audio");
    files::FileRef local;
    // Only the audio-support folder type is accepted; any other type gives `kParamErr`.
    EXPECT_EQ(files::findFolder(files::Domain::Local, 0x61736370, true, local), files::kParamErr) << "only the audio support folder";

    files::FileRef folder, file, again;
    EXPECT_EQ(files::createFolder(user, "Presets", folder), files::kNoErr);
    EXPECT_EQ(files::createFolder(user, "Presets", again), files::kDuplicateNameErr);
    EXPECT_EQ(files::createFile(folder, "A.aupreset", file), files::kNoErr);
    EXPECT_EQ(files::createFile(folder, "A.aupreset", again), files::kDuplicateNameErr);
    const std::string text = "written";
    EXPECT_EQ(files::writeFile(file, text.data(), text.size()), files::kNoErr);
    // Each write replaces the whole file, so the later one-byte write leaves just "w".
    EXPECT_EQ(files::writeFile(file, "w", 1), files::kNoErr);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(files::readFile(file, bytes), files::kNoErr);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "w") << "written from the start and ended there";
    EXPECT_EQ(files::readFile(folder, bytes), files::kNotAFileErr);

    // An alias (a symbolic link) resolves to what it points at.
    fs::create_symlink(file.path, folder.path + "/Link");
    files::FileRef link{folder.path + "/Link"};
    bool wasAlias = false;
    EXPECT_EQ(files::resolveAlias(link, wasAlias), files::kNoErr);
    EXPECT_TRUE(wasAlias);
    // Compared in canonical form because the temporary path may itself pass through links.
    EXPECT_EQ(link.path, fs::canonical(file.path).string());

    // 130 more files come in batches of 64, 64 and 4 (with A, Link and one invisible).
    for (int i = 0; i < 129; ++i)
        files::createFile(folder, "F" + std::to_string(1000 + i), again);
    files::createFile(folder, ".hidden", again);
    files::FolderIterator items(folder);
    std::vector<files::CatalogItem> batch;
    std::vector<std::size_t> sizes;
    int invisible = 0;
    // The folder holds 129 + 3 = 132 items, which the iterator returns as batches of 64, 64 and 4;
    // the loop ends on the first status that is not `kNoErr`.
    while (items.next(batch) == files::kNoErr) {
        sizes.push_back(batch.size());
        for (const auto& item : batch)
            invisible += item.invisible ? 1 : 0;
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{64, 64, 4}));
    EXPECT_EQ(invisible, 1);
    EXPECT_EQ(items.next(batch), files::kNoMoreItemsErr);
    EXPECT_EQ(files::deleteObject(file), files::kNoErr);
    EXPECT_FALSE(files::exists(file));
    // An iterator made on a deleted path reports `kFileNotFoundErr` through `status()`.
    EXPECT_EQ(files::FolderIterator(file).status(), files::kFileNotFoundErr);
    // Resets the roots so later tests do not resolve folders into this temporary folder.
    files::setDomainRoots("", "");
}
