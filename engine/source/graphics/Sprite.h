#pragma once
#include "entities/Component.h"
#include "entities/Transform.h"
#include "graphics/IDrawable.h"

#include <string>

namespace Tovel {

struct TextureRef;

// One whole image on its owner: the unit quad, placed by the owner's transform
// (its scale is the sprite's size in world units).
class Sprite : public Component, public IDrawable {
public:
    // path is already resolved; the sprite enters the draw set.
    Sprite(const std::string& path, float depth);
    ~Sprite() override;

    Component* Clone() const override;
    void SetOwner(Entity* entity) override;
    void Draw() override;
    bool AsQuad(const Matrix4& viewProjection, QuadInstance& quad) override;
    void Prefetch() const override;

    void SetImage(const std::string& path);
    TextureRef* GetTextureRef() const { return textureRef; }
    void SetTextureRef(TextureRef* ref) { textureRef = ref; }
    const Matrix4& Model() const { return model; }

private:
    // A clone: no name, same image and depth.
    Sprite(TextureRef* ref, float depth);
    // False for an archetype's sprite, which is never drawn. Without a usable
    // owner the sprite keeps the matrix it was last drawn with.
    bool FollowOwner();
    // model, or for an image that failed to load a square of the default
    // texture's own size at the same place.
    Matrix4 DrawnModel(const Matrix4& viewProjection) const;
    const Texture* Image() const;

    TextureRef* textureRef = nullptr;
    Matrix4 model;
    // The owner's transform, found once: an entity's components only ever go
    // all together, so it lives as long as the sprite is owned.
    Transform* transform_ = nullptr;
};

// Constructs a sprite (in the draw set) for the entity factory and the scenes.
Sprite* MakeSprite(const std::string& path, float depth);

} // namespace Tovel
