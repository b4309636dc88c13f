/*
 * Checks how a level remembers its progress. A PlayerhitTrigger contact reaches the checkpoint
 * behaviours, and the one whose zone was touched writes the globals RespawnPoint and
 * RespawnNarration and lights its lantern. Respawning or selecting a checkpoint then re-arms the
 * triggers, so that zones from the respawn point onwards can fire again. Most tests send a contact
 * made by hand, while one lets the collision manager produce it. Selection, sorting and the debug
 * links work on the same globals and on the lists in Progress.
 */
#include "gameplay/LevelStage.h"

#include "particles/ParticleSystem.h"
#include "physics/Contact.h"

#include <algorithm>

namespace Tovel {
namespace {

using Testing::LevelStage;
using Testing::Near;
using Testing::Rgba;

class CheckpointTest : public LevelStage {
protected:
    // A trigger contact as the collision manager reports it: the zone first, the hero second.
    static Contact Touching(Entity* zone, Entity* hero) { return Contact{{}, 0.0f, zone, hero, {}, nullptr, nullptr}; }
    static void Touch(Entity* zone, Entity* hero)
    {
        Contact contact = Touching(zone, hero);
        // Send runs the handlers before it returns, so passing the address of a local contact is
        // enough. A queued event would outlive it.
        Director::Get().Send(PlayerhitTrigger, &contact);
    }
    // The index counts from zero and, as above, its address is valid only during Send.
    static void ReportLine(int index) { Director::Get().Send(onNarration, &index); }
};

TEST_F(CheckpointTest, FirstTouchMovesTheRespawnPointAndRecordsTheNarration)
{
    Entity* hero = Place("Slime", {0.0f, 0.0f});
    Entity* checkpoint = Checkpoint(12.0f, 1.5f);
    ReportLine(2); // the third line starts playing before the hero gets here
    Touch(checkpoint, hero);
    EXPECT_EQ(RespawnPoint, (Vector2D{12.0f, 1.5f}));
    // The narration to resume with is the one after the line now playing: index 2 gives 3.
    EXPECT_EQ(RespawnNarration, 3);
    EXPECT_TRUE(BehaviorOf<BehaviorCheckpoint>(checkpoint).triggered);

    // Cleared, and with a newer line reported, so that a second firing would show: it would write
    // the position again and set the narration to 6.
    RespawnPoint = {};
    ReportLine(5);
    Touch(checkpoint, hero);
    EXPECT_EQ(RespawnPoint, (Vector2D{})) << "a second touch moves nothing";
    EXPECT_EQ(RespawnNarration, 3);
}

TEST_F(CheckpointTest, TheLanternLightsOnceWithItsChimeAndStaysLitThroughRespawns)
{
    // Recording starts before the touch so that the chime ends up in played, which the lambda
    // below counts afresh at each call.
    RecordGameEvents();
    Entity* hero = Place("Slime", {0.0f, 0.0f});
    Entity* checkpoint = Checkpoint(0.0f);
    const CheckpointLantern* lantern = BehaviorOf<BehaviorCheckpoint>(checkpoint).Lantern();
    ASSERT_NE(lantern, nullptr);
    // The cast only matches the container's pointer type; the lantern is not changed through it.
    EXPECT_TRUE(Graphics().Drawables().contains(const_cast<CheckpointLantern*>(lantern)));
    EXPECT_FALSE(lantern->Lit());
    const auto chimes = [this] { return std::ranges::count(played, std::string("Others_Checkpoint")); };
    // The glass, right of the lantern's middle bar, as the window shows it.
    const Vector2D glass = lantern->Centre() + Vector2D{0.021f, 0.15f};
    Render();
    const Rgba unlit = PixelAtWorld(glass._x, glass._y);
    EXPECT_TRUE(Near(unlit, Rgba{0x6E, 0x64, 0x78, 255}, 24)) << unlit;

    // Counted just before the touch, so the difference of two belongs to the lighting alone.
    const size_t effects = ParticleSystem::Get().Components().size();
    Touch(checkpoint, hero);
    Turn();
    EXPECT_TRUE(lantern->Lit());
    EXPECT_EQ(chimes(), 1);
    EXPECT_EQ(ParticleSystem::Get().Components().size(), effects + 2) << "the sparkle and the fireflies";
    Render();
    const Rgba lit = PixelAtWorld(glass._x, glass._y);
    // Unlit, the red channel is 0x6E = 110 and may reach 134 with the tolerance of 24, so a value
    // above 240 cannot be mistaken for it.
    EXPECT_GT(lit[0], 240);
    EXPECT_GT(lit[1], 200) << lit;

    // Dying: the respawn at this checkpoint arms its zone again; touching it
    // then moves the respawn point as before but lights nothing new.
    TransformOf(hero).SetTranslation({-5.0f, 0.0f});
    Respawn();
    Turn();
    EXPECT_FALSE(BehaviorOf<BehaviorCheckpoint>(checkpoint).triggered);
    EXPECT_TRUE(lantern->Lit()) << "a respawn keeps the lantern lit";
    const size_t afterFirst = ParticleSystem::Get().Components().size();
    RespawnPoint = {};
    Touch(checkpoint, hero);
    Turn();
    EXPECT_EQ(RespawnPoint, (Vector2D{0.0f, 0.0f}));
    EXPECT_TRUE(lantern->Lit());
    EXPECT_EQ(chimes(), 1) << "no second chime";
    // At most, not equal: effects from the first lighting may have ended in the meantime.
    EXPECT_LE(ParticleSystem::Get().Components().size(), afterFirst) << "no second sparkle";
}

TEST_F(CheckpointTest, ArchetypesHaveNoLantern)
{
    // A name of its own: the factory's "Checkpoint" archetype must stay as it is.
    Entity* archetype = EntityManager::Get().CreateEntity("Lanternless Checkpoint", true);
    archetype->AddComponent(BehaviorSystem::Get().Create<BehaviorCheckpoint>("CP_Beh", true));
    // Lantern() returns null here, so code that handles archetypes has to check it before use.
    EXPECT_EQ(BehaviorOf<BehaviorCheckpoint>(archetype).Lantern(), nullptr);
    EntityManager::Get().DestroyEntity("Lanternless Checkpoint");
}

TEST_F(CheckpointTest, OnlyTheHeroTouchingThisCheckpointCounts)
{
    Entity* hero = Place("Slime", {0.0f, 0.0f});
    Entity* rock = Place("Rock0", {0.0f, 0.0f});
    Entity* checkpoint = Checkpoint(12.0f);
    Entity* other = Checkpoint(20.0f);
    Touch(checkpoint, rock);
    Touch(other, hero); // reaches this checkpoint's handler too, with another owner
    EXPECT_FALSE(BehaviorOf<BehaviorCheckpoint>(checkpoint).triggered);
    // The respawn point comes from the other checkpoint at 20. Every checkpoint hears each contact
    // and has to compare the zone with its own owner, or this one would have written 12.
    EXPECT_EQ(RespawnPoint, (Vector2D{20.0f, 0.0f}));

    // A hero marked for destruction still exists until the end of the turn's clean-up, but its
    // touch no longer counts.
    hero->destroyMark = true;
    Touch(checkpoint, hero);
    EXPECT_FALSE(BehaviorOf<BehaviorCheckpoint>(checkpoint).triggered);
    Director::Get().Send(PlayerhitTrigger, nullptr);
    EXPECT_FALSE(BehaviorOf<BehaviorCheckpoint>(checkpoint).triggered);
}

TEST_F(CheckpointTest, HeroWalkingThroughACheckpointSetsItThroughTheCollisionManager)
{
    Ground("Floor", 0.0f, 0.0f, 40.0f);
    Hero({2.0f, 0.3f});
    Checkpoint(2.2f, 0.0f);
    // No contact is sent here: the hero overlaps the zone and the turns do the rest. The point
    // recorded is the checkpoint's 2.2, not the hero's 2.0.
    Turns(5);
    EXPECT_EQ(RespawnPoint, (Vector2D{2.2f, 0.0f}));
}

TEST_F(CheckpointTest, ALaterCheckpointFiresAgainAfterRespawningAtAnEarlierOne)
{
    Entity* hero = Place("Slime", {0.0f, 0.0f});
    Entity* first = Checkpoint(10.0f);
    Entity* second = Checkpoint(20.0f);
    Touch(first, hero);
    Touch(second, hero);
    ASSERT_EQ(RespawnPoint, (Vector2D{20.0f, 0.0f}));

    // Selecting re-arms as well: the checkpoint at the respawn point and the one to its right both
    // become untriggered, so the second can fire again below.
    SelectCheckpoint(0); // back to the first, as after dying on the way back
    EXPECT_EQ(Where(hero), (Vector2D{10.0f, 0.0f}));
    EXPECT_FALSE(BehaviorOf<BehaviorCheckpoint>(first).triggered) << "at the respawn point: armed again";
    EXPECT_FALSE(BehaviorOf<BehaviorCheckpoint>(second).triggered);
    Touch(second, hero);
    EXPECT_EQ(RespawnPoint, (Vector2D{20.0f, 0.0f}));
}

TEST_F(CheckpointTest, RearmingStopsAtTheFirstMissingNumber)
{
    Entity* earlier = Checkpoint(5.0f);
    Entity* gone = Checkpoint(6.0f);
    Entity* kept = Checkpoint(7.0f);
    BehaviorOf<BehaviorCheckpoint>(earlier).triggered = false;
    EntityManager::Get().DestroyEntity(gone->_name); // a previous level's checkpoint
    // Far to the right of all three, so each checkpoint that re-arming reaches is marked as
    // already passed.
    RespawnPoint = {100.0f, 0.0f};
    RearmTriggers();
    // A new checkpoint starts untriggered, so this true was written by RearmTriggers, because 7
    // lies left of 100. The walk begins at the highest number and ends at the gap, so the
    // checkpoint at 5 is never reached and keeps its false.
    EXPECT_TRUE(BehaviorOf<BehaviorCheckpoint>(kept).triggered);
    EXPECT_FALSE(BehaviorOf<BehaviorCheckpoint>(earlier).triggered);
}

// One selection with three checkpoints at x = 10, 20 and 30, all at height 1. An index of -1 means
// the one after the current respawn point. The text in what becomes part of the test's name, so it
// must be unique and made of letters, digits or underscores.
struct SelectionCase {
    const char* what;
    int index;
    Vector2D respawnPoint;
    Vector2D expected;
};

class CheckpointSelection : public CheckpointTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(CheckpointSelection, MovesTheRespawnPointAndTheHero)
{
    const SelectionCase& c = GetParam();
    // Starts far from every expected place, so the hero must really have been moved.
    Entity* hero = Place("Slime", {-50.0f, 0.0f});
    for (float x : {10.0f, 20.0f, 30.0f})
        Checkpoint(x, 1.0f);
    RespawnPoint = c.respawnPoint;
    SelectCheckpoint(c.index);
    EXPECT_EQ(RespawnPoint, c.expected);
    EXPECT_EQ(Where(hero), c.expected);
}

// The current checkpoint is found by its whole position: (20, 0) does not match the one at (20,
// 1), so next falls back to the first. Other indices outside 0 to 2 give the last.
INSTANTIATE_TEST_SUITE_P(Cases, CheckpointSelection,
                         ::testing::Values(SelectionCase{"NextFromTheSecond", -1, {20.0f, 1.0f}, {30.0f, 1.0f}},
                                           SelectionCase{"NextFromTheLastWraps", -1, {30.0f, 1.0f}, {10.0f, 1.0f}},
                                           SelectionCase{"NextFromNoCheckpoint", -1, {20.0f, 0.0f}, {10.0f, 1.0f}},
                                           SelectionCase{"First", 0, {30.0f, 1.0f}, {10.0f, 1.0f}},
                                           SelectionCase{"Middle", 1, {}, {20.0f, 1.0f}},
                                           SelectionCase{"BeyondTheEndIsTheLast", 7, {}, {30.0f, 1.0f}},
                                           SelectionCase{"NegativeIsTheLast", -4, {}, {30.0f, 1.0f}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(CheckpointTest, SelectingWithoutCheckpointsDoesNothing)
{
    Entity* hero = Place("Slime", {-50.0f, 0.0f});
    RespawnPoint = {3.0f, 3.0f};
    SelectCheckpoint(-1);
    EXPECT_EQ(RespawnPoint, (Vector2D{3.0f, 3.0f}));
    // Not even moved to the existing respawn point at (3, 3).
    EXPECT_EQ(Where(hero), (Vector2D{-50.0f, 0.0f}));
}

TEST_F(CheckpointTest, SelectingAlsoPicksTheNarrationAhead)
{
    Place("Slime", {-50.0f, 0.0f});
    for (float x : {5.0f, 15.0f, 25.0f})
        NarrationZone(x);
    for (float x : {10.0f, 20.0f, 30.0f})
        Checkpoint(x);
    SelectCheckpoint(1);
    // Checkpoint 1 stands at x = 20, and the first narration zone to its right is the one at 25,
    // which has index 2.
    EXPECT_EQ(RespawnNarration, 2);
    EXPECT_EQ(BehaviorNarration::LineIndex(), 2);
    SelectCheckpoint(2); // no zone right of it: unchanged
    EXPECT_EQ(RespawnNarration, 2);
}

TEST_F(CheckpointTest, DebugKeysReachTheProgressThroughTheInputLinks)
{
    InputManager::GameLinks links;
    InstallRespawnLinks(links);
    Entity* hero = Place("Slime", {-50.0f, 0.0f});
    for (float x : {10.0f, 20.0f})
        Checkpoint(x);
    EXPECT_EQ(links.checkpoints(), (std::vector<Vector2D>{{10.0f, 0.0f}, {20.0f, 0.0f}}));
    // The respawn point is still at the origin, where no checkpoint stands, so next means the
    // first one.
    links.selectCheckpoint(-1);
    EXPECT_EQ(links.respawnPoint(), (Vector2D{10.0f, 0.0f}));
    TransformOf(hero).SetTranslation({0.0f, 0.0f});
    links.respawn();
    EXPECT_EQ(Where(hero), (Vector2D{10.0f, 0.0f}));
    RespawnNarration = 4;
    // Point and narration are reset together; otherwise a restart would begin with a later line.
    links.resetRespawnPoint();
    EXPECT_EQ(RespawnPoint, (Vector2D{}));
    EXPECT_EQ(RespawnNarration, 0);
}

TEST_F(CheckpointTest, ListsSkipEntitiesThatHaveGoneAndSortByX)
{
    Checkpoint(30.0f);
    Entity* gone = Checkpoint(10.0f);
    Checkpoint(20.0f);
    EntityManager::Get().DestroyEntity(gone->_name);
    // Before sorting, the positions come in the order of placing, with the destroyed checkpoint
    // left out.
    EXPECT_EQ(CheckpointPositions(), (std::vector<Vector2D>{{30.0f, 0.0f}, {20.0f, 0.0f}}));
    SortProgressLists();
    EXPECT_EQ(CheckpointPositions(), (std::vector<Vector2D>{{20.0f, 0.0f}, {30.0f, 0.0f}}));
    // By now the entry of the destroyed checkpoint has left the list itself, not just the
    // positions read from it.
    EXPECT_EQ(Progress.checkpoints.size(), 2u);
}

} // namespace
} // namespace Tovel
