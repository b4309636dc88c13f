/*
 * Draws sprites into the test window and checks by sampled pixels where they land, which one is on
 * top and how many draws they take. A sprite joins the graphics system's draw set when it is
 * created, unless made detached, and leaves it when destroyed, so clearing the fixture's entities
 * empties the scene between cases. Render draws what the set then holds, and the pixel probes read
 * that last frame. Further tests cover cloning, the fallback for a missing image and the
 * registration of entities.
 */
#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/InstanceBatch.h"
#include "graphics/Matrix.h"
#include "graphics/SkeletonDrawable.h"
#include "graphics/Sprite.h"
#include "particles/PositionGenerators.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Tovel::Testing {
namespace {

const Rgba Red{255, 0, 0, 255};
const Rgba Blue{0, 0, 255, 255};
const Rgba Black{0, 0, 0, 255};

class SpriteTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        // A failed write has to stop the case here: a missing image would be drawn as the default
        // texture and the color checks would mislead.
        ASSERT_TRUE(WriteSolidImage(redPath, ImageLayout::Rgba32, Red));
        ASSERT_TRUE(WriteSolidImage(bluePath, ImageLayout::Rgba32, Blue));
    }

    // An entity owning a transform and a sprite; the entity owns both.
    Entity& Place(const std::string& path, float depth, Vector2D at, Vector2D scale)
    {
        auto entity = std::make_unique<Entity>("e" + std::to_string(entities.size()));
        auto* transform = new Transform(at, "defaultTransformName", 0.0f);
        transform->_scale = scale;
        entity->AddComponent(transform);
        entity->AddComponent(new Sprite(path, depth));
        entities.push_back(std::move(entity));
        return *entities.back();
    }
    // Dereferences the lookup directly, so the entity must have the component, as those from Place
    // do.
    static Sprite& SpriteOf(Entity& entity) { return *entity.Get<Sprite>(DrawableType); }
    static Transform& TransformOf(Entity& entity) { return *entity.Get<Transform>(TransformType); }

    ScratchFolder folder;
    std::string redPath = folder.File("red.png");
    std::string bluePath = folder.File("blue.png");
    std::vector<std::unique_ptr<Entity>> entities;
};

TEST_F(SpriteTest, LandsWhereTheCameraPutsIt)
{
    Place(redPath, 0.0f, {1.0f, 0.5f}, {0.5f, 0.25f});
    CameraView.x = 0.5f;
    CameraView.y = -0.25f;
    Render();
    // Centre (1, 0.5) seen from (0.5, -0.25) is at (0.5, 0.75) on screen.
    EXPECT_EQ(PixelAtWorld(0.5f, 0.75f), Red);
    // The sprite is 0.5 x 0.25 units, so its edges lie 0.25 and 0.125 from the centre. The probes
    // sit just inside (0.24, 0.12) and just outside (0.26, 0.14).
    EXPECT_EQ(PixelAtWorld(0.5f - 0.24f, 0.75f + 0.12f), Red);
    EXPECT_EQ(PixelAtWorld(0.5f + 0.24f, 0.75f - 0.12f), Red);
    EXPECT_EQ(PixelAtWorld(0.5f - 0.26f, 0.75f), Black);
    EXPECT_EQ(PixelAtWorld(0.5f, 0.75f + 0.14f), Black);
    EXPECT_EQ(PixelAtWorld(0.0f, 0.0f), Black);
}

TEST_F(SpriteTest, ExtentsZoomAndRotationFollow)
{
    Entity& entity = Place(redPath, 0.0f, {0.0f, 0.0f}, {1.0f, 0.2f});
    // A quarter turn stands the long side upright.
    TransformOf(entity).SetRotation(3.14159265f / 2.0f);
    // PixelAtWorld keeps assuming the default 2 units, so a probe at 0.2 looks at 0.4 units of
    // this camera's world.
    CameraView.extentX = CameraView.extentY = 4.0f; // half the pixels per unit
    Render();
    EXPECT_EQ(PixelAtWorld(0.0f, 0.2f), Red); // 0.4 units up, seen at half the scale
    EXPECT_EQ(PixelAtWorld(0.0f, -0.2f), Red);
    // Upright, the sprite reaches only 0.1 units sideways, and this probe is 0.4 units out.
    // Without the rotation it would be red and the two above black.
    EXPECT_EQ(PixelAtWorld(0.2f, 0.0f), Black);
}

TEST_F(SpriteTest, SmallerDepthDrawsOnTop)
{
    struct Case {
        float redDepth, blueDepth;
        Rgba top;
    };
    // The last pair has a negative depth, which still counts as smaller and so nearer.
    for (const Case& c : {Case{2.0f, 1.0f, Blue}, Case{1.0f, 2.0f, Red}, Case{-1.0f, 0.5f, Red}}) {
        entities.clear();
        Place(redPath, c.redDepth, {0.0f, 0.0f}, {1.0f, 1.0f});
        Place(bluePath, c.blueDepth, {0.25f, 0.0f}, {1.0f, 1.0f});
        Render();
        // Red covers x from -0.5 to 0.5 and blue from -0.25 to 0.75. Only 0.1 lies in the overlap;
        // the other two probes show that both sprites were drawn.
        EXPECT_EQ(PixelAtWorld(0.1f, 0.0f), c.top) << c.redDepth << " vs " << c.blueDepth;
        EXPECT_EQ(PixelAtWorld(-0.4f, 0.0f), Red);
        EXPECT_EQ(PixelAtWorld(0.7f, 0.0f), Blue);
    }
}

// Draws a window-filling quad of one image through its own instanced batch.
struct ForeignDrawable : IDrawable {
    ForeignDrawable(const Texture* image, float depth) : IDrawable(depth), image(image)
    {
        GraphicsSystem::Get().AddDrawable(this);
    }
    // Leaves the set on destruction, since the set holds only the pointer given to it in the
    // constructor.
    ~ForeignDrawable() override { GraphicsSystem::Get().DropDrawable(this); }
    void Draw() override
    {
        const float matrix[16] = {4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float white[4] = {1, 1, 1, 1};
        DrawInstanceBatch({matrix, white, image, 1});
    }
    const Texture* image;
};

// Neighbours in depth order with the same image may share one draw, but a run ends at anything
// else. With blue between, the order red, blue, red takes three draws; the foreign drawable splits
// the reds into two draws and its own instanced batch is not counted.
TEST_F(SpriteTest, RunsOfOneImageShareADrawInTheSetsOrder)
{
    // Back to front: a large red, then whatever the case puts in between,
    // then a small red on top. Merging the two reds would hide the small one.
    struct Case {
        const char* name;
        std::vector<std::string> imagesBetween;
        bool foreignBetween;
        size_t draws;
    } cases[] = {
        {"nothing between: one draw", {}, false, 1},
        {"three reds: one draw", {redPath}, false, 1},
        {"a blue sprite between", {bluePath}, false, 3},
        {"another drawable between", {}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entities.clear();
        Place(redPath, 9.0f, {0.0f, 0.0f}, {1.0f, 1.0f});
        for (const std::string& image : c.imagesBetween)
            Place(image, 5.0f, {0.0f, 0.0f}, {1.0f, 1.0f});
        // Destroyed at the end of each round, which takes the foreign drawable out of the set
        // before the next case.
        std::optional<ForeignDrawable> foreign;
        if (c.foreignBetween)
            foreign.emplace(Graphics().GetTexture(bluePath), 5.0f);
        Place(redPath, 1.0f, {0.0f, 0.0f}, {0.2f, 0.2f});
        // The counter runs on across frames, so the case looks at the difference.
        const size_t drawsBefore = Graphics().QuadDraws();
        Render();
        EXPECT_EQ(Graphics().QuadDraws() - drawsBefore, c.draws);
        const bool blueBetween = c.foreignBetween || (!c.imagesBetween.empty() && c.imagesBetween[0] == bluePath);
        EXPECT_EQ(PixelAtWorld(0.0f, 0.0f), Red);
        // At 0.3 the probe is outside the small red (0.1 to each side) but within the large one,
        // so it shows whatever lies between the two.
        EXPECT_EQ(PixelAtWorld(0.3f, 0.0f), blueBetween ? Blue : Red);
    }
}

TEST_F(SpriteTest, DepthBeyondTheRangeIsClipped)
{
    struct Case {
        float depth, range;
        bool shown;
    };
    // The range applies on both sides of zero, and raising it to 40 brings back the depth of 31
    // that a range of 30 hides.
    for (const Case& c :
         {Case{29.0f, 30.0f, true}, Case{31.0f, 30.0f, false}, Case{-31.0f, 30.0f, false}, Case{31.0f, 40.0f, true}}) {
        entities.clear();
        Place(redPath, c.depth, {0.0f, 0.0f}, {1.0f, 1.0f});
        CameraView.depthRange = c.range;
        Render();
        EXPECT_EQ(PixelAtWorld(0.0f, 0.0f), c.shown ? Red : Black) << c.depth << " / " << c.range;
    }
}

TEST_F(SpriteTest, MissingImageShowsTheDefaultTextureAtItsOwnSize)
{
    // A sprite one unit wide whose image is missing, beside the default
    // texture drawn at its own pixel size: the fallback is that square, not
    // the default texture stretched over the sprite's unit.
    const int screenHeight = Graphics().FramebufferSize().second;
    // The height is a divisor below.
    ASSERT_GT(screenHeight, 0);
    const Texture& fallback = Graphics().DefaultTexture();
    // Turns texture pixels into world units: a texture 36 pixels high on a 720 pixel screen would
    // get 36 x 2 / 720 = 0.1 units.
    const float side = fallback.height * 2.0f / static_cast<float>(screenHeight); // the camera shows 2 units
    Place(folder.File("nowhere.png"), 0.0f, {-0.6f, 0.0f}, {1.0f, 1.0f});
    Place("Assets/Art/default.png", 0.0f, {0.6f, 0.0f}, {side, side});
    Render();
    int differing = 0;
    int notBlack = 0;
    int outside = 0;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            // Samples a 20 x 20 grid from -0.45 to 0.405 of the side, which stays clear of the
            // edges where rounding could differ between the two squares.
            const float u = (-0.45f + i * 0.045f) * side, v = (-0.45f + j * 0.045f) * side;
            const Rgba shown = PixelAtWorld(-0.6f + u, v);
            differing += shown != PixelAtWorld(0.6f + u, v);
            notBlack += shown != Black;
            // The rest of the sprite's unit square stays empty.
            outside += PixelAtWorld(-0.6f + 0.45f * (i - 10) / 10.0f, 0.45f) != Black;
        }
    EXPECT_EQ(differing, 0);
    // Two empty squares would also be equal, so more than 300 of the 400 samples must show
    // something.
    EXPECT_GT(notBlack, 300);
    EXPECT_EQ(outside, 0);
}

TEST_F(SpriteTest, MissingImageFallbackStaysWithinASmallSprite)
{
    // A sprite smaller than the default texture's pixels shows it at the
    // sprite's smaller side, square, centred.
    Place(folder.File("nowhere.png"), 0.0f, {0.0f, 0.0f}, {0.08f, 0.04f});
    Render();
    EXPECT_NE(PixelAtWorld(0.0f, 0.0f), Black);
    // The smaller side is 0.04, so the square reaches 0.02 from the centre. The probe at x = 0.03
    // is still inside the sprite's own width of 0.08 and shows that the image is not stretched to
    // it.
    EXPECT_NE(PixelAtWorld(0.018f, 0.018f), Black);
    EXPECT_EQ(PixelAtWorld(0.03f, 0.0f), Black);
    EXPECT_EQ(PixelAtWorld(0.0f, 0.03f), Black);
}

TEST_F(SpriteTest, OwnerStatesDecideThePlace)
{
    // Marked for destruction: stays where it was last drawn.
    Entity& doomed = Place(redPath, 0.0f, {0.5f, 0.0f}, {0.2f, 0.2f});
    // Gives the doomed sprite a last drawn place before it is moved and marked.
    Render();
    TransformOf(doomed).SetTranslation({-0.5f, 0.0f});
    doomed.destroyMark = true;
    // Archetype: never drawn.
    Entity& archetype = Place(bluePath, 0.0f, {0.0f, 0.5f}, {0.2f, 0.2f});
    archetype.archetype = true;
    // No owner at all: the stored identity model, a unit quad at the origin.
    std::unique_ptr<Sprite> loose(new Sprite(bluePath, 1.0f));
    Render();
    EXPECT_EQ(PixelAtWorld(0.5f, 0.0f), Red);
    // The loose blue quad shows here. Had the doomed sprite followed its transform, its red would
    // cover this point, being nearer at depth 0 than the quad at 1.
    EXPECT_EQ(PixelAtWorld(-0.5f, 0.0f), Blue);
    EXPECT_EQ(PixelAtWorld(0.0f, 0.45f), Blue);
    // The archetype would cover y from 0.4 to 0.6, while the loose quad ends at 0.5, so only the
    // archetype could color this point.
    EXPECT_EQ(PixelAtWorld(0.0f, 0.55f), Black);
    EXPECT_EQ(loose->Model(), IdentityMatrix());
}

TEST_F(SpriteTest, CloneSharesTheImageButNotTheName)
{
    Entity& entity = Place(redPath, 3.0f, {0.0f, 0.0f}, {1.0f, 1.0f});
    Sprite& original = SpriteOf(entity);
    std::unique_ptr<Component> copy(original.Clone());
    auto* clone = dynamic_cast<Sprite*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "");
    EXPECT_EQ(clone->GetType(), DrawableType);
    EXPECT_EQ(clone->depth, 3.0f);
    EXPECT_EQ(clone->GetTextureRef(), original.GetTextureRef());
    EXPECT_EQ(clone->GetOwner(), nullptr);
    // Cloning registers the copy for drawing by itself, before it has an owner.
    EXPECT_TRUE(Graphics().Drawables().contains(clone));

    Entity holder("holder");
    // The entity takes over the clone, so the unique_ptr has to give it up first.
    holder.AddComponent(copy.release());
    // The clone's name is empty, so a lookup by the usual name misses it and only the empty name
    // finds it.
    EXPECT_EQ(holder.GetComponent(DrawableType, "Sprite"), nullptr);
    EXPECT_EQ(holder.GetComponent(DrawableType, ""), clone);

    holder.DestroyComponents();
    EXPECT_EQ(Graphics().Drawables().size(), 1u); // only the original is left
}

TEST_F(SpriteTest, SetImageChangesOnlyThatSprite)
{
    Entity& a = Place(redPath, 0.0f, {-0.5f, 0.0f}, {0.5f, 0.5f});
    Entity& b = Place(redPath, 0.0f, {0.5f, 0.0f}, {0.5f, 0.5f});
    // Both start from the same texture, so SetImage must point its sprite to another one rather
    // than alter what they share.
    EXPECT_EQ(SpriteOf(a).GetTextureRef()->texture, SpriteOf(b).GetTextureRef()->texture);
    SpriteOf(a).SetImage(bluePath);
    Render();
    EXPECT_EQ(PixelAtWorld(-0.5f, 0.0f), Blue);
    EXPECT_EQ(PixelAtWorld(0.5f, 0.0f), Red);
}

// The set keeps the depth a drawable had when added; any drawable whose depth
// was changed in place must still leave the set when destroyed.
TEST_F(SpriteTest, DestroyedDrawablesLeaveTheSetEvenAfterTheirDepthChanged)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<IDrawable>()> make;
    } cases[] = {
        {"sprite", [this] { return std::unique_ptr<IDrawable>(std::make_unique<Sprite>(redPath, 2.0f)); }},
        {"skeleton",
         [] {
             return std::unique_ptr<IDrawable>(
                 MakeSkeletonDrawable("Assets/Art/Characters/Slime_Animation/skeleton.atlas",
                                      "Assets/Art/Characters/Slime_Animation/skeleton.json", 2.0f, 0.004f));
         }},
        {"particle position generator",
         [] {
             PositionSetup setup;
             setup.depth = 2.0f;
             return std::unique_ptr<IDrawable>(std::make_unique<ParticleSystem::BoxPositionGenerator>(setup));
         }},
    };
    // Built in place, so the addresses the constructors register are the final ones. They stay in
    // the set through all cases and give the depth order something to search through.
    Sprite neighbours[] = {Sprite(bluePath, 11.0f), Sprite(bluePath, 8.0f), Sprite(bluePath, 5.0f)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IDrawable> moved = c.make();
        ASSERT_EQ(Graphics().Drawables().size(), 4u);
        // Moves the depth from in front of all three neighbours to behind them, which no longer
        // fits the place the set filed it under.
        moved->depth = 20.0f;
        // The lookup goes by the present depth and finds nothing, so the destructor below has to
        // remove the drawable another way.
        EXPECT_EQ(Graphics().RemoveDrawable(moved.get()), nullptr);
        moved.reset();
        EXPECT_EQ(Graphics().Drawables().size(), 3u);
        Render(); // would read the freed drawable if it were still listed
    }
}

TEST_F(SpriteTest, DetachedSpritesAreNotDrawn)
{
    std::unique_ptr<Sprite> detached(Graphics().CreateSprite(redPath, 0.0f, true));
    std::unique_ptr<Sprite> attached(Graphics().CreateSprite(bluePath, 0.0f, false));
    EXPECT_FALSE(Graphics().Drawables().contains(detached.get()));
    EXPECT_TRUE(Graphics().Drawables().contains(attached.get()));
    // With the attached sprite gone the set is empty, so the detached one never entered it.
    attached.reset();
    EXPECT_TRUE(Graphics().Drawables().empty());
}

// A non-drawable type-6 component, like a particle effect.
struct EffectComponent : Component {
    // Carries the type number of a drawable without being an IDrawable, so the type number alone
    // does not justify a cast.
    EffectComponent() : Component("Effect", DrawableType) {}
    Component* Clone() const override { return new EffectComponent; }
};

TEST_F(SpriteTest, RegisteringALiveEntityHandsOverItsFirstDrawable)
{
    EntityManager manager;
    auto* drawn = new Entity("drawn");
    auto* sprite = new Sprite(redPath, 0.0f);
    drawn->AddComponent(sprite);
    // The sprite registered itself when created; taking it out first means that only Register can
    // have put it back.
    Graphics().RemoveDrawable(sprite);
    manager.Register(drawn, false);
    EXPECT_TRUE(Graphics().Drawables().contains(sprite));

    auto* effect = new Entity("effect");
    effect->AddComponent(new EffectComponent);
    manager.Register(effect, false);
    // The effect adds nothing to the set: the one entry is still the first entity's sprite.
    EXPECT_EQ(Graphics().Drawables().size(), 1u);

    auto* archetype = new Entity("archetype");
    auto* hidden = new Sprite(redPath, 0.0f);
    archetype->AddComponent(hidden);
    Graphics().RemoveDrawable(hidden);
    // Registered as an archetype, so its sprite must stay out of the set.
    manager.Register(archetype, true);
    EXPECT_FALSE(Graphics().Drawables().contains(hidden));
    manager.Unload(nullptr);
    manager.Shutdown(nullptr);
}

} // namespace
} // namespace Tovel::Testing
