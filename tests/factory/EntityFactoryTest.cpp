/*
 * Builds level entities from the JSON test files through their readers and runs them with the real
 * physics, menu, sound and graphics systems. The behaviour tests place the hero near an object,
 * step the game turn by turn and check what the contact does. The other tests cover the factory
 * itself: its archetypes, the volume buttons, the credits music, rebuilt platforms and entities
 * whose name is already taken. Many of the objects involved are singletons that outlive a test, so
 * tests put back the flags, pages and button slots they change.
 */
#include "levels/LevelFixture.h"

#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/BehaviorObject.h"
#include "factory/LevelReaders.h"
#include "factory/WidgetReaders.h"
#include "menus/BehaviorIcon.h"
#include "menus/MenuSystem.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneStage.h"
#include "graphics/Sprite.h"
#include "menus/BehaviorButton.h"
#include "physics/RigidBody.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Tovel::Testing {
namespace {

class EntityFactoryTest : public LevelScene {
protected:
    // `at` throws for an unknown name, so a missing archetype fails the test here and no bad
    // reference is returned.
    static const Entity& Archetype(const std::string& name) { return *EntityManager::Get().Archetypes().at(name); }
};

// Entities made from the built-in archetypes by their readers, run by the real
// systems: each does what the level needs of its kind.
class ArchetypeBehaviour : public EntityFactoryTest {
protected:
    // The hero as its reader makes it from its archetype, standing still at `at`.
    Entity* HeroAt(Vector2D at)
    {
        Entity* hero = ReadHero(Factory(), "Slime.json");
        // An ASSERT cannot be used in a function that returns a value, so a failed read is
        // recorded here, null is returned, and the callers assert on it.
        EXPECT_NE(hero, nullptr);
        if (hero)
            Position(hero) = at;
        return hero;
    }
    // Turns until `done` holds; false after `limit` turns.
    template <class Done>
    bool TurnUntil(Done done, int limit = 240)
    {
        for (int turn = 0; turn < limit; ++turn) {
            if (done())
                return true;
            Turn();
        }
        // The condition is checked before each turn, so this last check is needed for one that
        // becomes true during the final turn.
        return done();
    }
};

TEST_F(ArchetypeBehaviour, GoopKillsTheHeroThatFallsInIt)
{
    Entity* goop = ReadGoop(Factory(), "Goop.json"); // 4 wide, at (-2, -3)
    ASSERT_NE(goop, nullptr);
    // Straight above the middle of the goop and 1.5 higher, so falling is enough to reach it.
    Entity* hero = HeroAt({-2.0f, -1.5f});
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(TurnUntil([] { return Progress.deaths > 0; })) << "the hero fell on the goop and lived";
    // The turns stop at the first death, so a value above 1 would mean that one contact was
    // counted more than once in a turn.
    EXPECT_EQ(Progress.deaths, 1);
}

TEST_F(ArchetypeBehaviour, MushroomLaunchesTheHeroThatLandsOnIt)
{
    Entity* mushroom = ReadMushroom(Factory(), "Mushroom_Up.json"); // at (1, -1), straight up
    ASSERT_NE(mushroom, nullptr);
    Entity* hero = HeroAt({1.0f, 0.0f});
    ASSERT_NE(hero, nullptr);
    // Waiting for a clear downward speed first makes sure that the upward speed checked next comes
    // from the mushroom.
    ASSERT_TRUE(TurnUntil([&] { return Body(hero)._velocity._y < -0.2f; })) << "the hero falls first";
    EXPECT_TRUE(TurnUntil([&] { return Body(hero)._velocity._y > 0.2f; }, 60)) << "and is sent back up";
    EXPECT_GT(Position(hero)._y, Position(mushroom)._y) << "from the cap";
    EXPECT_NEAR(Body(hero)._velocity._x, 0.0f, 1e-3f) << "straight up";
}

TEST_F(ArchetypeBehaviour, PlatformShuttlesAndCarriesTheHeroStandingOnIt)
{
    Entity* platform = ReadMovingPlatform(Factory(), "Moving_Platform_LR.json"); // from x 3, 1.5 either way
    ASSERT_NE(platform, nullptr);
    Entity* hero = HeroAt({3.0f, 4.8f});
    ASSERT_NE(hero, nullptr);
    const auto airborne = [&] { return BehaviorOf<PlayerController>(hero).Has(PlayerController::Airborne); };
    // The hero may not count as airborne until it has begun to fall. Without this wait, the
    // landing check below could pass before the platform was touched.
    ASSERT_TRUE(TurnUntil(airborne));
    ASSERT_TRUE(TurnUntil([&] { return !airborne(); })) << "the hero lands on the platform";
    // Ridden one way, held at the end until its pause is over, ridden back.
    for (const float direction : {1.0f, -1.0f}) {
        SCOPED_TRACE(direction);
        const float platformFrom = Position(platform)._x;
        const float heroFrom = Position(hero)._x;
        Turns(20);
        // Signed distance: on the way back it is negative, and multiplying by the direction of -1
        // makes it positive again for the check.
        const float moved = Position(platform)._x - platformFrom;
        EXPECT_GT(moved * direction, 0.1f) << "the platform moves";
        EXPECT_NEAR(Position(hero)._x - heroFrom, moved, 0.01f) << "and the hero with it";
        EXPECT_GT(Position(hero)._y, Position(platform)._y) << "on top";
        // Long enough to reach the end of the ride. The clock is then moved on by 501 ms, so that
        // the pause is over before the next direction is measured.
        Turns(120);
        AdvanceMs(501);
    }
}

TEST_F(ArchetypeBehaviour, WallStopsTheWalkingHero)
{
    Entity* wall = ReadWall(Factory(), "Wall.json"); // at (1, 2), 3 high
    ASSERT_NE(wall, nullptr);
    Ground("Floor", 0.0f, 0.5f, 20.0f);
    Entity* hero = HeroAt({-1.0f, 0.9f});
    ASSERT_NE(hero, nullptr);
    Press(WalkRight);
    Turns(180);
    // Both bounds are needed. The hero starts at x -1, so passing 0 shows that it walked, and
    // staying below 1 shows that the wall held it.
    EXPECT_GT(Position(hero)._x, 0.0f) << "the hero walked";
    EXPECT_LT(Position(hero)._x, Position(wall)._x) << "but not through the wall";
}

TEST_F(ArchetypeBehaviour, RockStandsOnTheFloorAndIsPushedByTheHero)
{
    // The shipped hero is a little lighter than a rock; the test file's
    // hero (inverse mass 0.4) is heavier, and its contacts are turned round.
    for (const float heroInverseMass : {0.51f, 0.4f}) {
        SCOPED_TRACE(heroInverseMass);
        // Clears the rock, floor and hero of the previous pass, so the second pass starts from an
        // empty scene.
        Unload();
        Entity* rock = ReadRock(Factory(), "Rock.json"); // at (1, 2): its box reaches down to 1.5
        ASSERT_NE(rock, nullptr);
        Tiles("Floor", -3.0f, 1.4f, 12);
        Entity* hero = HeroAt({-1.0f, 1.9f});
        ASSERT_NE(hero, nullptr);
        // Masses are the inverse: 1 / 0.51 is about 1.96 and 1 / 0.4 is 2.5, which puts the hero
        // on either side of the rock's mass.
        Body(hero)._invMass = heroInverseMass;
        Turns(100); // a rock sinks at one step of gravity a turn
        // The box reaches 0.5 below the rock's centre, so on a floor at 1.4 the centre rests at
        // 1.4 + 0.5 = 1.9. This position is also the baseline for the push below.
        const Vector2D standing = Position(rock);
        EXPECT_NEAR(standing._y, 1.9f, 0.01f) << "down onto the floor at 1.4 and held there";
        const auto* behaviour = rock->Get<BehaviorObject>(BehaviorType);
        ASSERT_NE(behaviour, nullptr);
        Press(WalkRight);
        Turns(120);
        // Read while the key is still held, since the flag describes the pushing itself.
        EXPECT_TRUE(behaviour->grinding) << "grinding while pushed";
        EXPECT_GT(Position(rock)._x, standing._x + 0.5f) << "the hero pushes it";
        EXPECT_LT(Position(hero)._x, Position(rock)._x) << "from behind";
        EXPECT_NEAR(Position(rock)._y, standing._y, 0.01f) << "along the floor";
        // Lets go of the key and runs a turn, so the next pass does not begin with the hero
        // already walking.
        Release(WalkRight);
        Turn();
    }
}

TEST_F(ArchetypeBehaviour, LeafIsPickedUpByTheHeroAndCounted)
{
    Entity* leaf = ReadCollectable(Factory(), "Collectable.json"); // at (0.5, 1.5)
    ASSERT_NE(leaf, nullptr);
    // Copied now because the entity is destroyed further down, after which `leaf` must not be
    // used.
    const std::string name = leaf->_name;
    Ground("Floor", 0.5f, 1.2f, 4.0f);
    Entity* hero = HeroAt({0.5f, 1.6f});
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(TurnUntil([&] { return BehaviorOf<PlayerController>(hero).collected > 0; }, 60));
    EXPECT_EQ(BehaviorOf<PlayerController>(hero).collected, 1u);
    // The pickup does not free the leaf itself; marked entities are destroyed in the manager's
    // update, which is called here directly.
    EntityManager::Get().Update(nullptr);
    EXPECT_EQ(EntityManager::Get().Find(name), nullptr) << "the leaf is gone";
}

TEST_F(ArchetypeBehaviour, CheckpointTouchedByTheHeroBecomesTheRespawnPoint)
{
    Entity* checkpoint = ReadCheckpoint(Factory(), "Checkpoint.json");
    ASSERT_NE(checkpoint, nullptr);
    Position(checkpoint) = {6.0f, 1.0f};
    Ground("Floor", 6.0f, 0.5f, 4.0f);
    Entity* hero = HeroAt({6.0f, 0.9f});
    ASSERT_NE(hero, nullptr);
    // The respawn point is the checkpoint's own position, not the place where the hero touched it,
    // which would be near y 0.9.
    EXPECT_TRUE(TurnUntil([] { return RespawnPoint == Vector2D{6.0f, 1.0f}; }, 60));
}

TEST_F(ArchetypeBehaviour, NarrationZonePlaysTheNextLineWhenTheHeroEnters)
{
    // Recording has to start before the hero can reach the zone, or the line would be missed.
    RecordGameEvents();
    Entity* zone = ReadNarration(Factory(), "Narration.json");
    ASSERT_NE(zone, nullptr);
    Position(zone) = {6.0f, 1.0f};
    Ground("Floor", 6.0f, 0.5f, 4.0f);
    Entity* hero = HeroAt({6.0f, 0.9f});
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(TurnUntil([&] { return !played.empty(); }, 60));
    // Other sounds may be played as well, so the line is searched for anywhere in the record.
    EXPECT_NE(std::find(played.begin(), played.end(), "Narrator_OnceUpon"), played.end());
}

TEST_F(EntityFactoryTest, ThereIsNoDryadOrSliderArchetype)
{
    // Called for its effect: the factory makes the archetypes. The check that there are some keeps
    // the two checks for absent names from passing on an empty map.
    Factory();
    EXPECT_FALSE(EntityManager::Get().Archetypes().empty());
    EXPECT_FALSE(EntityManager::Get().Archetypes().contains("Dryad"));
    EXPECT_FALSE(EntityManager::Get().Archetypes().contains("Slider"));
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
    // The table holds plain pointers, while `buttons` owns the objects. It is therefore cleared
    // before it is filled and again at the end, before the buttons are destroyed.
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
    // The tens digit picks the row and the units digit the slot: 12 is row 1, slot 2. The whole
    // row is disabled, then the chosen slot is set back to normal.
    int code = 12;
    Director::Get().Send(onButtonAudioSwitch, &code);
    EXPECT_EQ(states(1), (std::vector<std::string>{"disabled", "disabled", "normal", "-"}));
    EXPECT_EQ(states(0), (std::vector<std::string>{"normal", "normal", "normal", "normal"}));
    // Rows have four slots, so 34 and 9 ask for slots 4 and 9, which do not exist. These, -1 and
    // 40 must leave the buttons as they are.
    for (int ignored : {34, 9, -1, 40}) {
        code = ignored;
        Director::Get().Send(onButtonAudioSwitch, &code);
    }
    EXPECT_EQ(states(0), (std::vector<std::string>{"normal", "normal", "normal", "normal"}));
    EXPECT_EQ(states(2), (std::vector<std::string>{"normal", "normal", "normal", "normal"}));
    // Row 1, slot 3 is the empty one: the row is still disabled, slot 2 included, but there is no
    // button to enable.
    code = 13;
    Director::Get().Send(onButtonAudioSwitch, &code);
    EXPECT_EQ(states(1), (std::vector<std::string>{"disabled", "disabled", "disabled", "-"}));
    Factory().ClearVolumeButtons();
}

// Listener that notes play and stop requests in the order they arrive. The event data is read as a
// C string and copied into `requests`, so the list does not depend on the sender's text staying
// alive.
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
    // Send reaches the credits handler at once, but the sound requests it makes are queued, so
    // they show up after Dispatch.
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
    // The credits page is not shown here, so the same event that brings the music back in
    // SceneDependentTest has no effect.
    director.Send(onParticleSReset);
    director.Dispatch();
    EXPECT_TRUE(sounds.requests.empty());
}

TEST_F(EntityFactoryTest, CreditsRollClearsTheLevelRunningFlag)
{
    Factory().SetLevelRunning(true);
    // The particle system has no separate copy to keep in step: setting the flag there changes
    // what the factory reports, in both directions.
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
    // Moves the start away from the value in the file. The rebuilt platform must take its position
    // from here, while its scale of (2, 0.5) is read from the file again.
    platform->Get<BehaviorMovementAI>(BehaviorType)->start = {5.0f, 6.0f};
    RebuildMovingPlatforms();
    // Destroys the replaced platform, so `platform` must not be used from here on; its name was
    // copied above for that reason.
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
    // Reading the same file twice gives two entities called "Wall_A". The manager files the first,
    // and the factory keeps the second as a stray, so it is still drawn and still freed with the
    // scene.
    Entity* second = ReadWall(Factory(), "Wall.json");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(entities.Find("Wall_A"), first);
    EXPECT_EQ(entities.Count(), before + 1) << "the count only holds what the manager files";
    EXPECT_EQ(Factory().StrayCount(), 1u);
    auto* sprite = second->Get<Sprite>(DrawableType);
    EXPECT_TRUE(GraphicsSystem::Get().Drawables().contains(sprite));
    const size_t stationary = CollisionManager::Get().Stationary().size();
    // At least the two walls: the stray's collider takes part in collisions too.
    EXPECT_GE(stationary, 2u);
    // Frees both walls, so `first`, `second` and `sprite` are dangling afterwards and only the
    // counts are checked.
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
        // Page and scene live in singletons, so they are put back before the base class tears
        // down, and the next test does not inherit them.
        ShowPage(NoPage);
        EnterScene(SceneIndex::Intro);
        EntityFactoryTest::TearDown();
    }
    // The page's widget files are not in the test data: the page is empty.
    static void ShowPage(int page)
    {
        // Opening a page whose widget files are missing writes messages, which are captured and
        // thrown away to keep the test output readable.
        testing::internal::CaptureStdout();
        MenuSystem::Get().ChangePage(page);
        testing::internal::GetCapturedStdout();
        // Drops events queued by the page change. Otherwise the next Dispatch would deliver them
        // and they could end up among the recorded requests.
        Director::Get().ClearQueues();
    }
    std::vector<std::string> CreditsEnd(EventData data)
    {
        // Starts from an empty list, so the result holds just what this one event caused.
        sounds.requests.clear();
        Director::Get().Send(onParticleSReset, data);
        Director::Get().Dispatch();
        return sounds.requests;
    }

    SoundRequests sounds;
};

TEST_F(SceneDependentTest, CreditsEndBringsBackTheMusicOfWhereThePlayerIs)
{
    // Only the address matters in this test: passing it gives the event non-null data, which
    // stands for ending the credits from the pause menu.
    int paused = 1;
    ShowPage(CreditsPage);
    ASSERT_EQ(MenuSystem::Get().CurrentPage(), CreditsPage);

    EnterScene(SceneIndex::Menu);
    EXPECT_EQ(CreditsEnd(nullptr), (std::vector<std::string>{"stop Credits", "play MainMenu"}));

    EnterScene(SceneIndex::Level);
    Factory().SetLevelRunning(true);
    // With data while the level runs, both the pause music and the level music come back. Once the
    // running flag is cleared, the credits music is started again instead, even though it was
    // stopped just before.
    EXPECT_EQ(CreditsEnd(&paused), (std::vector<std::string>{"stop Credits", "play PauseState", "play Level01"}));
    Factory().SetLevelRunning(false); // the level's own credits roll has started
    EXPECT_EQ(CreditsEnd(nullptr), (std::vector<std::string>{"stop Credits", "play Credits"}));
    // The flag belongs to the shared factory, so it is set back for the tests that follow.
    Factory().SetLevelRunning(true);
}

TEST_F(SceneDependentTest, IconsDriftFourTimesAsFastInTheLevel)
{
    // The scene has to be entered before the icon is read: its drift is already fixed when the
    // reader returns, with no turn run in between.
    EnterScene(SceneIndex::Level);
    Entity* leaf = ReadIcon("UI/Leaf_Icon.json");
    ASSERT_NE(leaf, nullptr);
    auto* drift = leaf->Get<BehaviorIcon>(BehaviorType, "Icon");
    ASSERT_NE(drift, nullptr);
    EXPECT_EQ(drift->_drift, (Vector2D{2.0f, 0.0f}));
}

} // namespace
} // namespace Tovel::Testing
