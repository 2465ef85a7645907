/*
 * Runs commitFile for each pairing of an absent or present file with the replace or refuse choice
 * and checks the file's final text, the error message when writing is refused, and that only the
 * target file is left in the folder afterwards.
 */
#include "FileCommit.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rdx::writers::Existing;

TEST(FileCommit, ReplacesOrKeepsAnExistingFileAsAsked)
{
    struct Case {
        const char* what;
        const char* before;  // nullptr: no file there
        Existing existing;
        const char* after;   // the file's text afterwards
        const char* error;   // part of the message, nullptr for none
    };
    // The old text is longer than "new", so a replace that only overwrote in place would leave a
    // tail that the whole-file comparison catches.
    const Case cases[] = {
        {"new file, replace", nullptr, Existing::replace, "new", nullptr},
        {"new file, refuse", nullptr, Existing::refuse, "new", nullptr},
        {"existing file, replace", "old and longer", Existing::replace, "new", nullptr},
        {"existing file, refuse", "old and longer", Existing::refuse, "old and longer", "it exists already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::TempFolder folder;
        const std::string path = folder.file("chunk.bin");
        if (c.before)
            testfiles::writeText(path, c.before);
        const std::vector<unsigned char> bytes{'n', 'e', 'w'};
        std::string message;
        try {
            rdx::writers::commitFile(path, bytes, c.existing);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        // A refusal's message must carry both the reason and the file's path.
        if (c.error) {
            EXPECT_NE(message.find(c.error), std::string::npos) << message;
            EXPECT_NE(message.find(path), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, "");
        }
        const std::vector<unsigned char> after = testfiles::readBytes(path);
        EXPECT_EQ(std::string(after.begin(), after.end()), c.after);
        // Exactly one entry means no other file, such as a temporary one, stayed behind, in the
        // refusing case as well.
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 1) << "the temporary file was left behind";
    }
}

}  // namespace
