// The hero's controller on small scenes: a floor of level tiles, the real
// collision and physics managers, the slime skeleton.
#include "gameplay/GameplayFixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tovel {
namespace {

using Testing::EventLog;

// Runs the hero's controller against the real managers and reads or sets its public state
// directly. The log keeps the sound, scale and level events, and completed keeps the names of
// finished animations.
class PlayerControllerTest : public Testing::GameplayScene {
protected:
    void SetUp() override
    {
        // The scene comes first and the listeners after it; TearDown drops the log before the
        // scene, in the reverse order.
        GameplayScene::SetUp();
        log = std::make_unique<EventLog>(
            std::initializer_list<EventId>{onStudioSysPlay, onStudioSysStop, onScale, onLevelCompleted});
        Director::Get().AddListener(onAnimationComplete, this, &PlayerControllerTest::NoteCompleted,
                                    "Tovel::PlayerControllerTest");
    }
    // The name is a copy that lives only while the event is sent.
    void NoteCompleted(EventData name) { completed.push_back(*static_cast<const std::string*>(name)); }
    void TearDown() override
    {
        log.reset();
        GameplayScene::TearDown();
    }

    // A hero standing on a floor that reaches 6 units to either side.
    Entity* HeroOnFloor()
    {
        // Nineteen tiles of 0.64 cover 12.16 units, from -6 to 6.16. The hero starts just above
        // them and gets 30 turns to settle; the records are cleared afterwards so that the tests
        // see only what they cause.
        Tiles("Floor", -6.0f, 0.0f, 19);
        Entity* hero = Slime({0.0f, 0.01f});
        Turns(30);
        log->Clear();
        completed.clear();
        return hero;
    }

    // "Play:Name" and "Stop:Name" for the sound requests heard so far.
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> sounds;
        // The names and data lists run in parallel. Only the two sound events have their data read
        // as a C string, so other events must be filtered out before the cast.
        for (size_t i = 0; i < log->names.size(); ++i)
            if (log->names[i] == "onStudioSysPlay" || log->names[i] == "onStudioSysStop")
                sounds.push_back((log->names[i] == "onStudioSysPlay" ? "Play:" : "Stop:") +
                                 std::string(static_cast<const char*>(log->data[i])));
        return sounds;
    }
    bool Heard(const std::string& sound) const
    {
        const std::vector<std::string> sounds = Sounds();
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }
    size_t Count(const std::string& name) const { return std::ranges::count(log->names, name); }
    // Only the behaviours' step, so that the forces it gave can be read.
    static void StepBehaviours() { BehaviorSystem::Get().Update(nullptr); }
    float ScaleX(Entity* hero) const { return hero->Get<Transform>(TransformType)->_scale._x; }

    std::unique_ptr<EventLog> log;
    std::vector<std::string> completed;
};

TEST_F(PlayerControllerTest, WalkingPushesUntilTheWalkSpeedIsPassedThenHoldsItsSpeed)
{
    Entity* hero = HeroOnFloor();
    Press(WalkRight);
    EXPECT_TRUE(Heard("Play:Player_Footsteps"));
    EXPECT_EQ(Animation(), "startwalk");
    Turns(60);
    // Pushes of 1.25 add 0.06375 a turn; the one that starts above 0.275 is
    // the last, and without braking the hero keeps that speed.
    EXPECT_FLOAT_EQ(Body(hero)._velocity._x, 6 * 0.06375f);
    // The limit is checked against the speed recorded earlier, which makes the hero overshoot it.
    // Four pushes give 0.255, still below 0.275; the fifth gives 0.31875; the sixth starts above
    // the limit and ends at 0.3825.
    EXPECT_GT(controller->last_speed, controller->walk_speed);
    EXPECT_GT(Position(hero)._x, 2.0f);
    EXPECT_EQ(controller->flags, PlayerController::RightHeld);

    // Releasing resets the speed record, so a new press pushes again at once.
    Release(WalkRight);
    // The record is cleared in the controller's step and not by the release itself, so a turn has
    // to pass first.
    Turn();
    EXPECT_EQ(controller->last_speed, 0.0f);
    EXPECT_TRUE(controller->Has(PlayerController::Idle));
    EXPECT_TRUE(Heard("Stop:Player_Footsteps"));
}

// Once the top speed is reached, the speed record holds back further pushes. If it did not follow
// a loss of speed, a hero stopped by a wall would stand still until the key was pressed again.
TEST_F(PlayerControllerTest, AHeroStoppedWhileWalkingWalksOnWithoutANewPress)
{
    Entity* hero = HeroOnFloor();
    Press(WalkRight);
    Turns(60);
    // A wall's contact takes the speed away; the key stays held.
    Body(hero)._velocity._x = 0.0f;
    Turns(2); // the speed record follows the loss, then the push comes back
    EXPECT_GT(Body(hero)._velocity._x, 0.0f);
    Turns(60);
    EXPECT_FLOAT_EQ(Body(hero)._velocity._x, 6 * 0.06375f); // the same top speed as from a standstill
}

TEST_F(PlayerControllerTest, PlatformSpeedBonusRaisesTheTopSpeedForOneTurnAtATime)
{
    Entity* hero = HeroOnFloor();
    Press(WalkRight);
    for (int turn = 0; turn < 40; ++turn) {
        // The bonus is used up by each turn and has to be given again before the next, as a
        // platform does while it carries the hero.
        controller->speed_bonus = 0.2f;
        Turn();
        EXPECT_EQ(controller->speed_bonus, 0.0f);
    }
    // The limit is now 0.275 + 0.2 = 0.475. Seven pushes give 0.44625, the eighth 0.51, and the
    // ninth is the last and ends at 0.57375.
    EXPECT_FLOAT_EQ(Body(hero)._velocity._x, 9 * 0.06375f);
}

TEST_F(PlayerControllerTest, SpeedBeyondWalkingIsShedOnTheGroundWhileTheKeyIsHeld)
{
    Entity* hero = HeroOnFloor();
    Press(WalkRight);
    Turns(60);
    // Off a platform with its bonus: faster than walking goes, key held.
    Body(hero)._velocity._x = 0.6f;
    Turns(30);
    // The shedding stops two pushes above the walk speed, at 0.4025. Ordinary walking tops out at
    // 0.3825, just under that, so it is not braked by the same rule.
    const float top = controller->walk_speed + 2 * 0.06375f;
    EXPECT_FLOAT_EQ(Body(hero)._velocity._x, top);
    // The hero still counts as walking while it slows; braking must not turn it idle.
    EXPECT_EQ(controller->flags, PlayerController::RightHeld);
}

TEST_F(PlayerControllerTest, WalkPressesTurnTheHeroOnlyWhenFacingTheOtherWay)
{
    struct Case {
        const char* name;
        InputAction first;
        InputAction second;
        float scaleAfterFirst;
        float scaleAfterSecond;
        // Scale events expected over both presses. A press towards the side already faced sends
        // none, so pressing left twice gives one.
        size_t scaleEvents;
    };
    const Case cases[] = {
        {"left while facing right turns once", WalkLeft, WalkLeft, -0.5f, -0.5f, 1},
        {"right while facing right turns nothing", WalkRight, WalkRight, 0.5f, 0.5f, 0},
        {"left then right turns twice", WalkLeft, WalkRight, -0.5f, 0.5f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an emptied scene. HeroOnFloor also clears the log, so the event
        // count does not carry over from the case before.
        Unload();
        Entity* hero = HeroOnFloor();
        Press(c.first);
        EXPECT_FLOAT_EQ(ScaleX(hero), c.scaleAfterFirst);
        Press(c.second);
        EXPECT_FLOAT_EQ(ScaleX(hero), c.scaleAfterSecond);
        EXPECT_EQ(Count("onScale"), c.scaleEvents);
    }
}

TEST_F(PlayerControllerTest, BothWalkInputsStandIdleWhileBothPushesCancel)
{
    Entity* hero = HeroOnFloor();
    const float startX = Position(hero)._x;
    Press(WalkRight);
    Press(WalkLeft);
    EXPECT_TRUE(controller->Has(PlayerController::Idle));
    EXPECT_EQ(Animation(), "idle1");
    EXPECT_EQ(Sounds().back(), "Stop:Player_Footsteps");
    // Only the behaviours step here, so the summed force is still there to read before physics
    // uses it.
    StepBehaviours();
    EXPECT_EQ(Body(hero)._force._x, 0.0f); // -1.25 + 1.25
    Turns(20);
    EXPECT_FLOAT_EQ(Position(hero)._x, startX);
}

TEST_F(PlayerControllerTest, ReleasingOneWalkInputWalksTheOtherWay)
{
    Entity* hero = HeroOnFloor();
    Press(WalkRight);
    Press(WalkLeft);
    // The later press decides the facing while both keys are held. Without this check the turn
    // back to the right would prove nothing.
    ASSERT_LT(ScaleX(hero), 0.0f);
    Release(WalkLeft);
    Turn();
    EXPECT_GT(ScaleX(hero), 0.0f);
    EXPECT_EQ(controller->flags, PlayerController::RightHeld);
    EXPECT_EQ(Animation(), "startwalk");
    Turns(20);
    EXPECT_GT(Body(hero)._velocity._x, 0.0f);
}

TEST_F(PlayerControllerTest, GroundBrakingStopsTheHeroFromAnySpeed)
{
    // 0.3 leaves a remainder under one brake step, which must not rock the
    // hero back and forth for ever.
    for (float speed : {0.3825f, 0.3f, 0.1f, -0.45f, 1.0f}) {
        SCOPED_TRACE(speed);
        Unload();
        Entity* hero = HeroOnFloor();
        Body(hero)._velocity._x = speed;
        Turns(120);
        // The comparison is exact because any speed left over would keep the hero drifting; the
        // position must also stay the same for another 60 turns.
        EXPECT_EQ(Body(hero)._velocity._x, 0.0f);
        const float restX = Position(hero)._x;
        Turns(60);
        EXPECT_EQ(Position(hero)._x, restX);
    }
}

TEST_F(PlayerControllerTest, NoGroundBrakingInTheAir)
{
    Entity* hero = Slime({0.0f, 5.0f});
    Turn();
    // The hero has no floor under it and falls very slowly, so a vertical speed near zero must not
    // be taken for standing.
    Body(hero)._velocity = {0.3f, -0.01f};
    StepBehaviours();
    EXPECT_EQ(Body(hero)._force._x, 0.0f);
}

// A press is accepted before any push has been given. After a push it is accepted only if jump is
// not already held and the hero rises at less than 0.0035.
TEST_F(PlayerControllerTest, JumpPressAcceptance)
{
    struct Case {
        const char* name;
        uint32_t pushes;
        bool held;
        float vy;
        bool accepted;
    };
    const Case cases[] = {
        {"before any push, even rising", 0, true, 0.5f, true},
        {"after a push, not held, resting", 3, false, 0.0f, true},
        {"after a push, not held, falling", 3, false, -0.4f, true},
        {"after a push, not held, just under the limit", 3, false, 0.0034f, true},
        {"after a push, not held, rising at the limit", 3, false, 0.0035f, false},
        {"after a push, still held", 3, true, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unload();
        Entity* hero = Slime({0.0f, 5.0f});
        Turn();
        // Sets a single flag, so the checks below can tell an accepted press from a refused one:
        // accepting sets JumpHeld and clears Airborne, refusing leaves the flags as they were.
        controller->flags = c.held ? PlayerController::JumpHeld : PlayerController::Airborne;
        controller->jump_pushes = c.pushes;
        Body(hero)._velocity._y = c.vy;
        Press(Jump);
        EXPECT_EQ(controller->Has(PlayerController::JumpHeld), c.accepted || c.held);
        EXPECT_EQ(controller->Has(PlayerController::Airborne), !c.accepted && !c.held);
    }
}

TEST_F(PlayerControllerTest, GroundJumpRisesWhileHeldAndLandsWithItsSounds)
{
    Entity* hero = HeroOnFloor();
    Press(Jump);
    EXPECT_EQ(Animation(), "jump");
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Play:Player_Jump", "Stop:Player_Footsteps"}));
    float peak = 0.0f;
    for (int turn = 0; turn < 200; ++turn) {
        if (turn == 20)
            Release(Jump);
        Turn();
        peak = std::max(peak, Feet(hero));
    }
    // Pushes are given while the speed at the last push is at most 0.5.
    EXPECT_EQ(controller->jump_pushes, 9u);
    EXPECT_NEAR(peak, 1.31f, 0.01f);
    EXPECT_NEAR(Feet(hero), 0.0f, 0.003f);
    // An exact match, so neither Airborne nor JumpHeld may be left over. The jump speed is back at
    // zero as well, which makes a new jump's pushes due again.
    EXPECT_EQ(controller->flags, PlayerController::Idle);
    EXPECT_EQ(controller->jump_vy, 0.0f);
    EXPECT_TRUE(Heard("Play:Player_Landing_Grass"));
    // The midair pose ends with the landing, also for a jump made standing still.
    EXPECT_FALSE(controller->midair_pending);
    EXPECT_NE(Animation(), "midair");
}

// A jump that got fewer than two pushes from the ground is given one in the air of 0.75, provided
// the hero is airborne and jump is still held.
TEST_F(PlayerControllerTest, AirPushFollowsWhileJumpIsHeldWithFewGroundPushes)
{
    struct Case {
        const char* name;
        uint8_t flags;
        uint32_t pushes;
        float force;
    };
    const Case cases[] = {
        {"airborne and held after one push", PlayerController::Airborne | PlayerController::JumpHeld, 1, 0.75f},
        {"airborne and held with no push yet", PlayerController::Airborne | PlayerController::JumpHeld, 0, 0.75f},
        {"two ground pushes given", PlayerController::Airborne | PlayerController::JumpHeld, 2, 0.0f},
        {"not held", PlayerController::Airborne, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unload();
        Entity* hero = Slime({0.0f, 5.0f});
        Turn();
        // An unusual value, so that jump_vy can be recognised below as a record of the speed at
        // the moment of the push.
        Body(hero)._velocity._y = -0.01f;
        controller->flags = c.flags;
        controller->jump_pushes = c.pushes;
        StepBehaviours();
        EXPECT_FLOAT_EQ(Body(hero)._force._y, c.force);
        if (c.force > 0.0f) {
            // The air push sets the ground count back to zero and records the vertical speed; the
            // refused cases are not checked for this.
            EXPECT_EQ(controller->jump_pushes, 0u);
            EXPECT_EQ(controller->jump_vy, -0.01f);
        }
    }
}

TEST_F(PlayerControllerTest, LandingWhileHoldingJumpJumpsAgainAtOnce)
{
    Entity* hero = HeroOnFloor();
    Press(Jump);
    int landings = 0;
    bool leftGroundAgain = false;
    for (int turn = 0; turn < 200 && !leftGroundAgain; ++turn) {
        // Cleared every turn, so the sound list below holds one turn's requests and shows that the
        // landing and the new jump come in the same turn, in that order.
        log->Clear();
        Turn();
        if (Heard("Play:Player_Landing_Grass")) {
            ++landings;
            EXPECT_EQ(Sounds(), (std::vector<std::string>{"Play:Player_Landing_Grass", "Play:Player_Jump"}));
            EXPECT_EQ(Animation(), "jump");
        }
        // The first rise does not count, because no landing has been heard yet. The loop ends
        // during the second rise, before a second landing could be counted.
        leftGroundAgain = landings == 1 && Feet(hero) > 0.2f;
    }
    EXPECT_EQ(landings, 1);
    EXPECT_TRUE(leftGroundAgain);
}

TEST_F(PlayerControllerTest, AJumpPressedAroundTheLandingGivesTheFullJump)
{
    // A jump held for 20 turns, then let go; the hero's fall is caught on the
    // turn its vertical speed is zeroed.
    auto jumpFor = [&](Entity* hero, int turns) {
        Press(Jump);
        int caught = -1;
        for (int turn = 0; turn < turns; ++turn) {
            if (turn == 20)
                Release(Jump);
            Turn();
            // The catch is the first turn after the release on which the fall has been stopped at
            // the floor. The height check keeps a zero speed at the top of the jump from matching.
            if (caught < 0 && turn > 20 && Body(hero)._velocity._y == 0.0f && Feet(hero) < 0.01f)
                caught = turn;
        }
        return caught;
    };
    // A first run finds the turn of the catch. The runs below repeat the same steps from a fresh
    // scene, so the number holds for them too.
    const int caught = jumpFor(HeroOnFloor(), 200);
    ASSERT_GT(caught, 0);

    // Pressed on the turn after the catch, before the landing was heard, the
    // press cleared Airborne and the landing kept the last jump's speed.
    for (int offset = -3; offset <= 4; ++offset) {
        SCOPED_TRACE(offset);
        Unload();
        Entity* hero = HeroOnFloor();
        // Plays turns 0 to caught + offset, so the new press comes right after that turn: offset
        // -3 is still in the fall, 0 directly follows the catch and 4 is after it.
        jumpFor(hero, caught + offset + 1);
        // Pushes from the first jump can still be in the counter, so the second jump is judged by
        // how much it grows.
        const uint32_t pushesBefore = controller->jump_pushes;
        log->Clear();
        Press(Jump);
        float peak = 0.0f;
        for (int turn = 0; turn < 60; ++turn) {
            Turn();
            peak = std::max(peak, Feet(hero));
        }
        EXPECT_GE(controller->jump_pushes - pushesBefore, 9u);
        EXPECT_GT(peak, 1.3f);
        EXPECT_TRUE(Heard("Play:Player_Jump"));
        Release(Jump);
        Turn();
    }
}

// Pushes stop once the recorded jump speed passes 0.5, so 0.55 is a spent jump and 0.3 one still
// under way. Ground contact ends only a spent jump, and only when the normal points up at the
// hero. Otherwise a wall, a ceiling or the floor at take-off would count as a landing.
TEST_F(PlayerControllerTest, GroundUnderASpentJumpEndsItThoughAirborneIsClear)
{
    struct Case {
        const char* name;
        float jumpVy;
        Vector2D normal; // from the ground towards the hero
        bool landed;
    };
    const Case cases[] = {
        {"spent jump, ground beneath", 0.55f, {0, 1}, true},
        {"spent jump, a wall beside", 0.55f, {-1, 0}, false},
        {"spent jump, a ceiling above", 0.55f, {0, -1}, false},
        {"pushes still due, ground beneath", 0.3f, {0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unload();
        Entity* hero = HeroOnFloor();
        Entity* floor = EntityManager::Get().Find("AABB Floor 0");
        ASSERT_NE(floor, nullptr);
        // JumpHeld without Airborne is the state left by a press just before the landing, so the
        // landing must not depend on Airborne.
        controller->flags = PlayerController::JumpHeld;
        controller->jump_vy = c.jumpVy;
        // The floor comes first and the hero second, in both the entities and the colliders,
        // matching a normal that points from the ground to the hero.
        Contact contact{
            c.normal, 0.0f, floor, hero, {}, floor->Get<Collider>(ColliderType), hero->Get<Collider>(ColliderType)};
        Director::Get().Send(PlayeronGround, &contact);
        EXPECT_EQ(controller->jump_vy, c.landed ? 0.0f : c.jumpVy);
        EXPECT_EQ(Heard("Play:Player_Landing_Grass"), c.landed);
        // Held through the landing, the jump goes again at once.
        EXPECT_EQ(Heard("Play:Player_Jump"), c.landed);
    }
}

TEST_F(PlayerControllerTest, WalkingIntoAnUprightMushroomsSideHoldsTheHeroAgainstItUntilItJumpsOver)
{
    Tiles("Floor", -6.0f, 0.0f, 19);
    // As the factory and the template make it: a dome whose centre stands
    // above the hero's, so a side touch meets its lower flank.
    Entity* mushroom = Spawn("Mushroom_1", {2.0f, 0.0f});
    CircleCol* dome = CollisionManager::Get().CreateCircle(0.45f, ColliderCategory::Stationary, false, {0.0f, 0.5f},
                                                           "Mushroom Collider");
    mushroom->AddComponent(dome);
    dome->_bounce = 3.5f;
    // The bounce angle is in radians; 90 degrees throws straight up, which is an upright mushroom.
    dome->_bounceAngle = 90.0f * 3.14159f / 180.0f;
    Entity* hero = Slime({0.0f, 0.01f});
    Turns(30);

    Press(WalkRight);
    Turns(60);
    const float against = Position(hero)._x;
    // The radii add up to 0.45 + 0.25 = 0.7. Because the dome's centre is higher than the hero's,
    // they touch at a smaller sideways distance, and 0.6 leaves room for that.
    EXPECT_LT(against, 2.0f - 0.6f);
    EXPECT_NEAR(Feet(hero), 0.0f, 0.005f);
    // Still walking into it: held in place on the ground, not wedged under the cap.
    Turns(30);
    EXPECT_NEAR(Position(hero)._x, against, 0.01f);
    EXPECT_NEAR(Feet(hero), 0.0f, 0.005f);

    // A jump with the walk key still held leaves the ground and carries the
    // hero over the mushroom, without a new press of the walk key.
    Press(Jump);
    float peak = 0.0f;
    for (int turn = 0; turn < 20; ++turn) {
        Turn();
        peak = std::max(peak, Feet(hero));
    }
    Release(Jump);
    EXPECT_GT(peak, 0.2f);
    Turns(60);
    // Past the dome's right edge at 2.45, so the hero has crossed it and is not standing on top.
    EXPECT_GT(Position(hero)._x, 2.0f + 0.45f);

    // And walking away works from there.
    Release(WalkRight);
    // Gives the hero time to stop, so that the movement measured next comes from the new press
    // alone.
    Turns(60);
    const float over = Position(hero)._x;
    Press(WalkLeft);
    Turns(10);
    EXPECT_LT(Position(hero)._x, over - 0.2f);
}

// Every case starts with the hero already overlapping the dome. It has to be pushed out without
// sinking into the floor or being lifted, come to rest, and still be able to jump free.
TEST_F(PlayerControllerTest, AHeroBesideOrUnderAMushroomCapStepsOutAndCanJumpAway)
{
    struct CapCase {
        const char* name;
        float bounceDegrees;
        float baseY; // the mushroom's origin; its dome's centre is 0.5 above
        float heroX; // the hero's feet, on the floor at y 0, overlapping the dome
        // A walk key held through the whole case, pressing the hero towards the dome; empty when
        // it only stands there.
        std::optional<InputAction> walk;
    };
    const CapCase cases[] = {
        {"beside an upright cap", 90.0f, 0.0f, 1.5f, {}},
        {"walking into a tilted cap from the right", 60.0f, 0.0f, 2.5f, WalkLeft},
        {"walking into an upright cap from the left", 90.0f, 0.0f, 1.5f, WalkRight},
        {"under the flank of a cap above the floor", 60.0f, 0.3f, 1.7f, {}},
        {"straight under a cap above the floor", 90.0f, 0.3f, 2.0f, {}},
    };
    constexpr float Reach = 0.45f + 0.25f; // dome and hero radii
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tiles("Floor", -6.0f, 0.0f, 19);
        Entity* mushroom = Spawn("Mushroom_1", {2.0f, c.baseY});
        CircleCol* dome = CollisionManager::Get().CreateCircle(0.45f, ColliderCategory::Stationary, false, {0.0f, 0.5f},
                                                               "Mushroom Collider");
        mushroom->AddComponent(dome);
        dome->_bounce = 3.5f;
        dome->_bounceAngle = c.bounceDegrees * 3.14159f / 180.0f;
        Entity* hero = Slime({c.heroX, 0.01f});
        // The distance between the two centres less both radii. Zero is a touch and a negative
        // value an overlap, of which 0.01 is tolerated.
        const auto clearance = [&] {
            const Vector2D apart = hero->Get<CircleCol>(ColliderType)->Centre() - dome->Centre();
            return std::sqrt(apart._x * apart._x + apart._y * apart._y) - Reach;
        };
        if (c.walk)
            Press(*c.walk);
        Turns(40);
        EXPECT_GT(clearance(), -0.01f) << "still inside the cap";
        EXPECT_NEAR(Feet(hero), 0.0f, 0.01f) << "pushed into the floor or lifted off it";
        const float restingX = Position(hero)._x;
        Turns(20);
        // After settling, the hero may not slide on by small steps, which it would do if the floor
        // and the cap kept pushing it in turn.
        EXPECT_NEAR(Position(hero)._x, restingX, 0.01f) << "wedged against the cap, it creeps";

        Press(Jump);
        float peak = 0.0f;
        for (int turn = 0; turn < 30; ++turn) {
            Turn();
            peak = std::max(peak, Feet(hero));
        }
        Release(Jump);
        if (c.walk)
            Release(*c.walk);
        EXPECT_GT(peak, 0.4f) << "the jump did not take it away";
        // The case clears its own scene at its end, so the next one can spawn a mushroom of the
        // same name.
        Director::Get().Send(onSceneUnload);
        Turn();
    }
}

TEST_F(PlayerControllerTest, IgnoredInputFreezesTheStateAndBrakesOnTheGroundOnly)
{
    Entity* hero = HeroOnFloor();
    Press(WalkRight);
    Turns(30);
    Director::Get().Send(onPlayerIgnoreInput);
    EXPECT_TRUE(controller->input_ignored);
    // Every flag is cleared, Idle included, so no held key outlives the freeze.
    EXPECT_EQ(controller->flags, 0);

    // Deaf to the inputs: no turn, no walk.
    Press(WalkLeft);
    Release(WalkRight);
    EXPECT_GT(ScaleX(hero), 0.0f);
    EXPECT_EQ(controller->flags, 0);

    // Braked by 0.2 on the turns it rests exactly, then stopped dead within 0.1.
    Body(hero)._velocity._x = 0.5f;
    int brakedTurns = 0;
    // Braking acts only on turns with a vertical speed of exactly zero, so the 40 braked turns
    // take more than 40 turns and the limit is set well above that.
    for (int turn = 0; turn < 200 && Body(hero)._velocity._x != 0.0f; ++turn) {
        const float vx = Body(hero)._velocity._x;
        // Both speeds are read before the step, since they are what the controller bases its force
        // on.
        const bool resting = Body(hero)._velocity._y == 0.0f;
        StepBehaviours();
        if (resting && vx > 0.1f) {
            EXPECT_FLOAT_EQ(Body(hero)._force._x, -0.2f);
            ++brakedTurns;
        }
        // The rest of a turn, run by hand in its usual order so that the force could be read
        // between the behaviours and physics.
        CollisionManager::Get().Update(nullptr);
        PhysicsManager::Get().Update(nullptr);
        Director::Get().Dispatch();
    }
    EXPECT_EQ(Body(hero)._velocity._x, 0.0f);
    EXPECT_EQ(brakedTurns, 40); // (0.5 - 0.1) / (0.2 × 0.51 × 0.1), rounded up

    // In the air nothing is applied.
    Body(hero)._velocity = {0.5f, -0.2f};
    StepBehaviours();
    EXPECT_EQ(Body(hero)._force._x, 0.0f);
    EXPECT_EQ(Body(hero)._velocity._x, 0.5f);
}

TEST_F(PlayerControllerTest, ResumedInputSteersAgain)
{
    Entity* hero = HeroOnFloor();
    Director::Get().Send(onPlayerIgnoreInput);
    // Stopped by hand, so that the resume has something to set back to normal speed.
    skeleton->GetState()->timeScale = 0.0f;
    Director::Get().Send(onPlayerResumeInput);
    EXPECT_FALSE(controller->input_ignored);
    EXPECT_EQ(skeleton->GetState()->timeScale, 1.0f);
    Press(WalkLeft);
    EXPECT_LT(ScaleX(hero), 0.0f);
    EXPECT_EQ(controller->flags, PlayerController::LeftHeld);
}

TEST_F(PlayerControllerTest, AHeroFrozenAtFullSpeedWalksAgainOnTheNextPress)
{
    Entity* hero = HeroOnFloor();
    Press(WalkRight);
    Turns(40);
    Director::Get().Send(onPlayerIgnoreInput);
    Release(WalkRight); // unheard while frozen
    // Braking from 0.3825 to 0.1 takes 28 braked turns (0.2825 / 0.0102, rounded up), so the hero
    // has time to stop. A speed record left from before the freeze would hold back the pushes of
    // the next press.
    Turns(60);
    Director::Get().Send(onPlayerResumeInput);
    const float x = Position(hero)._x;
    Press(WalkRight);
    Turns(20);
    EXPECT_GT(Position(hero)._x, x + 0.3f);
}

TEST_F(PlayerControllerTest, HundredthPickUpCompletesTheLevelWithTheEffects)
{
    HeroOnFloor();
    const size_t effectsBefore = ParticleSystem::Get().Components().size();
    for (int i = 0; i < 60; ++i)
        Director::Get().Send(onCollected);
    EXPECT_EQ(ParticleSystem::Get().Components().size(), effectsBefore);
    for (int i = 60; i < 99; ++i)
        Director::Get().Send(onCollected);
    // The first 60 pick-ups add nothing and each one from 61 to 99 adds one effect, 39 in all. The
    // hundredth adds three, which makes 42.
    EXPECT_EQ(ParticleSystem::Get().Components().size(), effectsBefore + 39); // sparkles for 61 to 99
    Director::Get().Send(onCollected);
    EXPECT_EQ(ParticleSystem::Get().Components().size(), effectsBefore + 42); // and sparkles, disco, fireworks
    EXPECT_EQ(controller->collected, 100u);
    EXPECT_EQ(Count("onLevelCompleted"), 0u);

    // The hundredth pick-up does not end the level by itself. The next behaviour step notices the
    // full count, sets it back to zero and so reports the completion only once; the event is heard
    // after the dispatch.
    StepBehaviours();
    EXPECT_EQ(controller->collected, 0u);
    Director::Get().Dispatch();
    EXPECT_EQ(Count("onLevelCompleted"), 1u);
    Turns(3);
    EXPECT_EQ(Count("onLevelCompleted"), 1u);
}

TEST_F(PlayerControllerTest, CountStopsAtTheLimit)
{
    HeroOnFloor();
    controller->collected_max = 3;
    // No step runs between the pick-ups, so the count is read before anything could reset it.
    for (int i = 0; i < 5; ++i)
        Director::Get().Send(onCollected);
    EXPECT_EQ(controller->collected, 3u);
}

TEST_F(PlayerControllerTest, EveryFifthIdleIsConfusedAndBlinks)
{
    HeroOnFloor();
    // idle1 lasts 2 s and idle_confused 2.4 s.
    Turns(5 * 120 + 10);
    ASSERT_EQ(completed.size(), 5u);
    EXPECT_EQ(completed, std::vector<std::string>(5, "idle1"));
    EXPECT_EQ(Animation(), "idle_confused");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Play:Player_IdleBlink"});

    // 2.4 s are 144 turns, so 150 see the confused idle out while the idle1 that follows is still
    // running.
    Turns(150);
    EXPECT_EQ(completed.back(), "idle_confused");
    EXPECT_EQ(PlayerController::idle_count, 0u);
    EXPECT_EQ(Animation(), "idle1");
    EXPECT_TRUE(skeleton->GetState()->GetCurrent(0)->loop);
}

TEST_F(PlayerControllerTest, FinishedStartWalkAndJumpLeadOn)
{
    HeroOnFloor();
    Press(WalkRight);
    std::string name = "startwalk";
    // This event carries a pointer to a std::string, unlike the sound events with their C strings,
    // so a local string has to stand behind it.
    Director::Get().Send(onAnimationComplete, &name);
    EXPECT_EQ(Animation(), "midwalk");
    name = "jump";
    Director::Get().Send(onAnimationComplete, &name);
    // The end of the jump animation only marks the midair pose as due; it is not checked as
    // playing here.
    EXPECT_TRUE(controller->midair_pending);
}

TEST_F(PlayerControllerTest, OtherSkeletonsFinishingLeaveTheHerosIdleAlone)
{
    HeroOnFloor();
    // The entry's address is kept because a restarted idle would have the same name but a new
    // entry. The event carries only an animation name, so the controller has to tell its own
    // animations from those of other skeletons by name.
    const Skeletal::TrackEntry* idle = skeleton->GetState()->GetCurrent(0);
    for (std::string name : {"idle_shroom", "bounce"})
        Director::Get().Send(onAnimationComplete, &name);
    EXPECT_EQ(skeleton->GetState()->GetCurrent(0), idle);
    EXPECT_EQ(PlayerController::idle_count, 0u);
    // Its own animations still lead back to the idle.
    std::string land = "land";
    Director::Get().Send(onAnimationComplete, &land);
    EXPECT_NE(skeleton->GetState()->GetCurrent(0), idle);
    EXPECT_EQ(Animation(), "idle1");
}

TEST_F(PlayerControllerTest, PauseFreezesTheHerosAnimation)
{
    HeroOnFloor();
    BehaviorSystem& behaviors = BehaviorSystem::Get();
    behaviors.TogglePause(nullptr);
    EXPECT_EQ(skeleton->GetState()->timeScale, 0.0f);
    // The second toggle must bring the speed back, and it also leaves the shared behaviour system
    // running for the tests that follow.
    behaviors.TogglePause(nullptr);
    EXPECT_EQ(skeleton->GetState()->timeScale, 1.0f);
}

TEST_F(PlayerControllerTest, CloneIsARegisteredDefaultControllerWithItsOwnName)
{
    HeroOnFloor();
    // Changed on the source so that a copied setting would show; the clone has to come out with
    // the default of 0.275.
    controller->walk_speed = 1.0f;
    std::unique_ptr<Component> first(controller->Clone());
    std::unique_ptr<Component> second(controller->Clone());
    auto* clone = dynamic_cast<PlayerController*>(first.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->walk_speed, 0.275f);
    EXPECT_NE(first->_name, second->_name);
    // A match at position 0 means the name starts with the class name; the rest must differ, since
    // behaviours are registered by name.
    EXPECT_EQ(first->_name.rfind("PlayerController", 0), 0u);
    EXPECT_TRUE(BehaviorSystem::Get().IsActive(first->_name));
}

} // namespace
} // namespace Tovel
