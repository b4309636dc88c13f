// Collision and physics together, turn by turn, on a row of level tiles.
#include "physics/PhysicsManager.h"

#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <memory>

namespace Tovel {
namespace {

constexpr float TileSize = 16 * 0.005f * 1.0001f;

class TileScene : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        collisions = std::make_unique<CollisionManager>();
        physics = std::make_unique<PhysicsManager>(collisions.get());
        // A floor of tiles whose tops lie at y = 0, as the level loader lays them.
        for (int i = 0; i < 40; ++i)
            Solid("AABB Tile Collider " + std::to_string(i), {(i - 20) * TileSize, -TileSize / 2}, TileSize, TileSize);
    }
    void TearDown() override
    {
        entities.clear();
        physics.reset();
        collisions.reset();
        DirectorTest::TearDown();
    }
    Entity* Make(const std::string& name, Vector2D at)
    {
        entities.push_back(std::make_unique<Entity>(name));
        entities.back()->AddComponent(physics->CreateTransform(at._x, at._y, "defaultTransformName"));
        return entities.back().get();
    }
    BoxCol* Solid(const std::string& name, Vector2D at, float width, float height)
    {
        BoxCol* box = collisions->CreateBox(width, height, ColliderCategory::Stationary, {}, "Default Box Collider",
                                            false, false);
        Make(name, at)->AddComponent(box);
        return box;
    }
    Entity* Mover(const std::string& name, Vector2D at, ColliderCategory category)
    {
        Entity* e = Make(name, at);
        e->AddComponent(physics->CreateRigidBody(1.0f, "body"));
        e->AddComponent(collisions->CreateBox(0.1f, 0.1f, category, {}, "box", false, false));
        return e;
    }
    void Turn()
    {
        collisions->Update(nullptr);
        physics->Update(nullptr);
        Director::Get().Dispatch();
    }
    static float Bottom(Entity* e) { return e->Get<Transform>(TransformType)->_translation._y - 0.05f; }
    static float X(Entity* e) { return e->Get<Transform>(TransformType)->_translation._x; }
    static RigidBody& Body(Entity* e) { return *e->Get<RigidBody>(RigidBodyType); }

    std::unique_ptr<CollisionManager> collisions;
    std::unique_ptr<PhysicsManager> physics;
    std::vector<std::unique_ptr<Entity>> entities;
};

TEST_F(TileScene, DroppedBodiesComeToRestOnTheTiles)
{
    Entity* hero = Mover("Slime", {0.013f, 1.0f}, ColliderCategory::Player);
    Entity* rock = Mover("Rock", {0.5f, 1.0f}, ColliderCategory::Object);
    for (int turn = 0; turn < 300; ++turn)
        Turn();
    const float rockRest = Bottom(rock);
    float heroLow = 1, heroHigh = -1, slowestFall = 0;
    for (int turn = 0; turn < 300; ++turn) {
        Turn();
        heroLow = std::min(heroLow, Bottom(hero));
        heroHigh = std::max(heroHigh, Bottom(hero));
        slowestFall = std::min(slowestFall, Body(hero)._velocity._y);
        ASSERT_EQ(Bottom(rock), rockRest) << "turn " << turn;
    }
    // The hero is lifted a fifth past each touch and settles back in one step:
    // it hovers within a few thousandths of the tile tops, never fast enough
    // to count as falling.
    EXPECT_GE(heroLow, -0.003f);
    EXPECT_LE(heroHigh, 0.001f);
    EXPECT_GT(slowestFall, -0.035f);
    EXPECT_FLOAT_EQ(X(hero), 0.013f);
    // An object is only held, not lifted: it keeps the depth of its last fall step.
    EXPECT_LT(rockRest, 0.0f);
    EXPECT_GT(rockRest, -0.03f);
}

TEST_F(TileScene, BodyWalkingIntoAWallStops)
{
    BoxCol* wall = Solid("Wall", {1.0f, 0.5f}, 0.2f, 1.0f);
    Entity* hero = Mover("Slime", {0.5f, 0.15f}, ColliderCategory::Player);
    const float wallLeft = 1.0f + wall->_left;
    for (int turn = 0; turn < 50; ++turn)
        Turn();
    float furthest = 0;
    for (int turn = 0; turn < 300; ++turn) {
        // The walking push of the controller: given while the hero is slow.
        if (Body(hero)._velocity._x <= 0.275f)
            Body(hero)._force._x += 1.25f;
        Turn();
        furthest = std::max(furthest, X(hero) + 0.05f);
    }
    EXPECT_GT(furthest, wallLeft - 0.01f);
    EXPECT_LE(furthest, wallLeft + 0.03f);
    EXPECT_LT(X(hero) + 0.05f, wallLeft + 0.03f);
    EXPECT_GE(Bottom(hero), -0.003f);
}

TEST_F(TileScene, UprightMushroomLaunchesStraightUp)
{
    BoxCol* cap = Solid("Mushroom", {-1.0f, 0.1f}, 0.3f, 0.2f);
    cap->_bounce = 10.0f;
    cap->_bounceAngle = 1.5708f;
    Entity* hero = Mover("Slime", {-1.0f, 1.0f}, ColliderCategory::Player);
    float peak = 0;
    for (int turn = 0; turn < 200; ++turn) {
        Turn();
        peak = std::max(peak, Bottom(hero));
    }
    EXPECT_GT(peak, 5.0f);
    EXPECT_NEAR(X(hero), -1.0f, 0.001f);
    EXPECT_FALSE(collisions->PlayerLaunched());
}

TEST_F(TileScene, SlantedMushroomThrowsThePlayerUntilItLands)
{
    BoxCol* cap = Solid("Mushroom", {-1.0f, 0.1f}, 0.3f, 0.2f);
    cap->_bounce = 2.0f;
    cap->_bounceAngle = 0.7854f;
    Entity* hero = Mover("Slime", {-1.0f, 0.5f}, ColliderCategory::Player);
    Testing::EventLog log{onPlayerIgnoreInput, onPlayerResumeInput};
    bool launched = false;
    for (int turn = 0; turn < 400; ++turn) {
        Turn();
        launched = launched || collisions->PlayerLaunched();
    }
    EXPECT_TRUE(launched);
    EXPECT_FALSE(collisions->PlayerLaunched());
    ASSERT_GE(log.names.size(), 2u);
    EXPECT_EQ(log.names[0], "onPlayerIgnoreInput");
    EXPECT_EQ(log.names[1], "onPlayerResumeInput");
    // Thrown to the right and back on the tiles.
    EXPECT_GT(X(hero), -0.5f);
    EXPECT_NEAR(Bottom(hero), 0.0f, 0.003f);
}

} // namespace
} // namespace Tovel
