#include "graphics/DrawObjects.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/InstanceBatch.h"
#include "graphics/TileBatch.h"
#include "graphics/VertexLayout.h"

#include <FreeImage.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace Tovel::Testing {
namespace {

const Rgba Black{0, 0, 0, 255};

// Runs InstanceBatch / TileBatch draws as an IDrawable inside a frame.
struct Call : IDrawable {
    explicit Call(std::function<void()> draw, float depth = 0.0f) : IDrawable(depth), draw(std::move(draw)) {}
    void Draw() override { draw(); }
    std::function<void()> draw;
};

class BatchTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        ASSERT_TRUE(WriteSolidImage(whitePath, ImageLayout::Rgba32, {255, 255, 255, 255}));
        ASSERT_TRUE(WriteSolidImage(redPath, ImageLayout::Rgba32, {255, 0, 0, 255}));
        ASSERT_TRUE(WriteSolidImage(greenPath, ImageLayout::Rgba32, {0, 255, 0, 255}));
        white = Graphics().GetTexture(whitePath);
    }
    // Rebuilds the shared vertex arrays with or without separate attribute binding.
    static void RebuildDrawObjects(bool separate)
    {
        DeleteDrawObjects();
        UseSeparateAttributeBinding(separate);
        ASSERT_EQ(CreateDrawObjects(), "");
    }

    // Draws `count` quads in a row, each with its own tint.
    void DrawRow(uint32_t count, const Texture* texture)
    {
        matrices.assign(count * 16, 0.0f);
        tints.clear();
        for (uint32_t i = 0; i < count; ++i) {
            float* m = matrices.data() + i * 16;
            m[0] = m[5] = 0.2f;
            m[10] = m[15] = 1.0f;
            m[12] = -1.2f + 0.3f * static_cast<float>(i);
            m[13] = 0.1f * static_cast<float>(i % 2);
            tints.insert(tints.end(), {Tint(i, 0), Tint(i, 1), Tint(i, 2), 1.0f});
        }
        Call call([&] { DrawInstanceBatch({matrices.data(), tints.data(), texture, count}); });
        Graphics().AddDrawable(&call);
        Render();
        Graphics().RemoveDrawable(&call);
    }
    static float Tint(uint32_t i, int channel) { return static_cast<float>((i * 3 + channel) % 5) / 4.0f; }
    Rgba ExpectedTint(uint32_t i) const
    {
        return {static_cast<int>(std::lround(Tint(i, 0) * 255)), static_cast<int>(std::lround(Tint(i, 1) * 255)),
                static_cast<int>(std::lround(Tint(i, 2) * 255)), 255};
    }
    void ExpectRow(uint32_t drawn, uint32_t slots)
    {
        for (uint32_t i = 0; i < slots; ++i) {
            const Rgba seen = PixelAtWorld(-1.2f + 0.3f * static_cast<float>(i), 0.1f * static_cast<float>(i % 2));
            if (i < drawn)
                EXPECT_PRED3(Near, seen, ExpectedTint(i), 2) << "quad " << i;
            else
                EXPECT_EQ(seen, Black) << "slot " << i;
        }
    }

    // A 2 x 1 sheet: left texel red, right texel green.
    Texture* TwoColorSheet()
    {
        const std::string sheetPath = folder.File("sheet.png");
        EXPECT_TRUE(WriteSolidImage(sheetPath, ImageLayout::Rgba32, {255, 0, 0, 255}, 2, 1));
        FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, sheetPath.c_str(), 0);
        RGBQUAD green{0, 255, 0, 255};
        FreeImage_SetPixelColor(bitmap, 1, 0, &green);
        FreeImage_Save(FIF_PNG, bitmap, sheetPath.c_str(), 0);
        FreeImage_Unload(bitmap);
        return Graphics().GetTexture(sheetPath);
    }
    // Corners top-left, bottom-left, bottom-right, top-right, inside one texel.
    static constexpr std::array<float, 8> LeftHalf{0.1f, 1, 0.1f, 0, 0.2f, 0, 0.2f, 1};
    static constexpr std::array<float, 8> RightHalf{0.8f, 1, 0.8f, 0, 0.9f, 0, 0.9f, 1};

    ScratchFolder folder;
    std::string whitePath = folder.File("white.png");
    std::string redPath = folder.File("red.png");
    std::string greenPath = folder.File("green.png");
    Texture* white = nullptr;
    std::vector<float> matrices;
    std::vector<float> tints;
};

TEST_F(BatchTest, InstancedBatchDrawsEachQuadWithItsTint)
{
    DrawRow(8, white);
    ExpectRow(8, 9);
    // Fewer instances next time: the stream buffer is re-specified, nothing stale shows.
    DrawRow(3, white);
    ExpectRow(3, 9);
    DrawRow(0, white);
    ExpectRow(0, 9);
}

TEST_F(BatchTest, ClassicAttributePointersDrawTheSame)
{
    RebuildDrawObjects(false);
    DrawRow(5, white);
    ExpectRow(5, 6);
    const std::array<float, 8> whole{0, 1, 0, 0, 1, 0, 1, 1};
    std::vector<TileBatch> batches = BuildTileBatches({{white, whole, 0.5f, -0.5f, 0.2f, 0.2f}});
    Call call([&] { DrawTileBatches(batches, 0.0f); });
    Graphics().AddDrawable(&call);
    Render();
    Graphics().RemoveDrawable(&call);
    EXPECT_EQ(PixelAtWorld(0.5f, -0.5f), (Rgba{255, 255, 255, 255}));
    DeleteTileBatches(batches);
    RebuildDrawObjects(true);
}

TEST_F(BatchTest, BatchWithoutTextureUsesTheDefault)
{
    DrawRow(1, nullptr);
    const Rgba withDefault = PixelAtWorld(-1.2f, 0.0f);
    EXPECT_NE(withDefault, Black);
    Texture failed{0, "failed.png", 0, 0};
    DrawRow(1, &failed);
    EXPECT_EQ(PixelAtWorld(-1.2f, 0.0f), withDefault);
}

TEST_F(BatchTest, TilesGroupByTextureAndLandInPlace)
{
    Texture* red = Graphics().GetTexture(redPath);
    Texture* green = Graphics().GetTexture(greenPath);
    const std::array<float, 8> whole{0, 1, 0, 0, 1, 0, 1, 1};
    std::vector<TileInstance> tiles{
        {red, whole, -0.5f, 0.5f, 0.4f, 0.4f},
        {green, whole, 0.5f, 0.5f, 0.4f, 0.4f},
        {red, whole, -0.5f, -0.5f, 0.4f, 0.4f},
    };
    std::vector<TileBatch> batches = BuildTileBatches(tiles);
    ASSERT_EQ(batches.size(), 2u);
    const Texture* firstKey = std::min<const Texture*>(red, green);
    EXPECT_EQ(batches[0].texture, firstKey);
    EXPECT_EQ(batches[firstKey == red ? 0 : 1].count, 2u);
    EXPECT_EQ(batches[firstKey == red ? 1 : 0].count, 1u);

    struct Case {
        float depth;
        bool shown;
    };
    for (const Case& c : {Case{5.0f, true}, Case{-29.0f, true}, Case{31.0f, false}}) {
        Call call([&] { DrawTileBatches(batches, c.depth); });
        Graphics().AddDrawable(&call);
        Render();
        Graphics().RemoveDrawable(&call);
        const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255};
        EXPECT_EQ(PixelAtWorld(-0.5f, 0.5f), c.shown ? red : Black) << c.depth;
        EXPECT_EQ(PixelAtWorld(-0.5f, -0.5f), c.shown ? red : Black) << c.depth;
        EXPECT_EQ(PixelAtWorld(0.5f, 0.5f), c.shown ? green : Black) << c.depth;
        EXPECT_EQ(PixelAtWorld(0.5f, -0.5f), Black);
        EXPECT_EQ(PixelAtWorld(-0.5f, 0.75f), Black);
    }
    DeleteTileBatches(batches);
    EXPECT_TRUE(batches.empty());
}

// Texture coordinates come per corner: a tile can show any part of its sheet.
TEST_F(BatchTest, TileShowsItsOwnPartOfTheSheet)
{
    Texture* sheet = TwoColorSheet();
    std::vector<TileBatch> batches = BuildTileBatches({{sheet, RightHalf, 0.0f, 0.0f, 0.5f, 0.5f}});
    Call call([&] { DrawTileBatches(batches, 0.0f); });
    Graphics().AddDrawable(&call);
    Render();
    Graphics().RemoveDrawable(&call);
    EXPECT_EQ(PixelAtWorld(-0.2f, 0.2f), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelAtWorld(0.2f, -0.2f), (Rgba{0, 255, 0, 255}));
    DeleteTileBatches(batches);
}

// A level-sized row of tiles sends only the columns on screen down the
// pipeline, tiles cut by the screen's edges included; tiles stacked in one
// cell keep their layer order whatever order the row came in.
TEST_F(BatchTest, AWideMapDrawsOnlyTheColumnsOnScreen)
{
    Texture* sheet = TwoColorSheet();
    constexpr int columns = 400;
    constexpr float size = 0.1f;
    constexpr int centre = columns / 2;
    std::vector<TileInstance> tiles;
    // Right to left, so the upload has to sort.
    for (int column = columns - 1; column >= 0; --column)
        tiles.push_back({sheet, LeftHalf, static_cast<float>(column - centre) * size, 0.0f, size, size});
    // One more layer over the cell at x 0: green above red.
    tiles.push_back({sheet, RightHalf, 0.0f, 0.0f, size, size});
    std::vector<TileBatch> batches = BuildTileBatches(tiles);
    ASSERT_EQ(batches.size(), 1u);
    Call call([&] { DrawTileBatches(batches, 0.0f); });
    Graphics().AddDrawable(&call);
    const GLuint primitives = RenderCountingPrimitives();
    Graphics().RemoveDrawable(&call);

    const auto [width, height] = Graphics().FramebufferSize();
    const float halfScreen = static_cast<float>(width) / static_cast<float>(height);
    // Two triangles a tile: the tiles the screen reaches, one beyond each
    // edge for the widest tile's reach, and the stacked one.
    const auto onScreen = static_cast<GLuint>(2.0f * halfScreen / size) + 1;
    EXPECT_LE(primitives, 2 * (onScreen + 2 + 1));
    EXPECT_GE(primitives, 2 * onScreen);
    const Rgba red{255, 0, 0, 255};
    EXPECT_EQ(PixelAtWorld(-halfScreen + 0.01f, 0.0f), red);
    EXPECT_EQ(PixelAtWorld(halfScreen - 0.01f, 0.0f), red);
    EXPECT_EQ(PixelAtWorld(0.0f, 0.0f), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelAtWorld(size, 0.0f), red);
    DeleteTileBatches(batches);
}

// Layers cover the layers below them whatever their textures' addresses; a
// run of layers of one texture shares a batch.
TEST_F(BatchTest, LaterLayersCoverEarlierOnesAcrossTextures)
{
    Texture* red = Graphics().GetTexture(redPath);
    Texture* green = Graphics().GetTexture(greenPath);
    const std::array<float, 8> whole{0, 1, 0, 0, 1, 0, 1, 1};
    for (const auto& [below, above] : {std::pair{red, green}, std::pair{green, red}}) {
        // Larger than the tile over it, so not hidden by it.
        TileInstance under{below, whole, 0.0f, 0.0f, 0.45f, 0.45f};
        TileInstance over{above, whole, 0.0f, 0.0f, 0.4f, 0.4f};
        TileInstance besides{above, whole, 0.5f, 0.0f, 0.4f, 0.4f};
        over.layer = besides.layer = 1;
        TileInstance top = under;
        top.layer = 2;
        top.x = 0.5f;
        std::vector<TileBatch> batches = BuildTileBatches({top, over, under, besides});
        EXPECT_EQ(batches.size(), 3u);
        Call call([&] { DrawTileBatches(batches, 0.0f); });
        Graphics().AddDrawable(&call);
        Render();
        Graphics().RemoveDrawable(&call);
        const Rgba colorAbove = above == red ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        const Rgba colorBelow = below == red ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
        EXPECT_EQ(PixelAtWorld(0.0f, 0.0f), colorAbove);
        EXPECT_EQ(PixelAtWorld(0.5f, 0.0f), colorBelow);
        DeleteTileBatches(batches);
    }
    TileInstance first{red, whole, 0.0f, 0.0f, 0.4f, 0.4f};
    TileInstance second = first;
    second.layer = 1;
    std::vector<TileBatch> shared = BuildTileBatches({first, second});
    EXPECT_EQ(shared.size(), 1u);
    DeleteTileBatches(shared);
}

// A tile's tint multiplies its texels (the alpha blends it), and a turned
// tile covers its turned rectangle.
TEST_F(BatchTest, TilesAreTintedAndTurned)
{
    const std::array<float, 8> whole{0, 1, 0, 0, 1, 0, 1, 1};
    TileInstance tinted{white, whole, -0.5f, 0.0f, 0.4f, 0.4f};
    tinted.tint = {1.0f, 0.0f, 0.0f, 0.5f};
    TileInstance turned{white, whole, 0.5f, 0.0f, 0.6f, 0.1f};
    turned.rotation = std::numbers::pi_v<float> / 2.0f;
    turned.layer = 1;
    turned.keepOrder = true;
    std::vector<TileBatch> batches = BuildTileBatches({tinted, turned});
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_FALSE(batches[1].culled);
    Call call([&] { DrawTileBatches(batches, 0.0f); });
    Graphics().AddDrawable(&call);
    Render();
    Graphics().RemoveDrawable(&call);
    const Rgba half = PixelAtWorld(-0.5f, 0.0f);
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_EQ(half[1], 0);
    EXPECT_EQ(half[2], 0);
    EXPECT_EQ(PixelAtWorld(0.5f, 0.25f), (Rgba{255, 255, 255, 255})); // the long side now runs up
    EXPECT_EQ(PixelAtWorld(0.7f, 0.0f), Black);
    DeleteTileBatches(batches);
}

// A 2 x 1 sheet: left texel opaque red, right texel green at half alpha.
class OpaqueTileTest : public BatchTest {
protected:
    Texture* HalfSeeThroughSheet()
    {
        const std::string sheetPath = folder.File("half.png");
        EXPECT_TRUE(WriteSolidImage(sheetPath, ImageLayout::Rgba32, {0, 255, 0, 128}, 2, 1));
        FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, sheetPath.c_str(), 0);
        RGBQUAD red{0, 0, 255, 255};
        FreeImage_SetPixelColor(bitmap, 0, 0, &red);
        FreeImage_Save(FIF_PNG, bitmap, sheetPath.c_str(), 0);
        FreeImage_Unload(bitmap);
        return Graphics().GetTexture(sheetPath);
    }
    void Draw(const std::vector<TileBatch>& batches)
    {
        Call call([&] { DrawTileBatches(batches, 0.0f); });
        Graphics().AddDrawable(&call);
        Render();
        Graphics().RemoveDrawable(&call);
    }
    static constexpr std::array<float, 8> WholeSheet{0, 1, 0, 0, 1, 0, 1, 1};
};

// Opaque tiles are those whose sampled texels all have alpha 255 and whose
// tint is opaque; they are drawn first, and the picture is what blending
// everything would give.
TEST_F(OpaqueTileTest, TilesOfOpaqueTexelsAndTintDrawWithoutBlendingFirst)
{
    Texture* sheet = HalfSeeThroughSheet();
    TileInstance solid{sheet, LeftHalf, -0.5f, 0.0f, 0.4f, 0.4f};
    TileInstance seeThrough{sheet, RightHalf, 0.0f, 0.0f, 0.4f, 0.4f};
    TileInstance faded = solid;
    faded.x = 0.5f;
    faded.tint[3] = 0.5f;
    // Reaching across both texels, the filter blends the see-through one in.
    TileInstance spanning{sheet, WholeSheet, 0.0f, 0.5f, 0.4f, 0.4f};
    std::vector<TileBatch> batches = BuildTileBatches({seeThrough, faded, solid, spanning});
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_TRUE(batches[0].opaque);
    EXPECT_EQ(batches[0].count, 1u);
    EXPECT_FALSE(batches[1].opaque);
    EXPECT_EQ(batches[1].count, 3u);
    Draw(batches);
    EXPECT_EQ(PixelAtWorld(-0.5f, 0.0f), (Rgba{255, 0, 0, 255}));
    EXPECT_PRED3(Near, PixelAtWorld(0.0f, 0.0f), (Rgba{0, 128, 0, 191}), 2);
    const Rgba fadedRed = PixelAtWorld(0.5f, 0.0f);
    EXPECT_NEAR(fadedRed[0], 128, 2);
    DeleteTileBatches(batches);
}

// A later layer's opaque tile that only partly covers an earlier layer's
// blended one of the same sheet must still be drawn after it.
TEST_F(OpaqueTileTest, LaterOpaqueTilesStayOverEarlierBlendedOnes)
{
    Texture* sheet = HalfSeeThroughSheet();
    TileInstance below{sheet, RightHalf, 0.0f, 0.0f, 0.4f, 0.4f};
    TileInstance above{sheet, LeftHalf, 0.2f, 0.0f, 0.4f, 0.4f};
    above.layer = 1;
    std::vector<TileBatch> batches = BuildTileBatches({below, above});
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_FALSE(batches[0].opaque);
    EXPECT_TRUE(batches[1].opaque);
    Draw(batches);
    EXPECT_EQ(PixelAtWorld(0.1f, 0.0f), (Rgba{255, 0, 0, 255})) << "the overlap shows the later layer";
    EXPECT_PRED3(Near, PixelAtWorld(-0.1f, 0.0f), (Rgba{0, 128, 0, 191}), 2);
    DeleteTileBatches(batches);

    // Blended layers over an opaque one share its batches' sheet.
    TileInstance ground = above;
    ground.layer = 0;
    TileInstance reeds = below;
    reeds.x = 0.2f;
    reeds.layer = 1;
    std::vector<TileBatch> shared = BuildTileBatches({ground, reeds});
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_TRUE(shared[0].opaque);
    Draw(shared);
    EXPECT_PRED3(Near, PixelAtWorld(0.2f, 0.0f), (Rgba{128, 128, 0, 191}), 2) << "the reeds over the ground";
    DeleteTileBatches(shared);
}

// A tile that an opaque, unturned tile of a later layer covers in full is not
// drawn; anything less than that cover is kept.
TEST_F(OpaqueTileTest, TilesHiddenByALaterOpaqueTileAreLeftOut)
{
    Texture* sheet = HalfSeeThroughSheet();
    const TileInstance cover{sheet, LeftHalf, 0.0f, 0.0f, 0.4f, 0.4f, 0.0f, {1, 1, 1, 1}, 2};
    struct Case {
        const char* what;
        TileInstance under;
        TileInstance over;
        uint32_t drawn;
    };
    const auto with = [](TileInstance tile, auto change) {
        change(tile);
        return tile;
    };
    const TileInstance under{sheet, RightHalf, 0.0f, 0.0f, 0.4f, 0.4f, 0.0f, {1, 1, 1, 1}, 1};
    const Case cases[] = {
        {"covered exactly", under, cover, 1},
        {"covered by a larger tile", with(under, [](TileInstance& t) { t.width = 0.3f; }), cover, 1},
        {"an opaque tile covered", with(under, [&](TileInstance& t) { t.texCoords = LeftHalf; }), cover, 1},
        {"wider than the cover", with(under, [](TileInstance& t) { t.width = 0.5f; }), cover, 2},
        {"moved off its centre", with(under, [](TileInstance& t) { t.x = 0.01f; }), cover, 2},
        {"the cover turned", under, with(cover, [](TileInstance& t) { t.rotation = 0.5f; }), 2},
        {"the cover faded", under, with(cover, [](TileInstance& t) { t.tint[3] = 0.9f; }), 2},
        {"the cover see-through", under, with(cover, [](TileInstance& t) { t.texCoords = RightHalf; }), 2},
        {"the cover in the same layer", under, with(cover, [](TileInstance& t) { t.layer = 1; }), 2},
        {"the cover below", under, with(cover, [](TileInstance& t) { t.layer = 0; }), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TileBatch> batches = BuildTileBatches({c.under, c.over});
        uint32_t drawn = 0;
        for (const TileBatch& batch : batches)
            drawn += batch.count;
        EXPECT_EQ(drawn, c.drawn);
        DeleteTileBatches(batches);
    }
}

} // namespace
} // namespace Tovel::Testing
