// Resolve: landing, pushes, ceilings, which body moves, and mushroom bounces.
#include "physics/PhysicsWorld.h"

#include <cmath>

namespace Tovel {
namespace {

using Testing::EventLog;
using Testing::PhysicsWorld;

// One contact written by hand and the outcome expected of resolving it. The other side is A and
// the body under test is B, so a normal of {0, 1} means that the mover is on top and {0, -1} that
// it is underneath. The expected shift is measured from Response::start, not from the origin.
struct ResolveCase {
    const char* name;
    bool movedIsPlayer;
    Vector2D velocity;
    std::optional<float> otherInvMass; // none: the other side has no body
    bool otherIsBox;
    // Sets _landed before Resolve runs, as if an earlier contact in the same update had already
    // counted as a landing.
    bool alreadyLanded;
    Vector2D normal;
    float penetration;
    Vector2D expectedShift;
    Vector2D expectedVelocity;
    Vector2D expectedForce;
};

class Response : public Testing::DirectorTest {
protected:
    // Ground first, as the stationary pass orders its pairs.
    Contact* Prepare(const ResolveCase& c)
    {
        Entity* ground = world.Spawn("ground", {0, 0}, c.otherInvMass);
        Collider* groundCollider =
            c.otherIsBox ? static_cast<Collider*>(world.AddBox(ground, 1, 1, ColliderCategory::Stationary))
                         : world.AddCircle(ground, 0.5f, ColliderCategory::Stationary);
        mover = world.Spawn("mover", start, 1.0f);
        Collider* moverCollider =
            world.AddBox(mover, 1, 1, c.movedIsPlayer ? ColliderCategory::Player : ColliderCategory::Object);
        moverCollider->_landed = c.alreadyLanded;
        PhysicsWorld::Body(mover)->_velocity = c.velocity;
        // MakeContact fixes the two sides, and the normal and penetration are then set by hand.
        // They need not agree with where the shapes stand: the dome case uses {-0.8, -0.6}
        // although the mover is straight above the circle.
        Contact* contact = world.collisions.MakeContact(groundCollider, moverCollider);
        contact->normal = c.normal;
        contact->penetration = c.penetration;
        return contact;
    }
    const Vector2D start{0.0f, 0.9f};
    PhysicsWorld world;
    // Set anew by each Prepare call; read it before the case clears world.entities.
    Entity* mover = nullptr;
};

void ExpectNear(Vector2D actual, Vector2D expected)
{
    EXPECT_NEAR(actual._x, expected._x, 1e-5f);
    EXPECT_NEAR(actual._y, expected._y, 1e-5f);
}

TEST_F(Response, ResolvePerCase)
{
    // A landing lifts a player by 1.2 times the penetration (0.1 gives 0.12), and on a box it adds
    // a force of 0.3, which cancels gravity; a fall at 2.0 raises that to 6.3. Side, ceiling and
    // slope pushes move it by twice the penetration along the normal: 0.05 on {-0.8, -0.6} gives
    // {-0.08, -0.06}. The speed into the surface is dropped, except against a movable body.
    const ResolveCase cases[] = {
        {"player landing", true, {0.2f, -0.5f}, {}, true, false, {0, 1}, 0.1f, {0, 0.12f}, {0.2f, 0}, {0, 0.3f}},
        {"player fast fall", true, {0, -2.0f}, {}, true, false, {0, 1}, 0.1f, {0, 0.12f}, {0, 0}, {0, 6.3f}},
        {"second landing in one update", true, {0.2f, -0.5f}, {}, true, true, {0, 1}, 0.1f, {0, 0}, {0.2f, 0}, {0, 0}},
        {"object landing", false, {0.2f, -0.5f}, {}, true, false, {0, 1}, 0.1f, {0, 0}, {0.2f, 0}, {0, 0.3f}},
        {"landing on a circle", true, {0, -0.5f}, {}, false, false, {0, 1}, 0.1f, {0, 0.12f}, {0, 0}, {0, 0}},
        {"landing on a movable body",
         true,
         {0, -0.5f},
         0.5f,
         true,
         false,
         {0, 1},
         0.1f,
         {0, 0.12f},
         {0, -0.5f},
         {0, 0.3f}},
        {"landing on an immovable body", true, {0, -0.5f}, 0.0f, true, false, {0, 1}, 0.1f, {0, 0.12f}, {0, 0}, {0, 0.3f}},
        {"side push off a wall", true, {0.4f, -0.5f}, {}, true, false, {-1, 0}, 0.05f, {-0.1f, 0}, {0, -0.5f}, {0, 0}},
        {"side contact with a movable body",
         true,
         {0.4f, -0.5f},
         0.5f,
         true,
         false,
         {-1, 0},
         0.05f,
         {0, 0},
         {0.4f, -0.5f},
         {0, 0}},
        {"ceiling", true, {0.2f, 0.5f}, {}, true, false, {0, -1}, 0.1f, {0, -0.2f}, {0.2f, 0}, {0, 0}},
        {"under the flank of a dome",
         true,
         {0.4f, 0.1f},
         {},
         false,
         false,
         {-0.8f, -0.6f},
         0.05f,
         {-0.08f, -0.06f},
         {0, 0},
         {0, 0}},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Contact* contact = Prepare(c);
        world.collisions.Resolve(*contact);
        ExpectNear(PhysicsWorld::Place(mover)->_translation - start, c.expectedShift);
        ExpectNear(PhysicsWorld::Body(mover)->_velocity, c.expectedVelocity);
        ExpectNear(PhysicsWorld::Body(mover)->_force, c.expectedForce);
        // An upward normal marks the mover as landed, even on a circle or a movable body; side and
        // ceiling contacts leave the flag unset.
        EXPECT_EQ(contact->colliderB->_landed, c.alreadyLanded || c.normal._y > 0);
        world.entities.clear();
    }
}

// Resolve separates a pair by moving one body only. The masses are inverse, so the larger number
// is the lighter body: with 0.5 against 1.0 it is B that gives way. A side without a body is never
// moved.
TEST_F(Response, TheLighterBodyMovesAndAOnEqualMass)
{
    struct MassCase {
        const char* name;
        std::optional<float> invMassA;
        std::optional<float> invMassB;
        bool aMoves;
        bool bMoves;
    };
    const MassCase cases[] = {
        {"only A has a body", 1.0f, {}, true, false},     {"only B has a body", {}, 1.0f, false, true},
        {"B is lighter", 0.5f, 1.0f, false, true},        {"A is lighter", 2.0f, 1.0f, true, false},
        {"equal masses move A", 1.0f, 1.0f, true, false}, {"two immovable bodies move A", 0.0f, 0.0f, true, false},
        {"no bodies at all", {}, {}, false, false},
    };
    for (const MassCase& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* a = world.Spawn("a", {0, 0}, c.invMassA);
        Entity* b = world.Spawn("b", {1, 0}, c.invMassB);
        Contact* contact = world.collisions.MakeContact(world.AddBox(a, 1, 1, ColliderCategory::Object),
                                                        world.AddBox(b, 1, 1, ColliderCategory::ObjectBody));
        // The normal points down because an upward one would count as a landing, and a landing
        // does not shift an Object, which would hide who was moved.
        contact->normal = {0, -1};
        contact->penetration = 0.5f;
        world.collisions.Resolve(*contact);
        EXPECT_EQ(PhysicsWorld::Place(a)->_translation._y != 0.0f, c.aMoves);
        EXPECT_EQ(PhysicsWorld::Place(b)->_translation._y != 0.0f, c.bMoves);
        world.entities.clear();
    }
}

TEST_F(Response, UnusableEntitiesGetNoResponse)
{
    Entity* ground = world.Spawn("ground", {0, 0});
    Entity* mover = world.Spawn("mover", {0, 0.9f}, 1.0f);
    Contact* contact = world.collisions.MakeContact(world.AddBox(ground, 1, 1, ColliderCategory::Stationary),
                                                    world.AddBox(mover, 1, 1, ColliderCategory::Player));
    contact->normal = {0, 1};
    contact->penetration = 0.1f;
    // The mark is set once the contact exists, so Resolve itself has to check it.
    ground->destroyMark = true;
    world.collisions.Resolve(*contact);
    EXPECT_EQ(PhysicsWorld::Place(mover)->_translation, (Vector2D{0, 0.9f}));
    EXPECT_EQ(PhysicsWorld::Body(mover)->_force, (Vector2D{}));
}

// A player box already sunk into the top of a bouncing box. The cap's top is at 0.5 and the hero's
// bottom at 0.7 - 0.25 = 0.45, so they overlap by 0.05 vertically and 0.65 horizontally, and
// ComputeContact gives a landing. Each test sets the cap's bounce or angle before it calls Land.
class Bounce : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        mushroom = world.Spawn("Mushroom", {0, 0});
        cap = world.AddBox(mushroom, 1, 1, ColliderCategory::Stationary);
        cap->_bounce = 10.0f;
        hero = world.Spawn("Slime", {0.1f, 0.7f}, 1.0f);
        heroBox = world.AddBox(hero, 0.5f, 0.5f, ColliderCategory::Player);
        PhysicsWorld::Body(hero)->_velocity = {0.2f, -0.5f};
        world.collisions.bounceEffects = [this](Entity* at) { effectsAt.push_back(at); };
        // The log was constructed with the fixture, before DirectorTest::SetUp ran, so its
        // listeners have to be attached again.
        log.Listen();
    }
    // ComputeContact has to come before Resolve, which reads the normal it fills in. Dispatch
    // comes last so that events queued by Resolve are in the log when the test looks.
    void Land()
    {
        Contact* contact = world.collisions.MakeContact(cap, heroBox);
        CollisionManager::ComputeContact(*contact);
        world.collisions.Resolve(*contact);
        Director::Get().Dispatch();
    }
    PhysicsWorld world;
    Entity* mushroom = nullptr;
    BoxCol* cap = nullptr;
    Entity* hero = nullptr;
    BoxCol* heroBox = nullptr;
    std::vector<Entity*> effectsAt;
    EventLog log{onPlayerIgnoreInput, onPlayerResumeInput, onStudioSysPlay};
};

// The bounce speed is 0.3 times _bounce, here 3, split by an angle in radians. Near a right angle
// almost all of it goes upwards: the fall of -0.5 is replaced by 3, while the 0.2 sideways is
// kept.
TEST_F(Bounce, UprightMushroomAddsToTheHorizontalSpeed)
{
    cap->_bounceAngle = 1.5708f;
    Land();
    const float b = 0.3f * 10.0f;
    ExpectNear(PhysicsWorld::Body(hero)->_velocity, {0.2f + std::cos(1.5708f) * b, std::fabs(std::sin(1.5708f) * b)});
    EXPECT_FALSE(world.collisions.PlayerLaunched());
    EXPECT_EQ(log.names, (std::vector<std::string>{"onStudioSysPlay", "onStudioSysPlay"}));
    EXPECT_STREQ(static_cast<const char*>(log.data[0]), "Others_MushroomBounce");
    EXPECT_STREQ(static_cast<const char*>(log.data[1]), "Player_Happy");
    EXPECT_EQ(effectsAt, (std::vector<Entity*>{mushroom}));
}

// At about 45 degrees the bounce is {2.12, 2.12}, and for a launched player it replaces the
// sideways 0.2 instead of adding to it.
TEST_F(Bounce, SlantedMushroomLaunchesThePlayerUntilItStandsOnABox)
{
    cap->_bounceAngle = 0.7854f;
    Land();
    const float b = 0.3f * 10.0f;
    ExpectNear(PhysicsWorld::Body(hero)->_velocity, {std::cos(0.7854f) * b, std::sin(0.7854f) * b});
    EXPECT_TRUE(world.collisions.PlayerLaunched());
    EXPECT_EQ(log.names, (std::vector<std::string>{"onPlayerIgnoreInput", "onStudioSysPlay", "onStudioSysPlay"}));

    // Still launched while in the air.
    log.Clear();
    PhysicsWorld::Place(hero)->SetTranslation({5.0f, 5.0f});
    // Without this tilt the check for zero rotation at the end would prove nothing.
    PhysicsWorld::Place(hero)->SetRotation(0.5f);
    world.collisions.Update(nullptr);
    Director::Get().Dispatch();
    EXPECT_TRUE(world.collisions.PlayerLaunched());
    EXPECT_TRUE(log.names.empty());

    // It lands on a plain box: the next update gives its input back and rights it.
    Entity* ground = world.Spawn("ground", {5.0f, 4.3f});
    // The top of this box is at 4.8 and the hero's bottom at 4.75, so the next update finds an
    // overlap of 0.05.
    world.AddBox(ground, 1, 1, ColliderCategory::Stationary);
    world.collisions.Update(nullptr);
    Director::Get().Dispatch();
    EXPECT_TRUE(heroBox->_onGround);
    // The update that finds the ground only sets _onGround; the launch ends in the one after it.
    EXPECT_TRUE(world.collisions.PlayerLaunched());
    log.Clear();
    world.collisions.Update(nullptr);
    Director::Get().Dispatch();
    EXPECT_FALSE(world.collisions.PlayerLaunched());
    EXPECT_EQ(log.names, (std::vector<std::string>{"onPlayerResumeInput"}));
    EXPECT_EQ(PhysicsWorld::Place(hero)->_rotation, 0.0f);
}

// A rock's top is ground too: a hero launched onto one was frozen there.
TEST_F(Bounce, ALaunchEndsOnARockToo)
{
    cap->_bounceAngle = 0.7854f;
    Land();
    ASSERT_TRUE(world.collisions.PlayerLaunched());
    PhysicsWorld::Place(hero)->SetTranslation({5.0f, 5.0f});
    Entity* rock = world.Spawn("rock", {5.0f, 4.3f}, 0.5f);
    // Unlike the ground in the test above, the rock has a body. Its inverse mass of 0.5 makes it
    // the heavier side, so the hero at 1.0 is the one to move.
    world.AddBox(rock, 1, 1, ColliderCategory::ObjectBody);
    world.collisions.Update(nullptr);
    Director::Get().Dispatch();
    EXPECT_TRUE(heroBox->_onGround);
    log.Clear();
    world.collisions.Update(nullptr);
    Director::Get().Dispatch();
    EXPECT_FALSE(world.collisions.PlayerLaunched());
    EXPECT_EQ(log.names, (std::vector<std::string>{"onPlayerResumeInput"}));
}

// The hero keeps its name and body and changes only its category, so the category decides on a
// launch. Without a launch the bounce adds to the sideways speed even on a slant: 0.2 + 2.12 =
// 2.32.
TEST_F(Bounce, SlantedMushroomDoesNotLaunchOtherBodies)
{
    cap->_bounceAngle = 0.7854f;
    world.collisions.Unregister(heroBox);
    world.collisions.Register(heroBox, ColliderCategory::Object);
    Land();
    EXPECT_FALSE(world.collisions.PlayerLaunched());
    EXPECT_EQ(log.names, (std::vector<std::string>{"onStudioSysPlay", "onStudioSysPlay"}));
    EXPECT_NEAR(PhysicsWorld::Body(hero)->_velocity._x, 0.2f + std::cos(0.7854f) * 3.0f, 1e-5f);
}

// With a bounce of zero the same contact must raise no play event and no effects callback.
TEST_F(Bounce, PlainGroundDoesNotBounce)
{
    cap->_bounce = 0.0f;
    Land();
    EXPECT_TRUE(log.names.empty());
    EXPECT_TRUE(effectsAt.empty());
}

} // namespace
} // namespace Tovel
