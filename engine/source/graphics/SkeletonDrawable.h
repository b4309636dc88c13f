#pragma once
#include "entities/Component.h"
#include "graphics/IAnimated.h"
#include "graphics/IDrawable.h"
#include "graphics/skeleton/AnimationState.h"
#include "graphics/skeleton/Atlas.h"
#include "graphics/skeleton/Skeleton.h"
#include "graphics/skeleton/SkeletonClipping.h"
#include "graphics/skeleton/SkeletonData.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Tovel {

struct Texture;

// The skeleton program's vertex layout: color components are 0-255.
struct SkeletonVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

// What one pair of skeleton and atlas files holds; shared by a drawable and
// its clones, freed with the last of them.
struct SkeletonAssets {
    std::unique_ptr<Skeletal::Atlas> atlas;       // null when unreadable
    std::unique_ptr<Skeletal::SkeletonData> data; // null when unreadable
};

// A skeletal animation on its owner: follows the owner's Transform, turns
// the posed attachments into textured triangles and reports the animation's
// progress as onAnimationStart ... onAnimationDispose with its name.
// Without skeleton data it is inert: it draws nothing and plays nothing.
class SkeletonDrawable : public Component, public IDrawable, public IAnimated {
public:
    static constexpr size_t WorldVertexFloats = 10000;

    SkeletonDrawable(std::shared_ptr<const SkeletonAssets> assets, float depth);
    ~SkeletonDrawable() override;

    // A second drawable on the same skeleton data with its own skeleton,
    // animation state and buffers, in the draw set and the skeleton list.
    Component* Clone() const override;

    // Follows the owner, advances the animation and poses the bones.
    void Update(float dt) override;
    // Fills the shared batch with this skeleton's triangles (one upload).
    void Prepare() override;
    void Draw() override;

    // Track 0; see the free functions below.
    void SetAnimation(const std::string& name, bool loop);
    void AddAnimation(const std::string& name, float delay);

    // Null when the skeleton data could not be read.
    Skeletal::Skeleton* GetSkeleton() { return skeleton_.get(); }
    Skeletal::AnimationState* GetState() { return state_.get(); }
    const SkeletonAssets& Assets() const { return *assets_; }

    // The shared batch as the last Prepare left it (draws pending until Draw),
    // and how many vertex uploads it made so far.
    static const std::vector<SkeletonVertex>& BatchVertices();
    static size_t BatchDrawCount();
    static size_t BatchUploads();

    // Multiplies the frame time handed to the state (which has its own scale).
    float timeScale = 1.0f;

private:
    void AddAttachment(const Skeletal::Slot& slot, const Skeletal::Attachment& attachment, const SkeletonVertex& color);
    // Indexed triangles into the shared batch, clipped while a clip is on.
    void AddTriangles(const Texture* page, SkeletonVertex vertex, std::span<const float> positions,
                      std::span<const float> uvs, std::span<const uint16_t> triangles);
    void OnStateEvent(Skeletal::StateEvent type, Skeletal::TrackEntry& entry);
    const Skeletal::Animation* FindAnimation(const std::string& name);

    std::shared_ptr<const SkeletonAssets> assets_;
    std::unique_ptr<Skeletal::Skeleton> skeleton_;
    std::unique_ptr<Skeletal::AnimationStateData> stateData_;
    std::unique_ptr<Skeletal::AnimationState> state_;
    std::vector<float> worldVertices_;
    Skeletal::SkeletonClipping clipper_;
    std::vector<Skeletal::ClippedVertex> clipped_;
    std::string lastMissing_;    // reported once, not every frame it is asked for
    bool imagesMissing_ = false; // the last Prepare met attachments without their atlas region
};

// Track 0, replacing the current animation (mixed out). A null drawable or
// an unknown name changes nothing; the name gives one trace line.
void SetAnimation(SkeletonDrawable* drawable, const std::string& name, bool loop);
// Queued on track 0 after the current one, looping.
void AddAnimation(SkeletonDrawable* drawable, const std::string& name, float delay);

// Reads the atlas and skeleton files (paths used as written) and makes a
// drawable that the graphics system advances and draws. Files that cannot be
// read give one trace line each and an inert drawable.
SkeletonDrawable* MakeSkeletonDrawable(const std::string& atlasPath, const std::string& skeletonPath, float depth,
                                       float scale);

} // namespace Tovel
