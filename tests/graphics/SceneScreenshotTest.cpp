/*
 * Draws one fixed scene and compares it pixel by pixel with a PNG kept in the test data. The
 * fixture's entities own the sprites, while the ground and the leaves are local drawables that
 * call the batch functions when the frame is drawn. Once Render has kept the pixels, the scene is
 * taken down, and only then does the test compare. With TOVEL_UPDATE_REFERENCES set it writes the
 * reference instead and skips the comparison.
 */
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/InstanceBatch.h"
#include "graphics/Sprite.h"
#include "graphics/TileBatch.h"

#include <FreeImage.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace Tovel::Testing {
namespace {

const std::string ReferencePath = std::string(TOVEL_TEST_DATA) + "/graphics/reference_scene.png";

// Runs a function as a drawable. The draw set is given its address, so it has to be removed from
// the set before it, or anything its function captured, goes away.
struct Call : IDrawable {
    Call(std::function<void()> draw, float depth) : IDrawable(depth), draw(std::move(draw)) {}
    void Draw() override { draw(); }
    std::function<void()> draw;
};

// Expects width x height x 4 bytes with the bottom row first. FreeImage scanlines also run
// bottom-up, so row y goes to scanline y without a flip.
bool SavePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            row[x * 4 + FI_RGBA_RED] = p[0];
            row[x * 4 + FI_RGBA_GREEN] = p[1];
            row[x * 4 + FI_RGBA_BLUE] = p[2];
            // Blending can leave an alpha below 255 in the framebuffer; the file is kept opaque.
            row[x * 4 + FI_RGBA_ALPHA] = 255;
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0) == TRUE;
    FreeImage_Unload(bitmap);
    return saved;
}

// A small scene with everything the renderer draws: a tile strip, sprites at
// several depths, a rotated and a translucent sprite, an instanced batch.
class SceneScreenshotTest : public GraphicsTest {
protected:
    // The returned reference stays valid when the vector grows, because the vector moves pointers
    // and not the entities themselves.
    Entity& Place(const char* image, float depth, Vector2D at, Vector2D scale, float rotation = 0.0f)
    {
        auto entity = std::make_unique<Entity>(image);
        auto* transform = new Transform(at, "defaultTransformName", rotation);
        transform->_scale = scale;
        entity->AddComponent(transform);
        entity->AddComponent(new Sprite(std::string("Assets/Art/") + image, depth));
        entities.push_back(std::move(entity));
        return *entities.back();
    }

    std::vector<std::unique_ptr<Entity>> entities;
};

TEST_F(SceneScreenshotTest, MatchesTheReference)
{
    glClearColor(0.15f, 0.1f, 0.2f, 1.0f);
    CameraView.x = 0.2f;
    // Off centre and wider than the default 2 units, so that errors in camera position or zoom
    // change the picture too.
    CameraView.extentX = CameraView.extentY = 2.5f;

    // Ground: a strip of tiles from two sheets, behind everything.
    Texture* checks = Graphics().GetTexture("Assets/Art/default.png");
    Texture* slimeSheet = Graphics().GetTexture("Assets/Art/Characters/Slime/slime.png");
    std::vector<TileInstance> tiles;
    for (int i = 0; i < 12; ++i) {
        const float x = -2.2f + 0.4f * static_cast<float>(i);
        // Left and right halves of the check sheet alternate.
        const float u0 = (i % 2) * 0.5f, u1 = u0 + 0.5f;
        // The step of 0.4 equals the tile width, so the tiles meet without gaps from x = -2.2 to
        // 2.2. Texture corners run top-left, bottom-left, bottom-right, top-right.
        tiles.push_back({checks, {u0, 1, u0, 0, u1, 0, u1, 1}, x, -0.9f, 0.4f, 0.4f});
    }
    tiles.push_back({slimeSheet, {0, 1, 0, 0, 1, 0, 1, 1}, 1.6f, 0.8f, 0.3f, 0.3f});
    std::vector<TileBatch> batches = BuildTileBatches(tiles);
    Call ground([&] { DrawTileBatches(batches, 20.0f); }, 20.0f);
    Graphics().AddDrawable(&ground);

    Place("Characters/Slime/slime.png", 15.0f, {0.0f, -0.3f}, {0.8f, 0.8f});
    Place("Characters/Slime/slime.png", 16.0f, {-1.0f, -0.5f}, {0.4f, 0.4f});
    Place("VFX/leaf_cursor_32w.png", 1.0f, {0.9f, 0.2f}, {0.5f, 0.5f}, 0.6f);
    // Off in the distance beyond the clip range: never seen.
    Place("Characters/Slime/slime.png", 40.0f, {0.2f, 0.6f}, {1.0f, 1.0f});

    // Leaves in an arc, each tinted along the palette's gold to glow.
    constexpr uint32_t leaves = 9;
    std::vector<float> matrices, tints;
    for (uint32_t i = 0; i < leaves; ++i) {
        // From 0.4 to 2.7 radians; the middle leaf, i = 4, gets 0.4 + 2.3 x 4 / 8 = 1.55.
        const float angle = 0.4f + 2.3f * static_cast<float>(i) / (leaves - 1);
        const float c = std::cos(angle), s = std::sin(angle), size = 0.18f;
        // Column-major, as OpenGL reads it: rotation and scale in the first two columns, the
        // position in the last four values.
        matrices.insert(matrices.end(), {c * size, -s * size, 0, 0, s * size, c * size, 0, 0, 0, 0, 1, 0,
                                         0.2f + 1.1f * std::cos(angle), 0.1f + 0.7f * std::sin(angle), 0, 1});
        const float t = static_cast<float>(i) / (leaves - 1);
        tints.insert(tints.end(), {1.0f, 0.84f + 0.11f * t, 0.37f + 0.32f * t, 0.6f + 0.4f * t});
    }
    const Texture* leaf = Graphics().GetTexture("Assets/Art/VFX/leaf_cursor_32w.png");
    Call sparkles([&] { DrawInstanceBatch({matrices.data(), tints.data(), leaf, leaves}); }, 2.0f);
    Graphics().AddDrawable(&sparkles);

    Render();
    // The checks below can leave the test early, so the teardown comes before them. The drawables
    // leave the set before the batches they draw are deleted.
    Graphics().RemoveDrawable(&ground);
    Graphics().RemoveDrawable(&sparkles);
    entities.clear();
    DeleteTileBatches(batches);

    if (std::getenv("TOVEL_UPDATE_REFERENCES")) {
        std::filesystem::create_directories(std::filesystem::path(ReferencePath).parent_path());
        ASSERT_TRUE(SavePng(ReferencePath, pixels, width, height));
        // Ends the test here: comparing a frame with the file just made from it would prove
        // nothing.
        GTEST_SKIP() << "wrote " << ReferencePath;
    }

    FIBITMAP* reference = FreeImage_Load(FIF_PNG, ReferencePath.c_str(), 0);
    ASSERT_NE(reference, nullptr) << "no reference at " << ReferencePath;
    // The loop below reads the reference with this render's width and height, so a smaller picture
    // would be read past its end.
    if (static_cast<int>(FreeImage_GetWidth(reference)) != width ||
        static_cast<int>(FreeImage_GetHeight(reference)) != height) {
        FreeImage_Unload(reference);
        FAIL() << "the reference is for the 1280 x 720 test screen, this one is " << width << " x " << height;
    }
    FIBITMAP* reference32 = FreeImage_ConvertTo32Bits(reference);
    FreeImage_Unload(reference);
    long differing = 0;
    double totalDifference = 0.0;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(reference32, y);
        for (int x = 0; x < width; ++x) {
            const Rgba expected{row[x * 4 + FI_RGBA_RED], row[x * 4 + FI_RGBA_GREEN], row[x * 4 + FI_RGBA_BLUE], 255};
            Rgba seen = PixelAt(x, y);
            seen[3] = 255;
            int worst = 0;
            for (int channel = 0; channel < 3; ++channel) {
                const int difference = std::abs(seen[channel] - expected[channel]);
                worst = std::max(worst, difference);
                totalDifference += difference;
            }
            // Counts a pixel once, by its worst channel: a difference of 24 is tolerated, 25 is
            // not.
            differing += worst > 24;
        }
    }
    FreeImage_Unload(reference32);
    const double pixelsTotal = static_cast<double>(width) * height;
    // Catches what the count misses: a frame one level off in every channel has no differing pixel
    // but a mean of 1.0.
    const double meanDifference = totalDifference / (pixelsTotal * 3);
    // A count, not a share: one small sprite missing is a few hundred pixels.
    const bool matches = differing <= 30 && meanDifference < 0.5;
    if (!matches) {
        const std::string actual = (std::filesystem::temp_directory_path() / "tovel_scene_actual.png").string();
        SavePng(actual, pixels, width, height);
        ADD_FAILURE() << differing << " pixels differ, mean difference " << meanDifference << "; this render is in "
                      << actual;
    }
}

} // namespace
} // namespace Tovel::Testing
