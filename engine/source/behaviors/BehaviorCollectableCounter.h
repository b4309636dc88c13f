#pragma once
#include "behaviors/BehaviorSystem.h"
#include "entities/Vector2D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tovel {

class BehaviorCamera;
class Entity;
class GlyphText;
class Transform;
struct TextureRef;

// The leaf display in the top right corner of the view: a backdrop and 100
// icons in rows of `columns` that turn from silver to gold, one per pick-up,
// and under the backdrop's leaf the number picked up so far.
// Its entities ("Collectable Backdrop", "CollectableIcon0" ...) live in the
// entity manager; the counter destroys them when it goes.
class BehaviorCollectableCounter : public BehaviorSystem::Behavior {
public:
    static constexpr int IconCount = 100;
    static constexpr float Hidden = 99999.0f; // x that keeps the display out of view until placed

    explicit BehaviorCollectableCounter(std::string name);
    ~BehaviorCollectableCounter() override;

    // An unregistered counter named after the owner of this one, with a display of its own.
    Component* Clone() const override;
    void Update(EventData data) override;

    void OnAnnounceCamera(EventData camera);
    void OnCollected(EventData data);

    // Out of view for good (the run's figures take its place when the credits roll).
    bool hidden = false;
    uint8_t columns = 20;
    float iconScale = 0.1f;
    float backdropScale = 1.0f;
    float spacing = 0.125f;
    uint16_t shown = 0;
    Vector2D anchor{-2.45f, -0.93f};       // from the view's top-right corner
    Vector2D backdropOffset{-0.1f, 0.07f}; // from the anchor
    Vector2D gridOrigin;                   // from the anchor, computed from the columns
    Vector2D numberOffset{1.384f, -0.66f}; // from the anchor: centred under the backdrop's leaf
    float numberHeight = 0.4f;
    Transform* backdrop = nullptr;
    std::array<Transform*, IconCount> icons{};
    std::string silverImage = "VFX/leaf_silver_collectable.png";
    std::string goldImage = "VFX/leaf_gold_collectable.png";
    std::string backdropImage = "UI/Hud2.png";
    TextureRef* silverRegion = nullptr;
    TextureRef* goldRegion = nullptr;
    BehaviorCamera* camera = nullptr;
    std::unique_ptr<GlyphText> number;

private:
    void BuildDisplay();
    // A live entity with a transform "defaultTransformName" at x = Hidden and a sprite.
    Transform* AddDisplayEntity(const std::string& name, const std::string& image, float depth, Vector2D scale);

    // The display entities the entity manager keeps, destroyed by name.
    std::vector<std::string> listedNames_;
    std::vector<std::unique_ptr<Entity>> unlisted_;
};

} // namespace Tovel
