#include "ImageFile.h"

#include "Fifo.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace platform {
namespace draw {
namespace {

// A FIFO without a writer in place of a skin picture once kept the editor's open waiting.
TEST(ImageFile, AnythingButARegularFileGivesNoImageWithoutWaiting)
{
    testfiles::TempFolder folder;
    testfiles::makeFifo(folder.file("skin.png"));
    for (const std::string& path : {folder.file("skin.png"), folder.path(), folder.file("absent.png")}) {
        SCOPED_TRACE(path);
        testfiles::returnsWithoutWaitingOn(folder.file("skin.png"), [&] { EXPECT_TRUE(readImageFile(path).image.isNull()); });
    }
}

} // namespace
} // namespace draw
} // namespace platform
