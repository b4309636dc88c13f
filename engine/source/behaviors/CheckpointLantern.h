#pragma once
#include "entities/Vector2D.h"
#include "graphics/IDrawable.h"

namespace Tovel {

class Entity;
struct Texture;

// The lantern on a reed stake that shows a checkpoint in the world: dark
// glass until the hero first reaches it, then lit for the rest of the level.
// It stands beside its checkpoint's origin (which the level puts a little
// above the ground) and is drawn just behind the hero.
class CheckpointLantern : public IDrawable {
public:
    static constexpr float Depth = 16.5f;
    static constexpr Vector2D Size{0.45f, 0.9f};
    // From the checkpoint's origin to the lantern's centre: ahead of where the
    // hero reappears, with the stake's foot on the ground.
    static constexpr Vector2D Offset{0.45f, 0.23f};
    static constexpr const char* UnlitImage = "Props/lantern_unlit.png";
    static constexpr const char* LitImage = "Props/lantern_lit.png";

    // `checkpoint` owns the lantern (through its behaviour) and outlives it.
    explicit CheckpointLantern(const Entity& checkpoint);
    ~CheckpointLantern() override;
    CheckpointLantern(const CheckpointLantern&) = delete;
    CheckpointLantern& operator=(const CheckpointLantern&) = delete;

    bool Lit() const { return lit_; }
    // True only the first time: a lantern lights once.
    bool Light();
    // Where the lantern's centre is now, or (0, 0) without a transform.
    Vector2D Centre() const;
    const Texture* Image() const { return lit_ ? litTexture_ : unlitTexture_; }

    bool AsQuad(const Matrix4& viewProjection, QuadInstance& quad) override;

private:
    const Entity& checkpoint_;
    const Texture* unlitTexture_;
    const Texture* litTexture_;
    bool lit_ = false;
};

} // namespace Tovel
