/*
 * Lays out and draws a line of text as one textured quad per character. SetText looks up the
 * pictures and works out their widths, Layout places them around the anchor, and Draw turns each
 * box into a matrix for DrawInstanceBatch. Moving the anchor needs no new SetText, since Layout
 * runs again on every Draw.
 */
#include "graphics/GlyphText.h"

#include "core/AssetPaths.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/InstanceBatch.h"
#include "graphics/Texture.h"

namespace Tovel {

namespace {

// The picture of `character`, or null when it has none. The cache keeps a
// failed load too, so a missing picture is reported once.
const Texture* GlyphTexture(char character)
{
    // The cast keeps characters above 127 from giving a negative number in the name.
    const std::string name = "UI/Glyphs/glyph_" + std::to_string(static_cast<unsigned char>(character)) + ".png";
    const Texture* texture = GraphicsSystem::Get().GetTexture(ResolveAssetPath(name.c_str()));
    return texture->height > 0 ? texture : nullptr;
}

} // namespace

GlyphText::GlyphText(float depth, float height, Align align) : IDrawable(depth), height_(height), align_(align)
{
    GraphicsSystem::Get().AddDrawable(this);
}

GlyphText::~GlyphText()
{
    // DropDrawable also finds the text if its depth changed after it was added.
    GraphicsSystem::Get().DropDrawable(this);
}

void GlyphText::SetText(const std::string& text)
{
    if (text == text_)
        return;
    text_ = text;
    glyphs_.clear();
    const float perPixel = height_ / GlyphPixels;
    for (char character : text) {
        if (character == ' ') {
            glyphs_.push_back({nullptr, SpaceWidth * height_, 0.0f});
            continue;
        }
        const Texture* texture = GlyphTexture(character);
        if (!texture)
            continue;
        const float width = static_cast<float>(texture->width) * height_ / static_cast<float>(texture->height);
        // Neighbours overlap by their margins, so only the ink counts towards the advance. At
        // height 32 a 44 x 64 picture is 22 wide and advances 22 - 2 * 6 * 0.5 = 16.
        glyphs_.push_back({texture, width - 2.0f * GlyphMargin * perPixel, width});
    }
    width_ = 0.0f;
    for (const Glyph& glyph : glyphs_)
        width_ += glyph.advance;
}

std::vector<GlyphText::Placed> GlyphText::Layout() const
{
    // Each box starts one margin left of x, which puts the first glyph's ink, not its picture's
    // edge, on the text's left end.
    const float margin = GlyphMargin * height_ / GlyphPixels;
    float x = anchor_._x;
    if (align_ == Align::Centre)
        x -= width_ / 2.0f;
    else if (align_ == Align::Right)
        x -= width_;
    std::vector<Placed> placed;
    for (const Glyph& glyph : glyphs_) {
        if (glyph.texture)
            placed.push_back({glyph.texture, x - margin, anchor_._y - height_ / 2.0f, glyph.width, height_});
        x += glyph.advance;
    }
    return placed;
}

void GlyphText::Draw()
{
    static constexpr float White[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (const Placed& glyph : Layout()) {
        // Column-major: scale on the diagonal, translation in the last column. The unit quad is
        // centred on the origin, so the translation is the middle of the box.
        const float model[16] = {glyph.width,
                                 0,
                                 0,
                                 0,
                                 0,
                                 glyph.height,
                                 0,
                                 0,
                                 0,
                                 0,
                                 1,
                                 0,
                                 glyph.left + glyph.width / 2.0f,
                                 glyph.bottom + glyph.height / 2.0f,
                                 0,
                                 1};
        DrawInstanceBatch({model, White, glyph.texture, 1});
    }
}

} // namespace Tovel
