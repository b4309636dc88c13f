#pragma once
#include "entities/Vector2D.h"
#include "graphics/CameraView.h"
#include "graphics/TexelAlpha.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Tovel {
struct Texture;
}

namespace Tovel::tld {

// An image layer of a map: one picture, or the picture repeated along x, y or
// both without end. Positions in world units, y up.
struct ImageLayer {
    std::string imagePath;
    const Texture* texture = nullptr;
    float left = 0.0f; // the picture's top-left corner as placed by the layer's offset
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool repeatX = false;
    bool repeatY = false;
    std::array<float, 4> tint{1.0f, 1.0f, 1.0f, 1.0f}; // the layer's tint, its alpha times the opacity
    // The parts of the picture worth drawing (see TexelAlpha::Bands), read
    // once there is a window; without them the whole picture is drawn blended.
    std::optional<std::vector<TexelBand>> bands;
};

// The camera a layer of parallax factor `factor` is drawn with: the view
// centre moves `factor` times as far from `origin` (world units) as the real
// one, so a layer of factor 0.5 seen from a camera 10 units right of the
// origin has moved 5 units right with it. Factor 1 is the camera itself.
CameraViewRecord ParallaxView(const CameraViewRecord& camera, Vector2D factor, Vector2D origin);

// Copies of an image layer drawn beyond this many are left out: a tiny picture
// repeated over a wide view would otherwise cost a quad per pixel.
inline constexpr size_t MostImageCopies = 4096;

// Where each copy of the picture that reaches into `view` goes (one rectangle
// for a layer without repeats, whether on screen or not; none for a picture
// without a size), at most MostImageCopies.
std::vector<WorldRect> ImageLayerCopies(const ImageLayer& layer, const WorldRect& view);

// One quad of an image layer: where it goes, the part of the picture it shows
// (u and v of its bottom-left corner, then of its top-right), and whether it
// can be drawn without blending.
struct ImageQuad {
    WorldRect place;
    std::array<float, 4> texRect{};
    bool opaque = false;
};

// The quads that show the copies reaching into `view` of a picture
// `texelsWide` x `texelsHigh`: each copy cut into the layer's bands (whole
// when it has none), the parts outside the view left out. A band is opaque
// only with an opaque tint. Every quad maps the world onto the picture as its
// whole copy does, so the cut does not show.
std::vector<ImageQuad> ImageLayerQuads(const ImageLayer& layer, uint32_t texelsWide, uint32_t texelsHigh,
                                       const WorldRect& view);

// What opaque tiles cover completely, as columns of the tiles' width each
// with its covered stretches of y (ascending, touching ones merged), the
// columns in ascending x. World units of the camera the tiles are seen with.
struct CoverColumn {
    float minX = 0.0f;
    float maxX = 0.0f;
    std::vector<std::pair<float, float>> stretches;
};
using OpaqueCover = std::vector<CoverColumn>;

// The cover of rectangles that are each wholly opaque (tiles' cells).
OpaqueCover CoverOf(std::vector<WorldRect> rects);

// The quads with what `cover` hides of them from their bottom edge up cut
// away (each whole quad hidden left out), the rest keeping its place on the
// picture. `shift` takes a quad's world (its layer's camera) onto the
// cover's: the difference of the two cameras' centres.
// Only the part inside `view` (the layer's world) is asked to be covered.
std::vector<ImageQuad> Uncovered(const std::vector<ImageQuad>& quads, const OpaqueCover& cover, Vector2D shift,
                                 const WorldRect& view);

} // namespace Tovel::tld
