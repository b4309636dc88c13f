#include "levels/LevelFixture.h"

#include "levels/TileData.h"
#include "physics/BoxCol.h"

#include <gmock/gmock.h>

#include <numbers>

namespace Tovel::Testing {
namespace {

using ::testing::HasSubstr;

constexpr float Tile = 0.5f; // 100 map pixels
constexpr float Pixel = tld::Map::Scale;
constexpr float Near = 1e-5f;

void ExpectAt(const TileInstance& tile, float x, float y)
{
    EXPECT_NEAR(tile.x, x, Near);
    EXPECT_NEAR(tile.y, y, Near);
}

void ExpectSize(const TileInstance& tile, float width, float height)
{
    EXPECT_NEAR(tile.width, width * tld::Map::TileOverlap, Near);
    EXPECT_NEAR(tile.height, height * tld::Map::TileOverlap, Near);
}

void ExpectTint(const TileInstance& tile, std::array<float, 4> tint)
{
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(tile.tint[i], tint[i], 1e-4f) << "channel " << i;
}

std::string Captured(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

class TiledFeaturesTest : public LevelScene {};

// Each feature's map as our generator writes it and as the editor saved it.
const char* const LooksFiles[] = {"looks.json", "looks.tmx"};
const char* const SizesFiles[] = {"sizes.json", "sizes.tmx"};

TEST_F(TiledFeaturesTest, LayersAndGroupsApplyVisibilityOpacityTintAndPixelOffsets)
{
    for (const char* name : LooksFiles) {
        SCOPED_TRACE(name);
        const tld::Map& map = Load(name);
        // The hidden layer and the hidden group's child draw nothing.
        ASSERT_EQ(map.Tiles().size(), 2u);
        const TileInstance& faded = map.Tiles()[0];
        ExpectAt(faded, 0.5f * Tile, 0.0f);
        ExpectTint(faded, {1.0f, 0.0f, 0.0f, 0.5f});
        // The group's 100, 50 and the layer's own 10 pixels; opacities
        // multiply, and the group's tint with its own alpha of 0x80.
        const TileInstance& inner = map.Tiles()[1];
        ExpectAt(inner, -0.5f * Tile + 110 * Pixel, -50 * Pixel);
        ExpectTint(inner, {0.0f, 1.0f, 0.0f, 128.0f / 255.0f * 0.25f});
        EXPECT_LT(faded.layer, inner.layer);
        // The hidden layer's tile still collides.
        ASSERT_EQ(map.ColliderEntities().size(), 1u);
        const auto* place = map.ColliderEntities()[0]->Get<Transform>(TransformType);
        EXPECT_NEAR(place->_translation._x, -0.5f * Tile, 1e-4f);
        Unload();
        ReleaseMaps();
    }
}

TEST_F(TiledFeaturesTest, TilesOfAnySizeSitOnTheirCellsBottomLeftMovedByTheTileOffset)
{
    for (const char* name : SizesFiles) {
        SCOPED_TRACE(name);
        const tld::Map& map = Load(name);
        ASSERT_EQ(map.Tiles().size(), 8u);
        // Map 4 x 2. The 200 x 100 tile of cell (0, 0), 10 right and 20 up:
        // its pixels run 10 ... 210 across and -20 ... 80 down.
        const TileInstance& wide = map.Tiles()[0];
        ExpectAt(wide, (110 - 200) * Pixel, (100 - 30) * Pixel);
        ExpectSize(wide, 200 * Pixel, 100 * Pixel);
        EXPECT_TRUE(wide.keepOrder);
        // The image collection's 50 x 150 tile at cell (2, 1) and its 100 x
        // 100 one at cell (3, 1).
        ExpectAt(map.Tiles()[2], (225 - 200) * Pixel, (100 - 125) * Pixel);
        ExpectSize(map.Tiles()[2], 50 * Pixel, 150 * Pixel);
        ExpectAt(map.Tiles()[3], (350 - 200) * Pixel, (100 - 150) * Pixel);
        EXPECT_FALSE(map.Tiles()[3].keepOrder);
        Unload();
        ReleaseMaps();
    }
}

TEST_F(TiledFeaturesTest, KeyColorAndImageCollectionSets)
{
    for (const char* name : SizesFiles) {
        SCOPED_TRACE(name);
        const tld::Map& map = Load(name);
        ASSERT_EQ(map.TileSets().size(), 4u);
        const tld::TileSet& keyed = map.TileSets()[2];
        ASSERT_NE(keyed.texture, nullptr);
        EXPECT_EQ(keyed.texture->colorKey, 0xff00ff);
        EXPECT_NE(keyed.texture, GraphicsSystem::Get().GetTexture(keyed.imagePath)) << "the plain image is another";
        EXPECT_EQ(map.Tiles()[1].texture, keyed.texture);
        const tld::TileSet& singles = map.TileSets()[3];
        ASSERT_EQ(singles.records.size(), 6u);
        EXPECT_EQ(singles.records[0].width, 50.0f);
        EXPECT_EQ(singles.records[0].height, 150.0f);
        EXPECT_EQ(singles.records[5].width, 100.0f);
        EXPECT_NE(singles.records[0].texture, singles.records[5].texture);
        for (size_t id = 1; id < 5; ++id)
            EXPECT_EQ(singles.records[id].texture, nullptr) << id;
        Unload();
        ReleaseMaps();
    }
}

TEST_F(TiledFeaturesTest, TileObjectsAreDrawnWithTheirSizeTurnAndFlipsInTheLayersOrder)
{
    for (const char* name : SizesFiles) {
        SCOPED_TRACE(name);
        const tld::Map& map = Load(name);
        ASSERT_EQ(map.Tiles().size(), 8u);
        const tld::TileSet& singles = map.TileSets()[3];
        // "topdown": the higher object first; the hidden object is not drawn.
        const TileInstance& natural = map.Tiles()[4];
        ExpectAt(natural, (25 - 200) * Pixel, (100 - 25) * Pixel);
        EXPECT_NEAR(natural.width, 50 * Pixel, Near);
        EXPECT_NEAR(natural.height, 150 * Pixel, Near);
        EXPECT_EQ(natural.rotation, 0.0f);
        // 50 x 50, turned a quarter clockwise about its bottom-left corner at
        // (100, 200): its centre moves from (125, 175) to (125, 225).
        const TileInstance& turned = map.Tiles()[5];
        ExpectAt(turned, (125 - 200) * Pixel, (100 - 225) * Pixel);
        EXPECT_NEAR(turned.rotation, std::numbers::pi_v<float> / 2.0f, 1e-6f);
        const auto& plain = singles.records[5].texCoords;
        EXPECT_EQ(turned.texCoords[0], plain[6]) << "flipped: the left edge shows the image's right";
        EXPECT_TRUE(natural.keepOrder && turned.keepOrder);
        EXPECT_EQ(natural.layer, turned.layer);
        EXPECT_GT(natural.layer, map.Tiles()[0].layer);
        // "index": file order.
        EXPECT_EQ(map.Tiles()[6].rotation, turned.rotation);
        EXPECT_EQ(map.Tiles()[7].rotation, 0.0f);
        Unload();
        ReleaseMaps();
    }
}

TEST_F(TiledFeaturesTest, InfiniteMapsPlaceTheirChunksAroundTheirBox)
{
    const tld::Map& map = Load("infinite.json");
    // Chunks (-2, 0) and (0, 0) of 2 x 2: the box is 4 x 2 tiles from x -2.
    ASSERT_EQ(map.Tiles().size(), 5u);
    ExpectAt(map.Tiles()[0], -1.5f * Tile, 0.5f * Tile);
    ExpectAt(map.Tiles()[1], -0.5f * Tile, -0.5f * Tile);
    ExpectAt(map.Tiles()[2], 1.5f * Tile, 0.5f * Tile);
    ExpectAt(map.Tiles()[3], 0.5f * Tile, -0.5f * Tile);
    // A tile object at the map's origin covers cell (0, 0).
    ExpectAt(map.Tiles()[4], 0.5f * Tile, 0.5f * Tile);
}

TEST_F(TiledFeaturesTest, ShapesAndPointsAreKeptByName)
{
    std::string trace;
    const tld::Map* loaded = nullptr;
    trace = Captured([&] { loaded = &Load("shapes.json"); });
    const tld::Map& map = *loaded;
    // Map 4 x 2 tiles: pixel (x, y) is world (x * s - 1, 0.5 - y * s).
    const auto world = [](float x, float y) { return Vector2D{x * Pixel - 1.0f, 0.5f - y * Pixel}; };
    struct Case {
        const char* name;
        tld::ShapeKind kind;
        Vector2D position;
    };
    const Case cases[] = {
        {"zone", tld::ShapeKind::Rectangle, world(200, 100)},
        {"spawn", tld::ShapeKind::Point, world(50, 150)},
        {"pond", tld::ShapeKind::Ellipse, world(50, 25)},
        {"path", tld::ShapeKind::Polyline, world(100, 100)},
        // 100 x 50 turned a quarter about its top-left corner.
        {"turned zone", tld::ShapeKind::Rectangle, world(-25, 50)},
    };
    ASSERT_EQ(map.Shapes().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tld::MapShape* shape = map.FindShape(c.name);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->kind, c.kind);
        EXPECT_NEAR(shape->position._x, c.position._x, Near);
        EXPECT_NEAR(shape->position._y, c.position._y, Near);
        EXPECT_EQ(shape->layer, "markers");
    }
    EXPECT_EQ(map.FindShape("zone")->type, "Zone");
    EXPECT_NEAR(map.FindShape("zone")->size._x, 1.0f, Near);
    const tld::MapShape& path = *map.FindShape("path");
    ASSERT_EQ(path.points.size(), 2u);
    EXPECT_NEAR(path.points[1]._x, world(200, 50)._x, Near);
    EXPECT_NEAR(path.points[1]._y, world(200, 50)._y, Near);
    EXPECT_EQ(map.FindShape("sign"), nullptr);
    EXPECT_THAT(trace, HasSubstr("shapes.json: layer \"markers\" object 5 \"sign\": text objects are not drawn"));
}

TEST_F(TiledFeaturesTest, TileCollisionsOtherThanRectanglesAreRefusedTurnedOnesCollideAsTheirBox)
{
    std::string trace;
    const tld::Map* loaded = nullptr;
    trace = Captured([&] { loaded = &Load("shapes.json"); });
    const tld::Map& map = *loaded;
    EXPECT_THAT(trace, HasSubstr("shapes.json: tile set \"tiles\" tile 0: ellipse collision shapes are not "
                                 "supported, only rectangles; ignored"));
    // Tile 0's rectangle, and tile 1's 50 x 20 turned a quarter about (50, 0):
    // the box 30 ... 50 across, 0 ... 50 down, of the tile at cell (1, 0).
    // Then the tile objects of tile 0: its 100 x 10 rectangle scaled to the
    // 200 x 100 object whose bottom-left is (200, 200); and on the hidden
    // 100 x 100 object turned a quarter about (0, 200), lying 90 ... 100
    // across and 200 ... 300 down.
    struct Case {
        const char* name;
        float x, y, width, height; // map pixels
    };
    const Case cases[] = {
        {"AABB Tile Collider 0", 50, 5, 100, 10},
        {"AABB Tile Collider 1", 140, 25, 20, 50},
        {"AABB Tile Collider 7", 300, 105, 200, 10},
        {"AABB Tile Collider 8", 95, 250, 10, 100},
    };
    ASSERT_EQ(map.ColliderEntities().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const Entity* entity = map.ColliderEntities()[i];
        EXPECT_EQ(entity->_name, c.name);
        const auto* box = entity->Get<BoxCol>(ColliderType);
        EXPECT_NEAR(box->_width, c.width * Pixel, 1e-4f);
        EXPECT_NEAR(box->_height, c.height * Pixel, 1e-4f);
        const Vector2D at = entity->Get<Transform>(TransformType)->_translation;
        EXPECT_NEAR(at._x, c.x * Pixel - 1.0f, 1e-3f);
        EXPECT_NEAR(at._y, 0.5f - c.y * Pixel, 1e-3f);
    }
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2) << trace; // the ellipse, the text object
}

TEST_F(TiledFeaturesTest, WhatCannotBePlacedIsRefusedWithOneLine)
{
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"isometric.json", "isometric.json: orientation \"isometric\" is not supported, only orthogonal maps; "
                           "map not loaded"},
        {"no_tile_size.json", "no_tile_size.json: tile size 0 x 100 has no area; map not loaded"},
        {"broken.tmx", "broken.tmx: is not valid XML ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const tld::Map* map = nullptr;
        const std::string trace = Captured([&] { map = &Load(c.file); });
        EXPECT_THAT(trace, HasSubstr(c.line));
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;
        EXPECT_TRUE(map->Tiles().empty());
        EXPECT_TRUE(map->ColliderEntities().empty());
    }
}

// A hundred nested groups in either format: the readers stop at their bound.
TEST_F(TiledFeaturesTest, GroupsNestedTooDeepAreCutWithOneLine)
{
    for (const char* name : {"groups_nested_deep.json", "groups_nested_deep.tmx"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(TOVEL_TEST_DATA) + "/fuzz/tiled_map/" + name;
        const std::string trace = Captured([&] { maps.push_back(std::make_unique<tld::Map>(path, 13.0f, Factory())); });
        EXPECT_THAT(trace, HasSubstr("groups nest deeper than 64 levels; the deeper ones are skipped"));
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;
        EXPECT_TRUE(maps.back()->Tiles().empty());
        size_t levels = 0;
        for (const std::vector<tld::Layer>* layers = &maps.back()->Layers(); !layers->empty();
             layers = &layers->front().layers)
            ++levels;
        EXPECT_EQ(levels, static_cast<size_t>(tld::MaxGroupDepth));
    }
}

// Templates of Tiled's own (no archetype member) place what their object is;
// an object detached from its game template is drawn and named in a line.
TEST_F(TiledFeaturesTest, TiledTemplatesInEitherFormatPlaceTheirObjects)
{
    const tld::Map* loaded = nullptr;
    const std::string trace = Captured([&] { loaded = &Load("tile_templates.json"); });
    const tld::Map& map = *loaded;
    EXPECT_TRUE(map.ObjectEntities().empty());
    ASSERT_EQ(map.Tiles().size(), 3u);
    // Map 4 x 1: pixel (x, y) is world (x * s - 1, 0.25 - y * s).
    ExpectAt(map.Tiles()[0], 50 * Pixel - 1.0f, 0.0f);  // Bush.tj, its template's size
    ExpectAt(map.Tiles()[1], 125 * Pixel - 1.0f, 0.0f); // Bush.tx, 50 wide here
    EXPECT_NEAR(map.Tiles()[1].width, 50 * Pixel, Near);
    ExpectAt(map.Tiles()[2], 350 * Pixel - 1.0f, 0.0f); // the detached rock
    // The .tj's gid counts in ground.json (first in the map), the .tx's in ground.tsx (second).
    EXPECT_EQ(map.Tiles()[0].texCoords, map.TileSets()[0].records[2].texCoords);
    EXPECT_EQ(map.Tiles()[1].texCoords, map.TileSets()[1].records[1].texCoords);
    const tld::MapShape* spawn = map.FindShape("spawn");
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->kind, tld::ShapeKind::Point);
    EXPECT_NEAR(spawn->position._x, 250 * Pixel - 1.0f, Near);
    EXPECT_THAT(trace, HasSubstr("layer \"objects\" object 4 \"Rock\": a \"Rock\" without its template (detached "
                                 "on export?) makes nothing in the game; keep templates attached"));
    EXPECT_THAT(trace, HasSubstr("template \"templates/Lost.tj\" draws a tile of \"../tilesets/props.json\", which "
                                 "the map does not use; not drawn"));
}

// The editor's XML map (with its tile set in JSON, then in XML too) gives
// what our JSON map of the same content gives.
TEST_F(TiledFeaturesTest, XmlMapsAndTileSetsLoadAsTheirJsonForms)
{
    const tld::Map& json = Load("editor.json");
    const std::vector<TileInstance> tiles = json.Tiles();
    std::vector<Vector2D> colliders;
    for (const Entity* entity : json.ColliderEntities())
        colliders.push_back(entity->Get<Transform>(TransformType)->_translation);
    const Vector2D rock = json.ObjectEntities().at(0)->Get<Transform>(TransformType)->_translation;
    Unload();
    ReleaseMaps();
    for (const char* name : {"editor.tmx", "editor_xml.tmx"}) {
        SCOPED_TRACE(name);
        // The same one line as the JSON map's: the set's polygon does not collide.
        const std::string trace = Captured([&] { Load(name); });
        EXPECT_THAT(trace, HasSubstr("tile set \"ground\" tile 1: polygon collision shapes are not supported"));
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;
        const tld::Map& xml = *maps.back();
        ASSERT_EQ(xml.Tiles().size(), tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(xml.Tiles()[i].texCoords, tiles[i].texCoords) << i;
            EXPECT_EQ(xml.Tiles()[i].x, tiles[i].x) << i;
            EXPECT_EQ(xml.Tiles()[i].y, tiles[i].y) << i;
        }
        ASSERT_EQ(xml.ColliderEntities().size(), colliders.size());
        for (size_t i = 0; i < colliders.size(); ++i)
            EXPECT_EQ(xml.ColliderEntities()[i]->Get<Transform>(TransformType)->_translation, colliders[i]) << i;
        ASSERT_EQ(xml.ObjectEntities().size(), 1u);
        EXPECT_EQ(xml.ObjectEntities()[0]->Get<Transform>(TransformType)->_translation, rock);
        Unload();
        ReleaseMaps();
    }
}

} // namespace
} // namespace Tovel::Testing
