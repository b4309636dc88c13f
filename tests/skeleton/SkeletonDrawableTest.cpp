/*
 * Checks skeleton drawables against the game's slime and mushroom files and a few deliberately bad
 * inputs. A typical test sets an animation or a field, calls Update to pose the skeleton and place
 * it by its owner's transform, then reads bones directly or calls Prepare to fill the vertex
 * batch. The batch is static rather than part of one drawable, so it is read right after Prepare
 * and before another drawable can refill it. Animation events arrive through the Director and end
 * up in a log of names, which the event tests compare by order.
 */
#include "TestSupport.h"

#include "core/Director.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/SkeletonDrawable.h"
#include "graphics/skeleton/SkeletonJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Tovel {
namespace {

constexpr const char* SlimeAtlas = "Assets/Art/Characters/Slime_Animation/skeleton.atlas";
constexpr const char* SlimeJson = "Assets/Art/Characters/Slime_Animation/skeleton.json";
constexpr const char* MushroomAtlas = "Assets/Art/Props/Mushroom/skeleton.atlas";
constexpr const char* MushroomJson = "Assets/Art/Props/Mushroom/skeleton.json";

// Starts inside out, so the first vertex replaces all four sides. With no vertices Width() stays
// at -1e9 - 1e9 = -2e9, and tests take a negative width to mean that nothing was batched.
struct Bounds {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
};

// Measures the pose left by the last Update, so callers run Update first; no time passes here.
Bounds PreparedBounds(SkeletonDrawable& drawable)
{
    drawable.Prepare();
    Bounds bounds;
    for (const SkeletonVertex& vertex : SkeletonDrawable::BatchVertices()) {
        bounds.left = std::min(bounds.left, vertex.x);
        bounds.right = std::max(bounds.right, vertex.x);
        bounds.bottom = std::min(bounds.bottom, vertex.y);
        bounds.top = std::max(bounds.top, vertex.y);
    }
    drawable.Draw();
    return bounds;
}

// Records the names the drawables' animation events carry.
class SkeletonDrawableTest : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        // All five kinds share one listener, so the log shows which animation reported and in what
        // order, but not which kind of event it was.
        for (EventId id :
             {onAnimationStart, onAnimationInterrupt, onAnimationEnd, onAnimationComplete, onAnimationDispose})
            Director::Get().AddListener(id, this, &SkeletonDrawableTest::Record, "Tovel::SkeletonDrawableTest");
    }

    // The cast is unchecked: each id registered in SetUp must carry a pointer to a std::string.
    // The name is copied, so the log doesn't depend on how long the sender keeps it.
    void Record(EventData data) { log_.push_back(*static_cast<std::string*>(data)); }

    // The unique_ptr owns the drawable, so a test must not also add it to an Entity, which owns
    // its components; SetOwner links the two instead. At scale 0.004, 150 skeleton units make 0.6
    // world units.
    std::unique_ptr<SkeletonDrawable> Slime()
    {
        return std::unique_ptr<SkeletonDrawable>(MakeSkeletonDrawable(SlimeAtlas, SlimeJson, 15, 0.004f));
    }

    std::vector<std::string> log_;
};

TEST_F(SkeletonDrawableTest, GameFilesHoldEveryAnimationTheGameAsksFor)
{
    struct Case {
        const char* atlas;
        const char* json;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {SlimeAtlas,
         SlimeJson,
         {"idle1", "idle_confused", "startwalk", "midwalk", "endwalk", "jump", "midair", "land", "death"}},
        {MushroomAtlas, MushroomJson, {"idle_shroom", "idle_weird_shroom", "idle_weird_shroom_left", "bounce"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SkeletonDrawable> drawable(MakeSkeletonDrawable(c.atlas, c.json, 11, 0.004f));
        ASSERT_TRUE(drawable->GetSkeleton()) << c.json;
        for (const std::string& name : c.names) {
            // Asserted rather than expected, because the duration is read through this pointer
            // next.
            const Skeletal::Animation* animation = drawable->Assets().data->FindAnimation(name);
            ASSERT_TRUE(animation) << name;
            EXPECT_GT(animation->duration, 0.0f) << name;
        }
        // Every slot's attachments found their regions in the atlas.
        for (const auto& skin : drawable->Assets().data->skins)
            for (size_t slot = 0; slot < drawable->Assets().data->slots.size(); ++slot)
                for (const char* name : {"body", "eye", "cap", "stem"})
                    if (const auto* attachment = skin->Find(static_cast<int>(slot), name)) {
                        // The region pointer belongs to the concrete types, not the base, so the
                        // kind must pick the cast. A null region means that the atlas had no
                        // match.
                        bool textured = attachment->kind == Skeletal::AttachmentKind::Mesh
                                            ? static_cast<const Skeletal::MeshAttachment*>(attachment)->region
                                            : static_cast<const Skeletal::RegionAttachment*>(attachment)->region;
                        EXPECT_TRUE(textured) << name;
                    }
    }
}

TEST_F(SkeletonDrawableTest, HeroIsAboutHalfAUnitTallAndFollowsItsTransform)
{
    auto slime = Slime();
    Entity hero("Slime");
    auto* transform = new Transform({2.0f, 3.0f}, "defaultTransformName", 0.0f);
    transform->_scale = {0.5f, 0.5f};
    hero.AddComponent(transform);
    slime->SetOwner(&hero);
    slime->SetAnimation("idle1", true);
    // A zero step applies the animation and the transform without moving time on.
    slime->Update(0);
    Bounds bounds = PreparedBounds(*slime);
    // The combined scale is 0.5 * 0.004 = 0.002, so half a world unit is about 250 skeleton units.
    EXPECT_NEAR(bounds.Height(), 0.5f, 0.06f);
    EXPECT_NEAR((bounds.left + bounds.right) / 2, 2.0f, 0.02f);
    // The feet sit just below the origin, where the hero's collider ends.
    EXPECT_NEAR(slime->GetSkeleton()->FindBone("base")->worldY, 3.0f - 0.065f, 0.005f);

    // A negative x scale mirrors: the eyes, which look ahead, change sides.
    float eyeRight = slime->GetSkeleton()->FindBone("eye_r")->worldX;
    EXPECT_GT(eyeRight, 2.0f);
    transform->_scale = {-0.5f, 0.5f};
    slime->Update(0);
    // Mirroring about the hero's x of 2 maps x to 2 * 2 - x: an eye at 2.05 would move to 1.95.
    EXPECT_NEAR(slime->GetSkeleton()->FindBone("eye_r")->worldX, 4.0f - eyeRight, 1e-4f);
    // hero is declared after slime and so is destroyed first. Clearing the owner while both exist
    // keeps the drawable from holding a pointer to a dead entity.
    slime->SetOwner(nullptr);
}

TEST_F(SkeletonDrawableTest, TransformRotationTurnsTheSkeletonTheSameWay)
{
    // Transforms turn clockwise in radians: a quarter turn lays the slime on
    // its right side, its top pointing along +x.
    auto slime = Slime();
    Entity hero("Slime");
    hero.AddComponent(new Transform({0.0f, 0.0f}, "defaultTransformName", 1.5707964f));
    slime->SetOwner(&hero);
    slime->Update(0);
    const Skeletal::Bone& top = *slime->GetSkeleton()->FindBone("top");
    const Skeletal::Bone& base = *slime->GetSkeleton()->FindBone("base");
    // The distance is 150 * 0.004 = 0.6, here along x; an upright slime would have it along y.
    EXPECT_NEAR(top.worldX - base.worldX, 150 * 0.004f, 1e-4f);
    EXPECT_NEAR(top.worldY - base.worldY, 0.0f, 1e-4f);
    slime->SetOwner(nullptr);
}

// The state's time scale stops animation time only, while Update still copies the transform into
// the skeleton. The move is along x alone, so an unchanged worldY shows that the pose itself was
// held.
TEST_F(SkeletonDrawableTest, TimeScaleZeroFreezesThePoseButNotThePlace)
{
    auto slime = Slime();
    Entity hero("Slime");
    auto* transform = new Transform({0.0f, 0.0f}, "defaultTransformName", 0.0f);
    hero.AddComponent(transform);
    slime->SetOwner(&hero);
    slime->SetAnimation("midwalk", true);
    slime->Update(0.1f);
    Skeletal::Bone& top = *slime->GetSkeleton()->FindBone("top");
    float topY = top.worldY;
    slime->GetState()->timeScale = 0;
    transform->_translation = {1.0f, 0.0f};
    slime->Update(0.2f);
    EXPECT_FLOAT_EQ(top.worldY, topY);
    EXPECT_NEAR(slime->GetSkeleton()->x, 1.0f, 1e-6f);
    slime->GetState()->timeScale = 1;
    slime->Update(0.2f);
    EXPECT_NE(top.worldY, topY);
    slime->SetOwner(nullptr);
}

TEST_F(SkeletonDrawableTest, VertexColorsMultiplySkeletonAndSlot)
{
    auto slime = Slime();
    // No animation is set, so no timeline writes over these colours during Update.
    slime->GetSkeleton()->FindSlot("body")->color.a = 0.5f;
    slime->GetSkeleton()->color.g = 0.5f;
    slime->Update(0);
    slime->Prepare();
    // The shadow comes first; the body mesh right after it.
    const auto& vertices = SkeletonDrawable::BatchVertices();
    // The shadow takes two triangles, vertices 0 to 5, so index 6 is the body's first vertex and
    // must exist before it is read.
    ASSERT_GT(vertices.size(), 6u);
    // Slot and skeleton colours are multiplied, then brought to the range 0 to 255: 0.5 * 1 * 255
    // = 127.5, which ends up as 127.
    EXPECT_FLOAT_EQ(vertices[6].a, 127);
    EXPECT_FLOAT_EQ(vertices[6].g, 127);
    EXPECT_FLOAT_EQ(vertices[6].r, 255);
    // The shadow keeps full alpha because the 0.5 was set on the body slot alone.
    EXPECT_FLOAT_EQ(vertices[0].a, 255);
    // One page: all attachments share one draw.
    EXPECT_EQ(SkeletonDrawable::BatchDrawCount(), 1u);
    slime->Draw();
}

TEST_F(SkeletonDrawableTest, EmptySlotsGiveNothingToUploadOrDraw)
{
    auto slime = Slime();
    for (Skeletal::Slot& slot : slime->GetSkeleton()->slots)
        slot.SetAttachment(nullptr);
    // The counter isn't tied to this drawable, so it is compared with its own earlier value and
    // not with zero.
    size_t uploads = SkeletonDrawable::BatchUploads();
    slime->Prepare();
    EXPECT_TRUE(SkeletonDrawable::BatchVertices().empty());
    EXPECT_EQ(SkeletonDrawable::BatchDrawCount(), 0u);
    EXPECT_EQ(SkeletonDrawable::BatchUploads(), uploads);
    slime->Draw();
}

TEST_F(SkeletonDrawableTest, EventsCarryTheAnimationName)
{
    auto slime = Slime();
    slime->SetAnimation("jump", false);
    slime->Update(0.1f);
    slime->SetAnimation("midair", true);
    SetAnimation(nullptr, "jump", true); // nothing
    AddAnimation(nullptr, "jump", 0);
    // The first jump comes from its start and the second is logged by the time midair has replaced
    // it, ahead of midair's own entry. The calls with a null drawable add nothing.
    EXPECT_EQ(log_, (std::vector<std::string>{"jump", "jump", "midair"}));
}

TEST_F(SkeletonDrawableTest, DestroyingDisposesTheCurrentAndTheQueuedAnimation)
{
    auto slime = Slime();
    slime->SetAnimation("land", false);
    slime->AddAnimation("midwalk", 0);
    slime->Update(0.05f);
    // Dropping the earlier names leaves only what destruction sends. The waiting midwalk is
    // reported as well as the playing land, current one first.
    log_.clear();
    slime.reset();
    EXPECT_EQ(log_, (std::vector<std::string>{"land", "midwalk"}));
}

TEST_F(SkeletonDrawableTest, CloneIsAnIndependentDrawable)
{
    auto slime = Slime();
    slime->SetAnimation("midwalk", true);
    slime->Update(0.15f);
    // The caller owns the clone, which has already been registered with the GraphicsSystem, as the
    // lookups below check.
    std::unique_ptr<SkeletonDrawable> copy(static_cast<SkeletonDrawable*>(slime->Clone()));
    EXPECT_EQ(copy->GetName(), "SkeletonDrawable");
    EXPECT_EQ(copy->depth, slime->depth);
    EXPECT_NE(copy->GetSkeleton(), slime->GetSkeleton());
    EXPECT_NE(copy->GetState(), slime->GetState());
    // The parsed data is shared by both, while skeleton and state are separate; that lets either
    // one be animated or destroyed alone.
    EXPECT_EQ(&copy->GetSkeleton()->Data(), &slime->GetSkeleton()->Data());
    const auto& skeletons = GraphicsSystem::Get().Skeletons();
    EXPECT_NE(std::find(skeletons.begin(), skeletons.end(), copy.get()), skeletons.end());
    EXPECT_TRUE(GraphicsSystem::Get().Drawables().count(copy.get()));

    copy->SetAnimation("death", false);
    EXPECT_EQ(slime->GetState()->GetCurrent(0)->animation->name, "midwalk");
    slime.reset(); // the copy keeps its own skeleton, state and data
    copy->Update(0.5f);
    EXPECT_EQ(copy->GetState()->GetCurrent(0)->animation->name, "death");
    EXPECT_GT(PreparedBounds(*copy).Width(), 0.0f);
}

// Without skeleton data GetSkeleton() is null, and the calls below must still be harmless. With
// only the atlas missing there is a skeleton to pose, but its attachments have no image.
TEST_F(SkeletonDrawableTest, UnreadableFilesGiveAnInertDrawable)
{
    struct Case {
        const char* atlas;
        const char* json;
        bool poses;
    };
    const Case cases[] = {
        {"Assets/nothing.atlas", SlimeJson, true}, // poses and reports, draws nothing
        {SlimeAtlas, "Assets/nothing.json", false},
        {SlimeAtlas, SlimeAtlas, false}, // not JSON at all
    };
    for (const Case& c : cases) {
        std::unique_ptr<SkeletonDrawable> drawable(MakeSkeletonDrawable(c.atlas, c.json, 15, 0.004f));
        EXPECT_EQ(drawable->GetSkeleton() != nullptr, c.poses) << c.atlas << " " << c.json;
        drawable->SetAnimation("idle1", true);
        drawable->AddAnimation("idle1", 0);
        drawable->Update(0.1f);
        EXPECT_TRUE(PreparedBounds(*drawable).Width() < 0) << c.atlas << " " << c.json;
        std::unique_ptr<Component> copy(drawable->Clone());
    }
}

TEST_F(SkeletonDrawableTest, UnknownAnimationLeavesTheCurrentOne)
{
    auto slime = Slime();
    slime->SetAnimation("idle1", true);
    slime->SetAnimation("dance", true);
    slime->AddAnimation("dance", 0);
    EXPECT_EQ(slime->GetState()->GetCurrent(0)->animation->name, "idle1");
    // An unknown name is not queued either, so nothing follows idle1.
    EXPECT_FALSE(slime->GetState()->GetCurrent(0)->next);
}

TEST_F(SkeletonDrawableTest, OversizedMeshIsSkipped)
{
    // A mesh of 5001 vertices needs 10002 world floats, past the buffer.
    std::string uvs = "0,0", vertices = "0,0";
    // Vertex 0 is already in the strings, so the loop starts at 1. Points fill a grid 100 wide:
    // vertex 250 is (50, 2). Both arrays get 10002 numbers, and equal lengths mark a mesh without
    // bone weights.
    for (int i = 1; i < 5001; ++i) {
        uvs.append(",0,0");
        vertices.append(",").append(std::to_string(i % 100)).append(",").append(std::to_string(i / 100));
    }
    std::string json = R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "m"}],
        "skins": [{"name": "default", "attachments": {"s": {"m": {"type": "mesh", "uvs": [)";
    json.append(uvs).append(R"(], "vertices": [)").append(vertices).append(R"(], "triangles": [0, 1, 2]}}}}]})");
    auto assets = std::make_shared<SkeletonAssets>();
    // The region is named m like the attachment, so the mesh finds its image and only its size is
    // left as a reason to skip it. The atlas is kept beside the data because attachments point at
    // its regions.
    assets->atlas = Skeletal::Atlas::Parse("p.png\nsize: 8,8\nm\nbounds: 0,0,8,8\n", "");
    assets->data = Skeletal::SkeletonJson(assets->atlas.get()).ReadData(json);
    ASSERT_TRUE(assets->data);
    SkeletonDrawable drawable(assets, 1);
    drawable.Update(0);
    // The triangle uses vertices at x 0, 1 and 2, so a batched mesh would not give a negative
    // width.
    EXPECT_TRUE(PreparedBounds(drawable).Width() < 0);
}

} // namespace
} // namespace Tovel
