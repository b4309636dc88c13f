/*
 * Loads small map files and checks what the loader makes of them: tile positions and texture
 * corners, tile sets, collider and object entities, and the trace lines for bad input. A test
 * calls Load, which keeps the map alive until the case ends or ReleaseMaps is called, and compares
 * the map's lists by index, so the order of tiles and colliders is part of what is checked.
 * Collider entities belong to the scene and not to the map: Unload ends them while the map object
 * lives on.
 */
#include "levels/LevelFixture.h"

#include "entities/EntityManager.h"
#include "levels/TileData.h"
#include "physics/BoxCol.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace Tovel::Testing {
namespace {

using ::testing::HasSubstr;

constexpr float Tile = 0.5f; // 100 map pixels
// Tiles are drawn slightly larger than their cell but still centred on it, so positions are
// expected in steps of Tile and sizes as Drawn.
constexpr float Drawn = Tile * tld::Map::TileOverlap;

struct Placed {
    float x;
    float y;
};

// Stops at the end of the tile list, so a map with too few tiles gives a shorter result. The size
// check in ExpectCentres then reports it, and nothing is read out of range.
std::vector<Placed> Centres(const tld::Map& map, size_t first, size_t count)
{
    std::vector<Placed> centres;
    for (size_t i = first; i < first + count && i < map.Tiles().size(); ++i)
        centres.push_back({map.Tiles()[i].x, map.Tiles()[i].y});
    return centres;
}

void ExpectCentres(const std::vector<Placed>& actual, const std::vector<Placed>& expected)
{
    // A failed ASSERT leaves only this helper. It protects the indexing below, while the calling
    // test goes on with its next statement.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(actual[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(actual[i].y, expected[i].y);
    }
}

struct ColliderShape {
    std::string name;
    float x;
    float y;
    float width;
    float height;
};

// A missing component gives NAN, which equals nothing and is near nothing, so the comparison fails
// with a message where following a null pointer would crash. The entity itself must not be null.
ColliderShape ShapeOf(const Entity* entity)
{
    const auto* box = entity->Get<BoxCol>(ColliderType);
    const auto* place = entity->Get<Transform>(TransformType);
    return {entity->_name, place ? place->_translation._x : NAN, place ? place->_translation._y : NAN,
            box ? box->_width : NAN, box ? box->_height : NAN};
}

// Expected shapes are given against the tile's exact corner; colliders are
// placed from the corner of the slightly enlarged drawn tile.
void ExpectColliders(const tld::Map& map, const std::vector<ColliderShape>& expected)
{
    // Half of the extra size of a drawn tile. Its top-left corner lies this much further left and
    // up, hence the minus for x and the plus for y below; the collider's width and height stay
    // those of the exact tile.
    const float enlarged = (Drawn - Tile) / 2;
    ASSERT_EQ(map.ColliderEntities().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name + " #" + std::to_string(i));
        const ColliderShape actual = ShapeOf(map.ColliderEntities()[i]);
        EXPECT_EQ(actual.name, expected[i].name);
        EXPECT_NEAR(actual.x, expected[i].x - enlarged, 1e-6);
        EXPECT_NEAR(actual.y, expected[i].y + enlarged, 1e-6);
        EXPECT_NEAR(actual.width, expected[i].width, 1e-6);
        EXPECT_NEAR(actual.height, expected[i].height, 1e-6);
    }
}

using Corners = std::array<float, 8>;

// Eight floats are four (u, v) pairs in the order top-left, bottom-left, bottom-right, top-right.
// The flip test relies on the same order.
void ExpectCorners(const Corners& actual, const Corners& expected)
{
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "coordinate " << i;
}

// The corners of tile k of a columns x rows sheet without margin or spacing.
Corners SheetCorners(int k, int columns, int rows, float width, float height)
{
    // The edges are drawn in by half a pixel so that sampling does not pick up the neighbouring
    // tile. Tile 5 of a 4 x 2 sheet of 400 x 200 pixels is column 1, row 1: u runs from 0.25 +
    // 0.00125 = 0.25125 to 0.5 - 0.00125 = 0.49875.
    const float u0 = static_cast<float>(k % columns) / columns + 0.5f / width;
    const float u1 = static_cast<float>(k % columns + 1) / columns - 0.5f / width;
    const int row = k / columns;
    // Sheet rows count downwards and v upwards, hence the 1 minus. For the same tile 5, top is 1 -
    // (0.5 + 0.0025) = 0.4975 and bottom is 1 - (1 - 0.0025) = 0.0025.
    const float top = 1.0f - (static_cast<float>(row) / rows + 0.5f / height);
    const float bottom = 1.0f - (static_cast<float>(row + 1) / rows - 0.5f / height);
    return {u0, top, u0, bottom, u1, bottom, u1, top};
}

// The map's own collider entities, filed or kept by the factory.
class MapTest : public LevelScene {};

TEST_F(MapTest, TileCentresOfEvenAndOddLayersGroupsIncluded)
{
    // A layer is centred on the origin. With 4 columns the origin falls between columns 1 and 2,
    // so the centres are at -1.5, -0.5, 0.5 and 1.5 tiles; with 3 columns the middle one is at 0.
    const tld::Map& map = Load("grid.json");
    ASSERT_EQ(map.Tiles().size(), 10u);
    // The 4 x 2 layer, then the 3 x 3 layer inside the group (one tile in its
    // middle), then a second 4 x 2 layer; the image layer draws nothing.
    ExpectCentres(Centres(map, 0, 8), {{-1.5f * Tile, 0.5f * Tile},
                                       {-0.5f * Tile, 0.5f * Tile},
                                       {0.5f * Tile, 0.5f * Tile},
                                       {1.5f * Tile, 0.5f * Tile},
                                       {-1.5f * Tile, -0.5f * Tile},
                                       {-0.5f * Tile, -0.5f * Tile},
                                       {0.5f * Tile, -0.5f * Tile},
                                       {1.5f * Tile, -0.5f * Tile}});
    ExpectCentres(Centres(map, 8, 2), {{0.0f, 0.0f}, {-1.5f * Tile, 0.5f * Tile}});
    for (const TileInstance& tile : map.Tiles()) {
        EXPECT_FLOAT_EQ(tile.width, Drawn);
        EXPECT_FLOAT_EQ(tile.height, Drawn);
    }
    EXPECT_EQ(map.Width(), 4);
    EXPECT_EQ(map.TileWidth(), 100);
    // The group counts as one of the four top-level layers and holds its child in its own list,
    // while the tiles of both levels go into one flat list in layer order.
    ASSERT_EQ(map.Layers().size(), 4u);
    EXPECT_EQ(map.Layers()[1].layers.size(), 1u);
}

TEST_F(MapTest, ThreeByThreeLayerIsCentredOnItsMiddleTile)
{
    const tld::Map& map = Load("grid.json");
    const tld::Layer& three = map.Layers()[1].layers[0];
    ASSERT_EQ(three.width, 3);
    // Index 8 is the first tile after the eight of the 4 x 2 layer, which makes it the only tile
    // of the group's layer.
    EXPECT_FLOAT_EQ(map.Tiles()[8].x, 0.0f);
    EXPECT_FLOAT_EQ(map.Tiles()[8].y, 0.0f);
}

TEST_F(MapTest, OffsetsCountInPixelsAndALayersXAndYAreNotOffsets)
{
    // "offsetx" 5 then "x" 1, "y" 2 then "offsety" -1: 5 pixels right, 1 up.
    const tld::Map& map = Load("offsets.json");
    // With 100 pixels to 0.5 units a pixel is 0.005, so the tile is expected at (-0.25 + 0.025,
    // 0.25 + 0.005) = (-0.225, 0.255). Map y counts downwards, so an offset of -1 moves the tile
    // up.
    constexpr float pixel = tld::Map::Scale;
    ExpectCentres(Centres(map, 0, 1), {{-0.5f * Tile + 5 * pixel, 0.5f * Tile + pixel}});
}

TEST_F(MapTest, TextureCoordinatesFollowTheSheet)
{
    const tld::Map& map = Load("grid.json");
    ASSERT_EQ(map.TileSets().size(), 1u);
    const tld::TileSet& set = map.TileSets()[0];
    ASSERT_NE(set.texture, nullptr);
    EXPECT_EQ(set.texture->width, 400);
    ASSERT_EQ(set.records.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        ExpectCorners(set.records[k].texCoords, SheetCorners(k, 4, 2, 400.0f, 200.0f));
        // The first layer shows the sheet's eight tiles in order and unflipped, so placed tile k
        // must carry the corners of record k exactly, with no tolerance.
        EXPECT_EQ(map.Tiles()[k].texCoords, set.records[k].texCoords);
    }
}

TEST_F(MapTest, MarginAndSpacingMoveTheCoordinatesOntoTheTiles)
{
    const tld::Map& map = Load("spaced.json");
    const tld::TileSet& set = map.TileSets()[0];
    ASSERT_EQ(set.records.size(), 2u);
    const float w = 210.0f; // 3 + 100 + 4 + 100 + 3
    const float h = 106.0f; // 3 + 100 + 3
    // The first tile covers pixels 3 to 103, drawn in by half a pixel to 3.5 and 102.5. The second
    // starts after margin, tile and spacing at 3 + 100 + 4 = 107, which gives 107.5 and 206.5.
    // Both lie in the one row, so they share top and bottom.
    const float top = 1.0f - 3.5f / h;
    const float bottom = 1.0f - 102.5f / h;
    ExpectCorners(set.records[0].texCoords, {3.5f / w, top, 3.5f / w, bottom, 102.5f / w, bottom, 102.5f / w, top});
    ExpectCorners(set.records[1].texCoords, {107.5f / w, top, 107.5f / w, bottom, 206.5f / w, bottom, 206.5f / w, top});
}

TEST_F(MapTest, EachTileBelongsToTheSetWithTheGreatestFirstGidNotAboveIt)
{
    const tld::Map& map = Load("two_sets.json");
    ASSERT_EQ(map.TileSets().size(), 2u);
    const tld::TileSet& grid = map.TileSets()[0];
    const tld::TileSet& props = map.TileSets()[1];
    ASSERT_EQ(map.Tiles().size(), 3u);
    // 100 is the first set's last tile (local 99); 101 and 102 the second's first two.
    EXPECT_EQ(map.Tiles()[0].texture, grid.texture);
    // Local tile 99 is column 9, row 9 of 10 pixel tiles: u from 0.905 to 0.995 and v from 0.095
    // down to 0.005. Taking the id 100 without subtracting the first gid would point below the
    // sheet.
    ExpectCorners(map.Tiles()[0].texCoords, SheetCorners(99, 10, 10, 100.0f, 100.0f));
    EXPECT_EQ(map.Tiles()[1].texture, props.texture);
    ExpectCorners(map.Tiles()[1].texCoords, SheetCorners(0, 2, 1, 200.0f, 100.0f));
    ExpectCorners(map.Tiles()[2].texCoords, SheetCorners(1, 2, 1, 200.0f, 100.0f));
    // Without this the two texture comparisons above would prove nothing, since they would also
    // hold if both sets had the same texture or none.
    EXPECT_NE(grid.texture, props.texture);
}

TEST_F(MapTest, ExternalTileSetKeepsTheMapsFirstGidAndFindsItsImageBesideItself)
{
    const tld::Map& map = Load("two_sets.json");
    const tld::TileSet& props = map.TileSets()[1];
    // Tiled keeps the first gid in the map and not in the external file, so it has to survive the
    // reading of the other fields from there.
    EXPECT_EQ(props.file.firstgid, 101);
    EXPECT_EQ(props.file.columns, 2);
    EXPECT_EQ(props.file.tilecount, 2);
    EXPECT_EQ(props.imagePath, LevelData("images/props.png"));
    ASSERT_NE(props.texture, nullptr);
    EXPECT_EQ(props.texture->width, 200);
    // The external set's collision rectangle on its tile 1 (map tile 102, index 2).
    ExpectColliders(map, {{"AABB Tile Collider 2", 1.0f * Tile, 0.0f, Tile, Tile}});
}

TEST_F(MapTest, CollisionRectanglesBecomeColliderEntities)
{
    // The manager may already list bodies that do not come from the map, so the test counts the
    // increase.
    const size_t stationaryBefore = CollisionManager::Get().Stationary().size();
    // Expected centres follow from the tile centre and the rectangle. Tile 0 is centred at (-1.5,
    // 0.5) tiles; its lower half is 0.5 high and so centred at y 0.5 - 0.25 = 0.25. Tile 1 has
    // strips 0.2 high at its top and bottom edges, centred at 0.9 and 0.1. The number in a name is
    // the cell's index in its own layer, so the middle of the 3 x 3 layer is 4.
    const tld::Map& map = Load("grid.json");
    // Tile 0: a rectangle over its lower half and a polygon (ignored). Tile 1:
    // two rectangles, so two entities of one name. Tile 2: the later of its
    // two entries holds. The group's tile and the second layer's tile at
    // index 0 repeat names too.
    ExpectColliders(map, {
                             {"AABB Tile Collider 0", -1.5f * Tile, 0.25f * Tile, Tile, 0.5f * Tile},
                             {"AABB Tile Collider 1", -0.5f * Tile, 0.9f * Tile, Tile, 0.2f * Tile},
                             {"AABB Tile Collider 1", -0.5f * Tile, 0.1f * Tile, Tile, 0.2f * Tile},
                             {"AABB Tile Collider 2", 0.25f * Tile, 0.5f * Tile, 0.5f * Tile, Tile},
                             {"AABB Tile Collider 4", 0.0f, -0.25f * Tile, Tile, 0.5f * Tile},
                             {"AABB Tile Collider 0", -1.5f * Tile, 0.25f * Tile, Tile, 0.5f * Tile},
                         });
    // Every collider is registered, the repeated names included.
    EXPECT_EQ(CollisionManager::Get().Stationary().size(), stationaryBefore + 6);
    // The components have the same default names on all colliders; only the entity's name carries
    // the cell index.
    for (const Entity* entity : map.ColliderEntities()) {
        const auto* box = entity->Get<BoxCol>(ColliderType);
        EXPECT_EQ(box->_category, ColliderCategory::Stationary);
        EXPECT_FALSE(box->_resizable);
        EXPECT_EQ(box->GetName(), "Default Box Collider");
        EXPECT_EQ(entity->Get<Transform>(TransformType)->GetName(), "defaultTransformName");
    }
}

TEST_F(MapTest, RepeatedColliderNamesAreKeptByTheFactoryAndReleasedWithTheScene)
{
    EntityManager& entities = EntityManager::Get();
    const int before = entities.Count();
    const tld::Map& map = Load("grid.json");
    // Four names are filed; the two repeats stay with the factory.
    EXPECT_EQ(entities.Count(), before + 4);
    EXPECT_EQ(Factory().StrayCount(), 2u);
    // The first entity of a name is the one filed: of the two at indices 1 and 2, Find gives the
    // one at 1.
    EXPECT_EQ(entities.Find("AABB Tile Collider 1"), map.ColliderEntities()[1]);
    // The unload must also release the strays, which the manager does not count. The map still
    // exists here, but its collider list must not be followed any more.
    Unload();
    EXPECT_EQ(entities.Count(), before);
    EXPECT_EQ(Factory().StrayCount(), 0u);
    EXPECT_TRUE(CollisionManager::Get().Stationary().empty());
}

TEST_F(MapTest, EveryDataEncodingGivesTheSameTiles)
{
    const tld::Map& map = Load("encodings.json");
    ASSERT_EQ(map.Layers().size(), 4u);
    // Flip bits stay in the layer's raw data, in the high bits above the tile id, and 0 marks an
    // empty cell.
    const std::vector<uint32_t> ids = {
        1, 2, 0, 4, 5 | tld::FlipHorizontalBit, 0, 7 | tld::FlipVerticalBit | tld::FlipDiagonalBit, 8};
    for (const tld::Layer& layer : map.Layers()) {
        SCOPED_TRACE(layer.name);
        EXPECT_EQ(layer.data, ids);
    }
    // Six of the eight cells hold a tile, so four layers give 24, and layer n starts at index 6n.
    // Tile 3 of layer 2 is index 15 and is compared with index 3.
    ASSERT_EQ(map.Tiles().size(), 24u);
    for (size_t tile = 0; tile < 6; ++tile)
        for (size_t layer = 1; layer < 4; ++layer) {
            EXPECT_EQ(map.Tiles()[layer * 6 + tile].texCoords, map.Tiles()[tile].texCoords);
            EXPECT_EQ(map.Tiles()[layer * 6 + tile].x, map.Tiles()[tile].x);
            EXPECT_EQ(map.Tiles()[layer * 6 + tile].y, map.Tiles()[tile].y);
        }
}

TEST_F(MapTest, FlipsTurnTheImageAndTheCollisionRectangle)
{
    const tld::Map& map = Load("flips.json");
    ASSERT_EQ(map.Tiles().size(), 5u);
    // Corners top-left, bottom-left, bottom-right, top-right of tile 0 as
    // pairs a, b, c, d.
    const Corners plain = map.TileSets()[0].records[0].texCoords;
    // The arguments say which plain corner each corner of the placed tile shows. Corner n sits at
    // plain[2n] and plain[2n + 1], so corners(3, 2, 1, 0) puts the plain top-right, floats 6 and
    // 7, at the top-left.
    const auto corners = [&](int tl, int bl, int br, int tr) {
        return Corners{plain[2 * tl], plain[2 * tl + 1], plain[2 * bl], plain[2 * bl + 1],
                       plain[2 * br], plain[2 * br + 1], plain[2 * tr], plain[2 * tr + 1]};
    };
    ExpectCorners(map.Tiles()[0].texCoords, corners(0, 1, 2, 3));
    ExpectCorners(map.Tiles()[1].texCoords, corners(3, 2, 1, 0)); // horizontal: left and right swap
    ExpectCorners(map.Tiles()[2].texCoords, corners(1, 0, 3, 2)); // vertical: top and bottom swap
    ExpectCorners(map.Tiles()[3].texCoords, corners(0, 3, 2, 1)); // diagonal: bottom-left and top-right swap
    ExpectCorners(map.Tiles()[4].texCoords, corners(2, 1, 0, 3)); // all three: the other diagonal
    // The rectangle covers the left half of the tile's top quarter (50 x 25 pixels).
    const float q = Tile / 4;
    // Relative to its tile centre the plain rectangle is at (-q, 1.5q) and measures 2q x q. A
    // horizontal flip negates x and a vertical one y. The diagonal flip maps (x, y) to (-y, -x),
    // giving (-1.5q, q), and swaps width and height; all three together map it to (y, x), giving
    // (1.5q, -q). The five tiles are centred at -2 to 2 tiles.
    ExpectColliders(map, {
                             {"AABB Tile Collider 0", -2 * Tile - q, 1.5f * q, 2 * q, q},
                             {"AABB Tile Collider 1", -Tile + q, 1.5f * q, 2 * q, q},
                             {"AABB Tile Collider 2", -q, -1.5f * q, 2 * q, q},
                             {"AABB Tile Collider 3", Tile - 1.5f * q, q, q, 2 * q},
                             {"AABB Tile Collider 4", 2 * Tile + 1.5f * q, -q, q, 2 * q},
                         });
}

TEST_F(MapTest, TemplatedObjectsAreMovedToTheirTiledCentreUnlessTheyKeepTheirPosition)
{
    // The log has to exist before the map is loaded, because the objects are moved during loading.
    EventLog moves({onMove});
    const tld::Map& map = Load("templates.json");
    // Rock, kept rock, moved rock, the checkpoint beside a member that is not
    // an object, and a rock whose size comes from its template.
    ASSERT_EQ(map.ObjectEntities().size(), 5u);
    // An object's y is its bottom edge, so half the height is added to reach the centre. The first
    // rock's centre is 150 pixels from the map's left edge and 250 from its top: x = 150 * 0.005 -
    // 2.5 = -1.75 and y = 2.5 - 250 * 0.005 = 1.25.
    const auto at = [&](size_t i) { return map.ObjectEntities()[i]->Get<Transform>(TransformType)->_translation; };
    // The map is 10 x 10 tiles of 0.5: x = x * s - 2.5 + w * s / 2, y = h * s / 2 - (y * s - 2.5).
    EXPECT_EQ(at(0), (Vector2D{-1.75f, 1.25f}));
    EXPECT_EQ(at(1), (Vector2D{7.0f, 8.0f}));
    EXPECT_EQ(at(2), (Vector2D{-1.25f, 1.75f}));
    // rfind from position 0 tests only the start of the name, which leaves open what follows the
    // prefix.
    EXPECT_EQ(map.ObjectEntities()[3]->_name.rfind("Checkpoint", 0), 0u);
    EXPECT_EQ(at(3), (Vector2D{-0.75f, 2.25f}));
    EXPECT_EQ(at(4), (Vector2D{2.25f, -2.25f}));
    EXPECT_EQ(map.ObjectEntities()[1]->_name.rfind("Kept", 0), 0u);
    // Index 1 is left out because the kept rock is not moved. For the others a move event must
    // have been sent, so that listeners learn of the new position.
    for (size_t i : {0u, 2u, 3u, 4u})
        EXPECT_NE(std::find(moves.data.begin(), moves.data.end(), map.ObjectEntities()[i]), moves.data.end()) << i;
}

TEST_F(MapTest, ProblemsAreSkippedWithOneTraceLineEach)
{
    // The capture encloses only the load, so the line count below covers the loader's output and
    // nothing from the fixture.
    testing::internal::CaptureStdout();
    const tld::Map& map = Load("templates.json");
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_THAT(trace, HasSubstr("Broken_Member.json: member \"Rock\" is not an object; skipped"));
    EXPECT_THAT(trace, HasSubstr("template \"../outside.json\" lies outside the asset folders; not read"));
    EXPECT_THAT(trace, HasSubstr("Missing.json: cannot be read"));
    // Three substrings and three lines together mean one line per problem and no further output.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 3) << trace;
    EXPECT_EQ(map.ObjectEntities().size(), 5u);
}

TEST_F(MapTest, MalformedMapLoadsWhatIsSound)
{
    testing::internal::CaptureStdout();
    const tld::Map& map = Load("malformed.json");
    const std::string trace = testing::internal::GetCapturedStdout();
    // Three cells of "short", the known tile of "beyond", the id of "not ids".
    EXPECT_EQ(map.Tiles().size(), 5u);
    EXPECT_EQ(map.TileSets().size(), 3u); // the number entry is no tile set
    // Only part of each line is given, and the order of the lines is free. A new defect in
    // malformed.json needs an entry here, since the number of lines is compared with the size of
    // this list.
    const char* problems[] = {
        "\"tilewidth\" is not a number; treated as missing",
        "\"tilesets\" holds something that is not an object; skipped",
        "\"layers\" holds something that is not an object; skipped",
        "\"objects\" holds something that is not an object; skipped",
        "\"template\" is not a string; treated as missing",
        "layer \"broken base64\": \"data\" cannot be decoded (broken base64 text); layer left empty",
        "layer \"not ids\": \"data\" holds entries that are not tile ids; they are left empty",
        "\"width\" is not a number; treated as missing",
        "\"offsetx\" is not a number; treated as missing",
        "layer \"short\" has 3 cells in \"data\" for 4 x 2; only the cells inside the layer are used",
        "layer \"beyond\": 1 tile ids have no tile in their tile set; skipped",
        "layer \"no width\" has tiles but no width or height; skipped",
        "layer \"wrong types\" has tiles but no width or height; skipped",
        "tile set \"../outside.json\" lies outside the asset folders; not read",
        "tile set image \"../../secret.png\" lies outside the asset folders; not loaded",
    };
    for (const char* problem : problems)
        EXPECT_THAT(trace, HasSubstr(problem));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), std::size(problems)) << trace;
}

TEST_F(MapTest, MissingFileGivesAnEmptyMap)
{
    testing::internal::CaptureStdout();
    // Load still returns a valid map object when the file is missing; the failure shows only in
    // the empty lists and the trace.
    const tld::Map& map = Load("no_such_map.json");
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(map.Tiles().empty());
    EXPECT_TRUE(map.TileSets().empty());
    EXPECT_TRUE(map.Layers().empty());
    EXPECT_THAT(trace, HasSubstr("no_such_map.json: cannot be read, or is empty"));
}

TEST_F(MapTest, EntersTheDrawSetAndLeavesItWhenDestroyed)
{
    // A reference to the system's own set, so the check after the release sees the change.
    const auto& drawables = GraphicsSystem::Get().Drawables();
    const tld::Map& map = Load("grid.json", 18.0f);
    // The set holds non-const pointers, so the cast is needed for the lookup; the map is not
    // modified.
    EXPECT_TRUE(drawables.contains(const_cast<tld::Map*>(&map)));
    EXPECT_FLOAT_EQ(map.depth, 18.0f);
    // Taken while the map exists. Afterwards it serves only for comparing addresses and is never
    // followed.
    const IDrawable* address = &map;
    ReleaseMaps();
    EXPECT_TRUE(std::none_of(drawables.begin(), drawables.end(), [&](const IDrawable* d) { return d == address; }));
}

// What the Tiled editor itself wrote (editor_tiled.json, exported from
// editor.tmx with base64 + zlib data) loads as our own editor.json does.
TEST_F(MapTest, MapWrittenByTheTiledEditorGivesTheSameTilesAndColliders)
{
    const tld::Map& ours = Load("editor.json");
    // Shapes are copied out as plain values because the entities end with the unload below.
    const std::vector<ColliderShape> ourColliders = [&] {
        std::vector<ColliderShape> shapes;
        for (const Entity* entity : ours.ColliderEntities())
            shapes.push_back(ShapeOf(entity));
        return shapes;
    }();
    const Vector2D ourRock = ours.ObjectEntities().at(0)->Get<Transform>(TransformType)->_translation;
    // A copy and not a reference, since the map that owns the list is destroyed before the
    // comparison.
    const std::vector<TileInstance> ourTiles = ours.Tiles();
    ASSERT_EQ(ourTiles.size(), 10u);
    ASSERT_FALSE(ourColliders.empty());
    // The same order as when a level is left: first the scene, then the maps. With the first map's
    // colliders still filed, the second map's equal names would all become strays. The reference
    // ours is invalid from here on.
    Unload();
    ReleaseMaps();

    const tld::Map& tiled = Load("editor_tiled.json");
    ASSERT_EQ(tiled.Tiles().size(), ourTiles.size());
    for (size_t i = 0; i < ourTiles.size(); ++i) {
        SCOPED_TRACE(i);
        const TileInstance& a = tiled.Tiles()[i];
        const TileInstance& b = ourTiles[i];
        // Compares pointers, so it holds only if the cache keeps the sheet after the first map is
        // gone.
        EXPECT_EQ(a.texture, b.texture) << "the texture cache gives both maps the same sheet";
        EXPECT_EQ(a.texCoords, b.texCoords);
        // Exact equality is intended here and below: equal map data has to go through the same
        // arithmetic, so even a rounding difference would mean that the files were read
        // differently.
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.width, b.width);
    }
    ASSERT_EQ(tiled.ColliderEntities().size(), ourColliders.size());
    for (size_t i = 0; i < ourColliders.size(); ++i) {
        const ColliderShape shape = ShapeOf(tiled.ColliderEntities()[i]);
        EXPECT_EQ(shape.name, ourColliders[i].name);
        EXPECT_EQ(shape.x, ourColliders[i].x);
        EXPECT_EQ(shape.y, ourColliders[i].y);
        EXPECT_EQ(shape.width, ourColliders[i].width);
        EXPECT_EQ(shape.height, ourColliders[i].height);
    }
    ASSERT_EQ(tiled.ObjectEntities().size(), 1u);
    EXPECT_EQ(tiled.ObjectEntities()[0]->Get<Transform>(TransformType)->_translation, ourRock);
}

} // namespace
} // namespace Tovel::Testing
