/*
 * Checks platforms that shuttle about a centre, pause at each end and carry whatever stands on
 * them. Some cases run whole turns, so that collision and physics do the carrying; others send a
 * ground contact by hand and then update the behaviours alone, to look at the speeds handed over.
 * One turn moves a body by 0.1 times its speed, which is where the expected distances come from.
 * Pauses are timed by the stage clock instead, so turns alone do not end one: a case has to
 * advance the clock by more than the pause.
 */
#include "gameplay/LevelStage.h"

#include "physics/Contact.h"

#include <algorithm>
#include <cmath>

namespace Tovel {
namespace {

using Testing::LevelStage;

class MovingPlatformTest : public LevelStage {
protected:
    static float X(Entity* entity) { return Where(entity)._x; }
    // Turns until the platform's x passes `limit` in the direction of `sign`; false after 200 turns.
    bool RunPast(Entity* platform, float limit, float sign)
    {
        for (int turn = 0; turn < 200; ++turn) {
            // The sign turns the comparison round for leftward runs: at -2.1 with limit -2.0 and
            // sign -1, the product is 0.1 and the limit counts as passed. A platform already past
            // it returns without a turn.
            if ((X(platform) - limit) * sign > 0.0f)
                return true;
            Turn();
        }
        return false;
    }
    static void Carry(Entity* platform, Entity* rider, EventId id = PlayeronGround)
    {
        // The platform comes first and the rider second, with no colliders. The contact may live
        // on the stack because Send runs the listeners before it returns.
        Contact contact{{0.0f, 1.0f}, 0.0f, platform, rider, {}, nullptr, nullptr};
        Director::Get().Send(id, &contact);
    }
};

TEST_F(MovingPlatformTest, ShuttlesBetweenTheEndsAndPausesAtEach)
{
    Entity* platform = Platform("P", {0.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, 0.0f});
    auto& ai = BehaviorOf<BehaviorMovementAI>(platform);
    ASSERT_TRUE(RunPast(platform, 2.0f, 1.0f));
    EXPECT_LT(X(platform), 2.0f + 0.1f + 1e-4f) << "overshoots by at most one step";

    Turn(); // the end is noticed: the pause starts
    const float end = X(platform);
    // The stage clock stands still here, so the pause cannot run out however many turns pass.
    Turns(30);
    EXPECT_EQ(X(platform), end);
    EXPECT_EQ(ai.factor._x, 0.0f);
    AdvanceMs(1000);
    Turns(3);
    EXPECT_EQ(X(platform), end) << "1000 ms is not yet more than the pause";
    AdvanceMs(1);
    Turns(2);
    EXPECT_LT(X(platform), end);
    EXPECT_EQ(ai.direction._x, -1.0f);
    EXPECT_FLOAT_EQ(BodyOf(platform)._velocity._x, -1.0f);

    ASSERT_TRUE(RunPast(platform, -2.0f, -1.0f));
    Turn();
    const float otherEnd = X(platform);
    Turns(10);
    EXPECT_EQ(X(platform), otherEnd);
    AdvanceMs(1001);
    Turns(2);
    EXPECT_GT(X(platform), otherEnd);
}

TEST_F(MovingPlatformTest, APlatformPlacedJustPastAnEndTurnsOnceAndComesBack)
{
    Entity* platform = Platform("P", {2.5f, 0.0f}, {2.0f, 0.0f}, {1.0f, 0.0f});
    auto& ai = BehaviorOf<BehaviorMovementAI>(platform);
    ai.start = {0.0f, 0.0f}; // within range + 1 of its place: not re-centred
    // At 2.5 the platform is past its end at 2.0 and still heading right, so it pauses before
    // taking a step.
    Turn();
    EXPECT_EQ(X(platform), 2.5f) << "heading away: it pauses";
    AdvanceMs(1001);
    // Ten steps of 0.1 lead from 2.5 to 1.5. The first few still lie outside the range, and being
    // there while heading back must not start another pause.
    Turns(10);
    EXPECT_NEAR(X(platform), 1.5f, 1e-4f) << "then moves back inside in one go";
    EXPECT_EQ(ai.direction._x, -1.0f);

    Entity* inward = Platform("Q", {-2.5f, 0.0f}, {2.0f, 0.0f}, {1.0f, 0.0f});
    BehaviorOf<BehaviorMovementAI>(inward).start = {0.0f, 0.0f};
    // Five steps of 0.1 lead from -2.5 to -2.0. The clock is not advanced, so a pause would have
    // left it at -2.5.
    Turns(5);
    EXPECT_NEAR(X(inward), -2.0f, 1e-4f) << "heading inside already: no pause";
}

TEST_F(MovingPlatformTest, WithoutHorizontalRangeItNeverMovesSideways)
{
    Entity* still = Platform("Still", {1.0f, 0.0f}, {0.0f, 1.0f}, {3.0f, 0.5f});
    // Ten turns at 0.5 lift it by 10 * 0.1 * 0.5 = 0.5, short of the vertical range of 1.0. The
    // sideways speed of 3.0 has no effect because the horizontal range is zero.
    Turns(10);
    EXPECT_EQ(X(still), 1.0f);
    EXPECT_FLOAT_EQ(Where(still)._y, 0.5f) << "a vertical speed moves it steadily";
    EXPECT_EQ(BodyOf(still)._velocity, (Vector2D{0.0f, 0.5f}));
}

// One boarding: the platform's range, the rider's speed beforehand, and the total expected
// afterwards. The label becomes part of the test's name, where GoogleTest accepts only letters,
// digits and underscores.
struct CarryCase {
    const char* what;
    Vector2D range;
    Vector2D riderVelocity;
    bool pausing;
    Vector2D expected;
};

class PlatformCarry : public MovingPlatformTest, public ::testing::WithParamInterface<CarryCase> {};

// The speed a rider boards with: its own and the platform's together.
TEST_P(PlatformCarry, LendsItsSpeedWhereItIsFaster)
{
    const CarryCase& c = GetParam();
    // Just past its left end while heading left, a platform pauses at once.
    Entity* platform = Platform("P", {c.pausing ? -2.5f : 0.0f, 0.0f}, c.range, {1.0f, 0.5f});
    auto& ai = BehaviorOf<BehaviorMovementAI>(platform);
    // Platform() takes the place as the centre, so the centre is set back to 0; only then does
    // -2.5 lie past the left end at -2.0.
    ai.start = {0.0f, 0.0f};
    ai.direction = {-1.0f, 1.0f};
    Entity* rock = Place("Rock0", {0.0f, 0.5f});
    rock->AddComponent(PhysicsManager::Get().CreateRigidBody(0.5f, "RigidBody"));
    BodyOf(rock)._velocity = c.riderVelocity;
    // The contact has to come before the update, which is what hands the platform's speed to the
    // riders it knows of.
    Carry(platform, rock, ObjectonGround);
    BehaviorSystem::Get().Update(nullptr);
    // The body keeps its own and the carried speed apart, and their sum is what counts. The
    // carried part equals the platform's speed even for a faster rider, whose own part makes up
    // the difference: a total of 1.5 on a platform at -1.0 is 2.5 of its own.
    EXPECT_EQ(BodyOf(rock)._velocity + BodyOf(rock)._carried, c.expected);
    EXPECT_EQ(BodyOf(rock)._carried, BodyOf(platform)._velocity);
}

// Each axis is settled by magnitude. In the first row the platform goes at (-1.0, 0) and the rider
// at (0.2, -0.1): the platform is faster sideways, the rider vertically, so the total is (-1.0,
// -0.1). A zero range or a pause makes the platform's speed on that axis zero, which leaves the
// rider as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformCarry,
    ::testing::Values(CarryCase{"SlowerRiderTakesThePlatformSpeed", {2.0f, 0.0f}, {0.2f, -0.1f}, false, {-1.0f, -0.1f}},
                      CarryCase{"FasterRiderKeepsItsOwn", {2.0f, 0.0f}, {1.5f, 0.0f}, false, {1.5f, 0.0f}},
                      CarryCase{"FasterTheOtherWayKeepsItsOwn", {2.0f, 0.0f}, {-1.2f, 0.0f}, false, {-1.2f, 0.0f}},
                      CarryCase{"PausedPlatformPushesNobody", {2.0f, 0.0f}, {0.2f, 0.0f}, true, {0.2f, 0.0f}},
                      CarryCase{"NoRangeNoPush", {0.0f, 0.0f}, {0.2f, 0.0f}, false, {0.2f, 0.0f}},
                      CarryCase{"VerticalRangeLiftsToo", {0.0f, 1.0f}, {0.2f, 0.1f}, false, {0.2f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MovingPlatformTest, CarryingTheHeroRaisesItsSpeedLimitForOneFrameWhileItMoves)
{
    Entity* platform = Platform("P", {0.0f, 0.0f}, {2.0f, 0.0f}, {0.8f, 0.0f});
    Entity* hero = Hero({0.0f, 0.4f}, false);
    Entity* stranger = Platform("Q", {9.0f, 0.0f}, {2.0f, 0.0f}, {0.8f, 0.0f});
    auto& controller = BehaviorOf<PlayerController>(hero);
    BehaviorSystem::Get().Update(nullptr);         // the platforms set off
    Carry(stranger, Place("Rock0", {9.0f, 0.5f})); // another pair: nothing for the hero
    EXPECT_EQ(controller.speed_bonus, 0.0f);
    Carry(platform, hero);
    // Half of the platform's speed of 0.8.
    EXPECT_FLOAT_EQ(controller.speed_bonus, 0.4f);
    // The update passes on the carried speed and clears the bonus, so the bonus lasts only as long
    // as contacts renew it.
    BehaviorSystem::Get().Update(nullptr);
    EXPECT_FLOAT_EQ(BodyOf(hero)._carried._x, 0.8f);
    EXPECT_EQ(controller.speed_bonus, 0.0f);

    // Resting at an end it lends no bonus: a hero walking aboard then would
    // leave it faster than walking goes.
    TransformOf(platform).SetTranslation({2.5f, 0.0f});
    // At 2.5 the platform is past its end at 2.0 but within range + 1 = 3.0 of its centre, so the
    // centre stays and this update starts a pause.
    BehaviorSystem::Get().Update(nullptr);
    ASSERT_EQ(BodyOf(platform)._velocity._x, 0.0f);
    Carry(platform, hero);
    EXPECT_EQ(controller.speed_bonus, 0.0f);
}

TEST_F(MovingPlatformTest, IgnoresContactsItIsNotPartOf)
{
    Entity* platform = Platform("P", {0.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, 0.0f});
    Entity* rock = Place("Rock0", {5.0f, 0.5f});
    rock->AddComponent(PhysicsManager::Get().CreateRigidBody(0.5f, "RigidBody"));
    Entity* ground = Place("Ground", {5.0f, 0.0f});
    Carry(ground, rock, ObjectonGround);
    EXPECT_EQ(BodyOf(rock)._velocity, (Vector2D{}));
    // An entity marked for removal must be left alone even when it touches the platform itself.
    rock->destroyMark = true;
    Carry(platform, rock, ObjectonGround);
    EXPECT_EQ(BodyOf(rock)._velocity, (Vector2D{}));
    Director::Get().Send(PlayeronGround, nullptr);
}

struct MoveCase {
    const char* what;
    Vector2D to;
    Vector2D expectedStart;
};

class PlatformReanchor : public MovingPlatformTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PlatformReanchor, TakesAFarPlaceAsItsNewCentre)
{
    const MoveCase& c = GetParam();
    Entity* platform = Platform("P", {0.0f, 0.0f}, {2.0f, 1.0f}, {1.0f, 0.0f});
    // The move is noticed inside SetTranslation: no turn is run before the centre is read.
    TransformOf(platform).SetTranslation(c.to);
    EXPECT_EQ(BehaviorOf<BehaviorMovementAI>(platform).start, c.expectedStart);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlatformReanchor,
                         ::testing::Values(MoveCase{"TenToTheRight", {10.0f, 0.0f}, {10.0f, 0.0f}},
                                           MoveCase{"FarToTheLeft", {-3.5f, 0.0f}, {-3.5f, 0.0f}},
                                           MoveCase{"JustPastTheBandStays", {2.9f, 0.0f}, {0.0f, 0.0f}},
                                           MoveCase{"FarUp", {0.0f, 2.5f}, {0.0f, 2.5f}},
                                           MoveCase{"SlightlyUpStays", {1.0f, 1.9f}, {0.0f, 0.0f}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MovingPlatformTest, OtherEntitiesMovingLeaveTheCentreAlone)
{
    Entity* platform = Platform("P", {0.0f, 0.0f}, {2.0f, 1.0f}, {1.0f, 0.0f});
    Entity* other = Place("Other", {0.0f, 0.0f});
    // The same distance would re-centre a platform if its own transform moved.
    TransformOf(other).SetTranslation({10.0f, 0.0f});
    EXPECT_EQ(BehaviorOf<BehaviorMovementAI>(platform).start, (Vector2D{}));
}

TEST_F(MovingPlatformTest, TheHeroRidesAlongAndStaysOnTop)
{
    Entity* platform = Platform("P", {0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 0.0f});
    Entity* hero = Hero({0.0f, 0.3f});
    Turns(40); // lands while the platform stands
    // The circle's bottom is 0.25 - 0.185 = 0.065 below the hero's origin, so standing on a top at
    // 0 puts the origin at about 0.07.
    ASSERT_NEAR(Where(hero)._y, 0.07f, 0.01f);
    BehaviorOf<BehaviorMovementAI>(platform).velocity = {1.0f, 0.0f};
    const float offset = X(hero) - X(platform);
    ASSERT_TRUE(RunPast(platform, 2.0f, 1.0f));
    EXPECT_GT(X(hero), 1.5f);
    EXPECT_NEAR(X(hero) - X(platform), offset, 0.15f);
    EXPECT_GT(Where(hero)._y, -0.1f) << "still above the platform's top";
}

TEST_F(MovingPlatformTest, LandingOnAPlatformSoundsOfWood)
{
    Platform("P", {0.0f, 0.0f}, {2.0f, 0.0f}, {0.0f, 0.0f});
    Entity* hero = Hero({0.0f, 0.6f});
    // Recording has to start before the landing, or the sound would be missed.
    RecordGameEvents();
    Turns(40);
    EXPECT_EQ(BehaviorOf<PlayerController>(hero).surface, PlayerController::Surface::Platform);
    EXPECT_NE(std::find(played.begin(), played.end(), "Player_Landing_Platform"), played.end());
    EXPECT_EQ(std::find(played.begin(), played.end(), "Player_Landing_Grass"), played.end());
}

// The hero standing still used to be braked against the platform's speed:
// 0.0025 behind per turn while moving, then sliding on at each pause.
TEST_F(MovingPlatformTest, AHeroStandingStillKeepsItsPlaceOverSeveralShuttles)
{
    // Half of the 1.5 wide box that Platform() makes.
    constexpr float HalfWidth = 0.75f;
    Entity* platform = Platform("P", {0.0f, 0.0f}, {1.0f, 0.0f}, {0.25f, 0.0f}, 500.0f);
    auto& ai = BehaviorOf<BehaviorMovementAI>(platform);
    Entity* hero = Hero({0.4f, 0.3f}, false);
    // Thirty steps of 0.025 bring the platform to 0.75 at most, short of its end at 1.0, so no
    // pause falls due before the clock starts moving in the loop.
    Turns(30); // lands on the moving platform
    ASSERT_NEAR(Where(hero)._y, 0.07f, 0.01f);
    const float offset = X(hero) - X(platform);
    int turnArounds = 0;
    float drift = 0.0f;
    // The turn limit only keeps a stuck platform from looping forever. A crossing of 2.0 takes
    // about 80 turns and a pause of 500 ms about 30 at 17 ms each, so six turn-arounds need far
    // fewer than 2000.
    for (int turn = 0; turn < 2000 && turnArounds < 6; ++turn) {
        const float heading = ai.direction._x;
        AdvanceMs(17);
        Turn();
        turnArounds += ai.direction._x != heading;
        // The worst offset of the whole run is kept, so sliding away and back again would also be
        // caught.
        drift = std::max(drift, std::fabs(X(hero) - X(platform) - offset));
    }
    EXPECT_EQ(turnArounds, 6) << "three shuttles, each end paused at and turned from";
    EXPECT_LT(drift, 1e-3f);
    EXPECT_NEAR(Where(hero)._y, 0.07f, 0.01f) << "still on top";
    EXPECT_LT(std::fabs(X(hero) - X(platform)), HalfWidth);
}

// A walk on a platform takes the hero over it as on still ground, or a
// little further with the riding bonus, whichever way the platform goes.
TEST_F(MovingPlatformTest, AWalkAddsToTheRide)
{
    // Returns how far the hero walks relative to the platform in twelve turns. Each call builds
    // its own platform and hero and unloads them before it returns, so the next call can use the
    // same names.
    const auto walkOver = [this](float platformSpeed) {
        Entity* platform = Platform("P", {0.0f, 0.0f}, {20.0f, 0.0f}, {});
        Entity* hero = Hero({-0.6f, 0.3f}, false);
        Turns(30); // lands while the platform stands
        auto& ai = BehaviorOf<BehaviorMovementAI>(platform);
        // The behaviour takes speed as a magnitude and keeps the sign in its direction.
        ai.velocity._x = std::fabs(platformSpeed);
        ai.direction._x = platformSpeed < 0.0f ? -1.0f : 1.0f;
        // Lets the hero take up the ride, so that the measurement holds the walk alone.
        Turns(10);
        const float from = X(hero) - X(platform);
        static InputAction right = WalkRight;
        Director::Get().Send(onInputWalkRight, &right);
        Turns(12);
        const float walked = X(hero) - X(platform) - from;
        Director::Get().Send(onSceneUnload);
        Turn();
        return walked;
    };
    // The standing platform is the yardstick. The walk on it must exceed 0.2, or a hero that never
    // moved would pass the comparisons after it.
    const float onStillGround = walkOver(0.0f);
    const float withThePlatform = walkOver(0.25f);
    EXPECT_GT(onStillGround, 0.2f);
    EXPECT_GE(withThePlatform, onStillGround);
    EXPECT_LT(withThePlatform, 2.0f * onStillGround);
    EXPECT_NEAR(walkOver(-0.25f), withThePlatform, 0.01f);
}

// A pause takes the platform's subscriptions away; a rider removed meanwhile
// must be forgotten all the same, or the next step writes through a freed body
// (caught by the sanitizer build).
TEST_F(MovingPlatformTest, ARiderRemovedDuringAPauseIsForgotten)
{
    Entity* platform = Platform("P", {0.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, 0.0f});
    Entity* rock = Place("Rock0", {0.0f, 0.5f});
    rock->AddComponent(PhysicsManager::Get().CreateRigidBody(0.5f, "RigidBody"));
    // No update follows before the pause, so the platform still holds this rider when its
    // subscriptions go.
    Carry(platform, rock, ObjectonGround);
    BehaviorSystem& behaviors = BehaviorSystem::Get();
    behaviors.TogglePause(nullptr);
    EntityManager::Get().DestroyEntity("Rock0");
    behaviors.TogglePause(nullptr);
    behaviors.Update(nullptr);
    EXPECT_EQ(EntityManager::Get().Find("Rock0"), nullptr);
}

TEST_F(MovingPlatformTest, CloneIsAFreshRegisteredBehaviour)
{
    auto* prototype = BehaviorSystem::Get().Create<BehaviorMovementAI>("Moving_Platform Behavior", true);
    prototype->range = {5.0f, 5.0f};
    std::unique_ptr<Component> first(prototype->Clone());
    std::unique_ptr<Component> second(prototype->Clone());
    auto* copy = dynamic_cast<BehaviorMovementAI*>(first.get());
    ASSERT_NE(copy, nullptr);
    // The prototype's range of 5.0 is not copied: a clone starts from the defaults.
    EXPECT_EQ(copy->range, (Vector2D{-1.0f, -1.0f}));
    EXPECT_EQ(copy->pauseTime, 1000.0f);
    EXPECT_TRUE(first->GetName().starts_with("BehaviorMovementAI"));
    // Each clone is registered under its name, so a shared one would make the second replace the
    // first.
    EXPECT_NE(first->GetName(), second->GetName());
    EXPECT_TRUE(BehaviorSystem::Get().IsActive(first->GetName()));
    EXPECT_FALSE(BehaviorSystem::Get().IsActive("Moving_Platform Behavior"));
    // The prototype was attached to no entity, so the case frees it itself.
    delete prototype;
}

} // namespace
} // namespace Tovel
