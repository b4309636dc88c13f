/*
 * Plays skeletal animations and draws them as textured triangles. MakeSkeletonDrawable loads the
 * assets, and each drawable poses its own skeleton from them in Update. Prepare walks the slots in
 * draw order, sends their attachments through AddAttachment and AddTriangles into one static
 * SkeletonBatch and uploads it; Draw then issues one call per run of equal texture. As that batch
 * is shared, a drawable's Draw must come after its own Prepare and before another drawable's.
 * Animation state changes come back through a listener and go out as Director events.
 */
#include "graphics/SkeletonDrawable.h"

#include "core/Director.h"
#include "core/FileRead.h"
#include "core/Trace.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Matrix.h"
#include "graphics/Texture.h"
#include "graphics/VertexLayout.h"
#include "graphics/skeleton/RuntimeHooks.h"
#include "graphics/skeleton/SkeletonJson.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tovel {

namespace {

constexpr float DefaultMix = 0.2f;

// The stride given to the attributes: nine floats of 4 bytes with no padding, so position, color
// and texture coordinates start at bytes 0, 12 and 28.
static_assert(sizeof(SkeletonVertex) == 36);

struct DrawRange {
    const Texture* texture;
    GLint first;
    GLsizei count;
};

// One for the program, shared by every skeleton: holds one drawable's
// triangles between its Prepare and its Draw, which the frame calls back to back.
class SkeletonBatch {
public:
    static SkeletonBatch& Get()
    {
        static SkeletonBatch batch;
        return batch;
    }

    void Begin()
    {
        vertices.clear();
        ranges.clear();
    }

    // Consecutive attachments on one page share a draw.
    void Add(const Texture* texture, const SkeletonVertex& vertex)
    {
        // A new range starts at the current vertex count: six vertices on page A, three on B, then
        // three on A give (first, count) pairs of (0, 6), (6, 3) and (9, 3). The two A runs stay
        // apart to keep the draw order.
        if (ranges.empty() || ranges.back().texture != texture)
            ranges.push_back({texture, static_cast<GLint>(vertices.size()), 0});
        vertices.push_back(vertex);
        ++ranges.back().count;
    }

    void Upload()
    {
        if (vertices.empty() || !EnsureObjects())
            return;
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SkeletonVertex)),
                     vertices.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        ++uploads;
    }

    void Draw(float depth)
    {
        if (!ranges.empty() && EnsureObjects()) {
            glUseProgram(drawObjects.skeletonShader);
            const Matrix4 mvp = WithClipDepth(ViewProjection(), depth);
            if (SetMatrixUniform(drawObjects.skeletonMVP, mvp.data())) {
                glBindVertexArray(array_);
                for (const DrawRange& range : ranges) {
                    BindTextureOrDefault(range.texture);
                    glDrawArrays(GL_TRIANGLES, range.first, range.count);
                }
                glBindVertexArray(0);
            }
        }
        // Only the ranges go: a second call without new vertices draws nothing from the batch,
        // while the vertices stay readable through BatchVertices.
        ranges.clear();
    }

    std::vector<SkeletonVertex> vertices;
    std::vector<DrawRange> ranges;
    size_t uploads = 0;

private:
    // The GL objects belong to the window's context; another window (the
    // game opens one per run, tests may reopen it) gets new ones.
    bool EnsureObjects()
    {
        GLFWwindow* window = GraphicsSystem::Get().Window();
        if (!window)
            return false;
        // The window pointer alone doesn't suffice, as a new window may get the address of an old
        // one; the vertex array check catches a name the current context doesn't know. It also
        // fails for the initial 0, which covers first use.
        if (window != window_ || !glIsVertexArray(array_)) {
            window_ = window;
            glGenVertexArrays(1, &array_);
            glGenBuffers(1, &buffer_);
            glBindVertexArray(array_);
            BindFloatAttribute(0, buffer_, 3, offsetof(SkeletonVertex, x), sizeof(SkeletonVertex));
            BindFloatAttribute(1, buffer_, 4, offsetof(SkeletonVertex, r), sizeof(SkeletonVertex));
            BindFloatAttribute(2, buffer_, 2, offsetof(SkeletonVertex, u), sizeof(SkeletonVertex));
            glBindVertexArray(0);
        }
        return true;
    }

    GLFWwindow* window_ = nullptr;
    GLuint array_ = 0;
    GLuint buffer_ = 0;
};

// Keyed colors may leave [0, 1] (or be NaN); clamped before the integer
// conversion, which would be undefined for them.
float ColorByte(float value)
{
    // NaN fails the comparison and becomes 0; 0.5 becomes 127 and 1.5 becomes 255.
    return value >= 0.0f ? std::floor(std::min(value, 1.0f) * 255.0f) : 0.0f;
}

const Texture* PageTexture(const Skeletal::AtlasRegion& region)
{
    return static_cast<const Texture*>(region.page->rendererObject);
}

// Atlas pages come from the texture cache; textures belong to the cache, so
// disposing a page releases nothing.
void InstallRuntimeHooks()
{
    Skeletal::RuntimeHooks& hooks = Skeletal::Hooks();
    hooks.createTexture = [](Skeletal::AtlasPage& page, const std::string& path) {
        GraphicsSystem& graphics = GraphicsSystem::Get();
        if (!graphics.Window())
            return; // no context to load into: the page keeps its atlas size
        Texture* texture = graphics.GetTexture(path);
        page.rendererObject = texture;
        if (texture->width > 0 && texture->height > 0) {
            page.width = texture->width;
            page.height = texture->height;
        }
    };
    hooks.disposeTexture = [](Skeletal::AtlasPage&) {};
    hooks.readFile = [](const std::string& path) { return ReadWholeFile(path); };
}

} // namespace

// The runtime objects are built only when the data loaded. Without it the drawable is registered
// all the same, with skeleton_ and state_ both null, so that Draw can show the fallback.
SkeletonDrawable::SkeletonDrawable(std::shared_ptr<const SkeletonAssets> assets, float depth)
    : Component("SkeletonDrawable", DrawableType), IDrawable(depth), assets_(std::move(assets)),
      worldVertices_(WorldVertexFloats)
{
    // A static switch of the runtime, shared by all skeletons; set before UpdateWorldTransform so
    // that the first pose is already computed with it.
    Skeletal::Bone::yDown = false;
    if (assets_->data) {
        skeleton_ = std::make_unique<Skeletal::Skeleton>(*assets_->data);
        stateData_ = std::make_unique<Skeletal::AnimationStateData>(*assets_->data);
        stateData_->defaultMix = DefaultMix;
        state_ = std::make_unique<Skeletal::AnimationState>(*stateData_);
        // The listener captures this, so the state must not outlive the drawable; the destructor
        // ends it first.
        state_->listener = [this](Skeletal::StateEvent type, Skeletal::TrackEntry& entry, const Skeletal::EventKey*) {
            OnStateEvent(type, entry);
        };
        skeleton_->UpdateWorldTransform();
    }
    GraphicsSystem::Get().AddSkeleton(this);
    GraphicsSystem::Get().AddDrawable(this);
}

SkeletonDrawable::~SkeletonDrawable()
{
    // Done in the body while the other members are still intact, since the listener calls back
    // into this object. stateData_ goes after state_, which was built on it.
    state_.reset(); // sends onAnimationDispose for every entry it still holds
    stateData_.reset();
    skeleton_.reset();
    GraphicsSystem::Get().DropDrawable(this);
    GraphicsSystem::Get().RemoveSkeleton(this);
}

// Only the assets and depth carry over: the copy starts with a fresh skeleton, no animation and a
// timeScale of 1.
Component* SkeletonDrawable::Clone() const
{
    return new SkeletonDrawable(assets_, depth);
}

void SkeletonDrawable::OnStateEvent(Skeletal::StateEvent type, Skeletal::TrackEntry& entry)
{
    EventId id;
    switch (type) {
    case Skeletal::StateEvent::Start: id = onAnimationStart; break;
    case Skeletal::StateEvent::Interrupt: id = onAnimationInterrupt; break;
    case Skeletal::StateEvent::End: id = onAnimationEnd; break;
    case Skeletal::StateEvent::Complete: id = onAnimationComplete; break;
    case Skeletal::StateEvent::Dispose: id = onAnimationDispose; break;
    default: return; // user events keyed in the animation have no engine event
    }
    // A copy per send: a listener may start another animation meanwhile.
    std::string name = entry.animation->name;
    // The pointer is to a local string that dies when this method returns, so a listener that
    // needs the name later must copy it.
    Director::Get().Send(id, &name);
}

const Skeletal::Animation* SkeletonDrawable::FindAnimation(const std::string& name)
{
    if (!state_)
        return nullptr; // no skeleton data: already reported when loading
    const Skeletal::Animation* animation = assets_->data->FindAnimation(name);
    // Only the last missing name is remembered: on a new drawable, asking for A twice traces once,
    // while A, B, A traces three times.
    if (!animation && name != lastMissing_) {
        Trace::Print(Trace::MODERATE, "Skeleton has no animation \"%s\"", name.c_str());
        lastMissing_ = name;
    }
    return animation;
}

void SkeletonDrawable::SetAnimation(const std::string& name, bool loop)
{
    if (const Skeletal::Animation* animation = FindAnimation(name))
        state_->SetAnimation(0, animation, loop);
}

void SkeletonDrawable::AddAnimation(const std::string& name, float delay)
{
    if (const Skeletal::Animation* animation = FindAnimation(name))
        state_->AddAnimation(0, animation, true, delay);
}

// Order matters: the owner's placement goes into the skeleton first, the state then advances and
// is applied to the skeleton, and UpdateWorldTransform comes last to turn the result into the
// world positions that Prepare reads.
void SkeletonDrawable::Update(float dt)
{
    if (!skeleton_)
        return;
    if (_owner)
        if (auto* transform = _owner->Get<Transform>(TransformType)) {
            skeleton_->x = transform->_translation._x;
            skeleton_->y = transform->_translation._y;
            // Position goes to the skeleton, scale and rotation to the root bone; a rotation of pi
            // / 2 becomes -90 degrees.
            Skeletal::Bone& root = skeleton_->RootBone();
            root.scaleX = transform->_scale._x;
            root.scaleY = transform->_scale._y;
            // Transforms turn clockwise in radians, bones counter-clockwise in degrees.
            root.rotation = -transform->_rotation * 180.0f / std::numbers::pi_v<float>;
        }
    // The skeleton's own clock takes the unscaled frame time; timeScale affects the animation
    // state alone.
    skeleton_->time += dt;
    state_->Update(dt * timeScale);
    state_->Apply(*skeleton_);
    skeleton_->UpdateWorldTransform();
}

void SkeletonDrawable::Prepare()
{
    SkeletonBatch& batch = SkeletonBatch::Get();
    // Emptied before the early return, or an inert drawable could draw triangles that another
    // skeleton prepared.
    batch.Begin();
    imagesMissing_ = false;
    if (!skeleton_)
        return;
    const Skeletal::Color& tint = skeleton_->color;
    for (const Skeletal::Slot* slot : skeleton_->drawOrder) {
        if (const Skeletal::Attachment* attachment = slot->attachment) {
            // The braces leave z at 0. Both colors are multiplied before the conversion, so 0.5
            // times 0.5 gives 63, the floor of 63.75.
            SkeletonVertex vertex{};
            vertex.r = ColorByte(tint.r * slot->color.r);
            vertex.g = ColorByte(tint.g * slot->color.g);
            vertex.b = ColorByte(tint.b * slot->color.b);
            vertex.a = ColorByte(tint.a * slot->color.a);
            AddAttachment(*slot, *attachment, vertex);
        }
        // Asked for every slot, even an empty one, because the slot that ends a clip needn't carry
        // an attachment.
        clipper_.EndAfter(*slot);
    }
    // Closes a clip whose end slot never came, so that it cannot reach into the next Prepare.
    clipper_.End();
    batch.Upload();
}

void SkeletonDrawable::AddAttachment(const Skeletal::Slot& slot, const Skeletal::Attachment& attachment,
                                     const SkeletonVertex& color)
{
    static constexpr uint16_t quad[] = {0, 1, 2, 0, 2, 3};
    switch (attachment.kind) {
    case Skeletal::AttachmentKind::Region: {
        const auto& region = static_cast<const Skeletal::RegionAttachment&>(attachment);
        if (!region.region) {
            imagesMissing_ = true;
            return;
        }
        float corners[8];
        region.ComputeWorldVertices(*slot.bone, corners);
        AddTriangles(PageTexture(*region.region), color, corners, region.uvs, quad);
        return;
    }
    case Skeletal::AttachmentKind::Mesh: {
        const auto& mesh = static_cast<const Skeletal::MeshAttachment&>(attachment);
        const size_t floats = static_cast<size_t>(mesh.worldVerticesLength);
        // Accumulates over the walk, so a later complete mesh can't clear it. A mesh with more
        // than 10000 floats (5000 points) would overrun worldVertices_ and is left out without
        // setting the flag.
        imagesMissing_ = imagesMissing_ || !mesh.region;
        if (!mesh.region || floats > WorldVertexFloats)
            return;
        mesh.ComputeWorldVertices(*skeleton_, slot, worldVertices_.data());
        AddTriangles(PageTexture(*mesh.region), color, std::span(worldVertices_).first(floats), mesh.uvs,
                     mesh.triangles);
        return;
    }
    case Skeletal::AttachmentKind::Clipping:
        // Adds no triangles itself; attachments of the following slots are cut until EndAfter or
        // End closes the clip.
        clipper_.Begin(*skeleton_, slot, static_cast<const Skeletal::ClippingAttachment&>(attachment));
        return;
    default: return;
    }
}

// vertex comes by value with its color filled in; each corner overwrites only position and texture
// coordinates. v is flipped in both paths, so 0.25 becomes 0.75.
void SkeletonDrawable::AddTriangles(const Texture* page, SkeletonVertex vertex, std::span<const float> positions,
                                    std::span<const float> uvs, std::span<const uint16_t> triangles)
{
    SkeletonBatch& batch = SkeletonBatch::Get();
    if (clipper_.Active()) {
        clipped_.clear();
        clipper_.Clip(positions, uvs, triangles, clipped_);
        for (const Skeletal::ClippedVertex& corner : clipped_) {
            vertex.x = corner.x;
            vertex.y = corner.y;
            vertex.u = corner.u;
            vertex.v = 1.0f - corner.v;
            batch.Add(page, vertex);
        }
        return;
    }
    for (uint16_t index : triangles) {
        vertex.x = positions[2 * index];
        vertex.y = positions[2 * index + 1];
        vertex.u = uvs[2 * index];
        vertex.v = 1.0f - uvs[2 * index + 1];
        batch.Add(page, vertex);
    }
}

void SkeletonDrawable::Draw()
{
    SkeletonBatch& batch = SkeletonBatch::Get();
    // A skeleton whose files did not load would leave its owner invisible (a
    // hero nobody can see): the default texture marks the place instead.
    if (!skeleton_ || (imagesMissing_ && batch.vertices.empty())) {
        // The marker takes only the owner's position, in elements 12 and 13 of the column-major
        // matrix; the owner's scale and rotation are left out.
        Matrix4 model = IdentityMatrix();
        if (const Transform* transform = _owner ? _owner->Get<Transform>(TransformType) : nullptr) {
            model[12] = transform->_translation._x;
            model[13] = transform->_translation._y;
        }
        const Matrix4& viewProjection = ViewProjection();
        DrawQuad(nullptr, WithClipDepth(Multiply(viewProjection, FallbackModel(model, viewProjection)), depth));
    }
    batch.Draw(depth);
}

const std::vector<SkeletonVertex>& SkeletonDrawable::BatchVertices()
{
    return SkeletonBatch::Get().vertices;
}

size_t SkeletonDrawable::BatchDrawCount()
{
    return SkeletonBatch::Get().ranges.size();
}

size_t SkeletonDrawable::BatchUploads()
{
    return SkeletonBatch::Get().uploads;
}

void SetAnimation(SkeletonDrawable* drawable, const std::string& name, bool loop)
{
    if (drawable)
        drawable->SetAnimation(name, loop);
}

void AddAnimation(SkeletonDrawable* drawable, const std::string& name, float delay)
{
    if (drawable)
        drawable->AddAnimation(name, delay);
}

SkeletonDrawable* MakeSkeletonDrawable(const std::string& atlasPath, const std::string& skeletonPath, float depth,
                                       float scale)
{
    // Set before Atlas::Load, so that page textures and file reads can go through the hooks.
    // Repeated calls install the same ones again.
    InstallRuntimeHooks();
    auto assets = std::make_shared<SkeletonAssets>();
    assets->atlas = Skeletal::Atlas::Load(atlasPath);
    // The reader borrows the atlas. assets owns it together with the data, and they must live
    // equally long because attachments point at atlas regions.
    Skeletal::SkeletonJson reader(assets->atlas.get());
    reader.scale = scale;
    assets->data = reader.ReadFile(skeletonPath);
    return new SkeletonDrawable(std::move(assets), depth);
}

SkeletonDrawable* GraphicsSystem::CreateSkeletonDrawable(const std::string& atlasPath, const std::string& skeletonPath,
                                                         const std::string&, float depth, float scale)
{
    return MakeSkeletonDrawable(atlasPath, skeletonPath, depth, scale);
}

} // namespace Tovel
