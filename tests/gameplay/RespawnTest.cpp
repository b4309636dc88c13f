/*
 * Exercises death in goop and the respawn that follows, on a stage with one floor, one pool and
 * one checkpoint. The tests place a hero, advance the game turn by turn, and send the "Death"
 * marker by hand to trigger the respawn. Results are read from the shared progress state, the
 * recorded sounds and input events, and the entities themselves. Later tests call the respawn or
 * the platform rebuild directly, and the last one repeats the whole cycle to show that object
 * counts stay level.
 */
#include "gameplay/LevelStage.h"

#include "particles/ParticleComponent.h"

#include <algorithm>

namespace Tovel {
namespace {

using Testing::LevelStage;

// Floor left of x 4, goop from 4 to 6, a checkpoint at x 1 just above the floor.
class RespawnTest : public LevelStage {
protected:
    void SetUp() override
    {
        // The base stage comes first, since everything below adds to it. The floor is centred on x
        // -3 and 14 wide, so it runs from -10 to 4 and ends where the goop, 5 plus or minus 1,
        // begins.
        LevelStage::SetUp();
        RecordGameEvents();
        Ground("Floor", -3.0f, 0.0f, 14.0f);
        goop = Goop(5.0f, 0.0f, 2.0f);
        checkpoint = Checkpoint(1.0f, 0.3f);
    }
    // Drops the hero onto the goop and waits for it to land there.
    bool DieInTheGoop(Entity* hero)
    {
        // Needs Progress.dying to be false on entry: if a death is still in progress the loop is
        // skipped and the result is true at once. A hero that can't die costs the full 60 turns
        // before false comes back.
        TransformOf(hero).SetTranslation({5.0f, 0.4f});
        for (int turn = 0; turn < 60 && !Progress.dying; ++turn)
            Turn();
        return Progress.dying;
    }
    // Counts over the whole test, because the recorded sounds are not cleared between deaths; a
    // second death therefore gives 2.
    int Deaths() const { return static_cast<int>(std::ranges::count(played, std::string("Player_Death"))); }

    // Reads a platform "file" by building the platform it describes.
    Entity* ReadPlatform(const std::string& file)
    {
        // Recorded before the name is built, so the size already includes this call and the first
        // platform is LR1, the second LR2.
        readFiles.push_back(file);
        return Platform("LR" + std::to_string(readFiles.size()), {0.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, 0.0f});
    }
    void InstallPlatformReader()
    {
        // The lambda holds a pointer to this fixture, so the reader may be called only while the
        // current test is alive.
        SetMovingPlatformReader([this](const std::string& file) { return ReadPlatform(file); });
    }

    Entity* goop = nullptr;
    Entity* checkpoint = nullptr;
    std::vector<std::string> readFiles;
};

TEST_F(RespawnTest, LandingInGoopStartsOneDeathAndTheDeathMarkerOneRespawn)
{
    Entity* hero = Hero({1.0f, 0.3f});
    Turns(3);
    // The hero starts on the checkpoint itself, and three turns are enough for that contact to
    // store the respawn point. Without it the position checks after the respawn would mean
    // nothing.
    ASSERT_EQ(RespawnPoint, (Vector2D{1.0f, 0.3f}));

    ASSERT_TRUE(DieInTheGoop(hero));
    EXPECT_TRUE(BehaviorOf<PlayerController>(hero).input_ignored);
    EXPECT_EQ(BodyOf(hero)._velocity._x, 0.0f);
    Turns(30); // the hero keeps touching the goop while it dies
    EXPECT_EQ(Deaths(), 1);
    EXPECT_EQ(Progress.deaths, 1);
    EXPECT_EQ(ignored, 1);
    EXPECT_FALSE(Progress.respawned);

    // Two markers arriving in the same turn must still give a single respawn, which is why resumed
    // is expected to be 1 below.
    MarkerHit("Death");
    MarkerHit("Death");
    Turn();
    EXPECT_FLOAT_EQ(Where(hero)._x, 1.0f);
    EXPECT_NEAR(Where(hero)._y, 0.3f, 0.01f);
    EXPECT_EQ(resumed, 1);
    EXPECT_FALSE(BehaviorOf<PlayerController>(hero).input_ignored);
    EXPECT_FALSE(Progress.dying);
    EXPECT_TRUE(Progress.respawned);

    EXPECT_EQ(Progress.deaths, 1) << "the respawn is no second death";
    ASSERT_TRUE(DieInTheGoop(hero)) << "the next landing in goop is a new death";
    EXPECT_EQ(Deaths(), 2);
    EXPECT_EQ(Progress.deaths, 2);
    EXPECT_FALSE(Progress.respawned);
}

TEST_F(RespawnTest, AGoopContactArrivingAfterTheRespawnMovedTheHeroIsNoSecondDeath)
{
    Entity* hero = Hero({1.0f, 0.3f});
    Turns(3);
    ASSERT_TRUE(DieInTheGoop(hero));
    // Found by a collision pass while the hero lay in the goop, delivered
    // after the death marker in the same turn.
    Contact* found =
        CollisionManager::Get().MakeContact(goop->Get<Collider>(ColliderType), hero->Get<Collider>(ColliderType));
    // The marker is queued ahead of the contact, so one Dispatch first moves the hero to x 1 and
    // then delivers a goop contact that is out of date. Swapping the two would test an ordinary
    // contact during a death instead.
    MarkerHit("Death");
    Director::Get().Queue(PlayeronGround, found);
    Director::Get().Dispatch();
    EXPECT_FLOAT_EQ(Where(hero)._x, 1.0f);
    EXPECT_FALSE(Progress.dying);
    EXPECT_EQ(Progress.deaths, 1);
    EXPECT_EQ(Deaths(), 1);

    // The same contact with the hero back at the goop is a death.
    TransformOf(hero).SetTranslation({5.0f, 0.3f});
    // Only the hero's position differs from the first delivery, so it is the present position that
    // decides whether a contact kills.
    Director::Get().Queue(PlayeronGround, found);
    Director::Get().Dispatch();
    EXPECT_TRUE(Progress.dying);
    EXPECT_EQ(Progress.deaths, 2);
}

TEST_F(RespawnTest, TheRespawnEndsTheDeathEffect)
{
    Entity* hero = Hero({1.0f, 0.3f});
    Turns(3);
    // Taken as a baseline, so the test doesn't depend on how many effects the stage already has.
    const size_t effects = ParticleSystem::Get().Components().size();
    ASSERT_TRUE(DieInTheGoop(hero));
    ASSERT_EQ(ParticleSystem::Get().Components().size(), effects + 1);
    // Shared ownership keeps the component readable after the particle system has dropped it from
    // its list.
    const std::shared_ptr<ParticleComponent> death = ParticleSystem::Get().Components().back();
    MarkerHit("Death");
    Turn();
    EXPECT_FALSE(death->IsActive());
    // The first turn deactivates the death effect and this one lets the list shed it, leaving the
    // baseline plus one.
    Turn();
    EXPECT_EQ(ParticleSystem::Get().Components().size(), effects + 1) << "only the respawn effect is left";
}

TEST_F(RespawnTest, ClonedGoopAndCheckpointsAreFreshRegisteredBehaviours)
{
    auto* goop = BehaviorSystem::Get().Create<BehaviorKillBox>("Goop Behavior", true);
    auto* zone = BehaviorSystem::Get().Create<BehaviorCheckpoint>("CP_Beh", true);
    // These three values are set away from their fresh state so that the resets done by cloning
    // become visible.
    zone->triggered = true;
    Progress.dying = true;
    Progress.checkpointProgress = 4;
    std::unique_ptr<Component> goopCopy(goop->Clone());
    std::unique_ptr<Component> zoneCopy(zone->Clone());
    EXPECT_FALSE(Progress.dying) << "a new kill box ends a death in progress";
    EXPECT_EQ(Progress.checkpointProgress, 0);
    // The copy's name starts with its type, not with the name "Goop Behavior" given to the source.
    EXPECT_TRUE(goopCopy->GetName().starts_with("BehaviorKillBox"));
    EXPECT_TRUE(zoneCopy->GetName().starts_with("BehaviorCheckpoint"));
    EXPECT_FALSE(dynamic_cast<BehaviorCheckpoint&>(*zoneCopy).triggered);
    EXPECT_TRUE(BehaviorSystem::Get().IsActive(goopCopy->GetName()));
    EXPECT_TRUE(BehaviorSystem::Get().IsActive(zoneCopy->GetName()));
    EXPECT_FALSE(BehaviorSystem::Get().IsActive("Goop Behavior"));
    delete goop;
    delete zone;
}

TEST_F(RespawnTest, OtherMarkersDoNotRespawn)
{
    Entity* hero = Hero({1.0f, 0.3f});
    ASSERT_TRUE(DieInTheGoop(hero));
    MarkerHit("Sub1");
    // A marker event can also arrive without data, and it must be ignored like an unknown name.
    Director::Get().Queue(onFMODTimelineMarkerHit, nullptr);
    Turn();
    EXPECT_TRUE(Progress.dying);
    EXPECT_EQ(resumed, 0);
}

TEST_F(RespawnTest, AHeroWithoutSkeletonDoesNotDie)
{
    Entity* hero = Hero({1.0f, 0.3f}, false);
    EXPECT_FALSE(DieInTheGoop(hero));
    EXPECT_EQ(Deaths(), 0);
    EXPECT_EQ(ignored, 0);
}

TEST_F(RespawnTest, WithoutAHeroTheMarkerOnlyResumesInput)
{
    Entity* hero = Hero({1.0f, 0.3f});
    ASSERT_TRUE(DieInTheGoop(hero));
    hero->destroyMark = true; // gone at the end of the turn, its effects with it
    Turn();
    ASSERT_EQ(EntityManager::Get().Find("Slime"), nullptr);
    MarkerHit("Death");
    Turn();
    // Input comes back even with no hero to move, while the death itself stays open.
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(Progress.dying) << "no hero was put back";
}

TEST_F(RespawnTest, RespawnRestoresTheNarrationAndRearmsTheZonesAhead)
{
    Hero({1.0f, 0.3f});
    std::vector<Entity*> zones;
    for (float x : {0.5f, 3.0f, 10.0f})
        zones.push_back(NarrationZone(x, 0.3f));
    // Index 1 is the zone at x 3: it and the one at x 10 are armed again, the zone at 0.5 stays
    // triggered, and the line index goes from 3 back to 1.
    RespawnNarration = 1; // the hero passed the first zone before the checkpoint
    BehaviorNarration::SetLineIndex(3);
    for (Entity* zone : zones)
        BehaviorOf<BehaviorNarration>(zone).triggered = true;
    Progress.checkpointProgress = 3;

    Respawn();
    EXPECT_EQ(BehaviorNarration::LineIndex(), 1);
    EXPECT_EQ(Progress.checkpointProgress, 1);
    EXPECT_TRUE(BehaviorOf<BehaviorNarration>(zones[0]).triggered);
    EXPECT_FALSE(BehaviorOf<BehaviorNarration>(zones[1]).triggered);
    EXPECT_FALSE(BehaviorOf<BehaviorNarration>(zones[2]).triggered);
}

TEST_F(RespawnTest, WithEveryLinePlayedNoZoneRearms)
{
    Hero({1.0f, 0.3f});
    std::vector<Entity*> zones;
    for (float x : {2.0f, 3.0f})
        zones.push_back(NarrationZone(x, 0.3f));
    RespawnNarration = 2; // past the end of the zone list
    Respawn();
    for (Entity* zone : zones)
        EXPECT_TRUE(BehaviorOf<BehaviorNarration>(zone).triggered);
}

TEST_F(RespawnTest, RespawnRearmsCheckpointsAtOrRightOfTheRespawnPoint)
{
    Hero({1.0f, 0.3f});
    Entity* behind = Checkpoint(-2.0f, 0.3f);
    Entity* ahead = Checkpoint(3.0f, 0.3f);
    // All three start as triggered, so a false value afterwards can come only from the respawn.
    // With the respawn point at x 1, the checkpoint at -2 is left alone and those at 1 and 3 are
    // rearmed.
    for (Entity* c : {behind, checkpoint, ahead})
        BehaviorOf<BehaviorCheckpoint>(c).triggered = true;
    RespawnPoint = {1.0f, 0.3f};
    Respawn();
    EXPECT_TRUE(BehaviorOf<BehaviorCheckpoint>(behind).triggered);
    EXPECT_FALSE(BehaviorOf<BehaviorCheckpoint>(checkpoint).triggered);
    EXPECT_FALSE(BehaviorOf<BehaviorCheckpoint>(ahead).triggered);
}

TEST_F(RespawnTest, PlatformsComeBackAsFreshCopiesAtTheirStart)
{
    InstallPlatformReader();
    Entity* lift = Platform("Lift0", {8.0f, 2.0f}, {1.0f, 0.0f}, {0.5f, 0.0f});
    Turns(10); // it has moved off its start
    // Guards the later position check: had the lift not moved, a copy placed at its current
    // position would pass as well.
    ASSERT_NE(Where(lift), (Vector2D{8.0f, 2.0f}));

    RebuildMovingPlatforms();
    EXPECT_EQ(readFiles, (std::vector<std::string>{"Moving_Platform_LR.json"}));
    // The old platform is only marked here and goes when the turn ends, so the lookup by name has
    // to wait for the Turn below.
    EXPECT_TRUE(lift->destroyMark);
    ASSERT_EQ(Progress.movingPlatforms, (std::vector<std::string>{"LR1"}));
    Entity* copy = EntityManager::Get().Find("LR1");
    // The reader builds its platform at the origin, so this position must have been carried over
    // from the old lift's start.
    EXPECT_EQ(Where(copy), (Vector2D{8.0f, 2.0f}));
    const auto& behavior = BehaviorOf<BehaviorMovementAI>(copy);
    EXPECT_EQ(behavior.start, (Vector2D{8.0f, 2.0f})) << "re-centred where it was placed";
    EXPECT_EQ(behavior.range, (Vector2D{2.0f, 0.0f})) << "the rest comes from the file";
    Turn();
    EXPECT_EQ(EntityManager::Get().Find("Lift0"), nullptr);
}

TEST_F(RespawnTest, RebuildingThePlatformTheHeroStandsOn)
{
    InstallPlatformReader();
    Platform("Lift0", {-6.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f});
    Entity* hero = Hero({-6.0f, 1.3f});
    // Gives the hero time to fall from 1.3 and settle at about 1.07.
    Turns(40);
    ASSERT_NEAR(Where(hero)._y, 1.07f, 0.01f) << "resting on the platform";
    RespawnPoint = Where(hero);
    MarkerHit("Death"); // delivered before this turn's contacts with the old platform
    Turns(3);
    EXPECT_EQ(EntityManager::Get().Find("Lift0"), nullptr);
    EXPECT_NEAR(Where(hero)._y, 1.07f, 0.01f) << "now on the new platform";
}

TEST_F(RespawnTest, WithoutAReaderTheOldPlatformsStillGo)
{
    Platform("Lift0", {8.0f, 2.0f}, {1.0f, 0.0f}, {0.5f, 0.0f});
    RebuildMovingPlatforms();
    Turn();
    EXPECT_EQ(EntityManager::Get().Find("Lift0"), nullptr);
    EXPECT_TRUE(Progress.movingPlatforms.empty());
}

TEST_F(RespawnTest, ResettingForTheNextLevelEmptiesTheLists)
{
    Platform("Lift0", {8.0f, 2.0f}, {1.0f, 0.0f}, {0.5f, 0.0f});
    NarrationZone(2.0f);
    RespawnPoint = {1.0f, 0.3f};
    RespawnNarration = 1;
    ResetProgress();
    // The fixture's own checkpoint had been listed, so an empty list shows a real reset.
    EXPECT_TRUE(CheckpointPositions().empty());
    EXPECT_TRUE(NarrationPositions().empty());
    EXPECT_TRUE(Progress.movingPlatforms.empty());
    EXPECT_EQ(RespawnPoint, (Vector2D{}));
    EXPECT_EQ(RespawnNarration, 0);
}

// What a death and its respawn must leave as it found it.
struct Census {
    int entities;
    // The order must match the initialisers in Count(); swapped size_t values would still compile
    // and only confuse a failure.
    size_t live, behaviors, colliders, stationary, objects, triggers, bodies, transforms, effects;
    bool operator==(const Census&) const = default;
};

Census Count()
{
    const CollisionManager& collisions = CollisionManager::Get();
    return {EntityManager::Get().Count(),
            EntityManager::Get().Live().size(),
            BehaviorSystem::Get().Entries().size(),
            collisions.All().size(),
            collisions.Stationary().size(),
            collisions.Objects().size(),
            collisions.Triggers().size(),
            PhysicsManager::Get().Bodies().size(),
            PhysicsManager::Get().Transforms().size(),
            ParticleSystem::Get().Components().size()};
}

TEST_F(RespawnTest, TwoHundredDeathsLeaveNothingBehind)
{
    InstallPlatformReader();
    Entity* hero = Hero({1.0f, 0.3f});
    Platform("Lift0", {-6.0f, 1.0f}, {1.0f, 0.0f}, {0.5f, 0.0f});
    NarrationZone(2.0f, 0.3f);
    NarrationZone(7.0f, 0.3f);
    Turns(3);
    auto cycle = [&] {
        // Failure is returned instead of asserted, because the fatal gtest macros can't be used in
        // a function that returns a value.
        if (!DieInTheGoop(hero))
            return false;
        Turns(5);
        MarkerHit("Death");
        Turns(3);
        // Just over a second, so the effect has run out before the next two turns and can't add to
        // the count.
        AdvanceMs(1001); // the respawn effect's second
        Turns(2);
        return !Progress.dying && Where(hero)._x == 1.0f;
    };
    // One cycle runs before the census because the first respawn swaps Lift0 for a platform from
    // the reader. Counting afterwards compares like with like.
    ASSERT_TRUE(cycle());
    const Census before = Count();
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(cycle()) << "cycle " << i;
    EXPECT_EQ(Count(), before);
    // The warm-up cycle plus the 200 in the loop.
    EXPECT_EQ(Deaths(), 201);
    EXPECT_EQ(Progress.deaths, 201) << "counted for the credits";
    EXPECT_EQ(resumed, 201);
    EXPECT_EQ(Progress.movingPlatforms.size(), 1u);
}

} // namespace
} // namespace Tovel
