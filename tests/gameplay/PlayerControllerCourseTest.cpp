// The hero driven over a short course, stage by stage, with the input a
// player would give: flat ground past a checkpoint, a rock pushed and jumped,
// a ledge, a mushroom bounce, a ride on a moving platform, goop, and the
// respawn at the checkpoint.
#include "behaviors/BehaviorCamera.h"
#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/BehaviorObject.h"
#include "gameplay/GameplayFixture.h"

#include <algorithm>
#include <functional>
#include <string>

namespace Tovel {
namespace {

class PlayerControllerCourseTest : public Testing::GameplayScene {
protected:
    static constexpr Vector2D CheckpointAt{1.0f, 0.1f};
    static constexpr Vector2D LiftStart{17.0f, 2.0f};

    void SetUp() override
    {
        GameplayScene::SetUp();
        RecordGameEvents();
        SetMovingPlatformReader([this](const std::string&) { return lift = Lift(); });
        Tiles("Start", -2.0f, 0.0f, 18); // x -2 to 9.52
        Tiles("Ledge", 9.52f, 1.0f, 5);  // x 9.52 to 12.72, a unit higher
        // An upright mushroom level with the ledge, at its end.
        BoxCol* cap = AddBox(Spawn("Mushroom0", {13.12f, 0.9f}), {0.8f, 0.2f}, ColliderCategory::Stationary);
        cap->_bounce = 3.0f;
        cap->_bounceAngle = 1.5708f;
        lift = Lift();
        Tiles("Landing", 19.0f, 0.0f, 4); // x 19 to 21.56, beyond the pit under the lift
        Goop(23.06f, 0.0f, 3.0f);
        Checkpoint(CheckpointAt._x, CheckpointAt._y);
        rock = Rock({3.5f, 0.52f});
        Entity* camera = Spawn("Camera", {});
        auto* view = new BehaviorCamera("zCamera Behavior", 8.0f);
        BehaviorSystem::Get()["zCamera Behavior"] = {true, view};
        camera->AddComponent(view);
        hero = Slime({0.0f, 0.01f});
    }

    // A platform 4 wide, shuttling a unit either side of its start.
    Entity* Lift()
    {
        const std::string index = std::to_string(lifts++);
        Entity* platform = Spawn("Lift" + index, LiftStart);
        AddBody(platform, 0.0f);
        AddBox(platform, {4.0f, 0.3f}, ColliderCategory::Stationary, {0.0f, -0.15f});
        auto* motion = BehaviorSystem::Get().Create<BehaviorMovementAI>("BehaviorMovementAI" + index);
        motion->start = LiftStart;
        motion->range = {1.0f, 0.0f};
        motion->velocity = {0.5f, 0.0f};
        platform->AddComponent(motion);
        RecordMovingPlatform(*platform);
        return platform;
    }
    Entity* Rock(Vector2D at)
    {
        Entity* entity = Spawn("Rock0", at);
        AddBody(entity, 0.5f);
        CollisionManager& collisions = CollisionManager::Get();
        entity->AddComponent(collisions.CreateBox(0.1f, 0.8f, ColliderCategory::Object, {0.0f, -0.1f},
                                                  "Rock Box-ground Collider", true, false));
        entity->AddComponent(collisions.CreateBox(0.8f, 0.8f, ColliderCategory::ObjectBody, {0.0f, -0.1f},
                                                  "Rock Box Collider", true, false));
        entity->AddComponent(BehaviorSystem::Get().Create<BehaviorObject>(BehaviorObject::RegistryName("Rock0")));
        return entity;
    }

    // Plays turns of a sixtieth of a second until `done` holds; false when it
    // has not after `limit` turns.
    bool PlayUntil(const std::function<bool()>& done, int limit = 400)
    {
        for (int turn = 0; turn < limit; ++turn) {
            if (done())
                return true;
            Play(1);
        }
        return done();
    }
    void Play(int turns)
    {
        for (int turn = 0; turn < turns; ++turn) {
            AdvanceMs(17);
            Turn();
            turnsOffGround = CollisionManager::Get().PlayerCollider()->_onGround ? 0 : turnsOffGround + 1;
        }
    }
    // Not rising, and on the ground in this turn or the last: a resting hero
    // touches it every other turn.
    bool Standing() const { return turnsOffGround <= 1 && Body(hero)._velocity._y <= 0.0f; }
    bool Settled()
    {
        const bool standing = PlayUntil([&] { return Standing(); });
        Play(5);
        return standing && Standing();
    }
    void JumpHeldFor(int turns)
    {
        Press(Jump);
        Play(turns);
        Release(Jump);
    }
    bool Grinding() const { return rock->Get<BehaviorObject>(BehaviorType)->grinding; }

    Entity* hero = nullptr;
    Entity* rock = nullptr;
    Entity* lift = nullptr;
    int lifts = 0;
    int turnsOffGround = 0;
};

TEST_F(PlayerControllerCourseTest, HeroRunsTheCourseDiesInTheGoopAndComesBackAtTheCheckpoint)
{
    Play(30);
    ASSERT_TRUE(Standing());

    // Flat ground: past the checkpoint and into the rock, which gives way.
    Press(WalkRight);
    ASSERT_TRUE(PlayUntil([&] { return Position(hero)._x > 1.5f; }));
    EXPECT_EQ(RespawnPoint, CheckpointAt);
    ASSERT_TRUE(PlayUntil([&] { return Position(rock)._x > 5.0f; }));
    EXPECT_TRUE(Grinding());
    EXPECT_EQ(std::ranges::count(played, std::string(BehaviorObject::GrindSound)), 1);

    // Over the rock, which stays where it was left, quiet.
    JumpHeldFor(20);
    ASSERT_TRUE(Settled());
    EXPECT_GT(Position(hero)._x, Position(rock)._x + 0.65f);
    EXPECT_NEAR(Feet(hero), 0.0f, 0.005f);
    const Vector2D rockLeft = Position(rock);
    EXPECT_FALSE(Grinding());
    EXPECT_EQ(std::ranges::count(stopped, std::string(BehaviorObject::GrindSound)), 1);

    // Up onto the ledge.
    ASSERT_TRUE(PlayUntil([&] { return Position(hero)._x > 8.3f && Standing(); }));
    JumpHeldFor(20);
    ASSERT_TRUE(Settled());
    EXPECT_NEAR(Feet(hero), 1.0f, 0.005f);
    EXPECT_GT(Position(hero)._x, 9.52f);

    // The mushroom throws the hero up, still walking right.
    ASSERT_TRUE(PlayUntil([&] { return Body(hero)._velocity._y > 0.5f; }));
    float peak = 0.0f;
    ASSERT_TRUE(PlayUntil([&] {
        peak = std::max(peak, Feet(hero));
        return Standing();
    }));
    EXPECT_GT(peak, 3.5f);
    EXPECT_NE(std::ranges::find(played, std::string("Others_MushroomBounce")), played.end());

    // It comes down on the lift and, standing still, is carried along.
    EXPECT_NEAR(Feet(hero), LiftStart._y, 0.01f);
    Release(WalkRight);
    // It brakes to a stop on the lift as it would on the ground.
    ASSERT_TRUE(PlayUntil([&] { return Body(hero)._velocity._x == 0.0f; }));
    const float heroBefore = Position(hero)._x;
    const float liftBefore = Position(lift)._x;
    float liftTravel = 0.0f;
    for (int turn = 0; turn < 100; ++turn) {
        const float liftAt = Position(lift)._x;
        Play(1);
        liftTravel += std::abs(Position(lift)._x - liftAt);
    }
    EXPECT_GT(liftTravel, 1.0f);
    EXPECT_NEAR(Position(hero)._x - heroBefore, Position(lift)._x - liftBefore, 0.01f);
    EXPECT_NEAR(Feet(hero), LiftStart._y, 0.01f);

    // Off the lift, across the landing and into the goop.
    Press(WalkRight);
    ASSERT_TRUE(PlayUntil([&] { return controller->input_ignored; }));
    EXPECT_GT(Position(hero)._x, 21.56f);
    EXPECT_NE(std::ranges::find(played, std::string("Player_Death")), played.end());
    Play(30);
    EXPECT_EQ(resumed, 0);

    // The death marker brings it back at the checkpoint with a fresh lift.
    MarkerHit("Death");
    Play(40);
    EXPECT_EQ(resumed, 1);
    EXPECT_FALSE(controller->input_ignored);
    EXPECT_FLOAT_EQ(Position(hero)._x, CheckpointAt._x);
    EXPECT_NEAR(Feet(hero), 0.0f, 0.005f);
    EXPECT_EQ(EntityManager::Get().Find("Lift0"), nullptr);
    ASSERT_NE(EntityManager::Get().Find("Lift1"), nullptr);
    EXPECT_EQ(Progress.movingPlatforms.size(), 1u);
    EXPECT_EQ(Position(rock), rockLeft);
    EXPECT_FALSE(Grinding());
    // The camera has glided back to look ahead of the hero.
    EXPECT_NEAR(CameraView.x, CheckpointAt._x + 3.0f, 0.1f);

    // And the hero answers the keys again.
    Press(WalkRight);
    Play(20);
    EXPECT_GT(Position(hero)._x, CheckpointAt._x + 0.3f);
}

} // namespace
} // namespace Tovel
