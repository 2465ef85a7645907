// Value displays and text labels: the text they show and how they draw.

#include "ControlSupport.h"

#include "CFontDesc.h"
#include "CParamDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace GUI;

namespace {

// Records the strings drawText is given.
struct RecordingDisplay : CParamDisplay {
    using CParamDisplay::CParamDisplay;
    // Each string is recorded before the base class draws it, with null kept as "(null)" so a
    // missing text still leaves an entry.
    void drawText(CDrawContext* context, const char* string, CBitmap* background) override
    {
        shown.push_back(string ? string : "(null)");
        CParamDisplay::drawText(context, string, background);
    }
    std::vector<std::string> shown;
};

// Compares red, green and blue, each within the tolerance; alpha is ignored.
bool isColour(const platform::draw::Pixel& p, CColor c, int tolerance = 0)
{
    return std::abs(p.red - c.red) <= tolerance && std::abs(p.green - c.green) <= tolerance &&
           std::abs(p.blue - c.blue) <= tolerance;
}

class DisplayTest : public testing::Test {
protected:
    DisplayTest() : frame(new CFrame(CRect(0, 0, 200, 100), nullptr, nullptr))
    {
        // Pixels a display leaves undrawn read as this black.
        frame->setBackgroundColor(CColor{0, 0, 0, 255});
    }
    ~DisplayTest() override { frame->forget(); }

    // A 100 x 30 display at (10, 10): white text on blue with a green frame.
    CParamDisplay* display(long style)
    {
        auto* d = new CParamDisplay(CRect(10, 10, 110, 40), nullptr, style);
        d->setBackColor(CColor{0, 0, 200, 255});
        d->setFrameColor(CColor{0, 200, 0, 255});
        d->setFontColor(CColor{255, 255, 255, 255});
        d->setFont(kNormalFontBig);
        // The value gives the display text to draw in every style that draws text.
        d->setValue(0.5f);
        frame->addView(d);
        return d;
    }
    // The box around the pixels of colour c inside the display; empty when none.
    CRect pixelsOf(const platform::draw::ImageSurface& picture, CColor c, int tolerance)
    {
        // Starts inverted, left and top past any pixel and right and bottom before any, so when
        // nothing matches left stays greater than right, which the tests read as none found.
        CRect found(1000, 1000, -1, -1);
        // Rows 12 to 37 and columns 12 to 107: two pixels inside the display on each side, clear
        // of its frame and edges.
        for (int y = 12; y < 38; ++y)
            for (int x = 12; x < 108; ++x)
                if (isColour(picture.pixel(x, y), c, tolerance)) {
                    found.left = std::min(found.left, long(x));
                    found.top = std::min(found.top, long(y));
                    found.right = std::max(found.right, long(x + 1));
                    found.bottom = std::max(found.bottom, long(y + 1));
                }
        return found;
    }

    CFrame* frame;
};

void upperCase(float value, char* text)
{
    // The converter's text skips the display's two-decimal format, so 12.345 appears in full.
    std::snprintf(text, 256, "PLAIN %g", double(value));
}

void withData(float value, char* text, void* data)
{
    // The pointer given with the converter comes back as data and is read as a string here.
    std::snprintf(text, 256, "%s %g", static_cast<const char*>(data), double(value));
}

} // namespace

TEST_F(DisplayTest, TextComesFromTheSecondConverterTheFirstOrTheDefaultFormat)
{
    auto* d = new RecordingDisplay(CRect(0, 0, 50, 20));
    frame->addView(d);
    // Default format: two decimals, so 12.345 shows as 12.35.
    for (float v : {0.5f, 12.345f}) {
        d->setValue(v);
        rdx::renderFrame(frame);
    }
    // Each render draws the text once, so the four entries are one per render, in order.
    d->setStringConvert(&upperCase);
    rdx::renderFrame(frame);
    char data[] = "data";
    // The converter with data takes over from the plain converter already set.
    d->setStringConvert(&withData, data);
    rdx::renderFrame(frame);
    EXPECT_EQ(d->shown, (std::vector<std::string>{"0.50", "12.35", "PLAIN 12.345", "data 12.345"}));
}

TEST_F(DisplayTest, ShadowIsDrawnOnePixelRightAndDownUnderTheText)
{
    auto* d = display(kShadowText);
    d->setShadowColor(CColor{255, 0, 0, 255});
    const auto picture = rdx::renderFrame(frame);
    // The tolerances allow for blended pixels at the text's edges; red gets more room.
    const CRect text = pixelsOf(*picture, CColor{255, 255, 255, 255}, 40);
    const CRect shadow = pixelsOf(*picture, CColor{255, 0, 0, 255}, 60);
    ASSERT_LT(text.left, text.right);
    ASSERT_LT(shadow.left, shadow.right);
    // Only right and bottom are compared: the shadow, one pixel right and down of the text,
    // reaches exactly one further on each.
    EXPECT_EQ(shadow.right, text.right + 1);
    EXPECT_EQ(shadow.bottom, text.bottom + 1);
}

TEST_F(DisplayTest, StylesDecideBackgroundFrameEdgesAndText)
{
    const CColor blue{0, 0, 200, 255};
    const CColor green{0, 200, 0, 255};
    const CColor black{0, 0, 0, 255};
    struct Case {
        const char* name;
        long style;
        CColor topLeftEdge;    // pixel (10, 20): the left edge
        CColor rightEdge;      // pixel (109, 20)
        bool text;
    };
    // (10, 20) lies on the display's left column and (109, 20) on its right column, half-way down.
    // Plain style frames both in green; kNoFrame shows the background on the left and leaves the
    // right column undrawn; the two 3D styles split the edges between frame and background colour.
    const Case cases[] = {
        {"plain", 0, green, green, true},
        {"no frame", kNoFrame, blue, black, true},   // a filled rectangle leaves its last column
        {"3D in", k3DIn, blue, green, true},
        {"3D out", k3DOut, green, blue, true},
        {"no text", kNoTextStyle, green, green, false},
        {"no draw", kNoDrawStyle, black, black, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParamDisplay* d = display(c.style);
        // The display is marked clean by hand, and a fresh display with kNoDrawStyle starts clean
        // too.
        if (c.style == kNoDrawStyle) {
            d->setDirty(false);
            EXPECT_FALSE(CParamDisplay(CRect(0, 0, 5, 5), nullptr, kNoDrawStyle).isDirty());
        }
        const auto picture = rdx::renderFrame(frame);
        EXPECT_TRUE(isColour(picture->pixel(10, 20), c.topLeftEdge));
        EXPECT_TRUE(isColour(picture->pixel(109, 20), c.rightEdge));
        const CRect text = pixelsOf(*picture, CColor{255, 255, 255, 255}, 40);
        EXPECT_EQ(text.left < text.right, c.text);
        // Rendering leaves each display clean whatever its style.
        EXPECT_FALSE(d->isDirty());
        // Removing the display makes each case render with only its own display in the frame.
        frame->removeView(d);
    }
}

TEST_F(DisplayTest, LabelWithItsOwnTextStaysClean)
{
    auto* label = new CTextLabel(CRect(0, 0, 50, 20), "Maksum");
    frame->addView(label);
    rdx::renderFrame(frame);
    // Setting the same text again leaves the label clean; a different text marks it dirty.
    label->setText("Maksum");
    EXPECT_FALSE(label->isDirty());
    label->setText("Saidi");
    EXPECT_TRUE(label->isDirty());
    EXPECT_STREQ(label->getText(), "Saidi");
    // A null text is kept as null, not as an empty string.
    label->setText(nullptr);
    EXPECT_EQ(label->getText(), nullptr);
}

TEST_F(DisplayTest, ALabelKeepsItsWholeText)
{
    // 254 + 2 + 44 = 300 bytes, with the two-byte character ending at byte 255, so the checks pass
    // only if the label, its copy and setText all keep more than 256 bytes.
    std::string text(254, 'a');
    text += "\xC3\xA9";   // bytes 254 and 255
    text += std::string(44, 'b');
    CTextLabel label(CRect(0, 0, 50, 20), text.c_str());
    EXPECT_EQ(label.getText(), text);
    CTextLabel copy(label);
    EXPECT_EQ(copy.getText(), text);
    label.setText((text + "c").c_str());
    EXPECT_EQ(label.getText(), text + "c");
}
