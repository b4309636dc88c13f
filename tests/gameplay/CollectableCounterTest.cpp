// The leaf display in the game window (the layout depends on its shape).
#include "behaviors/BehaviorCamera.h"
#include "behaviors/BehaviorCollectableCounter.h"
#include "gameplay/GameplayFixture.h"
#include "graphics/GL.h"
#include "graphics/GlyphText.h"
#include "graphics/Sprite.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Tovel {
namespace {

using Testing::EventLog;

// Puts the camera and the leaf counter on one entity, as in the level. The counter builds its own
// entities, a backdrop and a hundred icons, which tests look up by name, plus a number that is
// drawn but is no entity.
class CollectableCounterTest : public Testing::GameplayScene {
protected:
    void SetUp() override
    {
        GameplayScene::SetUp();
        const auto [width, height] = GraphicsSystem::Get().FramebufferSize();
        // The expected places hang on the right edge of the view. At zoom 8 the half height is 4
        // and the half width 4 * 16 / 9 = 7.1111; another window shape would move them all.
        ASSERT_EQ(width * 9, height * 16) << "the cases expect a 16:9 window";
    }

    // The level scene's "Camera" entity with the camera and the counter.
    void CameraWithCounter()
    {
        Entity* entity = Spawn("Camera", {});
        camera = new BehaviorCamera("zCamera Behavior", 8.0f);
        BehaviorSystem::Get()["zCamera Behavior"] = {true, camera};
        entity->AddComponent(camera);
        counter = new BehaviorCollectableCounter("zzCollectable Counter");
        // Registered by hand like the camera, so that the system's update reaches the counter too.
        BehaviorSystem::Get()["zzCollectable Counter"] = {true, counter};
        entity->AddComponent(counter);
    }
    static Vector2D At(const std::string& name) { return Position(EntityManager::Get().Find(name)); }
    static Sprite* SpriteOf(const std::string& name)
    {
        return EntityManager::Get().Find(name)->Get<Sprite>(DrawableType);
    }
    static bool IsGold(int icon)
    {
        // An icon changes colour by getting another texture, so the path tells gold from silver.
        return SpriteOf("CollectableIcon" + std::to_string(icon))->GetTextureRef()->texture->path ==
               "Assets/Art/VFX/leaf_gold_collectable.png";
    }

    BehaviorCamera* camera = nullptr;
    BehaviorCollectableCounter* counter = nullptr;
};

TEST_F(CollectableCounterTest, DisplaySitsInTheTopRightCornerOfTheView)
{
    CameraWithCounter();
    // The counter has to ask for the camera and receive its announcement before it can place
    // anything.
    Turns(3);
    ASSERT_EQ(counter->camera, camera);
    // Camera at (0, 0), zoom 8: right edge 7.1111, top 4.
    struct Case {
        const char* entity;
        Vector2D at;
    };
    // Twenty icons make a row, 0.125 apart both ways. Icon 21 is thus in row 1, column 1, at
    // 2.9944 + 0.125 and 3.3825 - 0.125, and icon 99 in row 4, column 19.
    const Case cases[] = {
        {"Collectable Backdrop", {4.5611f, 3.14f}},
        {"CollectableIcon0", {2.9944f, 3.3825f}},
        {"CollectableIcon21", {3.1194f, 3.2575f}},
        {"CollectableIcon99", {2.9944f + 19 * 0.125f, 3.3825f - 4 * 0.125f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        EXPECT_NEAR(At(c.entity)._x, c.at._x, 1e-4f);
        EXPECT_NEAR(At(c.entity)._y, c.at._y, 1e-4f);
    }
    EXPECT_NEAR(counter->gridOrigin._x, -1.6667f, 1e-4f);
    EXPECT_FLOAT_EQ(counter->gridOrigin._y, 0.3125f);

    // It follows the view.
    camera->position = {10.0f, -2.0f};
    Turn();
    // Moved by exactly the camera's shift: 2.9944 + 10 and 3.3825 - 2.
    EXPECT_NEAR(At("CollectableIcon0")._x, 12.9944f, 1e-4f);
    EXPECT_NEAR(At("CollectableIcon0")._y, 1.3825f, 1e-4f);
}

TEST_F(CollectableCounterTest, DisplayIsBuiltOutOfViewAndWaitsForTheCamera)
{
    EventLog requests{requestCamera};
    Entity* entity = Spawn("Camera", {});
    counter = new BehaviorCollectableCounter("zzCollectable Counter");
    BehaviorSystem::Get()["zzCollectable Counter"] = {true, counter};
    entity->AddComponent(counter);
    const Transform* backdrop = EntityManager::Get().Find("Collectable Backdrop")->Get<Transform>(TransformType);
    EXPECT_EQ(backdrop->_scale, (Vector2D{4.0f, 1.0f}));
    EXPECT_EQ(SpriteOf("Collectable Backdrop")->depth, 1.0f);
    for (int i : {0, 57, 99}) {
        SCOPED_TRACE(i);
        const std::string name = "CollectableIcon" + std::to_string(i);
        EXPECT_EQ(EntityManager::Get().Find(name)->Get<Transform>(TransformType)->_scale, (Vector2D{0.1f, 0.1f}));
        // Each icon has a depth of its own, from 0.1 to 0.199, and all stay below the backdrop's
        // 1.0, which lies behind them.
        EXPECT_FLOAT_EQ(SpriteOf(name)->depth, 0.1f + i * 0.001f);
        EXPECT_FALSE(IsGold(i));
    }
    Turns(5);
    // With no camera to answer, the request is repeated every turn, and the display stays at its
    // hidden place.
    EXPECT_EQ(requests.names.size(), 5u);
    EXPECT_EQ(At("CollectableIcon0")._x, BehaviorCollectableCounter::Hidden);
    EXPECT_EQ(At("Collectable Backdrop")._x, BehaviorCollectableCounter::Hidden);
}

TEST_F(CollectableCounterTest, EachPickUpTurnsTheNextIconGoldUpToAHundred)
{
    CameraWithCounter();
    for (int i = 0; i < 3; ++i)
        Director::Get().Send(onCollected);
    EXPECT_TRUE(IsGold(0));
    EXPECT_TRUE(IsGold(2));
    EXPECT_FALSE(IsGold(3));
    for (int i = 3; i < 101; ++i)
        Director::Get().Send(onCollected);
    EXPECT_TRUE(IsGold(99));
    // The 101st pick-up still counts although there is no icon left to turn gold, so the count
    // must not be used as an icon index unchecked.
    EXPECT_EQ(counter->shown, 101);
}

TEST_F(CollectableCounterTest, GoingTakesTheDisplayAlong)
{
    const int before = EntityManager::Get().Count();
    CameraWithCounter();
    // The camera entity, the backdrop and a hundred icons make 102.
    EXPECT_EQ(EntityManager::Get().Count(), before + 102);
    EntityManager::Get().DestroyEntity("Camera");
    EXPECT_EQ(EntityManager::Get().Count(), before);
    EXPECT_EQ(EntityManager::Get().Find("CollectableIcon50"), nullptr);
    // Also proves that the number is gone, which the entity count cannot show.
    EXPECT_TRUE(GraphicsSystem::Get().Drawables().empty());
}

TEST_F(CollectableCounterTest, TheNumberUnderTheBannersLeafCountsEveryPickUp)
{
    CameraWithCounter();
    Turns(3);
    ASSERT_NE(counter->number, nullptr);
    EXPECT_EQ(counter->number->Text(), "0");
    // Taking the backdrop's offset away again gives the point from which both the backdrop and the
    // number are placed.
    const Vector2D display = At("Collectable Backdrop") - counter->backdropOffset;
    EXPECT_NEAR(counter->number->Anchor()._x, display._x + counter->numberOffset._x, 1e-4f);
    EXPECT_NEAR(counter->number->Anchor()._y, display._y + counter->numberOffset._y, 1e-4f);
    // The anchor plus half the height is the number's top edge, and the banner, 1 unit high, ends
    // 0.5 below its centre.
    EXPECT_LT(counter->number->Anchor()._y + counter->numberHeight / 2, At("Collectable Backdrop")._y - 0.5f)
        << "below the banner, clear of the icons";
    for (int i = 0; i < 41; ++i)
        Director::Get().Send(onCollected);
    EXPECT_EQ(counter->number->Text(), "41");
    for (int i = 0; i < 70; ++i)
        Director::Get().Send(onCollected);
    // 41 + 70 = 111 pick-ups in all.
    EXPECT_EQ(counter->number->Text(), "111") << "the icons stop at 100, the number does not";
}

TEST_F(CollectableCounterTest, CloneHasADisplayOfItsOwnAndLeavesTheOriginalsAlone)
{
    CameraWithCounter();
    const int live = EntityManager::Get().Count();
    const size_t drawn = GraphicsSystem::Get().Drawables().size();
    {
        // The inner scope destroys the copy before the checks below. Its entities carry the same
        // names as the originals, so its clean-up must not remove the originals by name.
        std::unique_ptr<Component> copy(counter->Clone());
        EXPECT_EQ(copy->_name, "Camera");
        EXPECT_FALSE(BehaviorSystem::Get().Entries().contains("Camera"));
        EXPECT_EQ(GraphicsSystem::Get().Drawables().size(), drawn + 102) << "backdrop, icons and number";
    }
    EXPECT_EQ(GraphicsSystem::Get().Drawables().size(), drawn);
    EXPECT_EQ(EntityManager::Get().Count(), live + 101); // refused registrations still count
    EXPECT_NE(EntityManager::Get().Find("CollectableIcon0"), nullptr);
    Director::Get().Send(onCollected);
    // The original still listens and changes its own icon after the copy has gone.
    EXPECT_TRUE(IsGold(0));
}

TEST_F(CollectableCounterTest, SceneUnloadTakesTheDisplayAlongInAnyOrder)
{
    const int before = EntityManager::Get().Count();
    CameraWithCounter();
    Spawn("Checkpoint0", {}); // sorts between "Camera" and the display
    // Removing the camera entity takes 101 further entities with it in the middle of the unload,
    // which therefore has to cope with entities vanishing while it runs.
    Unload();
    EXPECT_EQ(EntityManager::Get().Count(), before);
    EXPECT_TRUE(EntityManager::Get().Live().empty());
    EXPECT_TRUE(GraphicsSystem::Get().Drawables().empty());
}

TEST_F(CollectableCounterTest, CameraThatGoesIsForgottenAndAskedForAgain)
{
    EventLog requests{requestCamera};
    CameraWithCounter();
    Turns(3);
    ASSERT_EQ(counter->camera, camera);
    const Vector2D placed = At("CollectableIcon0");
    Entity* entity = EntityManager::Get().Find("Camera");
    // Removes only the camera component, found by its pointer. The entity and the counter on it
    // live on, so the counter has to notice the loss by itself.
    entity->_components.erase(
        std::ranges::find_if(entity->_components, [&](const auto& entry) { return entry.second.get() == camera; }));
    requests.Clear();
    Turns(2);
    // Delivers whatever is still queued, so that a late answer would show up in the null check
    // below.
    Director::Get().Dispatch();
    EXPECT_EQ(counter->camera, nullptr);
    EXPECT_EQ(requests.names.size(), 2u);
    // The display stays at its last place and does not return to the hidden one.
    EXPECT_EQ(At("CollectableIcon0"), placed);
}

// The pixels: the banner behind the icons, gold where a leaf was picked up.
TEST_F(CollectableCounterTest, DrawsTheBannerWithGoldAndSilverLeaves)
{
    CameraWithCounter();
    Turns(3);
    Director::Get().Send(onCollected);
    GraphicsSystem& graphics = GraphicsSystem::Get();
    // Plain names, not a structured binding: clang 14 cannot capture those.
    const int width = graphics.FramebufferSize().first;
    const int height = graphics.FramebufferSize().second;
    glViewport(0, 0, width, height);
    graphics.RenderFrame(0.0f);
    glFinish();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // The index arithmetic below expects rows without padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Camera at the origin, 8 units from bottom to top.
    auto pixel = [&](Vector2D world) {
        // The view is 8 units high, so this is the number of pixels to a unit. OpenGL's rows start
        // at the bottom, as world heights do, so y needs no flipping.
        const float perUnit = static_cast<float>(height) / 8.0f;
        const int x = static_cast<int>(std::floor(width / 2.0f + world._x * perUnit));
        const int y = static_cast<int>(std::floor(height / 2.0f + world._y * perUnit));
        const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The banner left of the icon well: #3B2A4A at 92 % over black.
    const std::array<int, 3> banner = pixel({4.5611f - 2.0f + 22.0f / 128.0f, 3.14f});
    // Each channel is scaled by 0.92: 0x3B = 59 gives 54, 0x2A = 42 gives 39 and 0x4A = 74 gives
    // 68.
    EXPECT_NEAR(banner[0], 54, 8);
    EXPECT_NEAR(banner[1], 39, 8);
    EXPECT_NEAR(banner[2], 68, 8);
    // A leaf's midrib runs through its centre: gold is warm, silver cool.
    const std::array<int, 3> gold = pixel(At("CollectableIcon0"));
    const std::array<int, 3> silver = pixel(At("CollectableIcon1"));
    EXPECT_GT(gold[0], gold[2] + 80);
    EXPECT_GT(silver[2], silver[0] - 20);
    EXPECT_GT(silver[2], 120);
}

} // namespace
} // namespace Tovel
