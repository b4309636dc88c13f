// Registration, the passes of Update with their events, culling, the
// transform handlers, unloading and the reuse of contact records.
#include "physics/PhysicsWorld.h"

#include <cmath>
#include <numbers>

namespace Tovel {
namespace {

using Testing::EventLog;
using Testing::PhysicsWorld;

// The events the logs listen to. The last three appear in none of the expected lists, so they are
// here to show up if one is sent unexpectedly. The values behind the list live as long as this
// object, that is, for the whole program.
const std::initializer_list<EventId> ContactEvents = {
    onCollide,           PlayeronGround, ObjectonGround, PlayerhitTrigger, PlayerhitObject, ObjecthitObject,
    PlayerhitStationary, MouseonButton,  onSeparate,     onColliderMov,    onHit,
};

class Registration : public Testing::DirectorTest {
protected:
    PhysicsWorld world;
};

// Adds one box per category and checks that it lands at the end of the right list and of All().
// Collectables share a list with triggers.
TEST_F(Registration, CategoriesAreFiledInTheirLists)
{
    Entity* e = world.Spawn("e", {});
    struct Filing {
        ColliderCategory category;
        // Points at the manager's own list, so it shows the colliders added after this table was
        // built.
        const std::vector<Collider*>* list;
    };
    // The value 7 stands for a category without a case of its own: such colliders are filed with
    // the objects.
    const Filing filings[] = {
        {ColliderCategory::Object, &world.collisions.Objects()},
        {ColliderCategory::ObjectBody, &world.collisions.Objects()},
        {static_cast<ColliderCategory>(7), &world.collisions.Objects()},
        {ColliderCategory::Description, &world.collisions.Objects()},
        {ColliderCategory::Collectable, &world.collisions.Triggers()},
        {ColliderCategory::Trigger, &world.collisions.Triggers()},
        {ColliderCategory::Stationary, &world.collisions.Stationary()},
        {ColliderCategory::Button, &world.collisions.Buttons()},
    };
    for (const Filing& filing : filings) {
        SCOPED_TRACE(static_cast<int>(filing.category));
        BoxCol* box = world.AddBox(e, 1, 1, filing.category);
        EXPECT_EQ(filing.list->back(), box);
        EXPECT_EQ(world.collisions.All().back(), box);
    }
    EXPECT_EQ(world.collisions.All().size(), std::size(filings));
    // Destroying the colliders takes each out of its list at once.
    e->DestroyComponents();
    EXPECT_TRUE(world.collisions.All().empty());
    EXPECT_TRUE(world.collisions.Objects().empty());
    EXPECT_TRUE(world.collisions.Triggers().empty());
    EXPECT_TRUE(world.collisions.Stationary().empty());
    EXPECT_TRUE(world.collisions.Buttons().empty());
}

// The manager holds one player and one mouse at a time, and the last one added wins. Unregistering
// a replaced collider must not clear the slot, since the slot already belongs to its successor;
// unregistering the current one leaves null.
TEST_F(Registration, PlayerAndMouseKeepTheLatestAndSurviveTheirPredecessor)
{
    Entity* e = world.Spawn("e", {});
    BoxCol* firstPlayer = world.AddBox(e, 1, 1, ColliderCategory::Player);
    BoxCol* secondPlayer = world.AddBox(e, 1, 1, ColliderCategory::Player);
    CircleCol* firstMouse = world.AddCircle(e, 0.1f, ColliderCategory::Mouse);
    CircleCol* secondMouse = world.AddCircle(e, 0.1f, ColliderCategory::Mouse);
    EXPECT_EQ(world.collisions.PlayerCollider(), secondPlayer);
    EXPECT_EQ(world.collisions.MouseCollider(), secondMouse);
    world.collisions.Unregister(firstPlayer);
    world.collisions.Unregister(firstMouse);
    EXPECT_EQ(world.collisions.PlayerCollider(), secondPlayer);
    EXPECT_EQ(world.collisions.MouseCollider(), secondMouse);
    world.collisions.Unregister(secondPlayer);
    world.collisions.Unregister(secondMouse);
    EXPECT_EQ(world.collisions.PlayerCollider(), nullptr);
    EXPECT_EQ(world.collisions.MouseCollider(), nullptr);
}

TEST_F(Registration, UnregisteredCollidersAreLeftAlone)
{
    // Creating a collider does not register it, so All() stays empty and the test has to delete
    // both itself. One is unregistered first and the other is not, and both ways must leave the
    // lists unchanged.
    BoxCol* loose = world.collisions.CreateBox({1, 1}, ColliderCategory::Stationary, {}, "template", false);
    CircleCol* looseCircle = world.collisions.CreateCircle(1, ColliderCategory::Object, true, {}, "template");
    EXPECT_TRUE(world.collisions.All().empty());
    world.collisions.Unregister(loose);
    delete loose;
    delete looseCircle;
    EXPECT_TRUE(world.collisions.All().empty());
}

// A scene where one pair touches; the events the update queues for it.
struct RoutingCase {
    const char* name;
    ColliderCategory a;
    ColliderCategory b;
    // Where B stands. A is at the origin and both are 1 x 1 boxes, so this alone decides how they
    // overlap.
    Vector2D bAt;
    // Written as event name, then the two entities in the order of the contact. The order of the
    // entries is the order of delivery.
    std::vector<std::string> events;
};

TEST_F(Registration, EventsQueuedPerPair)
{
    // At (0.2, 0.9) the boxes overlap by 0.8 across but only 0.1 in height, so B rests on top of
    // A. At (0.95, 0) they overlap by 0.05 across, which makes a side contact without a ground
    // event. An empty list means that the pair overlaps but reports nothing, such as an ObjectBody
    // on the ground, where a plain Object would get two events.
    const RoutingCase cases[] = {
        {"object on the player",
         ColliderCategory::Object,
         ColliderCategory::Player,
         {0.2f, 0.9f},
         {"onCollide:A-B", "PlayerhitObject:A-B", "PlayeronGround:A-B"}},
        {"object beside the player",
         ColliderCategory::ObjectBody,
         ColliderCategory::Player,
         {0.95f, 0},
         {"onCollide:A-B", "PlayerhitObject:A-B"}},
        {"two objects",
         ColliderCategory::Object,
         ColliderCategory::ObjectBody,
         {0.2f, 0.9f},
         {"ObjecthitObject:A-B", "onCollide:A-B"}},
        {"player on the ground",
         ColliderCategory::Stationary,
         ColliderCategory::Player,
         {0.2f, 0.9f},
         {"PlayeronGround:A-B", "onCollide:A-B"}},
        {"object on the ground",
         ColliderCategory::Stationary,
         ColliderCategory::Object,
         {0.2f, 0.9f},
         {"ObjectonGround:A-B", "onCollide:A-B"}},
        {"object body on the ground", ColliderCategory::Stationary, ColliderCategory::ObjectBody, {0.2f, 0.9f}, {}},
        {"player in a trigger",
         ColliderCategory::Trigger,
         ColliderCategory::Player,
         {0.2f, 0.2f},
         {"PlayerhitTrigger:A-B", "onCollide:A-B"}},
        {"player at a collectable",
         ColliderCategory::Collectable,
         ColliderCategory::Player,
         {0.2f, 0.2f},
         {"PlayerhitStationary:A-B", "onCollide:A-B"}},
        {"mouse on a button",
         ColliderCategory::Button,
         ColliderCategory::Mouse,
         {0.2f, 0.2f},
         {"MouseonButton:A-B", "onCollide:A-B"}},
        {"two stationary colliders", ColliderCategory::Stationary, ColliderCategory::Stationary, {0.2f, 0.2f}, {}},
        {"stationary and trigger", ColliderCategory::Stationary, ColliderCategory::Trigger, {0.2f, 0.2f}, {}},
        {"object and trigger", ColliderCategory::Object, ColliderCategory::Trigger, {0.2f, 0.2f}, {}},
    };
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* a = world.Spawn("A", {0, 0}, 1.0f);
        Entity* b = world.Spawn("B", c.bAt, 1.0f);
        world.AddBox(a, 1, 1, c.a);
        world.AddBox(b, 1, 1, c.b);
        if (c.a != ColliderCategory::Player && c.b != ColliderCategory::Player) {
            // The player passes only run with a player somewhere.
            Entity* far = world.Spawn("far", {0, 50.0f});
            world.AddBox(far, 1, 1, ColliderCategory::Player);
        }
        // Made after the scene is built, and anew for each case, so it holds the events of this
        // one update.
        EventLog log(ContactEvents);
        world.collisions.Update(nullptr);
        // Update puts its events in the queue; they reach the log when the Director dispatches
        // them.
        Director::Get().Dispatch();
        EXPECT_EQ(log.Pairs(), c.events);
        // Destroys the entities with their colliders, so the next case starts with empty lists.
        world.entities.clear();
    }
}

// A hero with a player box at the origin, and a log of the contact events. The hero is the first
// entity of the world, which is why tests can drop their own with entities.resize(1) and keep him.
class Passes : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        hero = world.Spawn("Slime", {0, 0}, 1.0f);
        heroBox = world.AddBox(hero, 1, 1, ColliderCategory::Player);
        // The log was built with the fixture, before the base SetUp reset the Director, so it has
        // to start listening here.
        log.Listen();
    }
    // One whole turn: the update finds the contacts and queues the events, and the dispatch
    // delivers them to the log.
    void Step()
    {
        world.collisions.Update(nullptr);
        Director::Get().Dispatch();
    }
    PhysicsWorld world;
    Entity* hero = nullptr;
    BoxCol* heroBox = nullptr;
    EventLog log{ContactEvents};
};

// The limit is inclusive and holds on both sides. The rock stands at (20, -0.1), a little more
// than 20 from the hero in a straight line, and is still tested, so the straight distance is not
// what is compared.
TEST_F(Passes, ObjectsAreCulledBeyondTwentyUnitsOfThePlayer)
{
    struct CullCase {
        float x;
        bool tested;
    };
    for (const CullCase c : {CullCase{20.0f, true}, CullCase{-20.0f, true}, CullCase{20.01f, false}}) {
        SCOPED_TRACE(c.x);
        Entity* ground = world.Spawn("ground", {c.x, -1.0f});
        world.AddBox(ground, 1, 1, ColliderCategory::Stationary);
        // 0.9 above the ground box, so the two overlap by 0.1. The hero is too far away to touch
        // either, and any logged event comes from this pair.
        Entity* rock = world.Spawn("rock", {c.x, -0.1f}, 1.0f);
        world.AddBox(rock, 1, 1, ColliderCategory::Object);
        log.Clear();
        Step();
        EXPECT_EQ(!log.names.empty(), c.tested);
        world.entities.resize(1);
    }
}

// The two cases differ in nothing but the name of the ground entity, so that name decides whether
// the rock is pushed out and its fall stopped. The flags _onGround and _landed are set either way.
TEST_F(Passes, OnlyObjectGroundBoxesArePushedAndOnlyByTileColliders)
{
    struct GroundCase {
        const char* groundName;
        bool pushed;
    };
    for (const GroundCase c : {GroundCase{"AABB Tile Collider 7", true}, GroundCase{"Goop", false}}) {
        SCOPED_TRACE(c.groundName);
        Entity* ground = world.Spawn(c.groundName, {5.0f, 0});
        world.AddBox(ground, 1, 1, ColliderCategory::Stationary);
        Entity* rock = world.Spawn("rock", {5.0f, 0.9f}, 1.0f);
        BoxCol* rockBox = world.AddBox(rock, 1, 1, ColliderCategory::Object);
        // Falling, so that a push shows as a vertical velocity of exactly 0 and its absence as a
        // velocity that remains.
        PhysicsWorld::Body(rock)->_velocity = {0, -0.5f};
        Step();
        EXPECT_EQ(PhysicsWorld::Body(rock)->_velocity._y == 0.0f, c.pushed);
        EXPECT_TRUE(rockBox->_onGround);
        EXPECT_TRUE(rockBox->_landed);
        world.entities.resize(1);
    }
}

// The hero's centre is at (0, 0). With the rock at y = -0.95 he stands on it, overlapping by 0.05;
// beside it or below it he is not on the ground. The later cases also show that the flag does not
// linger from the first.
TEST_F(Passes, APlayerOnTopOfAnObjectBoxIsOnTheGround)
{
    struct ObjectCase {
        const char* what;
        Vector2D objectAt;
        bool onGround;
    };
    for (const ObjectCase c : {ObjectCase{"on top", {0, -0.95f}, true}, ObjectCase{"beside", {0.95f, 0}, false},
                               ObjectCase{"underneath", {0, 0.95f}, false}}) {
        SCOPED_TRACE(c.what);
        Entity* rock = world.Spawn("rock", c.objectAt, 0.5f);
        world.AddBox(rock, 1, 1, ColliderCategory::ObjectBody);
        Step();
        EXPECT_EQ(heroBox->_onGround, c.onGround);
        world.entities.resize(1);
        // Undoes any push the step gave the hero, so that each case starts from the same overlap.
        PhysicsWorld::Place(hero)->_translation = {0, 0};
    }
}

// The top of the circle is at -0.9 + 0.5 = -0.4 and the bottom of the hero's box at -0.5, so they
// touch. The ground event is sent as it is for a box, but the _onGround flag stays false, so the
// two must not be taken for the same thing.
TEST_F(Passes, LandingOnACircleLeavesThePlayerOffTheGround)
{
    Entity* ball = world.Spawn("ball", {0, -0.9f});
    world.AddCircle(ball, 0.5f, ColliderCategory::Stationary);
    Step();
    EXPECT_EQ(log.names, (std::vector<std::string>{"PlayeronGround", "onCollide"}));
    EXPECT_FALSE(heroBox->_onGround);
}

// Two pairs touch: hero with ground, and mouse with button at (3, 3). Each gives two events, so a
// full turn logs four, and a paused turn or one without a player logs just the button's two.
TEST_F(Passes, NothingButButtonsIsTestedWhilePausedOrWithoutAPlayer)
{
    Entity* ground = world.Spawn("ground", {0, -0.9f});
    world.AddBox(ground, 1, 1, ColliderCategory::Stationary);
    Entity* button = world.Spawn("button", {3, 3});
    world.AddBox(button, 1, 1, ColliderCategory::Button);
    Entity* mouse = world.Spawn("mouse", {3, 3});
    world.AddCircle(mouse, 0.05f, ColliderCategory::Mouse);

    world.collisions.TogglePause(nullptr);
    Step();
    EXPECT_EQ(log.Pairs(), (std::vector<std::string>{"MouseonButton:button-mouse", "onCollide:button-mouse"}));
    world.collisions.TogglePause(nullptr);
    log.Clear();
    Step();
    EXPECT_EQ(log.names.size(), 4u);
    // Destroys the hero's player box, which takes it out of the manager. heroBox must not be used
    // after this line.
    hero->DestroyComponents();
    log.Clear();
    Step();
    EXPECT_EQ(log.names, (std::vector<std::string>{"MouseonButton", "onCollide"}));
}

TEST_F(Passes, UnloadForgetsEveryCollider)
{
    // Connects the manager to the Director's events, so it must come before the unload is sent.
    world.collisions.Init(nullptr);
    Entity* ground = world.Spawn("ground", {0, -0.9f});
    world.AddBox(ground, 1, 1, ColliderCategory::Stationary);
    // Send delivers at once, unlike the queued events, so the lists can be checked on the next
    // line.
    Director::Get().Send(onSceneUnload);
    EXPECT_TRUE(world.collisions.All().empty());
    EXPECT_EQ(world.collisions.PlayerCollider(), nullptr);
    Step();
    EXPECT_TRUE(log.names.empty());
    // Colliders forgotten by the unload may still be destroyed safely; new ones register.
    world.entities.clear();
    Entity* again = world.Spawn("again", {});
    world.AddBox(again, 1, 1, ColliderCategory::Player);
    Entity* floor = world.Spawn("floor", {0, -0.9f});
    world.AddBox(floor, 1, 1, ColliderCategory::Stationary);
    Step();
    EXPECT_EQ(log.names, (std::vector<std::string>{"PlayeronGround", "onCollide"}));
}

// Runs a thousand turns with two touching pairs, the hero with the ground and with the zone, which
// give four events a turn. Records that were not reused would pile up with the number of turns.
TEST_F(Passes, ContactRecordsAreReusedSoMemoryStaysFlat)
{
    Entity* ground = world.Spawn("ground", {0, -0.95f});
    world.AddBox(ground, 1, 1, ColliderCategory::Stationary);
    Entity* trigger = world.Spawn("zone", {0, 0});
    world.AddBox(trigger, 3, 3, ColliderCategory::Trigger);
    size_t heldAfterWarmUp = 0;
    for (int turn = 0; turn < 1000; ++turn) {
        log.Clear();
        // Puts the hero back where he touches both. A push out of the ground in the last step
        // could otherwise end the contact and change the number of events.
        PhysicsWorld::Place(hero)->SetTranslation({0, 0});
        Step();
        // Every delivered event still reads a live record of its own update.
        ASSERT_EQ(log.names.size(), 4u);
        // The event data is a pointer to the manager's contact record, so it is read here, before
        // a later update may use the record again.
        for (EventData data : log.data)
            ASSERT_EQ(static_cast<const Contact*>(data)->entityB, hero);
        // Taken on the third turn, when the pool has reached its size; the same figure must stand
        // after all the others. The limit of six equals two pairs in each of those three turns.
        if (turn == 2)
            heldAfterWarmUp = world.collisions.HeldContacts();
    }
    EXPECT_EQ(world.collisions.LiveContacts(), 4u);
    EXPECT_EQ(world.collisions.HeldContacts(), heldAfterWarmUp);
    EXPECT_LE(heldAfterWarmUp, 6u);
}

// Drives a manager through engine events alone, from initialize through update to terminate, and
// checks that a later update or rotation no longer reaches it.
TEST_F(Passes, ShutdownStopsTheUpdatesAndFreesTheRecords)
{
    // A manager made after the fixture's reset, so its lifecycle listeners stand.
    CollisionManager collisions;
    Director::Get().Send(onEngineInitialize);
    // Declared after the manager and therefore destroyed before it, so the colliders can still
    // leave their lists when the entities go.
    Entity ground("ground");
    // The transform goes in before the box, because a collider without one has no position link
    // and is not tested.
    ground.AddComponent(new Transform({0, -0.9f}, "t", 0.0f));
    ground.AddComponent(collisions.CreateBox(1, 1, ColliderCategory::Stationary, {}, "box", false, false));
    Entity player("player");
    player.AddComponent(new Transform({0, 0}, "t", 1.0f));
    // The offset lifts the box to a bottom edge of 0.1 - 0.5 = -0.4, level with the top of the
    // ground at -0.9 + 0.5.
    player.AddComponent(collisions.CreateBox(1, 1, ColliderCategory::Player, {0, 0.1f}, "box", false, false));
    Director::Get().Send(onEngineUpdate);
    EXPECT_EQ(collisions.LiveContacts(), 1u);
    Director::Get().Send(onEngineTerminate);
    EXPECT_EQ(collisions.HeldContacts(), 0u);
    // The update's events were never dispatched and still point to records that are now freed, so
    // they must be dropped before anything delivers them.
    Director::Get().ClearQueues();
    Director::Get().Send(onEngineUpdate);
    EXPECT_EQ(collisions.HeldContacts(), 0u);
    Director::Get().Send(onRotate, &player);
    EXPECT_EQ(player.Get<Collider>(ColliderType)->_offset, (Vector2D{0, 0.1f}));
}

// An entity at the origin and a manager that hears about rotation and scale. Init follows the base
// SetUp, whose reset would otherwise remove the manager's listeners.
class TransformHandlers : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        world.collisions.Init(nullptr);
        thing = world.Spawn("thing", {});
    }
    PhysicsWorld world;
    Entity* thing = nullptr;
};

// The handler turns the current offset by the full rotation, not by the change since last time:
// (1, 0) becomes (0, 1), and the same event sent again makes it (-1, 0). A second collider on the
// entity keeps its offset.
TEST_F(TransformHandlers, RotationTurnsTheFirstOffsetEachTime)
{
    BoxCol* first = world.AddBox(thing, 1, 1, ColliderCategory::Object, {1, 0});
    BoxCol* second = world.AddBox(thing, 1, 1, ColliderCategory::Object, {1, 0});
    const float quarter = std::numbers::pi_v<float> / 2;
    PhysicsWorld::Place(thing)->SetRotation(quarter);
    EXPECT_NEAR(first->_offset._x, 0.0f, 1e-6f);
    EXPECT_NEAR(first->_offset._y, 1.0f, 1e-6f);
    // The same rotation sent again turns the offset further.
    Director::Get().Send(onRotate, thing);
    EXPECT_NEAR(first->_offset._x, -1.0f, 1e-6f);
    EXPECT_NEAR(first->_offset._y, 0.0f, 1e-6f);
    EXPECT_EQ(second->_offset, (Vector2D{1, 0}));
    // An event without an entity must be ignored, not followed as a pointer.
    Director::Get().Send(onRotate, nullptr);
}

TEST_F(TransformHandlers, ScaleResizesOnlyResizableBoxes)
{
    BoxCol* box = world.AddBox(thing, 1, 1, ColliderCategory::Object);
    // The box is still fixed here, so the scale changes the transform but not the collider. Once
    // it is resizable, a scale of (4, 5) gives width 4 and a top edge of 5 / 2 = 2.5.
    PhysicsWorld::Place(thing)->SetScale({2, 3});
    EXPECT_FLOAT_EQ(box->_width, 1.0f);
    box->_resizable = true;
    PhysicsWorld::Place(thing)->SetScale({4, 5});
    EXPECT_FLOAT_EQ(box->_width, 4.0f);
    EXPECT_FLOAT_EQ(box->_top, 2.5f);
    Director::Get().Send(onScale, nullptr);
}

} // namespace
} // namespace Tovel
