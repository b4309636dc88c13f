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

void Sprite::Draw()
{
    if (_owner && _owner->archetype)
        return;
    const GLuint program = drawObjects.stdShader;
    glUseProgram(program);
    if (glGetUniformLocation(program, "uMVP") < 0) {
        glUseProgram(0);
        return;
    }
    // Without a usable owner the sprite stays where it was last drawn.
    if (_owner && !_owner->destroyMark)
        if (auto* transform = _owner->Get<Transform>(TransformType))
            model = transform->GetModelMatrix();
    const Matrix4 mvp = WithClipDepth(Multiply(ViewProjection(), model), depth);
    glBindVertexArray(drawObjects.quadArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, drawObjects.quadIndices);
    SetMatrixUniform(program, "uMVP", mvp.data());
    BindTextureOrDefault(textureRef ? textureRef->texture : nullptr);
    glDrawElements(GL_TRIANGLES, QuadIndexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

Sprite* MakeSprite(const std::string& path, float depth)
{
    return new Sprite(path, depth);
}

} // namespace Tovel
