// Bitmaps from the bundle's resources and from files, drawn into offscreen contexts and read
// back pixel by pixel. Fixture images are written by the tests into a bundle folder of their own.

#include "BitmapSupport.h"
#include "BundleLink.h"
#include "CBitmap.h"
#include "COffscreenContext.h"
#include "ImageFixtures.h"
#include "PixelSupport.h"
#include "TestFiles.h"
#include "ToolkitGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace GUI;
using fixtures::Rgba;

namespace {

// Rgba fields go red, green, blue, alpha, so each of these three colours is opaque.
const Rgba white{255, 255, 255, 255};
const Rgba red{255, 0, 0, 255};
const Rgba blue{0, 0, 255, 255};

// Row y of the striped picture: a colour no other row has.
Rgba stripe(int, int y)
{
    // Red rises 4 per row and green falls 4 per row; over 60 rows red reaches 236 and green 19, so
    // no byte wraps and every row gets its own colour.
    return Rgba{std::uint8_t(y * 4), std::uint8_t(255 - y * 4), 60, 255};
}

CColor toColor(Rgba p)
{
    return CColor{p.red, p.green, p.blue, p.alpha};
}

// Allows a per-channel difference, for JPEG decoding and blending that do not land on the exact
// byte.
bool near(CColor a, CColor b, int tolerance)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

struct Canvas {
    // Pixels that nothing draws on keep the background, black unless another colour is given.
    Canvas(long width, long height, CColor background = kBlackCColor)
        : context(new COffscreenContext(nullptr, width, height, background))
    {
    }
    ~Canvas() { context->forget(); }
    CColor at(long x, long y) const { return pixelAt(*context, x, y); }

    COffscreenContext* context;
};

// Each test gets its own temporary folder holding Skins.vst/Contents/Resources, set as the bundle;
// TearDown clears the override so later tests start with no bundle.
class BitmapTest : public testing::Test {
protected:
    void SetUp() override
    {
        bundle = folder.file("Skins.vst");
        resources = bundle + "/Contents/Resources";
        std::filesystem::create_directories(resources);
        overrideBundleFolder(bundle);
    }
    void TearDown() override { overrideBundleFolder(std::string()); }

    std::string resource(const std::string& name) const { return resources + "/" + name; }

    testfiles::TempFolder folder;
    std::string bundle;
    std::string resources;
};

// Width w, so that the file a look-up took shows in the bitmap's size.
void writePngOfWidth(const std::string& path, int width)
{
    // Two rows of red; only the width matters, so a test can tell which file a look-up loaded.
    ASSERT_TRUE(fixtures::writePng(path, width, 2, fixtures::PngKind::rgb8, [](int, int) { return red; }));
}

void writeJpegOfWidth(const std::string& path, int width)
{
    ASSERT_TRUE(fixtures::writeJpeg(path, width, 8, 100, [](int, int) { return red; }));
}

} // namespace

// Resource 12 is looked up as bmp00012 with each extension in turn; the first file found decides,
// and when it cannot be decoded nothing later is tried: with bmp and jpg both present nothing
// loads and the message names the bmp.
TEST_F(BitmapTest, NumberedResourceTriesPngBmpJpgPictInOrder)
{
    struct LookupCase {
        std::vector<std::string> present;
        long expectedWidth;        // 0: nothing loaded
        const char* undecodable;   // the extension found first when it cannot be read here
    };
    const LookupCase cases[] = {
        {{"png", "bmp", "jpg", "pict"}, 3, nullptr},
        {{"jpg", "pict"}, 5, nullptr},
        {{"bmp", "jpg"}, 0, "bmp"},
        {{"pict"}, 0, "pict"},
        {{}, 0, nullptr},
    };
    for (const auto& c : cases) {
        std::string listed;
        for (const auto& e : c.present)
            listed += e + " ";
        SCOPED_TRACE("present: " + listed);
        // The folder is emptied between cases so files from an earlier case cannot be found.
        std::filesystem::remove_all(resources);
        std::filesystem::create_directories(resources);
        for (const auto& e : c.present) {
            const std::string path = resource("bmp00012." + e);
            // PNG gets width 3 and JPEG width 5, so the loaded width shows which file won.
            if (e == "png")
                writePngOfWidth(path, 3);
            else if (e == "jpg")
                writeJpegOfWidth(path, 5);
            else
                testfiles::writeBytes(path, {'B', 'M', 0, 0, 0, 0});   // no decoder for these here
        }
        // An empty string is expected when a file loads; otherwise it is one of the two messages
        // the look-up prints.
        std::string message;
        if (c.undecodable)
            message = "*** Bitmap not found :" + resource(std::string("bmp00012.") + c.undecodable) + "\n";
        else if (c.expectedWidth == 0)
            message = "*** Bitmap Nr.:12 not found.\n";

        testing::internal::CaptureStderr();
        auto* bitmap = new CBitmap(CResourceDescription(12));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
        EXPECT_EQ(bitmap->getWidth(), c.expectedWidth);
        EXPECT_EQ(bitmap->isLoaded(), c.expectedWidth > 0);
        bitmap->forget();
    }
}

// A named resource is found only under its full name with its extension; a bare name, a path that
// climbs out of Resources, or a name as long as resourceNameCapacity each print the not-found
// message with number 0, while invalid UTF-8 loads nothing and prints nothing.
TEST_F(BitmapTest, NamedResourceCarriesItsOwnExtension)
{
    writePngOfWidth(resource("Background.png"), 7);
    const std::string tooLong(resourceNameCapacity, 'a');
    const std::string invalidUtf8 = "Back\xC3(.png";
    struct NameCase {
        const char* name;
        long expectedWidth;
        std::string expectedMessage;
    };
    const NameCase cases[] = {
        {"Background.png", 7, ""},
        {"Background", 0, "*** Bitmap Nr.:0 not found.\n"},
        {"../Resources/Background.png", 0, "*** Bitmap Nr.:0 not found.\n"},
        {tooLong.c_str(), 0, "*** Bitmap Nr.:0 not found.\n"},
        {invalidUtf8.c_str(), 0, ""},
    };
    for (const auto& c : cases) {
        // The trace is cut to 40 characters so the long name does not flood the failure output.
        SCOPED_TRACE(std::string(c.name).substr(0, 40));
        testing::internal::CaptureStderr();
        auto* bitmap = new CBitmap(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expectedMessage);
        EXPECT_EQ(bitmap->getWidth(), c.expectedWidth);
        bitmap->forget();
    }
}

TEST_F(BitmapTest, WithoutABundleNothingIsLookedUp)
{
    writePngOfWidth(resource("Background.png"), 7);
    // With the bundle override cleared, the same name finds nothing and prints nothing, although
    // the file still exists.
    overrideBundleFolder(std::string());
    testing::internal::CaptureStderr();
    auto* bitmap = new CBitmap("Background.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(bitmap->isLoaded());
    bitmap->forget();
}

// Each bitmap first loads good.png, so the test proves that a failed load clears the earlier image
// rather than keeping it.
TEST_F(BitmapTest, UnreadableFilesLeaveAnEmptyBitmapAndSaySo)
{
    writePngOfWidth(resource("good.png"), 4);
    const std::vector<unsigned char> png = testfiles::readBytes(resource("good.png"));
    // The first 40 bytes of a valid PNG: a good start with the rest missing.
    const std::vector<unsigned char> truncatedPng(png.begin(), png.begin() + 40);
    const std::vector<unsigned char> jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F'};
    // A good JPEG whose frame header claims 40000 columns.
    writeJpegOfWidth(resource("good.jpg"), 8);
    std::vector<unsigned char> hugeJpeg = testfiles::readBytes(resource("good.jpg"));
    // Finds the baseline frame header marker (FF C0); after it come the segment length (2 bytes),
    // precision (1) and height (2), so i + 7 and i + 8 hold the width, big-endian. The bound keeps
    // i + 8 inside the buffer.
    for (std::size_t i = 0; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            // 40000 is 0x9C40: high byte 0x9C, low byte 0x40.
            hugeJpeg[i + 7] = 40000 >> 8;
            hugeJpeg[i + 8] = 40000 & 0xFF;
            break;
        }
    struct BadFile {
        const char* name;
        std::vector<unsigned char> bytes;
        bool create;
    };
    const BadFile cases[] = {
        {"missing.png", {}, false},
        {"empty.png", {}, true},
        {"text.png", {'h', 'e', 'l', 'l', 'o'}, true},
        {"truncated.png", truncatedPng, true},
        {"truncated.jpg", jpegStart, true},
        {"huge.jpg", hugeJpeg, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = resource(c.name);
        if (c.create)
            testfiles::writeBytes(path, c.bytes);
        auto* bitmap = new CBitmap();
        ASSERT_TRUE(bitmap->loadFromPath(resource("good.png").c_str()));
        testing::internal::CaptureStderr();
        // The failure message gives the path asked for, including for a file that does not exist.
        EXPECT_FALSE(bitmap->loadFromPath(path.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** Bitmap not found :" + path + "\n");
        EXPECT_FALSE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getWidth(), 0);
        EXPECT_EQ(bitmap->getHeight(), 0);
        Canvas canvas(4, 4);
        CRect all(0, 0, 4, 4);
        // Drawing an empty bitmap must leave the black canvas as it was.
        bitmap->draw(canvas.context, all);
        EXPECT_EQ(findInk(*canvas.context, kBlackCColor).count, 0);
        bitmap->forget();
    }
}

TEST_F(BitmapTest, WhiteColourKeyMakesWhiteTransparentInAPictureWithoutAlpha)
{
    // 8 x 8 blocks: white, red / blue, white. At quality 100 flat blocks decode to their colour.
    const auto blocks = [](int x, int y) { return ((x / 8) + (y / 8)) % 2 == 0 ? white : (x < 8 ? blue : red); };
    ASSERT_TRUE(fixtures::writeJpeg(resource("Blocks.jpg"), 16, 16, 100, blocks));
    auto* bitmap = new CBitmap("Blocks.jpg");
    ASSERT_TRUE(bitmap->isLoaded());

    const CColor green = kGreenCColor;
    Canvas plain(16, 16, green);
    CRect all(0, 0, 16, 16);
    bitmap->draw(plain.context, all);
    // Before any key, white pixels draw as white.
    EXPECT_EQ(plain.at(3, 3), kWhiteCColor);

    bitmap->setTransparentColor(kWhiteCColor);
    // A picture is masked once: a second key only changes the stored colour.
    bitmap->setTransparentColor(kRedCColor);
    EXPECT_EQ(bitmap->getTransparentColor(), kRedCColor);
    // For a picture without alpha, plain draw and drawTransparent both apply the mask.
    for (bool transparentDraw : {false, true}) {
        SCOPED_TRACE(transparentDraw ? "drawTransparent" : "draw");
        Canvas canvas(16, 16, green);
        if (transparentDraw)
            bitmap->drawTransparent(canvas.context, all);
        else
            bitmap->draw(canvas.context, all);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const Rgba p = blocks(x, y);
                // Only white has both red and blue at 255 among these colours, so white pixels
                // should show the green background and the rest their own colour, within 2 per
                // channel.
                const CColor expected = p.red == 255 && p.blue == 255 ? green : toColor(p);
                ASSERT_TRUE(near(canvas.at(x, y), expected, 2)) << x << ", " << y << ": " << canvas.at(x, y);
            }
    }
    bitmap->forget();
}

TEST_F(BitmapTest, PictureWithAlphaIgnoresTheColourKey)
{
    // The two left columns are opaque white; the two right ones are blue with alpha 0, so the
    // canvas shows through there.
    const auto picture = [](int x, int) { return x < 2 ? white : Rgba{0, 0, 255, 0}; };
    ASSERT_TRUE(fixtures::writePng(resource("Alpha.png"), 4, 2, fixtures::PngKind::rgba8, picture));
    auto* bitmap = new CBitmap("Alpha.png");
    bitmap->setTransparentColor(kWhiteCColor);
    CRect all(0, 0, 4, 2);
    Canvas drawn(4, 2, kGreenCColor);
    Canvas transparent(4, 2, kGreenCColor);
    bitmap->draw(drawn.context, all);
    bitmap->drawTransparent(transparent.context, all);
    // With alpha in the picture the white key changes nothing: both draws match, white stays white
    // and the clear pixels show green.
    EXPECT_TRUE(samePixels(*drawn.context, *transparent.context));
    EXPECT_EQ(drawn.at(0, 0), kWhiteCColor);
    EXPECT_EQ(drawn.at(3, 0), kGreenCColor);
    bitmap->forget();
}

TEST_F(BitmapTest, SixteenBitPictureKeepsItsPixelsWhenGivenAColourKey)
{
    ASSERT_TRUE(fixtures::writePng(resource("Deep.png"), 2, 2, fixtures::PngKind::rgb16, [](int, int) { return white; }));
    auto* bitmap = new CBitmap("Deep.png");
    ASSERT_TRUE(bitmap->isLoaded());
    testing::internal::CaptureStderr();
    // A 16-bit picture takes no mask: the call only prints the message, and drawTransparent still
    // draws white.
    bitmap->setTransparentColor(kWhiteCColor);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Setting a transparent color for an indexed bitmap does not work yet.\n");
    Canvas canvas(2, 2);
    CRect all(0, 0, 2, 2);
    bitmap->drawTransparent(canvas.context, all);
    EXPECT_EQ(canvas.at(1, 1), kWhiteCColor);
    bitmap->forget();
}

TEST_F(BitmapTest, OffsetPicksTheSourcePixelThatLandsOnTheRectanglesCorner)
{
    ASSERT_TRUE(fixtures::writePng(resource("Stripes.png"), 8, 60, fixtures::PngKind::rgb8, stripe));
    auto* bitmap = new CBitmap("Stripes.png");
    ASSERT_EQ(bitmap->getHeight(), 60);
    struct OffsetCase {
        const char* name;
        CRect rect;
        CPoint offset;
        CPoint contextOffset;
        CRect clip;   // in the context's local coordinates
    };
    // Example for the moved rectangle: canvas row 10 is the rectangle's top, so it gets source row
    // 10 - 10 + 30 = 30. With the context offset of 5, canvas row 5 gets source row 20.
    const OffsetCase cases[] = {
        {"rows 20-39 into 20 rows", CRect(0, 0, 8, 20), CPoint(0, 20), CPoint(0, 0), CRect(0, 0, 8, 60)},
        {"moved rectangle", CRect(2, 10, 6, 15), CPoint(1, 30), CPoint(0, 0), CRect(0, 0, 8, 60)},
        {"context offset", CRect(0, 0, 8, 20), CPoint(0, 20), CPoint(0, 5), CRect(0, 0, 8, 60)},
        {"clipped", CRect(0, 0, 8, 20), CPoint(0, 20), CPoint(0, 0), CRect(0, 4, 8, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(8, 60);
        canvas.context->offset = c.contextOffset;
        canvas.context->setClipRect(c.clip);
        CRect rect = c.rect;
        bitmap->draw(canvas.context, rect, c.offset);
        // The clip is in local coordinates, so the rectangle is clipped first and only then moved
        // by the context offset to get canvas pixels.
        CRect drawn = c.rect;
        drawn.bound(c.clip);
        drawn.offset(c.contextOffset.h, c.contextOffset.v);
        for (long y = 0; y < 60; ++y)
            for (long x = 0; x < 8; ++x) {
                CColor expected = kBlackCColor;
                if (drawn.pointInside(CPoint(x, y)))
                    expected = toColor(stripe(0, int(y - c.contextOffset.v - c.rect.top + c.offset.v)));
                ASSERT_EQ(canvas.at(x, y), expected) << x << ", " << y;
            }
    }
    bitmap->forget();
}

TEST_F(BitmapTest, AlphaBlendAtHalfOverBlackHalvesThePixel)
{
    ASSERT_TRUE(fixtures::writePng(resource("Flat.png"), 4, 4, fixtures::PngKind::rgb8,
                                   [](int, int) { return Rgba{200, 100, 50, 255}; }));
    auto* bitmap = new CBitmap("Flat.png");
    Canvas canvas(4, 4);
    CRect all(0, 0, 4, 4);
    // At alpha 128 over black, 200 * 128 / 255 is about 100.4, 100 gives 50.2 and 50 gives 25.1,
    // so a tolerance of 1 covers the rounding; the result stays opaque.
    bitmap->drawAlphaBlend(canvas.context, all, CPoint(0, 0), 128);
    EXPECT_TRUE(near(canvas.at(2, 2), CColor{100, 50, 25, 255}, 1)) << canvas.at(2, 2);
    bitmap->forget();
}

TEST_F(BitmapTest, PixelBitmapKeepsItsOldImageUntilSetBitsDirty)
{
    auto* bitmap = new PixelBitmap(4, 4, kRedCColor);
    CRect all(0, 0, 4, 4);
    const struct Step {
        const char* name;
        CColor fill;
        bool bitsDirty;
        CColor expected;
    } steps[] = {
        {"first draw", kRedCColor, false, kRedCColor},
        {"changed, no setBitsDirty", kBlueCColor, false, kRedCColor},
        {"after setBitsDirty", kBlueCColor, true, kBlueCColor},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // fill changes the pixel bytes only; the image made at the first draw is reused until
        // setBitsDirty.
        bitmap->fill(s.fill);
        if (s.bitsDirty)
            bitmap->setBitsDirty();
        Canvas canvas(4, 4);
        bitmap->draw(canvas.context, all);
        EXPECT_EQ(canvas.at(1, 1), s.expected);
    }
    bitmap->forget();
}

TEST_F(BitmapTest, PixelBitmapKeysItsTransparentColourWhenDrawnTransparent)
{
    // Left column white, right column blue.
    auto* bitmap = new PixelBitmap(2, 2, kBlueCColor);
    // x = 0 in both rows: the left column turns white, the right column stays blue.
    bitmap->set(0, 0, kWhiteCColor);
    bitmap->set(0, 1, kWhiteCColor);
    CRect all(0, 0, 2, 2);
    {
        Canvas canvas(4, 4, kGreenCColor);
        bitmap->drawTransparent(canvas.context, all);   // the default key is white
        EXPECT_EQ(canvas.at(0, 1), kGreenCColor);
        EXPECT_EQ(canvas.at(1, 1), kBlueCColor);
    }
    // A new key drops the image; the next transparent draw makes it with that key.
    bitmap->setTransparentColor(kBlueCColor);
    Canvas canvas(4, 4, kGreenCColor);
    bitmap->drawTransparent(canvas.context, all);
    EXPECT_EQ(canvas.at(0, 1), kWhiteCColor);
    EXPECT_EQ(canvas.at(1, 1), kGreenCColor);
    bitmap->forget();
}

TEST_F(BitmapTest, CountersFollowLiveBitmapsAndTheirPixels)
{
    writePngOfWidth(resource("Small.png"), 5);
    // Both counters are read as differences from their values here, so bitmaps that other tests
    // left alive do not matter.
    const long bitmaps = gNbCBitmap;
    const long allocation = gBitmapAllocation;
    auto* picture = new CBitmap("Small.png");
    auto* pixels = new PixelBitmap(3, 4);
    auto* empty = new CBitmap();
    EXPECT_EQ(gNbCBitmap, bitmaps + 3);
    // The allocation counter grows by width * height for each bitmap with pixels: the 5 x 2 PNG
    // adds 10, the 3 x 4 PixelBitmap adds 12, and the empty bitmap adds nothing but still counts
    // as a bitmap.
    EXPECT_EQ(gBitmapAllocation, allocation + 5 * 2 + 3 * 4);
    picture->dispose();
    // dispose frees only the picture's pixels; the object stays counted until forget.
    EXPECT_EQ(gBitmapAllocation, allocation + 3 * 4);
    // The cast gives the braced list a single element type, CBitmap*, for the loop.
    for (CBitmap* b : {picture, static_cast<CBitmap*>(pixels), empty})
        b->forget();
    EXPECT_EQ(gNbCBitmap, bitmaps);
    EXPECT_EQ(gBitmapAllocation, allocation);
}

TEST_F(BitmapTest, PixelBitmapOfAnImpossibleSizeHasNoPixels)
{
    // Zero or negative sides and 40000 in either direction each leave the bitmap with no pixel
    // memory and a width of 0.
    const long sizes[][2] = {{0, 5}, {-3, 4}, {40000, 1}, {1, 40000}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1]);
        auto* bitmap = new PixelBitmap(s[0], s[1]);
        EXPECT_EQ(bitmap->getHandle(), nullptr);
        EXPECT_FALSE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getWidth(), 0);
        bitmap->forget();
    }
}
