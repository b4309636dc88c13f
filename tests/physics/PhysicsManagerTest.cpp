/*
 * Checks the step that turns forces into motion and the bookkeeping around it. Entities get their
 * transform and body from a PhysicsManager owned by the fixture, which lists what it creates.
 * Update adds gravity to a body's collected force, changes the velocity, then the position, and
 * empties the force. No collision pass runs here; the CollisionManager matters only for finding
 * the player when distant bodies are culled. The clone test looks at the engine-wide manager
 * instead, because clones register there.
 */
#include "physics/PhysicsManager.h"

#include "physics/PhysicsWorld.h"

#include <memory>

namespace Tovel {
namespace {

using Testing::EventLog;

class Physics : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        collisions = std::make_unique<CollisionManager>();
        physics = std::make_unique<PhysicsManager>(collisions.get());
    }
    void TearDown() override
    {
        // Entities go first, while both managers exist, because a destroyed body leaves its
        // manager's list. The physics manager was given a pointer to the collision manager, so it
        // goes before it.
        entities.clear();
        physics.reset();
        collisions.reset();
        DirectorTest::TearDown();
    }
    Entity* Spawn(Vector2D at, float invMass, const std::string& name = "thing")
    {
        auto entity = std::make_unique<Entity>(name);
        entity->AddComponent(physics->CreateTransform(at._x, at._y, "defaultTransformName"));
        entity->AddComponent(physics->CreateRigidBody(invMass, "body"));
        entities.push_back(std::move(entity));
        // The vector may move its unique_ptrs as it grows, but the entities stay put, so pointers
        // returned earlier remain valid until entities is cleared.
        return entities.back().get();
    }
    static RigidBody& Body(Entity* e) { return *e->Get<RigidBody>(RigidBodyType); }
    static Transform& Place(Entity* e) { return *e->Get<Transform>(TransformType); }

    std::unique_ptr<CollisionManager> collisions;
    std::unique_ptr<PhysicsManager> physics;
    std::vector<std::unique_ptr<Entity>> entities;
};

struct StepCase {
    const char* name;
    float invMass;
    Vector2D velocity;
    Vector2D force;
    Vector2D expectedVelocity;
    Vector2D expectedShift;
};

// The vertical velocity changes by (force - 0.3) * invMass * 0.1, and the position by the new
// velocity times 0.1: from rest that is -0.03, then -0.003. Gravity is not scaled by mass, so an
// inverse mass of 2 doubles the fall and 0 removes it. A speed above 5 is set to 4.7, not to 5.
TEST_F(Physics, OneStepPerCase)
{
    const StepCase cases[] = {
        {"falling from rest", 1.0f, {}, {}, {0, -0.03f}, {0, -0.003f}},
        {"lighter bodies fall faster", 2.0f, {}, {}, {0, -0.06f}, {0, -0.006f}},
        {"immovable body keeps moving", 0.0f, {1, 0}, {}, {1, 0}, {0.1f, 0}},
        {"only positive speeds are limited", 0.0f, {6, -9}, {}, {4.7f, -9}, {0.47f, -0.9f}},
        {"upward speed limited", 0.0f, {0, 5.5f}, {}, {0, 4.7f}, {0, 0.47f}},
        {"the limit itself is allowed", 0.0f, {5, 5}, {}, {5, 5}, {0.5f, 0.5f}},
        {"a force cancelling gravity keeps the velocity", 1.0f, {0.2f, 0}, {0, 0.3f}, {0.2f, 0}, {0.02f, 0}},
        {"a sideways force", 1.0f, {}, {1, 0}, {0.1f, -0.03f}, {0.01f, -0.003f}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* e = Spawn({1, 1}, c.invMass);
        Body(e)._velocity = c.velocity;
        Body(e)._force = c.force;
        physics->Update(nullptr);
        EXPECT_NEAR(Body(e)._velocity._x, c.expectedVelocity._x, 1e-6f);
        EXPECT_NEAR(Body(e)._velocity._y, c.expectedVelocity._y, 1e-6f);
        EXPECT_NEAR(Place(e)._translation._x - 1, c.expectedShift._x, 1e-6f);
        EXPECT_NEAR(Place(e)._translation._y - 1, c.expectedShift._y, 1e-6f);
        // Forces last for one step, so a lasting push has to be added again each turn.
        EXPECT_EQ(Body(e)._force, (Vector2D{}));
        entities.clear();
    }
}

TEST_F(Physics, MovesAreAnnouncedAndStillnessIsNot)
{
    EventLog log{onMove};
    Entity* falling = Spawn({0, 0}, 1.0f);
    physics->Update(nullptr);
    // No Dispatch is called, so the event has to arrive during Update itself, carrying the entity
    // that moved.
    EXPECT_EQ(log.data, (std::vector<EventData>{falling}));

    entities.clear();
    log.Clear();
    Entity* still = Spawn({0, 0}, 1.0f);
    Body(still)._force = {0, 0.3f};
    // Building the matrix first clears the changed mark left by the spawn, so one found later
    // could only come from the step.
    Place(still).GetModelMatrix();
    physics->Update(nullptr);
    EXPECT_TRUE(log.names.empty());
    EXPECT_FALSE(Place(still).IsChanged());
    EXPECT_EQ(Body(still)._force, (Vector2D{}));
}

TEST_F(Physics, InactiveOwnerlessArchetypeAndDestroyedBodiesAreNotStepped)
{
    Entity* inactive = Spawn({0, 0}, 1.0f);
    Body(inactive)._active = false;
    Entity* archetype = Spawn({0, 0}, 1.0f);
    archetype->archetype = true;
    // This body has no entity to own it, so the test has to delete it.
    RigidBody* loose = physics->CreateRigidBody(1.0f, "loose");
    Entity* destroyed = Spawn({0, 0}, 1.0f);
    destroyed->DestroyComponents();
    // The three are inactive, archetype and loose; DestroyComponents has already taken the fourth
    // off the list.
    EXPECT_EQ(physics->Bodies().size(), 3u);
    physics->Update(nullptr);
    EXPECT_EQ(Place(inactive)._translation, (Vector2D{}));
    EXPECT_EQ(Place(archetype)._translation, (Vector2D{}));
    EXPECT_EQ(loose->_velocity, (Vector2D{}));
    delete loose;
    EXPECT_EQ(physics->Bodies().size(), 2u);
}

// Distance is taken from the player, not the origin: with the hero at 100, a body at 120 is
// exactly 20 away and still steps, while 120.5 and 79.5 are 20.5 away.
TEST_F(Physics, BodiesFartherThanTwentyFromThePlayerWait)
{
    Entity* hero = Spawn({100, 0}, 1.0f, "Slime");
    Entity* atLimit = Spawn({120, 0}, 1.0f);
    Entity* beyond = Spawn({120.5f, 0}, 1.0f);
    Entity* behind = Spawn({79.5f, 0}, 1.0f);
    // Without a player collider nothing is culled.
    physics->Update(nullptr);
    for (Entity* e : {hero, atLimit, beyond, behind})
        EXPECT_NE(Place(e)._translation._y, 0.0f);

    for (Entity* e : {hero, atLimit, beyond, behind})
        Place(e)._translation._y = 0;
    hero->AddComponent(collisions->CreateBox(1, 1, ColliderCategory::Player, {}, "box", false, false));
    physics->Update(nullptr);
    EXPECT_NE(Place(hero)._translation._y, 0.0f);
    EXPECT_NE(Place(atLimit)._translation._y, 0.0f);
    EXPECT_EQ(Place(beyond)._translation._y, 0.0f);
    EXPECT_EQ(Place(behind)._translation._y, 0.0f);
}

// A force lost in the pause would leave a velocity of {0, -0.03}. Kept, {1, 0.3} gives 1 * 0.1 =
// 0.1 sideways and cancels gravity.
TEST_F(Physics, PausedManagerKeepsForcesForTheFirstStepAfter)
{
    Entity* e = Spawn({0, 0}, 1.0f);
    physics->TogglePause(nullptr);
    Body(e)._force = {1, 0.3f};
    physics->Update(nullptr);
    EXPECT_EQ(Place(e)._translation, (Vector2D{}));
    physics->TogglePause(nullptr);
    physics->Update(nullptr);
    EXPECT_NEAR(Body(e)._velocity._x, 0.1f, 1e-6f);
    EXPECT_EQ(Body(e)._velocity._y, 0.0f);
}

// Removal takes a component off the list without destroying it, and null removes nothing. The
// entities still own their components, so TearDown destroys some that are no longer listed.
TEST_F(Physics, UnloadAndRemovalEventsEmptyTheLists)
{
    Spawn({0, 0}, 1.0f);
    Entity* kept = Spawn({0, 0}, 1.0f);
    Director::Get().Send(removeTransform, &Place(kept));
    EXPECT_EQ(physics->Transforms().size(), 1u);
    Director::Get().Send(removeRigidBody, nullptr);
    EXPECT_EQ(physics->Bodies().size(), 2u);
    Director::Get().Send(onSceneUnload);
    EXPECT_TRUE(physics->Bodies().empty());
    EXPECT_TRUE(physics->Transforms().empty());
}

// A single step would move the body down by 0.003, so an exact zero shows that none ran.
TEST_F(Physics, ShutdownStopsTheSteps)
{
    Entity* e = Spawn({0, 0}, 1.0f);
    Director::Get().Send(onEngineTerminate);
    Director::Get().Send(onEngineUpdate);
    EXPECT_EQ(Place(e)._translation, (Vector2D{}));
}

// Name and inverse mass are copied, while the active flag and velocity start fresh. The fixture's
// own manager does not get the clone.
TEST_F(Physics, CloneIsRegisteredActiveAndAtRest)
{
    RigidBody original(0.5f, "Rock Body");
    original._active = false;
    original._velocity = {1, 1};
    std::unique_ptr<RigidBody> copy(static_cast<RigidBody*>(original.Clone()));
    EXPECT_EQ(copy->_name, "Rock Body");
    EXPECT_EQ(copy->_invMass, 0.5f);
    EXPECT_TRUE(copy->_active);
    EXPECT_EQ(copy->_velocity, (Vector2D{}));
    const auto& engineBodies = PhysicsManager::Get().Bodies();
    EXPECT_NE(std::find(engineBodies.begin(), engineBodies.end(), copy.get()), engineBodies.end());
    // The engine's manager outlives this case: leave nothing behind in it.
    PhysicsManager::Get().Unload(nullptr);
}

} // namespace
} // namespace Tovel
