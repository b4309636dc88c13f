// Pushable rocks: the handlers on hand-made contacts, then rocks pushed by
// the hero on a tile floor.
#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/BehaviorObject.h"
#include "behaviors/PlayerController.h"
#include "gameplay/GameplayFixture.h"

#include <algorithm>
#include <memory>

namespace Tovel {
namespace {

using Testing::EventLog;

class RockTest : public Testing::GameplayScene {
protected:
    void SetUp() override
    {
        GameplayScene::SetUp();
        log = std::make_unique<EventLog>(std::initializer_list<EventId>{onStudioSysPlay, onStudioSysStop, onMove});
    }
    void TearDown() override
    {
        log.reset();
        GameplayScene::TearDown();
    }

    // A rock as the archetype and its reader make it: a falling body, the thin
    // ground box, the body box and its own registered behaviour.
    Entity* Rock(const std::string& name, Vector2D at)
    {
        Entity* rock = Spawn(name, at);
        AddBody(rock, 0.5f);
        rock->AddComponent(CollisionManager::Get().CreateBox(0.1f, 0.8f, ColliderCategory::Object, {0.0f, -0.1f},
                                                             "Rock Box-ground Collider", true, false));
        rock->AddComponent(CollisionManager::Get().CreateBox(0.8f, 0.8f, ColliderCategory::ObjectBody, {0.0f, -0.1f},
                                                             "Rock Box Collider", true, false));
        rock->AddComponent(BehaviorSystem::Get().Create<BehaviorObject>(BehaviorObject::RegistryName(name)));
        return rock;
    }
    static BehaviorObject& Behavior(Entity* rock) { return *rock->Get<BehaviorObject>(BehaviorType); }
    // Grinding requests: +1 per play, -1 per stop, in order.
    std::vector<int> Grinds() const
    {
        std::vector<int> grinds;
        for (size_t i = 0; i < log->names.size(); ++i)
            if (log->names[i] != "onMove" &&
                std::string(static_cast<const char*>(log->data[i])) == BehaviorObject::GrindSound)
                grinds.push_back(log->names[i] == "onStudioSysPlay" ? 1 : -1);
        return grinds;
    }
    static Contact Touch(Entity* rock, Entity* hero, Vector2D normal, float penetration)
    {
        return {
            normal, penetration, rock, hero, {}, rock->Get<Collider>(ColliderType), hero->Get<Collider>(ColliderType)};
    }
    // A stand-in for the hero: the tracked player collider, far from the rocks.
    Entity* Player(Vector2D at)
    {
        Entity* hero = Spawn("Slime", at);
        hero->AddComponent(CollisionManager::Get().CreateCircle(0.25f, ColliderCategory::Player, false, {}, "c"));
        return hero;
    }

    std::unique_ptr<EventLog> log;
};

TEST_F(RockTest, SidePushMovesTheRockOutOfTheHeroAndGrindsOnce)
{
    Entity* rock = Rock("Rock0", {1.0f, 0.0f});
    Entity* hero = Player({10.0f, 0.0f});
    Contact push = Touch(rock, hero, {1.0f, 0.0f}, 0.05f);
    Director::Get().Send(PlayerhitObject, &push);
    EXPECT_FLOAT_EQ(Position(rock)._x, 0.95f - BehaviorObject::PushClearance);
    EXPECT_EQ(Position(rock)._y, 0.0f);
    EXPECT_EQ(Body(rock)._invMass, 0.5f);
    Director::Get().Send(PlayerhitObject, &push);
    EXPECT_FLOAT_EQ(Position(rock)._x, 0.9f - 2 * BehaviorObject::PushClearance);
    EXPECT_EQ(Grinds(), std::vector<int>{1});
    EXPECT_EQ(std::ranges::count(log->names, "onMove"), 2);
    EXPECT_TRUE(Behavior(rock).grinding);
}

// A hero heavier than the rock gets the contact turned round (its normal
// points from the hero to the rock): the rock still goes away from the hero.
TEST_F(RockTest, SidePushOfAHeavierHeroMovesTheRockAwayFromIt)
{
    struct Case {
        const char* name;
        float heroX;
        float normalX;
        float movedBy;
    };
    const Case cases[] = {
        {"lighter hero on the left", 0.0f, -1.0f, 0.05f},
        {"heavier hero on the left", 0.0f, 1.0f, 0.05f},
        {"lighter hero on the right", 2.0f, 1.0f, -0.05f},
        {"heavier hero on the right", 2.0f, -1.0f, -0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unload();
        Entity* rock = Rock("Rock0", {1.0f, 0.0f});
        Entity* hero = Player({c.heroX, 0.0f});
        Contact push = Touch(rock, hero, {c.normalX, 0.0f}, 0.05f);
        Director::Get().Send(PlayerhitObject, &push);
        const float clearance = c.movedBy > 0.0f ? BehaviorObject::PushClearance : -BehaviorObject::PushClearance;
        EXPECT_FLOAT_EQ(Position(rock)._x, 1.0f + c.movedBy + clearance);
    }
}

TEST_F(RockTest, HeroOnTopMakesTheRockImmovableWithoutMovingIt)
{
    Entity* rock = Rock("Rock0", {1.0f, 0.0f});
    Entity* hero = Player({10.0f, 0.0f});
    Contact above = Touch(rock, hero, {0.0f, -1.0f}, 0.05f);
    Director::Get().Send(PlayerhitObject, &above);
    EXPECT_EQ(Body(rock)._invMass, 0.0f);
    EXPECT_EQ(Position(rock), (Vector2D{1.0f, 0.0f}));
    EXPECT_TRUE(Grinds().empty());
    // The next step gives it its weight back.
    BehaviorSystem::Get().Update(nullptr);
    EXPECT_EQ(Body(rock)._invMass, 0.5f);
}

TEST_F(RockTest, RockStaysImmovableWhileTheHeroStandsOnIt)
{
    // The step comes before the collision pass: were the weight back by then,
    // the hero would sink into the rock every turn and never land on it.
    Entity* rock = Rock("Rock0", {1.0f, 0.0f});
    Entity* hero = Player({1.0f, 0.5f}); // resting on the body box
    Contact above = Touch(rock, hero, {0.0f, -1.0f}, 0.05f);
    Director::Get().Send(PlayerhitObject, &above);
    for (int step = 0; step < 3; ++step) {
        BehaviorSystem::Get().Update(nullptr);
        EXPECT_EQ(Body(rock)._invMass, 0.0f) << step;
    }
    Position(hero) = {5.0f, 0.5f};
    BehaviorSystem::Get().Update(nullptr);
    EXPECT_EQ(Body(rock)._invMass, 0.5f);
}

TEST_F(RockTest, ContactsOfOtherEntitiesLeaveTheRock)
{
    Entity* rock = Rock("Rock0", {1.0f, 0.0f});
    Entity* other = Rock("Rock1", {5.0f, 0.0f});
    Entity* hero = Player({10.0f, 0.0f});
    Contact elsewhere = Touch(other, hero, {1.0f, -1.0f}, 0.05f);
    Director::Get().Send(PlayerhitObject, &elsewhere);
    Director::Get().Send(ObjectonGround, &elsewhere);
    Director::Get().Send(PlayerhitObject, nullptr);
    EXPECT_EQ(Position(rock), (Vector2D{1.0f, 0.0f}));
    EXPECT_EQ(Body(rock)._invMass, 0.5f);
    EXPECT_FALSE(Behavior(rock).grinding);
}

TEST_F(RockTest, SunkenRockIsLiftedOutOfTheGround)
{
    Entity* rock = Rock("Rock0", {1.0f, 0.0f});
    Entity* ground = Spawn("AABB Tile", {1.0f, -1.0f});
    Contact sunk{{0.0f, -1.0f}, 0.01f, rock, ground, {}, rock->Get<Collider>(ColliderType), nullptr};
    Director::Get().Send(ObjectonGround, &sunk);
    EXPECT_FLOAT_EQ(Position(rock)._y, -0.03f); // along the normal, three times the depth
    Contact resting{{0.0f, 1.0f}, 0.01f, rock, ground, {}, rock->Get<Collider>(ColliderType), nullptr};
    Director::Get().Send(ObjectonGround, &resting);
    EXPECT_FLOAT_EQ(Position(rock)._y, -0.03f);
}

TEST_F(RockTest, WalkingRestoresTheWeightUnlessTheHeroIsAbove)
{
    struct Case {
        const char* name;
        float heroY;
        float invMass;
    };
    const Case cases[] = {
        {"hero beside the rock", 0.0f, 0.5f},
        {"hero below the rock", -1.0f, 0.5f},
        {"hero on top", 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unload();
        Entity* rock = Rock("Rock0", {1.0f, 0.0f});
        Player({10.0f, c.heroY});
        Body(rock)._invMass = 0.0f;
        Press(WalkLeft);
        EXPECT_EQ(Body(rock)._invMass, c.invMass);
    }
}

TEST_F(RockTest, EveryRockIsSteppedAndStopsWhenLeftAlone)
{
    Entity* first = Rock("Rock0", {1.0f, 0.0f});
    Entity* second = Rock("Rock1", {3.0f, 0.0f});
    Entity* hero = Player({10.0f, 0.0f});
    EXPECT_TRUE(BehaviorSystem::Get().IsActive("Object Behavior Rock0"));
    EXPECT_TRUE(BehaviorSystem::Get().IsActive("Object Behavior Rock1"));
    for (Entity* rock : {first, second}) {
        Contact push = Touch(rock, hero, {1.0f, 0.0f}, 0.05f);
        Director::Get().Send(PlayerhitObject, &push);
    }
    // The step right after a push still counts it as touched.
    BehaviorSystem::Get().Update(nullptr);
    for (Entity* rock : {first, second}) {
        EXPECT_TRUE(Behavior(rock).grinding);
        Body(rock)._velocity = {0.4f, -0.1f};
    }
    log->Clear();
    BehaviorSystem::Get().Update(nullptr);
    for (Entity* rock : {first, second}) {
        SCOPED_TRACE(rock->_name);
        EXPECT_FALSE(Behavior(rock).grinding);
        EXPECT_EQ(Body(rock)._velocity, (Vector2D{}));
    }
    EXPECT_EQ(Grinds(), (std::vector<int>{-1, -1}));
    // Quiet rocks ask for nothing.
    log->Clear();
    BehaviorSystem::Get().Update(nullptr);
    EXPECT_TRUE(Grinds().empty());
}

TEST_F(RockTest, RemovedGrindingRockFallsSilent)
{
    Entity* rock = Rock("Rock0", {1.0f, 0.0f});
    Entity* hero = Player({10.0f, 0.0f});
    Contact push = Touch(rock, hero, {1.0f, 0.0f}, 0.05f);
    Director::Get().Send(PlayerhitObject, &push);
    EntityManager::Get().DestroyEntity("Rock0");
    EXPECT_EQ(Grinds(), (std::vector<int>{1, -1}));
}

TEST_F(RockTest, OwnerGivesTheWeightAndClonesAreUnregistered)
{
    Entity* rock = Spawn("Rock0", {});
    AddBody(rock, 0.25f);
    auto* behavior = new BehaviorObject("Object Behavior Rock0");
    rock->AddComponent(behavior);
    EXPECT_EQ(behavior->savedInvMass, 0.25f);
    std::unique_ptr<Component> copy(behavior->Clone());
    EXPECT_EQ(copy->_name, "BehaviorObject");
    EXPECT_FALSE(BehaviorSystem::Get().Entries().contains("BehaviorObject"));
    EXPECT_EQ(BehaviorObject::RegistryName("Rock3"), "Object Behavior Rock3");
}

// Pushed into a ledge, the rock stops flush with it, on the floor, and stops
// the hero in turn: it neither sinks into the ledge nor lets the hero sink
// into it and be thrown through the floor.
TEST_F(RockTest, RockPushedIntoALedgeStopsFlushAndHoldsTheHero)
{
    constexpr float ledge = 2.56f;
    Tiles("Floor", -6.0f, 0.0f, 20);
    Tiles("Ledge", ledge, 2 * Testing::TileSize, 3);
    Tiles("LedgeTop", ledge, 3 * Testing::TileSize, 3);
    Entity* rock = Rock("Rock0", {1.0f, 0.52f});
    Entity* hero = Slime({0.0f, 0.01f});
    Turns(40);
    const float restY = Position(rock)._y;
    Press(WalkRight);
    Turns(200);
    EXPECT_NEAR(Position(rock)._x, ledge - 0.4f, 0.002f);
    EXPECT_NEAR(Position(rock)._y, restY, 0.002f);
    EXPECT_LT(Position(hero)._x, Position(rock)._x - 0.4f);
    EXPECT_GT(Position(hero)._y, 0.0f);
}

// Standing on a rock is standing on the ground, as on a tile: the player's
// ground flag says so, and the hero jumps off it.
TEST_F(RockTest, AHeroOnARockIsOnTheGroundAndJumpsOffIt)
{
    struct Case {
        const char* what;
        bool onRock;
    };
    for (const Case c : {Case{"on the tiles", false}, Case{"on a rock", true}}) {
        SCOPED_TRACE(c.what);
        Unload();
        Tiles("Floor", -6.0f, 0.0f, 20);
        Entity* rock = Rock("Rock0", {1.0f, 0.52f});
        Entity* hero = Slime({c.onRock ? 1.0f : -2.0f, c.onRock ? 1.2f : 0.01f});
        Turns(60);
        const float standing = Feet(hero);
        ASSERT_EQ(standing > 0.5f, c.onRock);
        const Collider& player = *CollisionManager::Get().PlayerCollider();
        int turnsOnGround = 0;
        for (int turn = 0; turn < 20; ++turn) {
            Turn();
            turnsOnGround += player._onGround;
        }
        // At rest the hero touches the ground every other turn.
        EXPECT_GE(turnsOnGround, 10);
        EXPECT_NEAR(Feet(hero), standing, 0.005f);

        Press(Jump);
        float peak = standing;
        for (int turn = 0; turn < 20; ++turn) {
            Turn();
            peak = std::max(peak, Feet(hero));
        }
        Release(Jump);
        EXPECT_GT(peak, standing + 0.3f);
        EXPECT_NEAR(Position(rock)._x, 1.0f, 1e-4f) << "stood on, the rock stays put";
    }
}

// The hero walks into two rocks in turn, pushes each and lets go.
TEST_F(RockTest, TwoRocksPushedAndLeftEachGoQuiet)
{
    Tiles("Floor", -6.0f, 0.0f, 20);
    // Placed a little above the floor, as spawn points are.
    Entity* left = Rock("Rock0", {-2.0f, 0.52f});
    Entity* right = Rock("Rock1", {1.5f, 0.52f});
    Entity* hero = Slime({0.0f, 0.01f});
    Turns(40);
    const float leftStart = Position(left)._x;
    const float rightStart = Position(right)._x;

    Press(WalkRight);
    Turns(60);
    EXPECT_TRUE(Behavior(right).grinding);
    EXPECT_GT(Position(right)._x, rightStart + 0.5f);
    log->Clear();
    Release(WalkRight);
    Turns(60);
    EXPECT_FALSE(Behavior(right).grinding);
    EXPECT_EQ(Grinds(), std::vector<int>{-1});
    const float rightRest = Position(right)._x;

    Press(WalkLeft);
    Turns(150);
    EXPECT_TRUE(Behavior(left).grinding);
    EXPECT_LT(Position(left)._x, leftStart - 0.5f);
    EXPECT_FALSE(Behavior(right).grinding);
    log->Clear();
    Release(WalkLeft);
    Turns(60);
    EXPECT_FALSE(Behavior(left).grinding);
    EXPECT_EQ(Grinds(), std::vector<int>{-1});

    // Both stay where they were left, resting on the floor.
    log->Clear();
    Turns(60);
    EXPECT_TRUE(Grinds().empty());
    EXPECT_EQ(Position(right)._x, rightRest);
    for (Entity* rock : {left, right}) {
        SCOPED_TRACE(rock->_name);
        EXPECT_EQ(Body(rock)._velocity, (Vector2D{}));
        EXPECT_NEAR(Position(rock)._y - 0.5f, 0.0f, 0.03f);
    }
    // The hero stands where it let go, on the floor beside the rock.
    EXPECT_LT(Position(hero)._x, Position(left)._x + 1.0f);
    EXPECT_NEAR(Feet(hero), 0.0f, 0.005f);
}

// The hero's steps and landings sound of what it stands on.
TEST_F(RockTest, LandingOnARockSoundsOfRockAndWalkingOffItOfGrass)
{
    using Surface = PlayerController::Surface;
    Tiles("Floor", -6.0f, 0.0f, 20);
    Rock("Rock0", {1.0f, 0.52f});
    Slime({1.0f, 1.6f});
    auto sounds = [&] {
        std::vector<std::string> heard;
        for (size_t i = 0; i < log->names.size(); ++i)
            if (log->names[i] != "onMove")
                heard.push_back((log->names[i] == "onStudioSysPlay" ? "Play:" : "Stop:") +
                                std::string(static_cast<const char*>(log->data[i])));
        return heard;
    };
    auto heard = [&](const std::string& sound) { return std::ranges::count(sounds(), sound) > 0; };
    Turns(60);
    EXPECT_TRUE(heard("Play:Player_Landing_Rock"));
    EXPECT_FALSE(heard("Play:Player_Landing_Grass"));
    log->Clear();
    Turns(120);
    EXPECT_FALSE(heard("Play:Player_Landing_Rock")) << "standing still on it, the hero landed once";
    EXPECT_EQ(controller->surface, Surface::Rock);

    // Walking left off the rock, the hero drops to the tiles: grass again.
    log->Clear();
    Press(WalkLeft);
    EXPECT_TRUE(heard("Play:Player_Footsteps_Rock"));
    Turns(120);
    EXPECT_TRUE(heard("Play:Player_Landing_Grass"));
    EXPECT_TRUE(heard("Play:Player_Footsteps")) << "the steps on the tiles are grass steps";
    EXPECT_EQ(controller->surface, Surface::Grass);
}

TEST(PlayerSurface, RocksAndPlatformsAreKnownByTheirBehaviours)
{
    Entity tile("Floor");
    Entity rock("Rock0");
    rock.AddComponent(new BehaviorObject("Object Behavior Rock0"));
    Entity platform("Moving_Platform");
    platform.AddComponent(new BehaviorMovementAI("Moving_Platform Behavior"));
    using Surface = PlayerController::Surface;
    EXPECT_EQ(PlayerController::SurfaceOf(nullptr), Surface::Grass);
    EXPECT_EQ(PlayerController::SurfaceOf(&tile), Surface::Grass);
    EXPECT_EQ(PlayerController::SurfaceOf(&rock), Surface::Rock);
    EXPECT_EQ(PlayerController::SurfaceOf(&platform), Surface::Platform);
    EXPECT_STREQ(PlayerController::FootstepsOn(Surface::Platform), "Player_Footsteps_Platform");
    EXPECT_STREQ(PlayerController::LandingOn(Surface::Rock), "Player_Landing_Rock");
    EXPECT_STREQ(PlayerController::LandingOn(Surface::Grass), "Player_Landing_Grass");
}

} // namespace
} // namespace Tovel
