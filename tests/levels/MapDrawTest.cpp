/*
 * Renders a small tile map and reads single pixels back at world positions, so texture
 * coordinates, flips and drawing are checked together by what reaches the screen. The expected
 * colours stand in a table with one row per tile, and a second render after the maps are released
 * must be black where the first tile was.
 */
#include "levels/LevelFixture.h"

namespace Tovel::Testing {
namespace {

const Rgba Red{255, 0, 0, 255};
const Rgba Green{0, 255, 0, 255};
const Rgba Blue{0, 0, 255, 255};
const Rgba White{255, 255, 255, 255};

class MapDrawTest : public LevelScene {};

// Tile 0 of the sheet has a red, green, blue and white quadrant (top-left,
// top-right, bottom-left, bottom-right); the map shows it in five orientations.
TEST_F(MapDrawTest, FlippedTilesShowTheirQuadrantsTurned)
{
    const tld::Map& map = Load("flips.json", 5.0f);
    ASSERT_EQ(map.Batches().size(), 1u);
    EXPECT_EQ(map.Batches()[0].count, 5u);
    Render();
    struct Case {
        const char* orientation;
        float x;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {"as drawn", -1.0f, Red, Green, Blue, White}, {"horizontal", -0.5f, Green, Red, White, Blue},
        {"vertical", 0.0f, Blue, White, Red, Green},  {"diagonal", 0.5f, Red, Blue, Green, White},
        {"all three", 1.0f, White, Green, Blue, Red},
    };
    // A quarter of the 0.5 wide tile, so a sample lands in the middle of a quadrant, away from
    // blended edges: the top-left of the tile at -0.5 is read at (-0.625, 0.125).
    const float q = 0.125f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_TRUE(Near(PixelAtWorld(c.x - q, q), c.topLeft, 8)) << PixelAtWorld(c.x - q, q);
        EXPECT_TRUE(Near(PixelAtWorld(c.x + q, q), c.topRight, 8)) << PixelAtWorld(c.x + q, q);
        EXPECT_TRUE(Near(PixelAtWorld(c.x - q, -q), c.bottomLeft, 8)) << PixelAtWorld(c.x - q, -q);
        EXPECT_TRUE(Near(PixelAtWorld(c.x + q, -q), c.bottomRight, 8)) << PixelAtWorld(c.x + q, -q);
    }
    ReleaseMaps();
    Render();
    EXPECT_TRUE(Near(PixelAtWorld(-1.0f - q, q), Rgba{0, 0, 0, 255})) << "nothing drawn once the map is gone";
}

} // namespace
} // namespace Tovel::Testing
