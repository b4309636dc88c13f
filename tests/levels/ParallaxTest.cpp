/*
 * Checks the parallax arithmetic twice: first as plain functions on hand-made values, then through
 * maps loaded from data files and, in the last two tests, through rendered pixels. The function
 * tests follow a picture's path: the camera is scaled into a layer's own view, the layer is
 * repeated across that view, each copy is cut into quads, and quads lose the part hidden by opaque
 * tiles. The map tests check that group and layer settings combine into runs and image layers.
 * They share the global CameraView, which the fixture resets after each test.
 */
#include "levels/LevelFixture.h"

#include "graphics/CameraView.h"
#include "levels/Parallax.h"

#include <gmock/gmock.h>

#include <cmath>
#include <optional>

namespace Tovel::Testing {
namespace {

using ::testing::HasSubstr;

const Rgba Black{0, 0, 0, 255};
const Rgba Red{255, 0, 0, 255};
const Rgba Green{0, 255, 0, 255};
const Rgba Grey{40, 40, 40, 255};
const Rgba Orange{200, 120, 40, 255};

// The expected centre is origin + (camera - origin) * factor on each axis. With the camera at (10,
// 4), factor 0.5 and origin (2, 2), that is 2 + 8 * 0.5 = 6 and 2 + 2 * 0.5 = 3.
TEST(ParallaxViewTest, TheViewCentreMovesByTheFactorFromTheOrigin)
{
    struct Case {
        const char* name;
        Vector2D factor;
        Vector2D origin;
        float x, y;
    };
    const Case cases[] = {
        {"factor 1 is the camera", {1.0f, 1.0f}, {3.0f, -2.0f}, 10.0f, 4.0f},
        {"factor 0 stays on the origin", {0.0f, 0.0f}, {3.0f, -2.0f}, 3.0f, -2.0f},
        {"half way", {0.5f, 0.25f}, {0.0f, 0.0f}, 5.0f, 1.0f},
        {"half way from an origin", {0.5f, 0.5f}, {2.0f, 2.0f}, 6.0f, 3.0f},
        {"beyond 1 runs ahead", {1.5f, 1.0f}, {0.0f, 0.0f}, 15.0f, 4.0f},
    };
    CameraViewRecord camera;
    camera.x = 10.0f;
    camera.y = 4.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CameraViewRecord view = tld::ParallaxView(camera, c.factor, c.origin);
        EXPECT_FLOAT_EQ(view.x, c.x);
        EXPECT_FLOAT_EQ(view.y, c.y);
        // Parallax shifts the view without zooming it, so the extent must come through unchanged.
        EXPECT_EQ(view.extentY, camera.extentY);
    }
}

// Copies sit at whole multiples of the picture's size from its own place. For x from -3 to 3 and
// width 2, the leftmost copy starts at -4, because it still reaches to -2 and so into the view.
// The order is fixed too: left to right within a row, rows from the top down.
TEST(ImageLayerCopiesTest, CopiesCoverTheViewAlongTheRepeatedAxes)
{
    tld::ImageLayer layer;
    layer.left = 0.0f;
    layer.top = 1.0f;
    layer.width = 2.0f;
    layer.height = 1.0f;
    const WorldRect view{-3.0f, -0.5f, 3.0f, 0.5f};
    struct Case {
        const char* name;
        bool repeatX, repeatY;
        std::vector<float> lefts; // of the copies, row by row
        std::vector<float> tops;
    };
    const Case cases[] = {
        {"once, even off screen", false, false, {0.0f}, {1.0f}},
        {"along x", true, false, {-4.0f, -2.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"along y", false, true, {0.0f, 0.0f}, {1.0f, 0.0f}},
        {"both",
         true,
         true,
         {-4.0f, -2.0f, 0.0f, 2.0f, -4.0f, -2.0f, 0.0f, 2.0f},
         {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer.repeatX = c.repeatX;
        layer.repeatY = c.repeatY;
        const std::vector<WorldRect> copies = tld::ImageLayerCopies(layer, view);
        // The loop below indexes the expected lists by the number of copies, so a wrong count has
        // to end the test here.
        ASSERT_EQ(copies.size(), c.lefts.size());
        for (size_t i = 0; i < copies.size(); ++i) {
            EXPECT_FLOAT_EQ(copies[i].minX, c.lefts[i]) << i;
            EXPECT_FLOAT_EQ(copies[i].maxY, c.tops[i]) << i;
            EXPECT_FLOAT_EQ(copies[i].maxX - copies[i].minX, 2.0f) << i;
            EXPECT_FLOAT_EQ(copies[i].maxY - copies[i].minY, 1.0f) << i;
        }
    }
}

// The picture 2 x 1 units, 4 x 10 texels: an opaque band in its lower four
// rows, a narrower blended band above it, nothing worth drawing at the top.
TEST(ImageLayerQuadsTest, BandsCutEachCopyWithoutMovingThePicture)
{
    tld::ImageLayer layer;
    layer.left = 0.0f;
    layer.top = 1.0f;
    layer.width = 2.0f;
    layer.height = 1.0f;
    layer.repeatX = true;
    const WorldRect view{0.5f, -0.5f, 3.5f, 2.0f};
    struct Case {
        const char* what;
        std::optional<std::vector<TexelBand>> bands;
        float alpha;
        WorldRect view;
        // One entry per expected quad, so its length also fixes how many quads survive the
        // culling.
        std::vector<bool> opaque; // of the quads, copy by copy
    };
    // A band reads as first row, end row, first column, end column, opaque, with rows counted from
    // the bottom and the ends exclusive. The second one covers rows 4 to 7 and columns 1 and 2.
    const std::vector<TexelBand> bands{{0, 4, 0, 4, true}, {4, 8, 1, 3, false}};
    // In the last case the view starts at x 1.8. The first copy's lower band reaches to 2 and is
    // kept, but its narrower band ends at 1.5 and is dropped. The second copy starts at 2 and
    // keeps both, which gives three quads.
    const Case cases[] = {
        {"no bands: whole copies", std::nullopt, 1.0f, view, {false, false}},
        {"two bands a copy", bands, 1.0f, view, {true, false, true, false}},
        {"a faded layer blends everything", bands, 0.5f, view, {false, false, false, false}},
        {"bands out of view are left out", bands, 1.0f, {0.5f, -0.5f, 3.5f, 0.3f}, {true, true}},
        {"a band wholly left of the view", bands, 1.0f, {2.0f - 0.2f, 0.1f, 3.0f, 0.9f}, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layer.bands = c.bands;
        // The tint's alpha is the layer's opacity. Below 1 even an opaque band lets the background
        // through, so no quad may be marked opaque.
        layer.tint[3] = c.alpha;
        const std::vector<tld::ImageQuad> quads = tld::ImageLayerQuads(layer, 4, 10, c.view);
        ASSERT_EQ(quads.size(), c.opaque.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            SCOPED_TRACE(i);
            const tld::ImageQuad& quad = quads[i];
            EXPECT_EQ(quad.opaque, c.opaque[i]);
            EXPECT_TRUE(quad.place.Overlaps(c.view));
            // The copy this quad belongs to, and the picture's place on it.
            const float copyLeft = std::floor(quad.place.minX / 2.0f) * 2.0f;
            // Place and texture rectangle must describe the same part of the picture: a quad
            // starting a quarter into the texture starts 2 * 0.25 = 0.5 right of its copy's left
            // edge. If they disagreed, the picture would stretch or slide.
            EXPECT_FLOAT_EQ(quad.place.minX, copyLeft + 2.0f * quad.texRect[0]);
            EXPECT_FLOAT_EQ(quad.place.maxX, copyLeft + 2.0f * quad.texRect[2]);
            EXPECT_FLOAT_EQ(quad.place.minY, 0.0f + 1.0f * quad.texRect[1]);
            EXPECT_FLOAT_EQ(quad.place.maxY, 0.0f + 1.0f * quad.texRect[3]);
        }
    }
    layer.bands = bands;
    layer.tint[3] = 1.0f;
    const std::vector<tld::ImageQuad> quads = tld::ImageLayerQuads(layer, 4, 10, view);
    ASSERT_EQ(quads.size(), 4u);
    // Columns 1 to 3 of 4 give 0.25 and 0.75, rows 4 to 8 of 10 give 0.4 and 0.8.
    EXPECT_EQ(quads[1].texRect, (std::array<float, 4>{0.25f, 0.4f, 0.75f, 0.8f}));
    EXPECT_TRUE(tld::ImageLayerQuads(layer, 0, 10, view).empty()) << "a picture without texels";
    // An empty list is not the same as no list: without bands whole copies are drawn, while an
    // empty list says that the picture has nothing to show.
    layer.bands = std::vector<TexelBand>{};
    EXPECT_TRUE(tld::ImageLayerQuads(layer, 4, 10, view).empty()) << "nothing worth drawing";
}

// Two columns of opaque cells 1 wide: the left one covered from y 0 to 2,
// the right one from 0 to 1 and from 1 to 3 (touching stretches merge).
TEST(UncoveredTest, QuadsLoseWhatOpaqueTilesCoverFromTheirBottomUp)
{
    // The columns come back ordered by x, although a rectangle of the right one is given first.
    // The last rectangle has its maximum below its minimum and must not add a column.
    const tld::OpaqueCover cover = tld::CoverOf({{1, 1, 2, 3}, {0, 0, 1, 2}, {1, 0, 2, 1}, {5, 5, 4, 4}});
    ASSERT_EQ(cover.size(), 2u) << "rectangles without an area count for nothing";
    EXPECT_EQ(cover[1].stretches, (std::vector<std::pair<float, float>>{{0.0f, 3.0f}}));
    const WorldRect wide{-10, -10, 10, 10};
    struct Case {
        const char* what;
        WorldRect place;
        Vector2D shift;
        WorldRect view;
        std::optional<float> bottom; // of the part kept; none when all of it is hidden
    };
    // A quad stays a rectangle, so its bottom can rise only as far as each column under it is
    // covered without a gap. Over both columns the cover ends at 2 and 3, so the cut is at 2.
    // Where some visible part of the bottom edge has no cover, as left of x 0 or below y 0,
    // nothing is cut.
    const Case cases[] = {
        {"over both columns: cut where the lower one ends", {0, 0.5f, 2, 4}, {}, wide, 2.0f},
        {"over the right column only", {1.2f, 0.5f, 1.8f, 4}, {}, wide, 3.0f},
        {"wholly hidden", {1.2f, 0.5f, 1.8f, 2.5f}, {}, wide, std::nullopt},
        {"reaching past the columns", {-0.5f, 0.5f, 2, 4}, {}, wide, 0.5f},
        {"starting below the cover", {0, -1, 2, 4}, {}, wide, -1.0f},
        {"the part off screen needs no cover", {-0.5f, 0.5f, 2, 4}, {}, {0, -10, 10, 10}, 2.0f},
        {"below the screen: cut from the screen's bottom", {0, -5, 2, 4}, {}, {0, 0.5f, 10, 10}, 2.0f},
        {"seen from a camera one unit to the left", {-1, -0.5f, 1, 4}, {1, 0.5f}, wide, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tld::ImageQuad quad{c.place, {0.0f, 0.0f, 1.0f, 1.0f}, true};
        const std::vector<tld::ImageQuad> kept = tld::Uncovered({quad}, cover, c.shift, c.view);
        // A quad that is hidden entirely must be dropped, not returned with zero height.
        if (!c.bottom) {
            EXPECT_TRUE(kept.empty());
            continue;
        }
        ASSERT_EQ(kept.size(), 1u);
        const tld::ImageQuad& part = kept[0];
        EXPECT_FLOAT_EQ(part.place.minY, *c.bottom);
        EXPECT_FLOAT_EQ(part.place.maxY, c.place.maxY);
        EXPECT_FLOAT_EQ(part.place.minX, c.place.minX);
        EXPECT_FLOAT_EQ(part.place.maxX, c.place.maxX);
        // The picture stays where it was: v follows y as on the whole quad.
        EXPECT_FLOAT_EQ(part.texRect[1], (*c.bottom - c.place.minY) / (c.place.maxY - c.place.minY));
        EXPECT_FLOAT_EQ(part.texRect[3], 1.0f);
        EXPECT_TRUE(part.opaque);
    }
    EXPECT_EQ(tld::Uncovered({{{0, 0.5f, 2, 4}, {0, 0, 1, 1}, false}}, {}, {}, wide).size(), 1u) << "no cover";
}

TEST(ImageLayerCopiesTest, TinyPicturesWideViewsAndNoSizeStayBounded)
{
    tld::ImageLayer tiny;
    tiny.width = tiny.height = 0.001f;
    tiny.repeatX = tiny.repeatY = true;
    // At 0.001 a copy, a view 20 units wide asks for about 20000 copies along each axis, so the
    // result must stop at the cap. The next view asks for more than an integer could count, and
    // the cap must hold there as well.
    EXPECT_EQ(tld::ImageLayerCopies(tiny, {-10.0f, -10.0f, 10.0f, 10.0f}).size(), tld::MostImageCopies);
    EXPECT_EQ(tld::ImageLayerCopies(tiny, {-1e30f, -1e30f, 1e30f, 1e30f}).size(), tld::MostImageCopies);
    constexpr float far = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(tld::ImageLayerCopies(tiny, {-far, -far, far, far}).empty())
        << "the whole plane has no copies to count";
    tld::ImageLayer empty;
    empty.repeatX = true;
    EXPECT_TRUE(tld::ImageLayerCopies(empty, {-1.0f, -1.0f, 1.0f, 1.0f}).empty());
}

class ParallaxMapTest : public LevelScene {
protected:
    void TearDown() override
    {
        // CameraView is global and outlives the fixture, so a camera moved by one test would shift
        // what the next one renders.
        CameraView = CameraViewRecord{};
        LevelScene::TearDown();
    }
};

// The layer's own x factor is 0.5 and its run has 0.25, so the groups around it contribute another
// 0.5.
TEST_F(ParallaxMapTest, GroupFactorsMultiplyAndEachFactorIsARunInLayerOrder)
{
    const tld::Map& map = Load("parallax.json");
    ASSERT_EQ(map.Runs().size(), 2u);
    EXPECT_FLOAT_EQ(map.Runs()[0].parallax._x, 1.0f);
    EXPECT_FLOAT_EQ(map.Runs()[0].parallax._y, 1.0f);
    EXPECT_FLOAT_EQ(map.Runs()[1].parallax._x, 0.25f);
    EXPECT_FLOAT_EQ(map.Runs()[1].parallax._y, 0.5f);
    // Together the runs must account for as many batches as the map holds; a smaller sum would
    // mean batches that belong to no run.
    EXPECT_EQ(map.Runs()[0].batchCount + map.Runs()[1].batchCount, map.Batches().size());
    EXPECT_FLOAT_EQ(map.ParallaxOrigin()._x, 0.0f);
    EXPECT_FLOAT_EQ(map.ParallaxOrigin()._y, 0.0f);
    EXPECT_EQ(map.Layers()[1].layers[0].looks.parallaxX, 0.5f) << "the layer keeps its own factor";
}

// Both formats, as the editor saves them: the XML form is the editor's export
// of the JSON one.
TEST_F(ParallaxMapTest, ImageLayersTakeTheLooksOfTheirGroupsInEitherFormat)
{
    for (const char* name : {"image_looks.json", "image_looks.tmx"}) {
        SCOPED_TRACE(name);
        const tld::Map& map = Load(name);
        ASSERT_EQ(map.ImageLayers().size(), 1u) << "the hidden group's picture is left out";
        const tld::ImageLayer& layer = map.ImageLayers()[0];
        // Offsets add: (100 + 50, 0 + 25) pixels from the 400 x 200 map's top-left.
        EXPECT_FLOAT_EQ(layer.left, -0.25f);
        // These numbers fit 200 pixels to a unit with the world's origin at the map's centre: (150
        // - 200) / 200 = -0.25 and, with y pointing up, (100 - 25) / 200 = 0.375.
        EXPECT_FLOAT_EQ(layer.top, 0.375f);
        // Tint and opacity multiply: 0.5 x 0.5 into the tint's alpha.
        EXPECT_FLOAT_EQ(layer.tint[0], 1.0f);
        EXPECT_NEAR(layer.tint[1], 128.0f / 255.0f, 1e-6f);
        EXPECT_NEAR(layer.tint[2], 64.0f / 255.0f, 1e-6f);
        EXPECT_FLOAT_EQ(layer.tint[3], 0.25f);
        ASSERT_EQ(map.Runs().size(), 1u);
        EXPECT_EQ(map.Runs()[0].image, 0);
        EXPECT_FLOAT_EQ(map.Runs()[0].parallax._x, 0.25f) << "the group's 0.5 times the layer's 0.5";
        EXPECT_FLOAT_EQ(map.Runs()[0].parallax._y, 0.25f);
        EXPECT_FLOAT_EQ(map.ParallaxOrigin()._x, -0.5f);
        EXPECT_FLOAT_EQ(map.ParallaxOrigin()._y, 0.25f);
    }
}

TEST_F(ParallaxMapTest, XmlMapsGiveTheirLayersTheFactorsOfTheirJsonForms)
{
    const tld::Map& json = Load("parallax.json");
    // The first map is still read after this second load, so the test relies on Load keeping
    // earlier maps alive.
    const tld::Map& xml = Load("parallax.tmx");
    ASSERT_EQ(xml.Runs().size(), json.Runs().size());
    for (size_t i = 0; i < json.Runs().size(); ++i) {
        EXPECT_EQ(xml.Runs()[i].parallax, json.Runs()[i].parallax) << i;
        EXPECT_EQ(xml.Runs()[i].batchCount, json.Runs()[i].batchCount) << i;
    }
    EXPECT_EQ(xml.ParallaxOrigin(), json.ParallaxOrigin());
}

// Under the default camera a world point x, y shows where the point
// (x - camera x, y - camera y) does with the camera at the origin.
TEST_F(ParallaxMapTest, ALayerOfFactorAQuarterMovesAQuarterAsFarAsTheCamera)
{
    Load("parallax.json");
    CameraView.x = 0.4f;
    CameraView.y = 0.2f;
    Render();
    EXPECT_TRUE(Near(PixelAtWorld(-0.75f - 0.4f, 0.25f - 0.2f), Red, 8)) << "factor 1 follows the world";
    // The far tile (0.75, -0.25) is seen from (0.4 * 0.25, 0.2 * 0.5).
    EXPECT_TRUE(Near(PixelAtWorld(0.75f - 0.1f, -0.25f - 0.1f), Green, 8)) << PixelAtWorld(0.65f, -0.35f);
    // Factor 1 would put the far tile's point at (0.35, -0.45). The probe lies 0.02 further left,
    // away from where the tile is really drawn around x 0.65.
    EXPECT_TRUE(Near(PixelAtWorld(0.75f - 0.4f - 0.02f, -0.25f - 0.2f), Black, 8)) << "not where factor 1 puts it";
}

TEST_F(ParallaxMapTest, ImageLayersShowTheirPictureRepeatedAndWithTheirOpacity)
{
    // The messages are printed while the map loads, so the capture has to surround Load and end
    // before the checks.
    testing::internal::CaptureStdout();
    const tld::Map& map = Load("image_layers.json");
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_THAT(trace, HasSubstr("image layer \"lost\": image \"images/none.png\" did not load; layer skipped"));
    EXPECT_THAT(trace, HasSubstr("image layer \"escaping\": image \"../../../../etc/passwd.png\" lies outside the "
                                 "asset folders; not loaded"));
    // The two layers that failed leave no entry behind, and the remaining ones keep their indices
    // 0 and 1.
    ASSERT_EQ(map.ImageLayers().size(), 2u);
    EXPECT_FLOAT_EQ(map.ImageLayers()[0].width, 1.0f);
    EXPECT_FLOAT_EQ(map.ImageLayers()[0].height, 0.5f);
    EXPECT_FLOAT_EQ(map.ImageLayers()[1].left, 0.0f);
    EXPECT_FLOAT_EQ(map.ImageLayers()[1].top, 0.0f);
    Render();
    struct Probe {
        const char* where;
        float x, y;
        Rgba color;
    };
    // The strip is 1 wide and covers x -1 to 0, grey on the left and orange on the right. At 1.25
    // the copy from 1 to 2 shows its left half, hence grey. The veil's colour is Orange at half
    // strength over Black: 200, 120, 40 becomes 100, 60, 20.
    const Probe probes[] = {
        {"the strip as placed", -0.25f, 0.25f, Orange},
        {"its left half", -0.75f, 0.25f, Grey},
        {"the copy to its right", 0.75f, 0.25f, Orange},
        {"a copy left of the map", -1.25f, 0.25f, Orange},
        {"two copies right, beyond the map", 1.25f, 0.25f, Grey},
        {"the veil at half opacity", 0.75f, -0.25f, Rgba{100, 60, 20, 255}},
        {"the veil is not repeated", 1.25f, -0.25f, Black},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        // The window's alpha keeps what blending left there: the color is what shows.
        Rgba seen = PixelAtWorld(p.x, p.y);
        seen[3] = 255;
        EXPECT_TRUE(Near(seen, p.color, 10)) << seen;
    }
}

} // namespace
} // namespace Tovel::Testing
