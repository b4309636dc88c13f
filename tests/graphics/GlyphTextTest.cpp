/*
 * Checks text made of glyph pictures, first as numbers and then as pixels. The layout cases set a
 * text, compare the placed quads and the width with values worked out from the text height, and
 * draw no frame. The last case renders and counts pixels in the light fill colour, so each count
 * tells of the latest Render call and not of the text as it stands.
 */
#include "graphics/GlyphText.h"
#include "graphics/GraphicsTestSupport.h"

namespace Tovel::Testing {
namespace {

class GlyphTextTest : public GraphicsTest {
protected:
    // Pixels of the last frame inside a world rectangle that show the text's light fill.
    int TextPixels(float left, float bottom, float right, float top) const
    {
        const auto [x0, y0] = WorldToPixel(left, bottom);
        const auto [x1, y1] = WorldToPixel(right, top);
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += Near(PixelAt(x, y), Rgba{0xFF, 0xF6, 0xE0, 255}, 12) ? 1 : 0;
        return count;
    }
};

TEST_F(GlyphTextTest, GlyphsLineUpFromTheAnchorAsAligned)
{
    struct Case {
        const char* name;
        GlyphText::Align align;
        float left; // of the first glyph's ink, from the anchor, in widths
    };
    const Case cases[] = {
        {"left", GlyphText::Align::Left, 0.0f},
        {"centre", GlyphText::Align::Centre, -0.5f},
        {"right", GlyphText::Align::Right, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphText text(1.0f, 0.4f, c.align);
        text.SetText("41");
        text.SetAnchor({1.0f, 0.5f});
        const std::vector<GlyphText::Placed> glyphs = text.Layout();
        ASSERT_EQ(glyphs.size(), 2u);
        // A quad reaches past its ink by a margin on both sides, given in picture pixels and
        // scaled here to the text height of 0.4. The checks add it on the left and subtract it on
        // the right to compare ink with ink.
        const float margin = GlyphText::GlyphMargin * 0.4f / GlyphText::GlyphPixels;
        EXPECT_NEAR(glyphs[0].left + margin, 1.0f + c.left * text.Width(), 1e-5f);
        EXPECT_NEAR(glyphs[1].left + glyphs[1].width - margin, 1.0f + (c.left + 1.0f) * text.Width(), 1e-5f);
        // The anchor sits at half height: 0.5 - 0.4 / 2 = 0.3.
        EXPECT_FLOAT_EQ(glyphs[0].bottom, 0.3f);
        EXPECT_FLOAT_EQ(glyphs[0].height, 0.4f);
    }
}

TEST_F(GlyphTextTest, SpacesAdvanceAndCharactersWithoutAPictureAreLeftOut)
{
    GlyphText digits(1.0f, 0.4f, GlyphText::Align::Left);
    digits.SetText("12");
    GlyphText spaced(1.0f, 0.4f, GlyphText::Align::Left);
    spaced.SetText("1 2");
    EXPECT_NEAR(spaced.Width(), digits.Width() + GlyphText::SpaceWidth * 0.4f, 1e-5f);
    EXPECT_EQ(spaced.Layout().size(), 2u);
    GlyphText odd(1.0f, 0.4f, GlyphText::Align::Left);
    // The # also ends the hex escape; a digit straight after \x01 would be read as part of it.
    odd.SetText("1\x01#2");
    EXPECT_EQ(odd.Layout().size(), 2u);
    EXPECT_NEAR(odd.Width(), digits.Width(), 1e-5f);
}

TEST_F(GlyphTextTest, TheTextShowsWhereItIsAndChangesWithIt)
{
    GlyphText text(1.0f, 0.5f, GlyphText::Align::Left);
    text.SetText("88");
    text.SetAnchor({-0.5f, 0.0f});
    Render();
    const float right = -0.5f + text.Width();
    EXPECT_GT(TextPixels(-0.5f, -0.25f, right, 0.25f), 200);
    EXPECT_EQ(TextPixels(right + 0.05f, -0.25f, right + 0.6f, 0.25f), 0);
    const int eights = TextPixels(-0.5f, -0.25f, right, 0.25f);
    text.SetText("11");
    Render();
    EXPECT_LT(TextPixels(-0.5f, -0.25f, right, 0.25f), eights) << "a 1 has less ink than an 8";
}

} // namespace
} // namespace Tovel::Testing
