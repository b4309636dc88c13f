#include "levels/LevelFixture.h"

#include "behaviors/BehaviorMovementAI.h"
#include "factory/LevelReaders.h"
#include "factory/WidgetReaders.h"
#include "menus/BehaviorIcon.h"
#include "menus/MenuSystem.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneStage.h"
#include "graphics/Sprite.h"
#include "menus/BehaviorButton.h"
#include "physics/RigidBody.h"

#include <memory>

namespace Tovel::Testing {
namespace {

class EntityFactoryTest : public LevelScene {
protected:
    static const Entity& Archetype(const std::string& name)
    {
        return *EntityManager::Get().Archetypes().at(name);
    }
};

TEST_F(EntityFactoryTest, BuiltInArchetypesAndTheirComponents)
{
    Factory();
    // Components in stored order: by type id, then as added.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Checkpoint", {"CP_Beh", "CP_Trans", "CP_Col"}},
        {"Narration", {"Narr_Beh", "Narr_Trans", "Narr_Col"}},
        {"Goop", {"Goop Behavior", "GoopTransform", ""}},
        {"Mushroom", {"Mushroom Transform", "Mushroom Collider"}},
        {"Collectable", {"Transform", "Sprite"}},
        {"TextBox", {"BehaviorBanner", "Transform"}},
        {"Button", {"BehaviorButton", "BehaviorBanner", "Transform", "BoxCollider"}},
        {"Rock", {"Transform", "Rock Box-ground Collider", "Rock Box Collider", "RigidBody", "Sprite"}},
        {"Moving_Platform", {"Moving_Platform Behavior", "Moving_Platform Transform", "Moving_Platform Collider",
                             "Moving_Platform RigidBody", "Sprite"}},
        {"Wall", {"Wall Transform", "Wall Collider", "Wall RigidBody", "Sprite"}},
        {"Slime", {"defaultTransformName", "Slime Collider", "0"}},
    };
    for (const auto& [name, components] : expected) {
        SCOPED_TRACE(name);
        const Entity& archetype = Archetype(name);
        EXPECT_TRUE(archetype.archetype);
        std::vector<std::string> names;
        for (const auto& [type, component] : archetype.Components())
            names.push_back(component->GetName());
        EXPECT_EQ(names, components);
    }
    EXPECT_FALSE(EntityManager::Get().Archetypes().contains("Dryad"));
    EXPECT_FALSE(EntityManager::Get().Archetypes().contains("Slider"));
}

TEST_F(EntityFactoryTest, ArchetypeSettings)
{
    const auto* slime = Archetype("Slime").Get<Transform>(TransformType);
    EXPECT_EQ(slime->_translation, (Vector2D{-177.0f, -11.0f}));
    EXPECT_EQ(slime->_scale, (Vector2D{0.5f, 0.5f}));
    EXPECT_EQ(Archetype("Collectable").Get<Transform>(TransformType)->_scale, (Vector2D{0.55f, 0.5f}));
    for (const char* name : {"Rock", "Slime"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Archetype(name).Get<RigidBody>(RigidBodyType)->_active);
    }
    EXPECT_FLOAT_EQ(Archetype("Rock").Get<RigidBody>(RigidBodyType)->_invMass, 0.5f);
    EXPECT_FLOAT_EQ(Archetype("Slime").Get<RigidBody>(RigidBodyType)->_invMass, 0.51f);
    const auto* ground = Archetype("Rock").Get<BoxCol>(ColliderType, "Rock Box-ground Collider");
    EXPECT_EQ(ground->_category, ColliderCategory::Object);
    EXPECT_FLOAT_EQ(ground->_width, 0.1f);
    EXPECT_EQ(ground->_offset, (Vector2D{0.0f, -0.1f}));
    const auto* zone = Archetype("Narration").Get<BoxCol>(ColliderType);
    EXPECT_EQ(zone->_category, ColliderCategory::Trigger);
    EXPECT_FLOAT_EQ(zone->_height, 20.0f);
    EXPECT_FALSE(zone->_resizable);
    const auto* cap = Archetype("Mushroom").Get<CircleCol>(ColliderType);
    EXPECT_FLOAT_EQ(cap->_radius, 0.45f);
    EXPECT_EQ(cap->_offset, (Vector2D{0.0f, 0.5f}));
    EXPECT_EQ(Archetype("Button").Get<BoxCol>(ColliderType)->_category, ColliderCategory::Button);
}

// The Wall's own sprite is out of the draw set too: drawn, it would show at
// the origin in front of every scene.
TEST_F(EntityFactoryTest, NoArchetypeSpriteIsDrawn)
{
    for (const char* name : {"Collectable", "Rock", "Moving_Platform", "Wall"}) {
        SCOPED_TRACE(name);
        auto* sprite = Archetype(name).Get<Sprite>(DrawableType);
        ASSERT_NE(sprite, nullptr);
        EXPECT_FALSE(GraphicsSystem::Get().Drawables().contains(sprite));
    }
    EXPECT_EQ(Archetype("Wall").Get<Sprite>(DrawableType)->GetTextureRef()->texture->path,
              "Assets/Art/Props/DefaultIcon.png");
}

TEST_F(EntityFactoryTest, VolumeSwitchDisablesTheRowAndEnablesTheChosenSlot)
{
    std::vector<std::unique_ptr<BehaviorButton>> buttons;
    Factory().ClearVolumeButtons();
    for (auto& row : Factory().Buttons())
        for (BehaviorButton*& slot : row) {
            buttons.push_back(std::make_unique<BehaviorButton>("volume"));
            slot = buttons.back().get();
        }
    Factory().Buttons()[1][3] = nullptr; // an empty slot is skipped
    const auto states = [&](int row) {
        std::vector<std::string> result;
        for (const BehaviorButton* button : Factory().Buttons()[row])
            result.push_back(button ? button->_state : "-");
        return result;
    };
    int code = 12;
    Director::Get().Send(onButtonAudioSwitch, &code);
    EXPECT_EQ(states(1), (std::vector<std::string>{"disabled", "disabled", "normal", "-"}));
    EXPECT_EQ(states(0), (std::vector<std::string>{"normal", "normal", "normal", "normal"}));
    for (int ignored : {34, 9, -1, 40}) {
        code = ignored;
        Director::Get().Send(onButtonAudioSwitch, &code);
    }
    EXPECT_EQ(states(0), (std::vector<std::string>{"normal", "normal", "normal", "normal"}));
    EXPECT_EQ(states(2), (std::vector<std::string>{"normal", "normal", "normal", "normal"}));
    code = 13;
    Director::Get().Send(onButtonAudioSwitch, &code);
    EXPECT_EQ(states(1), (std::vector<std::string>{"disabled", "disabled", "disabled", "-"}));
    Factory().ClearVolumeButtons();
}

struct SoundRequests {
    std::vector<std::string> requests;
    void OnPlay(EventData name) { requests.push_back(std::string("play ") + static_cast<const char*>(name)); }
    void OnStop(EventData name) { requests.push_back(std::string("stop ") + static_cast<const char*>(name)); }
};

TEST_F(EntityFactoryTest, CreditsStartStopsEveryOtherMusicAndQueuesTheCredits)
{
    SoundRequests sounds;
    Director& director = Director::Get();
    director.AddListener(onStudioSysPlay, &sounds, &SoundRequests::OnPlay, "test");
    director.AddListener(onStudioSysStop, &sounds, &SoundRequests::OnStop, "test");
    director.Send(onParticleSBegin);
    EXPECT_TRUE(sounds.requests.empty()) << "queued, not sent";
    director.Dispatch();
    EXPECT_EQ(sounds.requests,
              (std::vector<std::string>{"stop MainMenu", "stop Level01", "stop PauseState", "play Credits"}));
}

TEST_F(EntityFactoryTest, CreditsEndOutsideTheCreditsPageDoesNothing)
{
    SoundRequests sounds;
    Director& director = Director::Get();
    director.AddListener(onStudioSysPlay, &sounds, &SoundRequests::OnPlay, "test");
    director.AddListener(onStudioSysStop, &sounds, &SoundRequests::OnStop, "test");
    director.Send(onParticleSReset);
    director.Dispatch();
    EXPECT_TRUE(sounds.requests.empty());
}

TEST_F(EntityFactoryTest, CreditsRollClearsTheLevelRunningFlag)
{
    Factory().SetLevelRunning(true);
    ParticleSystem::Get().SetLevelRunning(false);
    EXPECT_FALSE(Factory().LevelRunning());
    ParticleSystem::Get().SetLevelRunning(true);
    EXPECT_TRUE(Factory().LevelRunning());
}

TEST_F(EntityFactoryTest, PlatformsAreRebuiltFromTheirFile)
{
    Entity* platform = ReadMovingPlatform(Factory(), "Moving_Platform_LR.json");
    ASSERT_NE(platform, nullptr);
    const std::string old = platform->_name;
    platform->Get<BehaviorMovementAI>(BehaviorType)->start = {5.0f, 6.0f};
    RebuildMovingPlatforms();
    EntityManager::Get().Update(nullptr);
    ASSERT_EQ(Progress.movingPlatforms.size(), 1u);
    const std::string rebuilt = Progress.movingPlatforms[0];
    EXPECT_NE(rebuilt, old);
    Entity* fresh = EntityManager::Get().Find(rebuilt);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Get<Transform>(TransformType)->_translation, (Vector2D{5.0f, 6.0f}));
    EXPECT_EQ(fresh->Get<Transform>(TransformType)->_scale, (Vector2D{2.0f, 0.5f})) << "read from the file";
}

TEST_F(EntityFactoryTest, EntitiesWhoseNameIsTakenAreKeptDrawnAndReleasedWithTheScene)
{
    EntityManager& entities = EntityManager::Get();
    const int before = entities.Count();
    Entity* first = ReadWall(Factory(), "Wall.json");
    Entity* second = ReadWall(Factory(), "Wall.json");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(entities.Find("Wall_A"), first);
    EXPECT_EQ(entities.Count(), before + 1) << "the count only holds what the manager files";
    EXPECT_EQ(Factory().StrayCount(), 1u);
    auto* sprite = second->Get<Sprite>(DrawableType);
    EXPECT_TRUE(GraphicsSystem::Get().Drawables().contains(sprite));
    const size_t stationary = CollisionManager::Get().Stationary().size();
    EXPECT_GE(stationary, 2u);
    Unload();
    EXPECT_EQ(Factory().StrayCount(), 0u);
    EXPECT_EQ(entities.Count(), before);
    EXPECT_TRUE(GraphicsSystem::Get().Drawables().empty());
}

} // namespace
} // namespace Tovel::Testing

namespace Tovel::Testing {
namespace {

// The credits end and the icons depend on the current scene and menu page.
class SceneDependentTest : public EntityFactoryTest {
protected:
    void SetUp() override
    {
        EntityFactoryTest::SetUp();
        Director& director = Director::Get();
        director.AddListener(onStudioSysPlay, &sounds, &SoundRequests::OnPlay, "test");
        director.AddListener(onStudioSysStop, &sounds, &SoundRequests::OnStop, "test");
    }
    void TearDown() override
    {
        ShowPage(NoPage);
        EnterScene(SceneIndex::Intro);
        EntityFactoryTest::TearDown();
    }
    // The page's widget files are not in the test data: the page is empty.
    static void ShowPage(int page)
    {
        testing::internal::CaptureStdout();
        MenuSystem::Get().ChangePage(page);
        testing::internal::GetCapturedStdout();
        Director::Get().ClearQueues();
    }
    std::vector<std::string> CreditsEnd(EventData data)
    {
        sounds.requests.clear();
        Director::Get().Send(onParticleSReset, data);
        Director::Get().Dispatch();
        return sounds.requests;
    }

    SoundRequests sounds;
};

TEST_F(SceneDependentTest, CreditsEndBringsBackTheMusicOfWhereThePlayerIs)
{
    int paused = 1;
    ShowPage(CreditsPage);
    ASSERT_EQ(MenuSystem::Get().CurrentPage(), CreditsPage);

    EnterScene(SceneIndex::Menu);
    EXPECT_EQ(CreditsEnd(nullptr), (std::vector<std::string>{"stop Credits", "play MainMenu"}));

    EnterScene(SceneIndex::Level);
    Factory().SetLevelRunning(true);
    EXPECT_EQ(CreditsEnd(&paused), (std::vector<std::string>{"stop Credits", "play PauseState", "play Level01"}));
    Factory().SetLevelRunning(false); // the level's own credits roll has started
    EXPECT_EQ(CreditsEnd(nullptr), (std::vector<std::string>{"stop Credits", "play Credits"}));
    Factory().SetLevelRunning(true);
}

TEST_F(SceneDependentTest, IconsDriftFourTimesAsFastInTheLevel)
{
    EnterScene(SceneIndex::Level);
    Entity* leaf = ReadIcon("UI/Leaf_Icon.json");
    ASSERT_NE(leaf, nullptr);
    auto* drift = leaf->Get<BehaviorIcon>(BehaviorType, "Icon");
    ASSERT_NE(drift, nullptr);
    EXPECT_EQ(drift->_drift, (Vector2D{2.0f, 0.0f}));
}

} // namespace
} // namespace Tovel::Testing
