// make-content --check on broken copies of the generated folder: each fault is reported.
#include "GeneratedKits.h"

#include "ContentCheck.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// A copy of the generated folder whose kit description has `from` replaced by `to` (the first
// occurrence, or every one); the samples are the generated ones.
struct BrokenCopy {
    // Builds the copy under `folder` before the body runs: an empty data folder, the generated
    // samples linked in, and the edited SetupData.xml written last.
    BrokenCopy(const std::string& from, const std::string& to, bool everywhere = false)
    {
        const std::string source = kittest::generatedFolder();
        std::filesystem::create_directories(folder.file("data"));
        // The samples are linked, not copied, so every case reads the same generated WAV files;
        // the missing-sample case works by renaming the file the XML points to, not by deleting
        // one.
        std::filesystem::create_directory_symlink(source + "/samples", folder.file("samples"));
        const auto bytes = testfiles::readBytes(source + "/data/SetupData.xml");
        std::string xml(bytes.begin(), bytes.end());
        // If `from` is absent the EXPECT_NE records a failure, the loop never runs, and the copy
        // is written unchanged.
        std::size_t at = xml.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        while (at != std::string::npos) {
            xml.replace(at, from.size(), to);
            // The next search starts after the inserted text, so a `to` that contains `from`
            // cannot be matched again and loop forever; with `everywhere` false the loop stops
            // after one replacement.
            at = everywhere ? xml.find(from, at + to.size()) : std::string::npos;
        }
        testfiles::writeText(folder.file("data/SetupData.xml"), xml);
    }
    testfiles::TempFolder folder;
};

TEST(ContentCheck, ReportsEachFault)
{
    struct Case {
        const char* fault;
        std::string from, to;
        bool everywhere;
        const char* reported;
    };
    // Each case pairs one edit of the kit description with a piece of text the report must
    // contain; "broken XML" deletes the closing tag so the file no longer parses.
    const Case cases[] = {
        {"gap between velocity ranges", "<start>43</start>", "<start>44</start>", false, "velocity 43: no velocity range holds it"},
        {"range ending at 0", "<start>1</start><end>42</end>", "<start>0</start><end>0</end>", false, "no velocity range holds it"},
        {"kit misnamed", "<Kit>\n      <Name>Istanbuldrums Natural</Name>", "<Kit>\n      <Name>Istanbul Natural</Name>", false,
         "no kit named \"Istanbuldrums Natural\""},
        {"note missing", "<Key><Number>42</Number>", "<Key><Number>43</Number>", false, "note 42 (HiHatClosed) is not mapped"},
        {"map named active", "<Map>\n      <Name>Istanbuldrums Natural +</Name>", "<Map>\n      <Name>active</Name>", false,
         "The map name already exists : active"},
        {"wrong instrument type", "<Showname>Snare</Showname>\n      <Type>2</Type>", "<Showname>Snare</Showname>\n      <Type>3</Type>",
         false, "plays on strip 3, the note layout says 2"},
        {"sample file missing", "Kick-N-1.wav</Filename>", "Kick-N-9.wav</Filename>", false, "Unable to open file"},
        {"no reverb channel", "<Channel><Name>Reverb</Name>", "<Channel><Name>Room</Name>", true, "plays no \"Reverb\" channel"},
        {"broken XML", "</SetupData>", "", false, "does not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case gets its own fresh copy, so one edit never carries over into the next case.
        BrokenCopy copy(c.from, c.to, c.everywhere);
        std::ostringstream report;
        // The check must fail, and the report must contain the expected text; on a miss, only the
        // report's first 2000 characters are printed.
        EXPECT_FALSE(content::checkKits(copy.folder.path(), report));
        EXPECT_NE(report.str().find(c.reported), std::string::npos) << report.str().substr(0, 2000);
    }
}

// A sample pair is stored as two files, the base name plus "-L" and "-R"; here the left half comes
// from a kick and the right half from a crash, so the two halves differ in length.
TEST(ContentCheck, ReportsLeftAndRightOfDifferentLength)
{
    testfiles::TempFolder folder;
    const std::string source = kittest::generatedFolder() + "/samples/Renown/Kick-N-1.wav";
    std::filesystem::copy_file(source + "-L", folder.file("x.wav-L"));
    std::filesystem::copy_file(kittest::generatedFolder() + "/samples/Renown/Crash-N-1.wav-R", folder.file("x.wav-R"));
    // readSamplePair takes the base name and must throw when the two halves do not match.
    EXPECT_THROW(content::readSamplePair(folder.file("x.wav")), std::runtime_error);
}

}  // namespace
