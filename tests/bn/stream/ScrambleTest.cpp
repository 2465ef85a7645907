#include "Scramble.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

TEST(Scramble, NamePartIsBoundedByTheLastDotsPositionInTheWholePath)
{
    struct Case {
        const char* path;
        const char* namePart;
    };
    const Case cases[] = {
        {"/samples/Kick.wav-L", "Kick.wav-L"},  // the dot lies far enough in: the whole name
        {"Kick.wav-L", "Kick"},                 // no folder: the dot's position cuts the name
        {"/x.y/Kick-L", "Ki"},                  // a dot in a folder name still counts
        {"/data/Snare-R", "Snare-R"},           // no dot at all
        {"Snare", "Snare"},
        {"/folder/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(bn::scrambleNamePart(c.path), c.namePart);
    }
}

TEST(Scramble, KeyStreamIsFixedByTheFileFormat)
{
    // Worked out by hand from the format's rules for the name "Kick.wav-L" and the fixed key:
    // any change here makes every shipped sample unreadable.
    std::vector<unsigned char> bytes(8, 0);
    bn::unscramble(bytes.data(), bytes.size(), "/samples/Kick.wav-L");
    EXPECT_EQ(bytes, (std::vector<unsigned char>{8, 88, 224, 248, 216, 48, 72, 216}));
}

TEST(Scramble, IsItsOwnInverseForLongNamesToo)
{
    std::vector<unsigned char> original(999);
    std::iota(original.begin(), original.end(), 0);
    for (const std::string& path : {std::string("/samples/HiHatOpen.wav-R"), "/s/" + std::string(500, 'n')}) {
        SCOPED_TRACE(path.size());
        std::vector<unsigned char> bytes = original;
        bn::unscramble(bytes.data(), 600, path);
        EXPECT_NE(bytes, original);
        EXPECT_TRUE(std::equal(bytes.begin() + 600, bytes.end(), original.begin() + 600));
        bn::unscramble(bytes.data(), 600, path);
        EXPECT_EQ(bytes, original);
    }
    // A name of 500 characters and one of 499 key different streams: nothing cuts the name short.
    std::vector<unsigned char> a(16, 0), b(16, 0);
    bn::unscramble(a.data(), a.size(), "/s/" + std::string(500, 'n'));
    bn::unscramble(b.data(), b.size(), "/s/" + std::string(499, 'n'));
    EXPECT_NE(a, b);
}

// The fast paths give the serial key stream's bytes: every length around the lane count and the
// key stream's period (2706), whole sample files' worth of data, several names, and a name so
// long that its seed takes the plain loop.
TEST(Scramble, FastPathGivesThePlainBytes)
{
    std::mt19937 random(42);
    const std::string paths[] = {"/samples/Kick.wav-L", "/samples/Snare Room.wav-R", "Tom", "/a.b/c-L",
                                 "/s/" + std::string(500000, 'z')};
    const std::size_t lengths[] = {0, 1, 2, 7, 8, 9, 63, 64, 65, 127, 128, 129, 1000, 2705, 2706, 2707, 5412, 5413,
                                   264600, 3000001};
    for (const std::string& path : paths) {
        for (const std::size_t length : lengths) {
            SCOPED_TRACE(testing::Message() << path.substr(0, 40) << ", " << length << " bytes");
            std::vector<unsigned char> data(length);
            for (auto& b : data)
                b = static_cast<unsigned char>(random());
            std::vector<unsigned char> plain = data;
            std::vector<unsigned char> lanes = data;
            bn::unscramblePlain(plain.data(), plain.size(), path);
            bn::unscrambleLanes(lanes.data(), lanes.size(), path);
            bn::unscramble(data.data(), data.size(), path);
            ASSERT_EQ(lanes, plain);
            ASSERT_EQ(data, plain);
        }
    }
    EXPECT_GE(bn::scrambleSeed(paths[4]), 103661183124337LL) << "the long name reaches the plain loop";
}
