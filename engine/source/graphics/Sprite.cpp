#include "graphics/Sprite.h"

#include "entities/Entity.h"
#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Matrix.h"

namespace Tovel {

Sprite::Sprite(const std::string& path, float depth)
    : Component("Sprite", DrawableType), IDrawable(depth),
      textureRef(GraphicsSystem::Get().CreateTextureRef(path, {0.0f, 0.0f}, 0)), model(IdentityMatrix())
{
    GraphicsSystem::Get().AddDrawable(this);
}

Sprite::Sprite(TextureRef* ref, float depth)
    : Component("", DrawableType), IDrawable(depth), textureRef(ref), model(IdentityMatrix())
{
    GraphicsSystem::Get().AddDrawable(this);
}

Sprite::~Sprite()
{
    GraphicsSystem::Get().DropDrawable(this);
}

Component* Sprite::Clone() const
{
    return new Sprite(textureRef, depth);
}

void Sprite::SetImage(const std::string& path)
{
    textureRef = GraphicsSystem::Get().CreateTextureRef(path, {0.0f, 0.0f}, 0);
}

bool Sprite::FollowOwner()
{
    if (!_owner)
        return true;
    if (_owner->archetype)
        return false;
    if (!_owner->destroyMark)
        if (auto* transform = _owner->Get<Transform>(TransformType))
            model = transform->GetModelMatrix();
    return true;
}

const Texture* Sprite::Image() const
{
    return textureRef ? textureRef->texture : nullptr;
}

bool Sprite::AsQuad(const Matrix4& viewProjection, QuadInstance& quad)
{
    // An archetype's sprite is not a quad either; its Draw draws nothing.
    if (drawObjects.batchWVP < 0 || !FollowOwner())
        return false;
    quad.clip = WithClipDepth(Multiply(viewProjection, model), depth);
    quad.texture = Image();
    return true;
}

void Sprite::Draw()
{
    if (drawObjects.stdMVP < 0 || !FollowOwner())
        return;
    const Matrix4 mvp = WithClipDepth(Multiply(ViewProjection(), model), depth);
    glUseProgram(drawObjects.stdShader);
    SetMatrixUniform(drawObjects.stdMVP, mvp.data());
    glBindVertexArray(drawObjects.quadArray);
    BindTextureOrDefault(Image());
    glDrawElements(GL_TRIANGLES, QuadIndexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
}

Sprite* MakeSprite(const std::string& path, float depth)
{
    return new Sprite(path, depth);
}

} // namespace Tovel
