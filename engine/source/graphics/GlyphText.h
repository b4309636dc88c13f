#pragma once
#include "entities/Vector2D.h"
#include "graphics/IDrawable.h"

#include <string>
#include <vector>

namespace Tovel {

struct Texture;

// A line of text that changes while the game runs (a count, a time), drawn
// from one picture per character: "UI/Glyphs/glyph_<character code>.png",
// all of one height with GlyphMargin of outline room on each side (see
// tools/make_hud_art.py). A space advances by SpaceWidth; a character
// without a picture is left out.
class GlyphText : public IDrawable {
public:
    enum class Align { Left, Centre, Right };

    // Glyph pictures are this many pixels tall, with this margin each side.
    static constexpr float GlyphPixels = 64.0f;
    static constexpr float GlyphMargin = 6.0f;
    static constexpr float SpaceWidth = 0.3f; // of the height

    // `height` in world units; the text enters the draw set.
    GlyphText(float depth, float height, Align align);
    ~GlyphText() override;
    GlyphText(const GlyphText&) = delete;
    GlyphText& operator=(const GlyphText&) = delete;

    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }
    // The anchor is the text's vertical middle at its left end, middle or
    // right end, as aligned.
    void SetAnchor(Vector2D anchor) { anchor_ = anchor; }
    Vector2D Anchor() const { return anchor_; }
    // From the first glyph's ink to the last one's, in world units.
    float Width() const { return width_; }
    // Every glyph's box, left to right, at the current anchor.
    struct Placed {
        const Texture* texture;
        float left, bottom, width, height;
    };
    std::vector<Placed> Layout() const;

    void Draw() override;

private:
    struct Glyph {
        const Texture* texture = nullptr; // null for a space
        float advance = 0.0f;             // world units
        float width = 0.0f;               // the picture's, margins included
    };

    std::string text_;
    std::vector<Glyph> glyphs_;
    float height_;
    Align align_;
    Vector2D anchor_;
    float width_ = 0.0f;
};

} // namespace Tovel
