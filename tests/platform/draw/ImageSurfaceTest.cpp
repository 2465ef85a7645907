/*
 * Checks image surfaces: which sizes they accept, conversion of alpha-first bytes in straight and
 * premultiplied form, snapshots, and PNG output. Pixels are written and read as ARGB bytes through
 * `writeArgb`/`readArgb`, while `pixel()` gives straight colour. A snapshot taken through
 * `snapshot()` is then drawn by a separate context onto another surface.
 */
#include "GraphicsContext.h"
#include "ImageSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using namespace platform::draw;

TEST(ImageSurface, RefusesSidesOutsideTheRasterisersRange)
{
    struct Case {
        std::int64_t width;
        std::int64_t height;
        bool made;
    };
    // Each side must be between 1 and 32767; zero, negative and 32768 are refused, and so are
    // 40000 on both sides and 2^33. Sizes are held as 64-bit values so that 2^33 fits in a case.
    const Case cases[] = {{1, 1, true},         {32767, 1, true},     {1, 32767, true}, {0, 10, false},
                          {10, 0, false},       {-5, 10, false},      {32768, 1, false}, {40000, 40000, false},
                          {std::int64_t(1) << 33, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const auto s = ImageSurface::create(c.width, c.height);
        EXPECT_EQ(s != nullptr, c.made);
        if (s) {
            EXPECT_EQ(s->width(), c.width);
            // A new surface is fully transparent.
            EXPECT_EQ(s->pixel(0, 0), Pixel{});   // starts transparent
        }
    }
}

TEST(ImageSurface, ConvertsAlphaFirstBytesAtTheSeam)
{
    struct Case {
        const char* label;
        std::array<std::uint8_t, 4> argb;   // as written
        AlphaMode mode;
        Pixel straight;                     // pixel() afterwards
        std::array<std::uint8_t, 4> premultipliedOut;
    };
    // Half straight: alpha 128 with red 255 premultiplies to 255 × 128 / 255 = 128, and green 64
    // to about 32. Premultiplied red 200 above alpha 100 reads back as 255 straight and 100
    // premultiplied. A transparent pixel loses its colour.
    const Case cases[] = {
        {"opaque straight", {255, 10, 20, 30}, AlphaMode::straight, {10, 20, 30, 255}, {255, 10, 20, 30}},
        {"half straight", {128, 255, 64, 0}, AlphaMode::straight, {255, 64, 0, 128}, {128, 128, 32, 0}},
        {"half premultiplied", {128, 128, 32, 0}, AlphaMode::premultiplied, {255, 64, 0, 128}, {128, 128, 32, 0}},
        {"premultiplied colour above alpha is clamped", {100, 200, 100, 0}, AlphaMode::premultiplied,
         {255, 255, 0, 100}, {100, 100, 100, 0}},
        {"transparent", {0, 90, 90, 90}, AlphaMode::straight, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto s = ImageSurface::create(2, 1);
        ASSERT_TRUE(s);
        // Eight bytes for two pixels; the second is always opaque (1, 2, 3) and must come through
        // unchanged next to the case under test.
        std::uint8_t in[8] = {c.argb[0], c.argb[1], c.argb[2], c.argb[3], 255, 1, 2, 3};
        s->writeArgb(in, sizeof in, c.mode);
        EXPECT_EQ(s->pixel(0, 0), c.straight);
        EXPECT_EQ(s->pixel(1, 0), (Pixel{1, 2, 3, 255}));
        std::uint8_t out[8] = {};
        s->readArgb(out, sizeof out, AlphaMode::premultiplied);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.premultipliedOut[i]) << "byte " << i;
        // Read back straight, the bytes give the same alpha and red as `pixel()`.
        s->readArgb(out, sizeof out, AlphaMode::straight);
        EXPECT_EQ(out[0], c.straight.alpha);
        EXPECT_EQ(out[1], c.straight.red);
    }
}

TEST(ImageSurface, SnapshotKeepsThePixelsOfItsMoment)
{
    auto source = ImageSurface::create(4, 4);
    auto target = ImageSurface::create(4, 4);
    ASSERT_TRUE(source && target);
    {
        GraphicsContext c(*source);
        c.setFillColor({1, 0, 0, 1});
        c.addRect({0, 0, 4, 4});
        c.drawPath(PathMode::fill);
    }
    // Taken before the clear: the source becomes transparent, but the image keeps its red pixels.
    const RasterImage image = source->snapshot();
    {
        GraphicsContext c(*source);
        c.clearRect({0, 0, 4, 4});
    }
    EXPECT_EQ(source->pixel(1, 1), Pixel{});
    GraphicsContext t(*target);
    t.drawImage(image, {0, 0, 4, 4}, 1);
    EXPECT_EQ(target->pixel(1, 1), (Pixel{255, 0, 0, 255}));
}

TEST(ImageSurface, WritesAPngFile)
{
    auto s = ImageSurface::create(7, 3);
    ASSERT_TRUE(s);
    const std::string path = testing::TempDir() + "/surface-test.png";
    ASSERT_TRUE(s->writePng(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    unsigned char head[24] = {};
    ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
    std::fclose(f);
    std::remove(path.c_str());
    // The fixed 8-byte PNG signature. The IHDR length and type follow in bytes 8–15, then width
    // and height as big-endian 32-bit values in bytes 16–23, so bytes 19 and 23 hold the low bytes
    // of 7 and 3.
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(0, std::memcmp(head, signature, 8));
    EXPECT_EQ(head[19], 7);   // IHDR width, big-endian
    EXPECT_EQ(head[23], 3);   // IHDR height
    // Writing into a folder that does not exist reports failure.
    EXPECT_FALSE(s->writePng(testing::TempDir() + "/no-such-folder/x.png"));
}
