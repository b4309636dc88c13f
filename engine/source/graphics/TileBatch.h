#pragma once
#include "entities/Transform.h"
#include "graphics/GL.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Tovel {

struct Texture;

// One drawn tile: its tile set's texture, the four texture-coordinate pairs
// (top-left, bottom-left, bottom-right, top-right), its centre and size in
// world units, its turn about the centre (radians, clockwise), the color
// its texels are multiplied by, and the layer it belongs to.
struct TileInstance {
    const Texture* texture = nullptr;
    std::array<float, 8> texCoords{};
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float rotation = 0.0f;
    std::array<float, 4> tint{1.0f, 1.0f, 1.0f, 1.0f};
    // Lower layers are drawn first.
    uint32_t layer = 0;
    // The tile may overlap others of its layer (tile objects, tiles larger
    // than the grid): its layer is drawn in its own order, not by columns.
    bool keepOrder = false;
};

// Tiles of one texture as a static vertex buffer, four corners a tile. A
// culled batch is ordered by centre x so that the tiles on screen are one run
// of quads; the others are drawn whole, in their layer's order.
struct TileBatch {
    const Texture* texture = nullptr;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    uint32_t count = 0;
    bool culled = true;
    // Every tile samples only texels of alpha 255 and has an opaque tint:
    // drawn without blending, which the software rasteriser fills faster.
    bool opaque = false;
    // Each instance's centre x, ascending, and the widest half reach.
    std::vector<float> centresX;
    float reachX = 0.0f;
};

// Uploads the tiles once, in batches drawn in list order so that layers
// cover the layers below them. Layers are taken in ascending order; a run of
// layers that each use one and the same texture shares one batch, any other
// layer gets its own batches, one per texture in pointer order (or, for a
// layer that keeps its order, one per run of tiles of one texture). A layer's
// opaque tiles (see TexelAlpha::Opaque) go into batches of their own, drawn
// before its other tiles; a run of layers shares batches only while no layer
// with opaque tiles follows one with tiles that need blending. A tile that
// an opaque, unturned tile of a later layer covers exactly (same centre, at
// least its size) is left out. Within a culled batch the tiles go by centre
// x, in input order where x is equal: tiles stacked in one map cell keep
// their layer order.
std::vector<TileBatch> BuildTileBatches(const std::vector<TileInstance>& tiles);
// The same with each tile's opacity given, as OpaqueTiles tells it.
std::vector<TileBatch> BuildTileBatches(const std::vector<TileInstance>& tiles, std::vector<bool> opaque);

// Which tiles can be drawn without blending: every texel they sample has
// alpha 255 (each texture is read back once) and their tint is opaque.
std::vector<bool> OpaqueTiles(const std::vector<TileInstance>& tiles);

// One draw per batch with tiledShader (opaque batches with blending off), of
// a culled batch's tiles that reach into the screen's x range (a level-sized
// map draws a few columns, not the whole level); nothing when the program
// lacks "uDepth" or "uVP".
void DrawTileBatches(const std::vector<TileBatch>& batches, float depth);
// The same seen through `viewProjection` (a parallax layer's camera).
void DrawTileBatches(std::span<const TileBatch> batches, float depth, const Matrix4& viewProjection);

// Frees the GL objects of the batches and empties the list.
void DeleteTileBatches(std::vector<TileBatch>& batches);

} // namespace Tovel
